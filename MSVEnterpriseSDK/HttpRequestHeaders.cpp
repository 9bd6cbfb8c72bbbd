/*
 * Fills in the header fields that depend on the device and the application: the user agent text
 * and, when a valid position is known, the location. Both are read when the object is created, so
 * later changes to the settings do not reach it.
 */
#include "HttpRequestHeaders.h"

#include "ExecutionService.h"

#include "platform/Device.h"
#include "platform/RunLoop.h"

#include <QtGui/QGuiApplication>

#include <cmath>

HttpRequestHeaders::HttpRequestHeaders()
{
    m_headers.insert(UserAgentField, createUserAgentString());
    const platform::LocationPtr position = ExecutionService::sharedExecutionService().currentLocation();
    if (position && position->coordinate.isValid()) {
        std::optional<double> accuracy;
        // A negative accuracy is left out of the header, while the coordinates are still sent.
        if (position->horizontalAccuracy >= 0)
            accuracy = position->horizontalAccuracy;
        m_headers.insert(LocationField,
            locationLatitude(position->coordinate.latitude(), position->coordinate.longitude(), accuracy));
    }
}

QString HttpRequestHeaders::locationLatitude(double latitude, double longitude, std::optional<double> accuracy)
{
    // For example, 52.5, 13.25 and an accuracy of 12.7 give "52.500000/13.250000/12", since the
    // cast cuts off the fraction.
    QString value = QString::asprintf("%f/%f", double(float(latitude)), double(float(longitude)));
    // Converting a double outside the range of int is undefined, hence the finite check and the
    // upper limit.
    if (accuracy && std::isfinite(*accuracy))
        value += QString::asprintf("/%d", int(std::min(*accuracy, 2147483647.0)));
    return value;
}

QString HttpRequestHeaders::createUserAgentString()
{
    const ExecutionService &service = ExecutionService::sharedExecutionService();
    return QStringLiteral("%1/%2/%3/%4")
        .arg(service.appKey(), createProfileString(), service.deviceIdentifier(), service.appVersion());
}

QString HttpRequestHeaders::createProfileString()
{
    const platform::Device &device = platform::Device::current();
    // A desktop has no maker's model name: the idiom stands in for it.
    const QString model = device.userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad
        ? QStringLiteral("Tablet")
        : QStringLiteral("Phone");
    // Headers are made on executor threads; the screens belong to the main thread.
    QSizeF points;
    qreal scale = 0;
    const auto readScreen = [&device, &points, &scale] {
        points = device.mainScreenSize();
        scale = device.mainScreenScale();
    };
    // The wait is needed because the lambda writes to this function's local variables. Without a
    // GUI application the values are read directly.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        platform::RunLoop::main()->performAndWait(readScreen);
    else
        readScreen();
    if (scale <= 0)
        scale = 1.0;
    // A screen of 400 by 800 points at scale 2 is written as "800x1600".
    return QStringLiteral("%1;%2;%3")
        .arg(model, device.systemVersion(),
            QString::asprintf("%.0fx%.0f", double(points.width() * scale), double(points.height() * scale)));
}
