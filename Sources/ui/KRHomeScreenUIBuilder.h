#pragma once

#include "KRUIBuilder.h"

// The phone home screen: the current printer on a card, content sources in a list.
class KRHomeScreenUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRHomeScreenUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;

    // A plain view of the content view's frame filled with the selection blue.
    platform::ui::View *blueSelectedBackground(platform::ui::TableViewCell *cell);
};
