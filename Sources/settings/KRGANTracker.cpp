/*
 * Decides, by the consent stored in the user defaults, whether a tracking call is sent through the
 * client's default tracker, held in the cache or dropped. Screens and events first hop to the main
 * thread and read the consent there, while items and transactions are checked and sent on the
 * calling thread and are not cached. Starting stores the consent, makes the tracker and then
 * replays the cache through the same public methods, so the order of those steps matters. Stopping
 * dispatches, removes the tracker and stores the refusal.
 */
#include "KRGANTracker.h"

#include "foundation/GBInfoDictionaryExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCoreApplication>

#include <mutex>

const QString KRGANTracker::enableKey = QStringLiteral("KRGANEnable");
const QString KRGANTracker::trackerName = QStringLiteral("iOS NQ Orvio");
const QString KRGANTracker::phonePropertyIdentifierKey = QStringLiteral("KRGANPhonePropertyIdentifier");
const QString KRGANTracker::tabletPropertyIdentifierKey = QStringLiteral("KRGANTabletPropertyIdentifier");

namespace {

// Both ends count: 1 and 5 pass, 0 and 6 do not.
bool isCustomDimension(int index)
{
    return index >= 1 && index <= 5;
}

} // namespace

QString KRGANTracker::phonePropertyIdentifier()
{
    return platform::UserDefaults::standard().stringForKey(phonePropertyIdentifierKey);
}

QString KRGANTracker::tabletPropertyIdentifier()
{
    return platform::UserDefaults::standard().stringForKey(tabletPropertyIdentifierKey);
}

QString KRGANTracker::propertyIdentifierForCurrentDevice()
{
    return platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad
        ? tabletPropertyIdentifier()
        : phonePropertyIdentifier();
}

std::shared_ptr<KRGANTracker> KRGANTracker::sharedInstance()
{
    // The static is initialised once even when threads race here, so callers share one client and
    // one cache.
    static std::shared_ptr<KRGANTracker> instance = [] {
        auto &defaults = platform::UserDefaults::standard();
        // The client's network work lives on the main thread for the whole process.
        auto client = std::make_shared<KRGANClient>(defaults);
        // moveToThread needs an object without a parent, called from the object's own thread; both
        // hold for a client just made here. With no application object it stays on the calling
        // thread.
        if (QCoreApplication::instance())
            client->moveToThread(QCoreApplication::instance()->thread());
        return std::make_shared<KRGANTracker>(defaults, std::move(client));
    }();
    return instance;
}

void KRGANTracker::install()
{
    if (const auto defaults = platform::Bundle::main().propertyListForResource(QStringLiteral("Defaults")))
        platform::UserDefaults::standard().registerDefaults(defaults->toMap());
    KRGATracker::setBackend(sharedInstance());
}

KRGANTracker::KRGANTracker(platform::UserDefaults &defaults, std::shared_ptr<KRGANClient> client)
    : m_defaults(defaults)
    , m_client(std::move(client))
{ }

// A stored NO is a valid value too, so this tells a refusal from no answer, which a plain bool
// cannot.
bool KRGANTracker::isTrackingInitialized() const
{
    return m_defaults.objectForKey(enableKey).isValid();
}

bool KRGANTracker::isTrackingEnabled()
{
    return isTrackingInitialized() && m_defaults.boolForKey(enableKey);
}

void KRGANTracker::privateSetTrackingEnabled(bool enabled)
{
    m_defaults.setBool(enabled, enableKey);
    m_defaults.synchronize();
    // Cached custom dimensions are kept; only waiting events and screens are dropped.
    if (!enabled)
        clearCachedDataIfNeeded();
}

void KRGANTracker::startTrackerWithAccountID(const QString &accountID, double period)
{
    // Consent must be stored before the flush below: replayed events and screens check it again
    // and would go back into the cache while it is undecided.
    privateSetTrackingEnabled(true);
    m_client->setDispatchInterval(period);
    m_client->setTrackUncaughtExceptions(true);
    // The tracker must also exist before the flush, since a replayed hit that finds no default
    // tracker is dropped.
    m_client->trackerWithName(trackerName, accountID);
    // Replayed hits are sent before the version field below is set.
    flushCachedDataIfNeeded();
    if (const auto tracker = m_client->defaultTracker())
        tracker->set(QStringLiteral("&av"), QStringLiteral("NQ Orvio %1").arg(GBInfoDictionaryExtension::gb_version()));
}

