/*
 * Reduces the fixes of the position service to one kept location with its address. A fix enters
 * through locationManagerDidUpdateToLocation, which drops it or gives it to setLocation, where the
 * address lookup starts; passLocationOn then hands the kept location to the handler. A precise or
 * repeated fix stops the service, and scheduleRestart brings it back through startManager. The
 * recursive m_mutex guards this state across threads, and deferred callbacks hold a weak reference
 * to m_alive to notice that the manager is gone.
 */
#include "KRLocationManager.h"

#include "KRGATracker.h"
#include "platform/RunLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <cmath>

namespace {

struct Hooks
{
    QMutex mutex;
    std::function<void(const platform::LocationPtr &)> currentLocation;
};

Hooks &hooks()
{
    static Hooks value;
    return value;
}

// Stays null until the shared manager's constructor has finished. The release store pairs with the
// acquire load, so a thread that sees the pointer also sees the constructed object.
std::atomic<KRLocationManager *> &createdSharedManager()
{
    static std::atomic<KRLocationManager *> manager { nullptr };
    return manager;
}

} // namespace

KRLocationManager &KRLocationManager::sharedManager()
{
    static KRLocationManager manager;
    createdSharedManager().store(&manager, std::memory_order_release);
    return manager;
}

KRLocationManager *KRLocationManager::sharedManagerIfCreated()
{
    return createdSharedManager().load(std::memory_order_acquire);
}

void KRLocationManager::setCurrentLocationHandler(std::function<void(const platform::LocationPtr &)> handler)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().currentLocation = std::move(handler);
}

KRLocationManager::KRLocationManager()
    : m_timerContext(std::make_unique<QObject>())
{
    m_locationManager = std::make_unique<platform::LocationManager>();
    // The first user may be a search on a browser's thread; the position source and the restart
    // timer are served by the main loop, which starts and stops them, so they live there.
    if (QCoreApplication *application = QCoreApplication::instance()) {
        m_locationManager->moveToThread(application->thread());
        m_timerContext->moveToThread(application->thread());
    }
    m_authorizationStatus = m_locationManager->authorizationStatus();
    m_locationManager->setDelegate(this);
    m_locationManager->setDesiredAccuracy(DesiredAccuracy);
    resetLocation();
    passLocationOn();
}

KRLocationManager::~KRLocationManager()
{
    std::lock_guard lock(m_mutex);
    cancelRestart();
    m_locationManager->stopUpdatingLocation();
    m_locationManager->setDelegate(nullptr);
    if (m_geoCoder)
        m_geoCoder->cancelGeocode();
}

// The delegate is not owned and must be removed before it is destroyed. Adding it twice keeps the
// first entry, and with it the first thread.
void KRLocationManager::addDelegate(KRLocationManagerDelegate *delegate)
{
    if (!delegate)
        return;
    std::lock_guard lock(m_mutex);
    if (entryForDelegate(delegate))
        return;
    auto entry = std::make_shared<KRLocationManagerDelegateEntry>();
    entry->delegate = delegate;
    entry->thread = platform::RunLoop::current();
    m_delegatesHolder.append(entry);
}

// postDidUpdateLocationForEntry holds m_mutex during its call, so this waits for a call running on
// another thread, and none begins for the removed entry afterwards.
void KRLocationManager::removeDelegate(KRLocationManagerDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    if (auto entry = entryForDelegate(delegate))
        m_delegatesHolder.removeOne(entry);
}

void KRLocationManager::start()
{
    std::lock_guard lock(m_mutex);
    if (m_startCounter == 0)
        startManager();
    ++m_startCounter;
}

void KRLocationManager::stop()
{
    std::lock_guard lock(m_mutex);
    if (m_startCounter <= 0)
        return;
    if (--m_startCounter == 0) {
        m_locationManager->stopUpdatingLocation();
        // The service may be resting at this point; a timer left pending would start updates that
        // nobody needs.
        cancelRestart();
    }
}

