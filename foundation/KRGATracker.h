#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

// What the analytics service behind KRGATracker provides. Installed at start-up by the subsystem
// that owns analytics and consent.
class KRGATrackerBackend
{
public:
    virtual ~KRGATrackerBackend() = default;

    virtual bool isTrackingEnabled() = 0;
    // Consent given: switch tracking on and start sending, every period seconds.
    virtual void startTrackerWithAccountID(const QString &accountID, double dispatchPeriod)
    {
        Q_UNUSED(accountID);
        Q_UNUSED(dispatchPeriod);
    }
    // Consent refused: send what is queued and switch tracking off.
    virtual void stopTracker() { }
    virtual void setLogEnabled(bool enabled) { Q_UNUSED(enabled); }
    virtual void setCustomVariableAtIndex(int index, const QString &value) = 0;
    virtual void trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
        const QVariant &itemCount, const QString &itemName, const QString &itemCategory)
        = 0;
    virtual void trackAddTransaction(const QString &transactionID, const QVariant &totalPrice, const QString &storeName,
        const QVariant &totalTax, const QVariant &shippingCost)
        = 0;
    // Always called on the main thread.
    virtual void trackEventWithCategory(
        const QString &category, const QString &action, const QString &label, const QVariant &value)
        = 0;
    // Always called on the main thread.
    virtual void trackScreen(const QString &screenPath) = 0;
};

// The analytics facade the rest of the system reports through. Every call may come from any
// thread; with no backend installed, calls do nothing and tracking reads as off.
class KRGATracker
{
public:
    static void setBackend(std::shared_ptr<KRGATrackerBackend> backend);
    static std::shared_ptr<KRGATrackerBackend> backend();

    static bool isTrackingEnabled();
    // The user agreed to send usage data: tracking goes on with the property identifier, hits are
    // sent every dispatchPeriod seconds, and what was held back while undecided is sent.
    static void startTrackerWithAccountID(const QString &accountID, double dispatchPeriod);
    // The user declined: queued hits are sent, tracking goes off and held-back hits are dropped.
    static void stopTracker();
    static void setLogEnabled(bool enabled);
    // Custom dimension number index (1 connection type, 2 print path, 3 printer) for all later hits.
    static void setCustomVariableAtIndex(int index, const QString &value);
    static void trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
        const QVariant &itemCount, const QString &itemName, const QString &itemCategory);
    // Tax and shipping cost may be invalid (none).
    static void trackAddTransaction(const QString &transactionID, const QVariant &totalPrice, const QString &storeName,
        const QVariant &totalTax, const QVariant &shippingCost);
    // Label (null) and value (invalid) may be none. Reported on the main thread like screens.
    static void trackEventWithCategory(
        const QString &category, const QString &action, const QString &label = {}, const QVariant &value = {});
    // Reported on the main thread: at once when called there, else queued to it.
    static void trackScreen(const QString &screenPath);
};
