#pragma once

#include "Sources/ui/KRiPadColumnUIBuilder.h"

// The look of the screens embedded in the tablet home page's notification panels: a near-white
// background and no line above the first row.
class KRHomeScreenNotificationUIBuilder : public KRiPadColumnUIBuilder
{
    Q_OBJECT

public:
    KRHomeScreenNotificationUIBuilder() = default;

    void setupHolderView(platform::ui::View *view) override;
    void setupTableView(platform::ui::TableView *tableView) override;
    bool shouldHideTopSeparator() override { return true; }

    static QColor backgroundColor() { return QColor(249, 249, 249); }

    // Registers the builder for the embedded screens' classes (the job history list by name, as
    // it lives in a later library; a class not loaded yet is skipped). Runs once.
    static void registerForEmbeddedScreens();
};
