/*
 * Keeps one replaceable factory and makes managers through it. The slot is a function-local
 * static, so a registration that runs during static initialisation finds it ready whatever the
 * order of the files.
 */
#include "KRCrossPromoManagerBinding.h"

#include <utility>

namespace {

KRCrossPromoManagerBinding::Factory &crossPromoFactorySlot()
{
    static KRCrossPromoManagerBinding::Factory factory;
    return factory;
}

} // namespace

KRCrossPromoManagerBinding::Factory KRCrossPromoManagerBinding::setFactory(Factory factory)
{
    return std::exchange(crossPromoFactorySlot(), std::move(factory));
}

std::unique_ptr<KRCrossPromoManagerBinding> KRCrossPromoManagerBinding::create(
    const GBPrinter::Ptr &printer, SelectionHandler handler)
{
    const Factory &factory = crossPromoFactorySlot();
    if (!handler || !factory)
        return nullptr;
    return factory(printer, std::move(handler));
}
