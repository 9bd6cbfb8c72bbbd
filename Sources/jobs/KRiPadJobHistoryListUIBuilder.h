#pragma once

#include "Sources/ui/KRiPadColumnUIBuilder.h"

// The tablet job history list: white rows, list fonts in greys, no line above the first row.
class KRiPadJobHistoryListUIBuilder : public KRiPadColumnUIBuilder
{
    Q_OBJECT

public:
    KRiPadJobHistoryListUIBuilder() = default;

    QColor backgroundCellColor() override { return Qt::white; }
    bool shouldHideTopSeparator() override { return true; }
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};
