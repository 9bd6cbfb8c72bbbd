#pragma once

#include "KRGadgetsManager.h"

// The two pages of the tablet home screen. The content page (gadgetsHolder) holds every source,
// the intent source included; the home page (UIEnabledGadgetsHolder) only those the user taps.
class KRMainGadgetsManager : public KRGadgetsManager
{
public:
    // A main holder over the home-screen subtree and a new content gadget.
    std::shared_ptr<KRGadgetsHolder> gadgetsHolder() override;
    std::shared_ptr<KRGadgetsHolder> UIEnabledGadgetsHolder() override;
};
