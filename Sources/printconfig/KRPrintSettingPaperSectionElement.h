/*
 * Declares a title-and-value row that shows the current paper's name and leads to a screen for
 * picking another.
 */
#pragma once

#include "KRPrintSettingSectionElement.h"

// The paper-size row.
class KRPrintSettingPaperSectionElement : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    // Available whenever the printer is, changeable or not.
    bool isAvailable() const override { return isPrinterAvailable(); }
    // False without a print info or with an empty option list; contentSourceViewController() then
    // answers null.
    bool offersChoice() const;
    QString valueText() const;

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    void didSetupCell() override;
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;
};