void KRGANTracker::stopTracker()
{
    // Dispatching comes first, so hits queued under the consent are handed over before it is
    // withdrawn.
    m_client->dispatch();
    m_client->removeTrackerByName(trackerName);
    privateSetTrackingEnabled(false);
}

void KRGANTracker::setLogEnabled(bool enabled)
{
    m_client->setLogLevel(enabled ? 4 : 0);
}

void KRGANTracker::setCustomVariableAtIndex(int index, const QString &value)
{
    // Only the five dimensions of the table exist; anything else would only grow the cache.
    if (!isCustomDimension(index))
        return;
    // Consent is not consulted here. The cache gets hyphens for spaces, "gold user" becoming
    // "gold-user", while a live tracker below gets the value as passed.
    QString cached = value;
    cached.replace(QLatin1Char(' '), QLatin1Char('-'));
    m_cache.cacheCustomVariableAtIndex(index, cached);
    if (const auto tracker = m_client->defaultTracker())
        tracker->set(KRGANClient::customDimensionField(index), value);
}

void KRGANTracker::trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
    const QVariant &itemCount, const QString &itemName, const QString &itemCategory)
{
    if (!isTrackingEnabled())
        return;
    // Name and SKU change places: the hit takes the name first, this method the SKU.
    if (const auto tracker = m_client->defaultTracker())
        tracker->send(KRGANHit::item(
            transactionID, itemName, itemSKU, itemCategory, itemPrice, itemCount, QString::fromLatin1(currencyCode)));
}

void KRGANTracker::trackAddTransaction(const QString &transactionID, const QVariant &totalPrice,
    const QString &storeName, const QVariant &totalTax, const QVariant &shippingCost)
{
    if (!isTrackingEnabled())
        return;
    if (const auto tracker = m_client->defaultTracker())
        tracker->send(KRGANHit::transaction(
            transactionID, storeName, totalPrice, totalTax, shippingCost, QString::fromLatin1(currencyCode)));
}

// On the main thread the work is done before this returns; from another thread it runs later, and
// the consent that counts is the one in force then.
void KRGANTracker::performOnMainThread(std::function<void(KRGANTracker &)> work)
{
    if (platform::isMainThread()) {
        work(*this);
        return;
    }
    // Queued work does not keep the tracker alive.
    platform::performOnMainThread([self = weak_from_this(), work = std::move(work)] {
        if (const auto strong = self.lock())
            work(*strong);
    });
}

void KRGANTracker::trackScreen(const QString &screenPath)
{
    performOnMainThread([screenPath](KRGANTracker &tracker) { tracker.trackOnMainThreadScreen(screenPath); });
}

void KRGANTracker::trackEventWithCategory(
    const QString &category, const QString &action, const QString &label, const QVariant &value)
{
    // The arguments are copied because the work may outlive the call. It goes through the tracker
    // parameter, since naming a member directly would capture this and bypass the weak hold.
    performOnMainThread(
        [=](KRGANTracker &tracker) { tracker.trackOnMainThreadEventWithCategory(category, action, label, value); });
}

void KRGANTracker::trackOnMainThreadScreen(const QString &screenPath)
{
    if (isTrackingEnabled()) {
        if (const auto tracker = m_client->defaultTracker())
            tracker->send(KRGANHit::screenView(screenPath));
    } else if (!isTrackingInitialized()) {
        m_cache.cacheScreen(screenPath);
    }
}

void KRGANTracker::trackOnMainThreadEventWithCategory(
    const QString &category, const QString &action, const QString &label, const QVariant &value)
{
    if (isTrackingEnabled()) {
        if (const auto tracker = m_client->defaultTracker())
            tracker->send(KRGANHit::event(category, action, label, value));
    } else if (!isTrackingInitialized()) {
        // Reached only while undecided; after a refusal the event is dropped.
        m_cache.cacheEvent(category, action, label, value);
    }
}

void KRGANTracker::flushCachedDataIfNeeded()
{
    // Dimensions go first so that they are on the tracker when the replayed hits are sent with its
    // fields.
    m_cache.withLock([this] {
        m_cache.flushCachedCustomVariables(
            [this](const KRGANCustomVariable &variable) { setCustomVariableAtIndex(variable.index, variable.value); });
        m_cache.flushCachedEvents([this](const KRGANEvent &event) {
            trackEventWithCategory(event.event, event.action, event.label, event.value);
        });
        m_cache.flushCachedScreens([this](const QString &screen) { trackScreen(screen); });
    });
}

void KRGANTracker::clearCachedDataIfNeeded()
{
    m_cache.clearCachedEvents();
    m_cache.clearCachedScreens();
}