bool KRLocationManager::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_startCounter > 0;
}

// Also run by the restart timer. The kept fix gives way to whatever location the service reports
// now, without comparing accuracy.
void KRLocationManager::startManager()
{
    std::lock_guard lock(m_mutex);
    m_locationManager->startUpdatingLocation();
    resetLocation();
    passLocationOn();
}

void KRLocationManager::resetLocation()
{
    setLocation(m_locationManager->location());
}

void KRLocationManager::setLocation(const platform::LocationPtr &location)
{
    std::lock_guard lock(m_mutex);
    if (location == m_location)
        return;
    m_location = location;
    if (m_geoCoder)
        m_geoCoder->cancelGeocode();
    if (!location) {
        m_geoCoder.reset();
        return;
    }
    m_geoCoder = platform::Geocoder::create();
    std::weak_ptr<bool> alive = m_alive;
    // A lookup for the old place was cancelled above. Until this one answers, addressDictionary
    // keeps the previous address; an error or an empty answer clears it.
    m_geoCoder->reverseGeocodeLocation(
        location, [this, alive](const QList<QVariantMap> &placemarks, const platform::ErrorPtr &error) {
            if (alive.expired())
                return;
            std::lock_guard lock(m_mutex);
            m_addressDictionary = error || placemarks.isEmpty() ? QVariantMap() : placemarks.last();
        });
}

platform::LocationPtr KRLocationManager::location() const
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

QVariantMap KRLocationManager::addressDictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_addressDictionary;
}

void KRLocationManager::setAddressDictionary(const QVariantMap &address)
{
    std::lock_guard lock(m_mutex);
    m_addressDictionary = address;
}

int KRLocationManager::startCounter() const
{
    std::lock_guard lock(m_mutex);
    return m_startCounter;
}

// Sets the number only: the service is neither started nor stopped, and a pending restart stays.
void KRLocationManager::setStartCounter(int counter)
{
    std::lock_guard lock(m_mutex);
    m_startCounter = counter;
}

int KRLocationManager::authorizationStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_authorizationStatus;
}

void KRLocationManager::setAuthorizationStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_authorizationStatus = status;
}

QList<KRLocationManagerDelegateEntryPtr> KRLocationManager::delegatesHolder() const
{
    std::lock_guard lock(m_mutex);
    return m_delegatesHolder;
}

KRLocationManagerDelegateEntryPtr KRLocationManager::entryForDelegate(KRLocationManagerDelegate *delegate) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &entry : m_delegatesHolder) {
        if (entry->delegate == delegate)
            return entry;
    }
    return nullptr;
}

// Entries are compared by pointer, so a delegate removed and added again in the meantime gets
// nothing for its old entry. The location passed is the one kept now, which may be newer than the
// fix that caused the call.
void KRLocationManager::postDidUpdateLocationForEntry(const KRLocationManagerDelegateEntryPtr &entry)
{
    std::lock_guard lock(m_mutex);
    if (!m_delegatesHolder.contains(entry))
        return;
    entry->delegate->locationManagerDidUpdateLocation(this, m_location);
}

// Latitude, longitude and accuracy must all agree. Latitudes 52.5 and 52.5000000005 differ by
// 5e-10 and count as equal, but the same place with an accuracy of 12 instead of 10 metres is no
// repetition.
bool KRLocationManager::isRepetition(const platform::LocationPtr &kept, const platform::LocationPtr &fix)
{
    const QGeoCoordinate keptCoordinate = kept ? kept->coordinate : QGeoCoordinate(0, 0);
    const double keptAccuracy = kept ? kept->horizontalAccuracy : 0;
    const QGeoCoordinate &coordinate = fix->coordinate;
    if (!keptCoordinate.isValid() || !coordinate.isValid())
        return false;
    constexpr double CoordinateTolerance = 1e-9; // degrees
    constexpr double AccuracyTolerance = 1e-6; // metres
    return std::abs(keptCoordinate.latitude() - coordinate.latitude()) < CoordinateTolerance
        && std::abs(keptCoordinate.longitude() - coordinate.longitude()) < CoordinateTolerance
        && std::abs(keptAccuracy - fix->horizontalAccuracy) < AccuracyTolerance;
}

