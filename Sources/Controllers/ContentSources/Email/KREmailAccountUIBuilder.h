#pragma once

#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"

// The account settings screen on tablets: list fonts at the sizes the cells had.
class KREmailAccountUIBuilder : public KRiPadGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KREmailAccountUIBuilder() = default;

    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
    QFont barButtonItemFont() override;
};
