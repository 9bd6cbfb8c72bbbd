#pragma once

#include "Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtPositioning/QGeoCoordinate>

#include <functional>
#include <memory>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

namespace platform {

// One position fix. A negative horizontal accuracy marks a fix whose coordinate is not valid.
struct Location
{
    QGeoCoordinate coordinate;
    double horizontalAccuracy = -1; // metres
    QDateTime timestamp;
};
using LocationPtr = std::shared_ptr<const Location>;

class LocationManager;

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(
        LocationManager *, const LocationPtr & /*newLocation*/, const LocationPtr & /*oldLocation*/)
    { }
    virtual void locationManagerDidChangeAuthorizationStatus(LocationManager *, int /*status*/) { }
};

// The device's position service over Qt Positioning. Calls reach the delegate on the thread
// that made the manager. The permission is synthesised: not determined until the source gives
// its first fix (authorized) or refuses access (denied).
class LocationManager : public QObject
{
public:
    enum AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    // The position source named in the user defaults: a dictionary with the Qt Positioning plugin
    // ("Plugin", for example "nmea"), its parameters ("Parameters", for example "nmea.source" naming
    // an NMEA log file or "socket://host:port") and, for NMEA sources, the receiver's range error in
    // metres ("RangeError"), which turns each fix's dilution of precision into its accuracy. Without
    // it, or when the plugin cannot be made, the system's default source serves.
    static inline const QString SourceDefaultsKey = QStringLiteral("LocationSource");
    static inline const QString SourcePluginKey = QStringLiteral("Plugin");
    static inline const QString SourceParametersKey = QStringLiteral("Parameters");
    static inline const QString SourceRangeErrorKey = QStringLiteral("RangeError");

    // Tests put their own position source here; it wins over the user defaults' one.
    static void setSourceFactory(std::function<QGeoPositionInfoSource *(QObject *parent)> factory);
    // The source the user defaults name, or null when they name none or it cannot be made.
    static QGeoPositionInfoSource *createConfiguredSource(QObject *parent);

    LocationManager();
    ~LocationManager() override;

    void setDelegate(LocationManagerDelegate *delegate) { m_delegate = delegate; }
    LocationManagerDelegate *delegate() const { return m_delegate; }
    // The accuracy wanted, in metres; kept for the source's users to read.
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double desiredAccuracy() const { return m_desiredAccuracy; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return m_updating; }
    // The last fix this manager delivered, else the source's last known one; null when none.
    LocationPtr location();
    int authorizationStatus() const { return m_status; }

    static LocationPtr locationFromPositionInfo(const QGeoPositionInfo &info);

private:
    void setStatus(int status);

    QGeoPositionInfoSource *m_source = nullptr;
    LocationManagerDelegate *m_delegate = nullptr;
    double m_desiredAccuracy = 0;
    bool m_updating = false;
    int m_status = NotDetermined;
    LocationPtr m_last;
};

// Turns a location into address dictionaries. With no geocoding service on this platform the
// default geocoder answers no result; tests install one of their own.
class Geocoder
{
public:
    // Domain and code of "no result".
    static inline const QString ErrorDomain = QStringLiteral("kCLErrorDomain");
    static constexpr qint64 GeocodeFoundNoResult = 8;

    using Completion = std::function<void(const QList<QVariantMap> &placemarks, const ErrorPtr &error)>;

    static void setFactory(std::function<std::unique_ptr<Geocoder>()> factory);
    static std::unique_ptr<Geocoder> create();

    virtual ~Geocoder();
    // The completion runs later on the calling thread, unless cancelled first.
    virtual void reverseGeocodeLocation(const LocationPtr &location, Completion completion) = 0;
    virtual void cancelGeocode() = 0;
};

} // namespace platform
