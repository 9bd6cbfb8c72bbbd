/*
 * Makes the settings gadget on the first request and keeps it, so that every holder built here
 * shares that one gadget.
 */
#include "KRToolsGadgetsManager.h"

#include "KRSettingsGadget.h"
#include "KRToolsGadgetsHolder.h"

KRGadgetsHolder::GadgetList KRToolsGadgetsManager::gadgets()
{
    if (!m_gadgets)
        m_gadgets = KRGadgetsHolder::GadgetList { std::make_shared<KRSettingsGadget>() };
    return *m_gadgets;
}

std::shared_ptr<KRGadgetsHolder> KRToolsGadgetsManager::gadgetsHolder()
{
    return std::make_shared<KRToolsGadgetsHolder>(gadgets());
}
