/*
 * A table screen with one row per available paper option; picking a row changes the print info and
 * notifies the delegate, while the two appearance overrides extend the base class's handling
 * instead of replacing it.
 */
#pragma once

#include "MPChangeableSettingsTableViewController.h"

// Chooses the paper size among the print info's paper options.
class GBPapersTableViewController : public MPChangeableSettingsTableViewController
{
    Q_OBJECT

public:
    explicit GBPapersTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo, int style = 1);

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
};
