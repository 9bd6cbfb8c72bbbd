/*
 * Declares a table screen whose rows are the orientations offered by the print info, with the row
 * methods built on one private list.
 */
#pragma once

#include "MPChangeableSettingsTableViewController.h"

// Chooses the orientation; choosing the current one again reports nothing.
class KRPrintSettingOrientationTableViewController : public MPChangeableSettingsTableViewController
{
    Q_OBJECT

public:
    explicit KRPrintSettingOrientationTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo, int style = 1);

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

private:
    // Empty without a print info, which leaves the table with no rows.
    QVariantList orientations() const;
};
