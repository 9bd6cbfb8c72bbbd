#pragma once

#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"

// The tables of the job detail screens on tablets: light grey, no separators, titled sections in
// grey bold list type, bold main text only when a cell has a detail text.
class KRiPadJobHistoryGroupedTableViewUIBuilder : public KRiPadGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRiPadJobHistoryGroupedTableViewUIBuilder() = default;

    bool shouldSetupCellFont() override { return false; }
    void setupTableView(platform::ui::TableView *tableView) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    qreal headerViewTextInset() override;
    qreal headerHeightForSection(int section, platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
    void setupLabel(platform::ui::Label *label) override;
};
