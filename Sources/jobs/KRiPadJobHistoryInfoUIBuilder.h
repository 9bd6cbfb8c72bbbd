/*
 * Declares a builder that sets view backgrounds, button fonts and the grey text colour itself and
 * forwards table and label styling to an inner grouped builder. The inner builder is created on
 * demand and lives as long as this object.
 */
#pragma once

#include "KRiPadJobHistoryGroupedTableViewUIBuilder.h"

#include "Sources/ui/KRiPadUIBuilder.h"

#include <memory>

// The builder of the job detail screens on tablets; table styling goes to its grouped builder.
class KRiPadJobHistoryInfoUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadJobHistoryInfoUIBuilder() = default;

    // Does not return null; ownership stays here, so callers must not delete the result.
    KRiPadJobHistoryGroupedTableViewUIBuilder *groupedUIBuilder();

    QColor greyTextColor() override { return QColor(95, 95, 95); }
    void setupHolderView(platform::ui::View *view) override;
    using KRiPadUIBuilder::setupButton;
    // The using line above keeps the base overloads visible, which this override would otherwise
    // hide.
    void setupButton(platform::ui::Button *button, int style) override;

    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    void setupLabel(platform::ui::Label *label) override;
    qreal headerViewTextInset() override;
    qreal headerHeightForSection(int section, platform::ui::TableView *tableView) override;

private:
    std::unique_ptr<KRiPadJobHistoryGroupedTableViewUIBuilder> m_groupedUIBuilder;
};
