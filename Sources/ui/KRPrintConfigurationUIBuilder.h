#pragma once

#include "KRGroupedTableViewUIBuilder.h"

// The print settings list: the chosen printer row looks as on the home screen.
class KRPrintConfigurationUIBuilder : public KRGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRPrintConfigurationUIBuilder() = default;

    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
};
