#pragma once

#include "foundation/KRLocationManager.h"
#include "platform/GeoLocation.h"

#include <QtCore/QIODevice>
#include <QtPositioning/QNmeaPositionInfoSource>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace printerstest {

// NMEA sentences handed to the position source as the test writes them, like a receiver's line.
class NmeaLine : public QIODevice
{
public:
    NmeaLine() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return m_pending.contains('\n') || QIODevice::canReadLine(); }
    // A GGA fix at the coordinate (degrees) with the dilution of precision.
    void sendFix(double latitude, double longitude, double dilution, const QString &time)
    {
        auto minutes = [](double degrees, int width) {
            const double whole = std::floor(std::abs(degrees));
            return QStringLiteral("%1%2")
                .arg(int(whole), width, 10, QLatin1Char('0'))
                .arg((std::abs(degrees) - whole) * 60, 6, 'f', 3, QLatin1Char('0'));
        };
        const QString lat = minutes(latitude, 2), ns = latitude < 0 ? "S" : "N";
        const QString lon = minutes(longitude, 3), ew = longitude < 0 ? "W" : "E";
        append(QStringLiteral("GPGGA,%1,%2,%3,%4,%5,1,08,%6,35.0,M,47.0,M,,")
                   .arg(time, lat, ns, lon, ew)
                   .arg(dilution, 0, 'f', 1));
        append(QStringLiteral("GPRMC,%1,A,%2,%3,%4,%5,0.5,90.0,010126,,,A").arg(time, lat, ns, lon, ew));
        emit readyRead();
    }
    void append(const QString &body)
    {
        quint8 sum = 0;
        for (const char c : body.toLatin1())
            sum ^= quint8(c);
        m_pending += QStringLiteral("$%1*%2\r\n")
                         .arg(body, QString::number(sum, 16).rightJustified(2, '0').toUpper())
                         .toLatin1();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

// The shared location manager takes its positions from one NMEA line for the whole test program;
// it is made on first use, so the line is installed before that.
inline NmeaLine &printersNmeaLine()
{
    static NmeaLine *line = [] {
        auto *made = new NmeaLine;
        platform::LocationManager::setSourceFactory([made](QObject *parent) {
            auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::RealTimeMode, parent);
            source->setDevice(made);
            source->setUserEquivalentRangeError(2.0);
            return source;
        });
        KRLocationManager::sharedManager();
        platform::LocationManager::setSourceFactory(nullptr);
        return made;
    }();
    return *line;
}

} // namespace printerstest
