/*
 * Narrows the modal table style: setupCell and viewForHeader extend what the base class produces,
 * while the other two overrides simply return fixed answers.
 */
#pragma once

#include "KRModalTableViewUIBuilder.h"

// A finished job's details: grey texts, left-aligned titles.
class KRJobHistoryInfoUIBuilder : public KRModalTableViewUIBuilder
{
    Q_OBJECT

public:
    KRJobHistoryInfoUIBuilder() = default;

    bool shouldSetupCellFont() override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    qreal headerViewTextInset() override;
    KRViewWithLabel *viewForHeader() override;
};
