#pragma once

#include "KRDisclosureTableViewCell.h"
#include "KRTableViewSectionElement.h"

// The "more options" row; owners recognise it by its name and show or hide the rows it stands for.
class KRDisclosureTableViewSectionElement : public KRTableViewSectionElement
{
public:
    static QString elementName() { return QStringLiteral("DisclosureTableViewSectionElementName"); }

    QString name() const override { return elementName(); }
    // Made on first use.
    platform::ui::TableViewCell *cell() override { return disclosureCell(); }
    KRDisclosureTableViewCell *disclosureCell();

    bool isDisclosed() { return disclosureCell()->isDisclosed(); }
    void setDisclosed(bool disclosed) { disclosureCell()->setDisclosed(disclosed); }
    void setDisclosed(bool disclosed, bool animated) { disclosureCell()->setDisclosed(disclosed, animated); }
};
