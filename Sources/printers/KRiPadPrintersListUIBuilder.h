/*
 * Styles the tablet printers sheet and its lists by overriding the hooks of KRiPadColumnUIBuilder,
 * with white cells and the top separator switched off.
 */
#pragma once

#include "Sources/ui/KRiPadColumnUIBuilder.h"

// The tablet printers sheet and the lists inside it: white, without separators.
class KRiPadPrintersListUIBuilder : public KRiPadColumnUIBuilder
{
    Q_OBJECT

public:
    KRiPadPrintersListUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    bool shouldHideTopSeparator() override { return true; }
    using KRiPadColumnUIBuilder::setupNavigationBarButtonItem;
    // Overriding one overload hides the base's others of that name; the using line above keeps
    // them callable.
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position = PositionNone) override;
    QColor borderColor() override;
    QColor backgroundCellColor() override { return Qt::white; }
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};
