#pragma once

#include "KRUIBuilder.h"

// The document list's look: a white table without a background view.
class KRPreviewHolderListUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupHolderView(platform::ui::View *view) override;
};
