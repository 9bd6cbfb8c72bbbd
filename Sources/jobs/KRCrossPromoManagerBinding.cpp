#include "KRCrossPromoManagerBinding.h"

namespace {

KRCrossPromoManagerBinding::Factory &crossPromoFactorySlot()
{
    static KRCrossPromoManagerBinding::Factory factory;
    return factory;
}

} // namespace

void KRCrossPromoManagerBinding::setFactory(Factory factory)
{
    crossPromoFactorySlot() = std::move(factory);
}

std::unique_ptr<KRCrossPromoManagerBinding> KRCrossPromoManagerBinding::create(
    const GBPrinter::Ptr &printer, SelectionHandler handler)
{
    const Factory &factory = crossPromoFactorySlot();
    if (!handler || !factory)
        return nullptr;
    return factory(printer, std::move(handler));
}
