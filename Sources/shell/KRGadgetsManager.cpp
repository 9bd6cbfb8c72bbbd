/*
 * Creates the base factory, which offers no gadgets and no holder.
 */
#include "KRGadgetsManager.h"

std::shared_ptr<KRGadgetsManager> KRGadgetsManager::gadgetsManager()
{
    return std::make_shared<KRGadgetsManager>();
}
