/*
 * Passes analytics calls to one replaceable backend, held in a process-wide slot guarded by a
 * mutex. A forwarding call takes its own shared pointer from the slot and does nothing when that
 * is null. Screens and events are handed to the main thread, while the other calls run on the
 * caller's thread. The two kinds are therefore not ordered against each other: when a worker
 * reports a screen and then sets a custom variable, the variable may reach the backend first.
 */
#include "KRGATracker.h"

#include "platform/RunLoop.h"

#include <functional>
#include <mutex>

namespace {

// Screens and events reach the backend on the main thread, in the order they got there. The
// backend is read when the report runs, so one removed meanwhile is not called.
void reportOnMainThread(std::function<void(KRGATrackerBackend &)> report)
{
    // The report is moved into the closure because it may run after this function has returned.
    auto run = [report = std::move(report)] {
        if (const auto current = KRGATracker::backend())
            report(*current);
    };
    if (platform::isMainThread())
        run();
    else
        platform::performOnMainThread(std::move(run));
}

struct BackendSlot
{
    std::mutex mutex;
    std::shared_ptr<KRGATrackerBackend> backend;
};

BackendSlot &slot()
{
    // Built on first use with thread-safe initialisation, so a call made during static
    // initialisation still finds a ready slot.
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
    // The copy made under the lock keeps the backend alive through the caller's use of it, even if
    // setBackend() swaps it meanwhile. The lock is released before the backend is called.
    std::lock_guard lock(slot().mutex);
    return slot().backend;
}

bool KRGATracker::isTrackingEnabled()
{
    const auto current = backend();
    return current && current->isTrackingEnabled();
}

void KRGATracker::startTrackerWithAccountID(const QString &accountID, double dispatchPeriod)
{
    if (const auto current = backend())
        current->startTrackerWithAccountID(accountID, dispatchPeriod);
}

void KRGATracker::stopTracker()
{
    if (const auto current = backend())
        current->stopTracker();
}

void KRGATracker::setLogEnabled(bool enabled)
{
    if (const auto current = backend())
        current->setLogEnabled(enabled);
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
    // Captures copies, since the arguments are references that may be gone when a queued report
    // runs.
    reportOnMainThread(
        [=](KRGATrackerBackend &backend) { backend.trackEventWithCategory(category, action, label, value); });
}

void KRGATracker::trackScreen(const QString &screenPath)
{
    reportOnMainThread([screenPath](KRGATrackerBackend &backend) { backend.trackScreen(screenPath); });
}
