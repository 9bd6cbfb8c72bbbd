/*
 * Builds the notification panels once, on first request, and passes that same list to each holder
 * it makes, so the holders share the gadget objects.
 */
#include "KRNotificationsGadgetsManager.h"

#include "KRNotificationGadget.h"
#include "KRNotificationsGadgetsHolder.h"
#include "KROrvioHistoryGadget.h"

KRGadgetsHolder::GadgetList KRNotificationsGadgetsManager::gadgets()
{
    if (!m_gadgets)
        m_gadgets = KRGadgetsHolder::GadgetList { std::make_shared<KROrvioHistoryGadget>(),
            std::make_shared<KRCrossPromoGadget>() };
    return *m_gadgets;
}

std::shared_ptr<KRGadgetsHolder> KRNotificationsGadgetsManager::gadgetsHolder()
{
    return std::make_shared<KRNotificationsGadgetsHolder>(gadgets());
}
