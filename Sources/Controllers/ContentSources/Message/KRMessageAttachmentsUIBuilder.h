#pragma once

#include "Sources/ui/KRUIBuilder.h"

// The look of the phone attachments list: light grey table, check-box rows.
class KRMessageAttachmentsUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRMessageAttachmentsUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};
