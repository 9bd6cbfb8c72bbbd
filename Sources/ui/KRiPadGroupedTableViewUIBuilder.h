#pragma once

#include "KRiPadUIBuilder.h"

class KRGroupedTableViewUIBuilder;
class KRViewWithLabel;

// Grouped lists on tablets: the tablet bars and buttons, the phone's grouped palette and section views.
class KRiPadGroupedTableViewUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT

public:
    KRiPadGroupedTableViewUIBuilder();
    ~KRiPadGroupedTableViewUIBuilder() override;

    // The phone grouped builder whose palette and section views this one borrows; made on first use.
    KRGroupedTableViewUIBuilder *defaultImplementor();

    virtual bool shouldSetupCellFont();

    void setupTableView(platform::ui::TableView *tableView) override;
    qreal heightForRowAtIndexPath(const platform::ui::IndexPath &indexPath, platform::ui::TableView *tableView) override;
    std::optional<QFont> headerDefaultFont() override;
    std::optional<QFont> footerDefaultFont() override;
    qreal headerViewTextInset() override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
                   const platform::ui::IndexPath &indexPath) override;
    void setupLabel(platform::ui::Label *label) override;
    platform::ui::View *headerForSection(int section, platform::ui::TableView *tableView) override;
    platform::ui::View *footerForSection(int section, platform::ui::TableView *tableView) override;
    qreal headerHeightForSection(int section, platform::ui::TableView *tableView) override;
    qreal footerHeightForSection(int section, platform::ui::TableView *tableView) override;

private:
    platform::ui::View *withInsets(platform::ui::View *view, qreal inset);

    std::unique_ptr<KRGroupedTableViewUIBuilder> m_defaultImplementor;
};
