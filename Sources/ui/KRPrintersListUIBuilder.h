/*
 * Replaces four styling steps of KRUIBuilder, those for the holder view, the table, the navigation
 * bar and the cells, and adds no state of its own.
 */
#pragma once

#include "KRUIBuilder.h"

// The phone printers list: its own bar and printer cards.
class KRPrintersListUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRPrintersListUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupNavigationBar(platform::ui::NavigationBar *bar) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
};
