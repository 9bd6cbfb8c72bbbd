/*
 * Turns a Qt Positioning source's signals into delegate calls and cached locations, and supplies
 * geocoders. A manager picks its source once, in its constructor, and each fix then passes through
 * setStatus() and m_last before it reaches the delegate. Starting and stopping only switch that
 * source on and off. The two replaceable factories are the state shared between threads, kept
 * behind one mutex.
 */
#include "GeoLocation.h"

#include "RunLoop.h"
#include "UserDefaults.h"

#include <QtCore/QMutex>
#include <QtPositioning/QGeoPositionInfo>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>

namespace platform {
namespace {

struct Factories
{
    // Guards both functions. Users copy one out under the lock and call the copy after releasing
    // it, so a factory may install another without deadlocking on this non-recursive mutex.
    QMutex mutex;
    std::function<QGeoPositionInfoSource *(QObject *)> source;
    std::function<std::unique_ptr<Geocoder>()> geocoder;
};

Factories &factories()
{
    static Factories value;
    return value;
}

class OfflineGeocoder : public Geocoder
{
public:
    void reverseGeocodeLocation(const LocationPtr &, Completion completion) override
    {
        // The queued closure owns this flag and the geocoder only watches it, so cancelling after
        // the closure is gone does nothing. A newer request takes over m_pending, and
        // cancelGeocode() then reaches that one alone.
        auto pending = std::make_shared<bool>(true);
        m_pending = pending;
        RunLoop::current()->perform([pending, completion = std::move(completion)] {
            if (*pending)
                completion({}, makeError(ErrorDomain, GeocodeFoundNoResult, QStringLiteral("No address was found.")));
        });
    }

    void cancelGeocode() override
    {
        if (auto pending = m_pending.lock())
            *pending = false;
    }

private:
    std::weak_ptr<bool> m_pending;
};

} // namespace

// Managers already made keep their source; an empty function brings back the configured or default
// one.
void LocationManager::setSourceFactory(std::function<QGeoPositionInfoSource *(QObject *)> factory)
{
    QMutexLocker lock(&factories().mutex);
    factories().source = std::move(factory);
}

QGeoPositionInfoSource *LocationManager::createConfiguredSource(QObject *parent)
{
    const QVariantMap setting = UserDefaults::standard().dictionaryForKey(SourceDefaultsKey);
    const QString plugin = setting.value(SourcePluginKey).toString().trimmed();
    if (plugin.isEmpty())
        return nullptr;
    QGeoPositionInfoSource *source
        = QGeoPositionInfoSource::createSource(plugin, setting.value(SourceParametersKey).toMap(), parent);
    if (!source) {
        qWarning("location: the position source \"%s\" cannot be made; the system's serves", qPrintable(plugin));
        return nullptr;
    }
    // Stays false for a missing or non-numeric setting, which leaves the source's own range error
    // in place, as does zero or a negative number.
    bool numeric = false;
    const double rangeError = setting.value(SourceRangeErrorKey).toDouble(&numeric);
    if (auto *nmea = qobject_cast<QNmeaPositionInfoSource *>(source); nmea && numeric && rangeError > 0)
        nmea->setUserEquivalentRangeError(rangeError);
    return source;
}

LocationManager::LocationManager()
{
    std::function<QGeoPositionInfoSource *(QObject *)> factory;
    {
        QMutexLocker lock(&factories().mutex);
        factory = factories().source;
    }
    m_source = factory ? factory(this) : createConfiguredSource(this);
    // An installed factory's null is final: the system's source is tried only when no factory is
    // set.
    if (!m_source && !factory)
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    if (!m_source)
        return; // no position service: no fixes ever arrive
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
        // Runs before m_last changes, so on the first fix the delegate hears of the authorization
        // before the position.
        setStatus(Authorized);
        const LocationPtr previous = m_last;
        m_last = locationFromPositionInfo(info);
        if (m_delegate)
            m_delegate->locationManagerDidUpdateToLocation(this, m_last, previous);
    });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        if (error == QGeoPositionInfoSource::AccessError)
            setStatus(Denied);
    });
}

LocationManager::~LocationManager()
{
    // Cleared first so that nothing emitted while stopping can call the delegate from a manager
    // being destroyed.
    m_delegate = nullptr;
    stopUpdatingLocation();
}

void LocationManager::startUpdatingLocation()
{
    if (m_source && !m_updating) {
        m_updating = true;
        m_source->startUpdates();
    }
}

void LocationManager::stopUpdatingLocation()
{
    if (m_source && m_updating) {
        m_updating = false;
        m_source->stopUpdates();
    }
}

LocationPtr LocationManager::location()
{
    // A valid known position is cached, so it becomes the old location handed over with the next
    // fix; an invalid one is asked for again on the next call.
    if (!m_last && m_source) {
        const QGeoPositionInfo known = m_source->lastKnownPosition();
        if (known.isValid())
            m_last = locationFromPositionInfo(known);
    }
    return m_last;
}

void LocationManager::setStatus(int status)
{
    if (status == m_status)
        return;
    // Only the first answer counts, as with a permission question.
    if (m_status != NotDetermined)
        return;
    // Stored before the call, so the delegate reads the new value from authorizationStatus().
    // After Authorized (3), a later access error leaves it at 3.
    m_status = status;
    if (m_delegate)
        m_delegate->locationManagerDidChangeAuthorizationStatus(this, status);
}

LocationPtr LocationManager::locationFromPositionInfo(const QGeoPositionInfo &info)
{
    // The accuracy starts at -1 and stays there for a valid coordinate without the attribute; with
    // an attribute of 12.5 it becomes 12.5.
    auto location = std::make_shared<Location>();
    location->coordinate = info.coordinate();
    location->timestamp = info.timestamp();
    // A fix whose accuracy the source cannot tell is not trusted.
    if (info.coordinate().isValid() && info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        location->horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    return location;
}

Geocoder::~Geocoder() = default;

void Geocoder::setFactory(std::function<std::unique_ptr<Geocoder>()> factory)
{
    QMutexLocker lock(&factories().mutex);
    factories().geocoder = std::move(factory);
}

std::unique_ptr<Geocoder> Geocoder::create()
{
    std::function<std::unique_ptr<Geocoder>()> factory;
    {
        QMutexLocker lock(&factories().mutex);
        factory = factories().geocoder;
    }
    return factory ? factory() : std::make_unique<OfflineGeocoder>();
}

} // namespace platform
