#pragma once

#include "platform/GeoLocation.h"
#include "platform/Scheduler.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

namespace platform {
class RunLoop;
}

class KRLocationManager;

class KRLocationManagerDelegate
{
public:
    virtual ~KRLocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocation(KRLocationManager *, const platform::LocationPtr &) { }
};

// A registered delegate and the thread (run loop) it registered from.
struct KRLocationManagerDelegateEntry
{
    KRLocationManagerDelegate *delegate = nullptr;
    QPointer<platform::RunLoop> thread;
};
using KRLocationManagerDelegateEntryPtr = std::shared_ptr<KRLocationManagerDelegateEntry>;

// The application's one user of the position service. Start and stop calls nest. It keeps the
// best recent fix and its address, and tells its delegates of a fix of ten metres or better on
// the threads they registered from. After such a fix (or a repeated one) it rests for a minute
// before it asks for fixes again, as long as anybody still needs it.
class KRLocationManager : private platform::LocationManagerDelegate
{
public:
    static constexpr double DesiredAccuracy = 10.0; // metres
    static constexpr std::chrono::seconds RestartDelay { 60 };

    static KRLocationManager &sharedManager();
    // The shared one if it was made, else null: for leaving it without starting the position
    // service (which loads its plug-ins) just to be removed from it.
    static KRLocationManager *sharedManagerIfCreated();

    // Where each kept fix goes: the print-location service fills this at start-up.
    static void setCurrentLocationHandler(std::function<void(const platform::LocationPtr &)> handler);

    // Created on the thread that serves the position service (the main thread for the shared one).
    KRLocationManager();
    ~KRLocationManager() override;
    KRLocationManager(const KRLocationManager &) = delete;
    KRLocationManager &operator=(const KRLocationManager &) = delete;

    void addDelegate(KRLocationManagerDelegate *delegate);
    void removeDelegate(KRLocationManagerDelegate *delegate);

    void start();
    void stop();
    bool isStarted() const;

    void startManager();
    void resetLocation();
    void setLocation(const platform::LocationPtr &location);

    platform::LocationPtr location() const;
    QVariantMap addressDictionary() const;
    void setAddressDictionary(const QVariantMap &address);
    int startCounter() const;
    void setStartCounter(int counter);
    int authorizationStatus() const;
    void setAuthorizationStatus(int status);
    platform::Geocoder *geoCoder() const { return m_geoCoder.get(); }
    QList<KRLocationManagerDelegateEntryPtr> delegatesHolder() const;
    platform::LocationManager *locationManager() const { return m_locationManager.get(); }

    KRLocationManagerDelegateEntryPtr entryForDelegate(KRLocationManagerDelegate *delegate) const;
    void postDidUpdateLocationForEntry(const KRLocationManagerDelegateEntryPtr &entry);

    // Whether a new fix repeats the kept one (none reads as a zero coordinate and accuracy).
    static bool isRepetition(const platform::LocationPtr &kept, const platform::LocationPtr &fix);

private:
    void locationManagerDidUpdateToLocation(platform::LocationManager *, const platform::LocationPtr &newLocation,
        const platform::LocationPtr &oldLocation) override;
    void locationManagerDidChangeAuthorizationStatus(platform::LocationManager *, int status) override;

    void scheduleRestart();
    void cancelRestart();
    void passLocationOn();

    mutable std::recursive_mutex m_mutex;
    int m_authorizationStatus = 0;
    QList<KRLocationManagerDelegateEntryPtr> m_delegatesHolder;
    std::unique_ptr<platform::LocationManager> m_locationManager;
    platform::LocationPtr m_location;
    QVariantMap m_addressDictionary;
    int m_startCounter = 0;
    std::unique_ptr<platform::Geocoder> m_geoCoder;
    std::unique_ptr<QObject> m_timerContext;
    platform::Scheduler::TimerId m_restart = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
