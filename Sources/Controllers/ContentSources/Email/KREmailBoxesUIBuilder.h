#pragma once

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadUIBuilder.h"

// The phone's mailboxes list: dark rows with thin bands between them.
class KREmailBoxesUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    // The builder of the mailboxes screen for the device as it is now (the tablet twin on tablets).
    static void install();

    void setupHolderView(platform::ui::View *) override { }
    void setupTableView(platform::ui::TableView *tableView) override;
    void setupCell(platform::ui::TableViewCell *cell, platform::ui::TableView *tableView,
        const platform::ui::IndexPath &indexPath) override;
};

// Tablets show the mailboxes in the common tablet look.
class KRiPadEmailBoxesUIBuilder : public KRiPadUIBuilder
{
    Q_OBJECT
};
