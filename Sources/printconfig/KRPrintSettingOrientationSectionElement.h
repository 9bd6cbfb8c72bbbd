#pragma once

#include "KRPrintSettingSectionElement.h"

// The orientation row; a choice only while the print info lets the user pick the orientation.
class KRPrintSettingOrientationSectionElement : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    bool isAvailable() const override { return isPrinterAvailable(); }
    bool offersChoice() const;
    QString titleText() const;
    QString valueText() const;

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    void didSetupCell() override;
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;
};
