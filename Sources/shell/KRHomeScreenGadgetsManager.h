#pragma once

#include "KRGadgetsManager.h"

// The home-screen holder over the title bar, the sources, the printer band and the panels.
class KRHomeScreenGadgetsManager : public KRGadgetsManager
{
public:
    std::shared_ptr<KRGadgetsHolder> gadgetsHolder() override;
    std::shared_ptr<KRGadgetsHolder> UIEnabledGadgetsHolder() override;

private:
    std::shared_ptr<KRGadgetsHolder> makeHolder(bool UIEnabled);
};
