#pragma once

#include "KRUIBuilder.h"

// Screens inside a popover: tablet bar buttons on the popover's own bar.
class KRPopoverUIBuilder : public KRUIBuilder
{
    Q_OBJECT

public:
    KRPopoverUIBuilder() = default;

    std::shared_ptr<KRBarButtonItem> barButtonItem() override;
    std::shared_ptr<KRBarButtonItem> backBarButtonItem() override;
    void setupNavigationBar(platform::ui::NavigationBar *bar) override;
};
