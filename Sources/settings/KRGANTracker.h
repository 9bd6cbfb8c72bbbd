#pragma once

#include "KRGANCache.h"
#include "KRGANClient.h"

#include "foundation/KRGATracker.h"

#include <memory>

namespace platform {
class UserDefaults;
}

// The analytics service behind the KRGATracker facade. It keeps the user's consent under
// enableKey in the user defaults (absent: undecided, YES: on, NO: off) and reads it on every
// call. While undecided, screens and events wait in the cache; once the user agrees they are sent
// after the cached custom dimensions, events before screens, oldest first; once the user declines
// they are dropped. Screens and events go to the client on the main thread.
class KRGANTracker : public KRGATrackerBackend, public std::enable_shared_from_this<KRGANTracker>
{
public:
    static const QString enableKey;
    static const QString trackerName;
    // The settings (registered from the bundle's "Defaults") naming the analytics properties that
    // callers pass to startTrackerWithAccountID.
    static const QString phonePropertyIdentifierKey;
    static const QString tabletPropertyIdentifierKey;
    static QString phonePropertyIdentifier();
    static QString tabletPropertyIdentifier();
    static constexpr double dispatchPeriod = 10.0;
    static constexpr const char *currencyCode = "USD";

    // The phone identifier on a phone (or when the device cannot tell), else the tablet one.
    static QString propertyIdentifierForCurrentDevice();

    // The shared instance over the standard user defaults, made on first use (on the main thread).
    static std::shared_ptr<KRGANTracker> sharedInstance();
    // Registers the bundle's default settings and puts the shared instance behind the facade.
    // The application calls it once at start-up, on the main thread.
    static void install();

    // Make it with std::make_shared: work queued to the main thread holds it weakly.
    KRGANTracker(platform::UserDefaults &defaults, std::shared_ptr<KRGANClient> client);

    bool isTrackingEnabled() override;
    void startTrackerWithAccountID(const QString &accountID, double dispatchPeriod) override;
    void stopTracker() override;
    void setLogEnabled(bool enabled) override;
    void setCustomVariableAtIndex(int index, const QString &value) override;
    void trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
        const QVariant &itemCount, const QString &itemName, const QString &itemCategory) override;
    void trackAddTransaction(const QString &transactionID, const QVariant &totalPrice, const QString &storeName,
        const QVariant &totalTax, const QVariant &shippingCost) override;
    void trackEventWithCategory(
        const QString &category, const QString &action, const QString &label, const QVariant &value) override;
    void trackScreen(const QString &screenPath) override;

    // Whether the user has decided either way.
    bool isTrackingInitialized() const;

    KRGANCache &GANCache() { return m_cache; }
    KRGANClient &client() { return *m_client; }

private:
    void privateSetTrackingEnabled(bool enabled);
    void performOnMainThread(std::function<void(KRGANTracker &)> work);
    void trackOnMainThreadScreen(const QString &screenPath);
    void trackOnMainThreadEventWithCategory(
        const QString &category, const QString &action, const QString &label, const QVariant &value);
    void flushCachedDataIfNeeded();
    void clearCachedDataIfNeeded();

    platform::UserDefaults &m_defaults;
    std::shared_ptr<KRGANClient> m_client;
    KRGANCache m_cache;
};
