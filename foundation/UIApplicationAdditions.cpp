/*
 * Turns network reachability flags into one of three labels and stores the label for the Internet
 * connection in analytics custom variable 1.
 */
#include "UIApplicationAdditions.h"

#include "KRGATracker.h"
#include "MPReachability.h"

namespace UIApplicationAdditions {

QString connectionTypeForFlags(quint32 flags)
{
    // Wi-Fi is asked first, so flags that pass both tests give "WiFi".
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
    KRGATracker::setCustomVariableAtIndex(1, value);
}

} // namespace UIApplicationAdditions
