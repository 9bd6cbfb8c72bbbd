#pragma once

#include "KRPrintSettingSectionElement.h"

// The row of a setting without a class of its own: the setting's name and current value; it offers a choice when
// the print info has two or more values for it.
class KRPrintSettingDefaultSectionElement : public KRPrintSettingSectionElement
{
public:
    using KRPrintSettingSectionElement::KRPrintSettingSectionElement;

    QVariantList values() const;
    bool offersChoice() const { return values().size() >= 2; }
    QString titleText() const;
    QString valueText() const;

    platform::ui::TableViewCell *cell() override;
    platform::ui::TableViewCell *cellInTableView(platform::ui::TableView *tableView) override;
    void didSetupCell() override;
    // A list of the setting's values; null while there is nothing to choose.
    std::shared_ptr<platform::ui::ViewController> contentSourceViewController() override;
};
