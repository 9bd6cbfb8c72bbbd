/*
 * Overrides three hooks of the grouped table builder, namely cell setup, row height and section
 * header, and leaves the rest of the table's look to the base class.
 */
#pragma once

#include "KRGroupedTableViewUIBuilder.h"

// Picking a mail provider: large centred rows under centred titles.
class KRAddEmailAccountBuilder : public KRGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRAddEmailAccountBuilder() = default;

    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
};
