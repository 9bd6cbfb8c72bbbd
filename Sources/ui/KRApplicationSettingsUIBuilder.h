#pragma once

#include "KRGroupedTableViewUIBuilder.h"

// The settings screen: the cloud account section, wide footers and a closing row of no height.
class KRApplicationSettingsUIBuilder : public KRGroupedTableViewUIBuilder
{
    Q_OBJECT

public:
    KRApplicationSettingsUIBuilder() = default;

    // Whether the cloud account is signed in; unknown (no query set) counts as not signed in.
    static void setCloudAccountAuthorizedQuery(std::function<bool()> query);
    static bool isCloudAccountAuthorized();

    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    qreal headerViewTextInset() override;
    qreal footerViewTextInset() override;

    private:
    static bool isLastSection(platform::ui::TableView *tableView, int section);
};
