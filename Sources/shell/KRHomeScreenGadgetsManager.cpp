/*
 * Assembles the home-screen holder from the holders of three other managers and a printer band it
 * makes itself. Both public variants go through makeHolder() and differ only in which method the
 * three managers are asked for.
 */
#include "KRHomeScreenGadgetsManager.h"

#include "KRContentSourcesGadgetsManager.h"
#include "KRHomeScreenGadgetsHolder.h"
#include "KRNotificationsGadgetsManager.h"
#include "KRPrinterSelectionGadgetsHolder.h"
#include "KRToolsGadgetsManager.h"

std::shared_ptr<KRGadgetsHolder> KRHomeScreenGadgetsManager::gadgetsHolder()
{
    return makeHolder(false);
}

std::shared_ptr<KRGadgetsHolder> KRHomeScreenGadgetsManager::UIEnabledGadgetsHolder()
{
    return makeHolder(true);
}

std::shared_ptr<KRGadgetsHolder> KRHomeScreenGadgetsManager::makeHolder(bool UIEnabled)
{
    KRToolsGadgetsManager tools;
    KRContentSourcesGadgetsManager sources;
    KRNotificationsGadgetsManager notifications;
    KRGadgetsHolder::GadgetList gadgets;
    // The cast gives all four entries one type, as the braced list requires. A null holder is
    // dropped, so the home-screen holder only receives gadgets that exist.
    for (const auto &holder :
        { UIEnabled ? tools.UIEnabledGadgetsHolder() : tools.gadgetsHolder(),
            UIEnabled ? sources.UIEnabledGadgetsHolder() : sources.gadgetsHolder(),
            std::static_pointer_cast<KRGadgetsHolder>(std::make_shared<KRPrinterSelectionGadgetsHolder>()),
            UIEnabled ? notifications.UIEnabledGadgetsHolder() : notifications.gadgetsHolder() })
        if (holder)
            gadgets << holder;
    return std::make_shared<KRHomeScreenGadgetsHolder>(gadgets);
}
