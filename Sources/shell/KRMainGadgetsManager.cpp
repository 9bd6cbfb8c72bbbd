/*
 * Creates a new holder tree on each call, home-screen holder first and content gadget second;
 * KRMainGadgetsHolder::gadgets() relies on that order when it returns just the first one.
 */
#include "KRMainGadgetsManager.h"

#include "KRContentGadget.h"
#include "KRHomeScreenGadgetsManager.h"
#include "KRMainGadgetsHolder.h"

std::shared_ptr<KRGadgetsHolder> KRMainGadgetsManager::gadgetsHolder()
{
    return std::make_shared<KRMainGadgetsHolder>(KRGadgetsHolder::GadgetList {
        KRHomeScreenGadgetsManager().gadgetsHolder(), std::make_shared<KRContentGadget>() });
}

std::shared_ptr<KRGadgetsHolder> KRMainGadgetsManager::UIEnabledGadgetsHolder()
{
    return std::make_shared<KRMainGadgetsHolder>(KRGadgetsHolder::GadgetList {
        KRHomeScreenGadgetsManager().UIEnabledGadgetsHolder(), std::make_shared<KRContentGadget>() });
}
