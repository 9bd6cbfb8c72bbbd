#pragma once

#include "KRPrintSettingSectionElement.h"

#include <functional>

class MPChangeableSettingsTableViewController;

// The page-range row, offered for printers on the local network only.
class KRPrintSettingPageRangeSectionElement : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    bool isAvailable() const override;
    bool offersChoice() const;
    QString valueText() const;

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;

    // The page-range screen for a print info, filled by the screen's own class; until then the row opens nothing.
    using PageRangeScreenFactory
        = std::function<std::shared_ptr<MPChangeableSettingsTableViewController>(const std::shared_ptr<GBPrintInfo> &)>;
    static void setPageRangeViewControllerFactory(PageRangeScreenFactory factory);
    static PageRangeScreenFactory pageRangeViewControllerFactory();
};
