#include "KRGATracker.h"

#include "platform/RunLoop.h"

#include <mutex>

namespace {

struct BackendSlot
{
    std::mutex mutex;
    std::shared_ptr<KRGATrackerBackend> backend;
};

BackendSlot &slot()
{
    static BackendSlot instance;
    return instance;
}

} // namespace

void KRGATracker::setBackend(std::shared_ptr<KRGATrackerBackend> backend)
{
    std::lock_guard lock(slot().mutex);
    slot().backend = std::move(backend);
}

std::shared_ptr<KRGATrackerBackend> KRGATracker::backend()
{
    std::lock_guard lock(slot().mutex);
    return slot().backend;
}

bool KRGATracker::isTrackingEnabled()
{
    const auto current = backend();
    return current && current->isTrackingEnabled();
}

void KRGATracker::setCustomVariableAtIndex(int index, const QString &value)
{
    if (const auto current = backend())
        current->setCustomVariableAtIndex(index, value);
}

void KRGATracker::trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
    const QVariant &itemCount, const QString &itemName, const QString &itemCategory)
{
    if (const auto current = backend())
        current->trackAddItem(transactionID, itemSKU, itemPrice, itemCount, itemName, itemCategory);
}

void KRGATracker::trackAddTransaction(const QString &transactionID, const QVariant &totalPrice,
    const QString &storeName, const QVariant &totalTax, const QVariant &shippingCost)
{
    if (const auto current = backend())
        current->trackAddTransaction(transactionID, totalPrice, storeName, totalTax, shippingCost);
}

void KRGATracker::trackEventWithCategory(
    const QString &category, const QString &action, const QString &label, const QVariant &value)
{
    if (const auto current = backend())
        current->trackEventWithCategory(category, action, label, value);
}

void KRGATracker::trackScreen(const QString &screenPath)
{
    // The backend is read when the report runs, so one removed meanwhile is not called.
    auto report = [screenPath] {
        if (const auto current = backend())
            current->trackScreen(screenPath);
    };
    if (platform::isMainThread())
        report();
    else
        platform::performOnMainThread(std::move(report));
}
