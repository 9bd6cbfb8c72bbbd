/*
 * Holds the installed factory and the shared rate-the-app manager in function-local statics, so
 * that another file's static initialiser may set them before this file's own have run. create()
 * answers null without a handler or a factory; the shared manager is a plain pointer, null until
 * set.
 */
#include "KRCrossPromoManager.h"

namespace {

KRCrossPromoManager::Factory &crossPromoFactorySlot()
{
    static KRCrossPromoManager::Factory factory;
    return factory;
}

KRRateApplicationManager *&rateAppManagerSlot()
{
    static KRRateApplicationManager *manager = nullptr;
    return manager;
}

} // namespace

void KRCrossPromoManager::setFactory(Factory factory)
{
    crossPromoFactorySlot() = std::move(factory);
}

std::unique_ptr<KRCrossPromoManager> KRCrossPromoManager::create(
    const GBPrinter::Ptr &printer, SelectionHandler handler)
{
    const Factory &factory = crossPromoFactorySlot();
    if (!handler || !factory)
        return nullptr;
    return factory(printer, std::move(handler));
}

KRRateApplicationManager *KRRateApplicationManager::sharedRateAppManager()
{
    return rateAppManagerSlot();
}

void KRRateApplicationManager::setSharedRateAppManager(KRRateApplicationManager *manager)
{
    rateAppManagerSlot() = manager;
}
