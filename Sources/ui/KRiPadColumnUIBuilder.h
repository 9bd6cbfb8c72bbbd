#pragma once

#include "KRiPadUIBuilder.h"

// Tablet screens shown inside the column container: flat rows with bands between them.
class KRiPadColumnUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadColumnUIBuilder() = default;

    virtual QColor borderColor();
    virtual QColor backgroundCellColor();
    // The selected row's fill.
    virtual QColor selectedCellColor();
    // Whether the table hides the line above its first row (older systems only).
    virtual bool shouldHideTopSeparator();

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    platform::ui::EdgeInsets separatorInsetsForRowAtIndexPath(const platform::ui::IndexPath &indexPath,
                                                              platform::ui::TableView *tableView) override;
    using KRiPadUIBuilder::setupNavigationBarButtonItem;
    // Without a position the item takes no button style.
    std::shared_ptr<platform::ui::BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<platform::ui::BarButtonItem> item, int position = PositionNone) override;
};
