#include "UIApplicationAdditions.h"

#include "MPReachability.h"

#include <QtCore/QMutex>

namespace UIApplicationAdditions {
namespace {

struct Handler
{
    QMutex mutex;
    std::function<void(int, const QString &)> set;
};

Handler &handler()
{
    static Handler value;
    return value;
}

} // namespace

QString connectionTypeForFlags(quint32 flags)
{
    if (MPReachability::isReachableViaWiFi(flags))
        return QStringLiteral("WiFi");
    if (MPReachability::isReachable(flags))
        return QStringLiteral("3G");
    return QStringLiteral("NONE");
}

void setupGANConnectionTypeCustomVariable()
{
    auto internet = MPReachability::reachabilityForInternetConnection();
    const QString value = connectionTypeForFlags(internet ? internet->reachabilityFlags() : 0);
    std::function<void(int, const QString &)> set;
    {
        QMutexLocker lock(&handler().mutex);
        set = handler().set;
    }
    // KRGATracker::setCustomVariableAtIndex(1, value) once the analytics facade is linked in.
    if (set)
        set(1, value);
}

void setCustomVariableHandler(std::function<void(int index, const QString &value)> set)
{
    QMutexLocker lock(&handler().mutex);
    handler().set = std::move(set);
}

} // namespace UIApplicationAdditions
