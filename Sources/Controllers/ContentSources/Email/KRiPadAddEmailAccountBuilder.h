/*
 * Overrides the row height and the cell setup of the grouped table builder and leaves the rest of
 * the look to it.
 */
#pragma once

#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"

// The add-account list on tablets: taller rows, centred names.
class KRiPadAddEmailAccountBuilder : public KRiPadGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    // heightForRowAtIndexPath() returns this whatever the row.
    static constexpr qreal RowHeight = 70;

    KRiPadAddEmailAccountBuilder() = default;

    qreal heightForRowAtIndexPath(
        const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};
