/*
 * Styles the job list at table, row and cell level; row height is one constant whatever the index
 * path, and cell setup acts only on the cell class it recognises.
 */
#pragma once

#include "KRUIBuilder.h"

// The phone list of print jobs.
class KRJobHistoryListUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRJobHistoryListUIBuilder() = default;

    void setupTableView(platform::ui::TableView *tableView) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
};