void KRLocationManager::locationManagerDidUpdateToLocation(
    platform::LocationManager *, const platform::LocationPtr &fix, const platform::LocationPtr &)
{
    std::lock_guard lock(m_mutex);
    if (!fix)
        return;
    // Tested first because equal accuracy is not worse: a repeated fix would pass the comparison
    // below, start another address lookup and, at ten metres or better, be announced again.
    if (isRepetition(m_location, fix)) {
        // The device has not moved: rest until the next restart.
        m_locationManager->stopUpdatingLocation();
        if (m_startCounter > 0)
            scheduleRestart();
    } else if (fix->horizontalAccuracy < 0) {
        return; // an invalid fix changes nothing
    } else if (m_location && m_location->horizontalAccuracy < fix->horizontalAccuracy) {
        // A worse fix than the kept one is ignored.
    } else {
        // With 30 metres kept, a fix of 15 is stored but not announced, and updates go on; one of
        // 8 is stored and announced, and the service rests.
        setLocation(fix);
        if (fix->horizontalAccuracy <= DesiredAccuracy) {
            std::weak_ptr<bool> alive = m_alive;
            for (const auto &entry : std::as_const(m_delegatesHolder)) {
                if (!entry->thread)
                    continue;
                entry->thread->perform([this, alive, entry] {
                    if (!alive.expired())
                        postDidUpdateLocationForEntry(entry);
                });
            }
            m_locationManager->stopUpdatingLocation();
            if (m_startCounter > 0)
                scheduleRestart();
        }
    }
    // Ignored and repeated fixes get here too, so the handler then receives the kept location
    // again.
    passLocationOn();
}

void KRLocationManager::locationManagerDidChangeAuthorizationStatus(platform::LocationManager *, int status)
{
    {
        std::lock_guard lock(m_mutex);
        // Acts only on a change away from 0, so the answer to the request is tracked and later
        // changes are ignored. The lock ends before the tracking calls.
        if (m_authorizationStatus != 0 || status == 0)
            return;
        m_authorizationStatus = status;
    }
    KRGATracker::trackScreen(QStringLiteral("/location/request"));
    if (status == platform::LocationManager::Denied)
        KRGATracker::trackEventWithCategory(QStringLiteral("Location Request"), QStringLiteral("Don't Allow"));
    else if (status == platform::LocationManager::Authorized)
        KRGATracker::trackEventWithCategory(QStringLiteral("Location Request"), QStringLiteral("Allow"));
}

// Callers hold m_mutex. An earlier timer is cancelled first, so at most one restart is pending.
// The callback does not look at the start count; it relies on stop() to cancel it.
void KRLocationManager::scheduleRestart()
{
    cancelRestart();
    std::weak_ptr<bool> alive = m_alive;
    m_restart = platform::Scheduler::current().schedule(RestartDelay, m_timerContext.get(), [this, alive] {
        if (alive.expired())
            return;
        std::lock_guard lock(m_mutex);
        m_restart = 0;
        startManager();
    });
}

void KRLocationManager::cancelRestart()
{
    if (m_restart)
        platform::Scheduler::current().cancel(m_restart);
    m_restart = 0;
}

// The handler is copied and called outside the hooks mutex, which is not recursive: a handler that
// calls setCurrentLocationHandler would otherwise deadlock.
void KRLocationManager::passLocationOn()
{
    std::function<void(const platform::LocationPtr &)> handler;
    {
        QMutexLocker lock(&hooks().mutex);
        handler = hooks().currentLocation;
    }
    if (handler)
        handler(m_location);
}
