#pragma once

#include "Sources/ui/KRiPadGroupedTableViewUIBuilder.h"

// The settings table on tablets: list fonts throughout, the reset row as a red button, and the
// cloud account section left to style itself while nobody is signed in.
class KRiPadApplicationSettingsUIBuilder : public KRiPadGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRiPadApplicationSettingsUIBuilder() = default;

    void setupLabel(platform::ui::Label *label) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    void setupDescriptionLabel(platform::ui::Label *label) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    platform::ui::View *footerForSection(int section, platform::ui::TableView *tableView) override;
    qreal footerViewTextInset() override { return 30; }
};
