/*
 * Passes the application's settings on to the one shared execution service and keeps nothing
 * itself, so a setting applies to the whole SDK and not to one caller. The upload count is the
 * only value checked on the way.
 */
#include "OVConfig.h"

void OVConfig::setAppKey(const QString &key)
{
    ExecutionService::sharedExecutionService().setAppKey(key);
}

void OVConfig::setAppVersion(const QString &version)
{
    ExecutionService::sharedExecutionService().setAppVersion(version);
}

void OVConfig::setCurrentLocation(platform::LocationPtr location)
{
    ExecutionService::sharedExecutionService().setCurrentLocation(std::move(location));
}

void OVConfig::setMSVDebugMode(bool debug)
{
    ExecutionService::sharedExecutionService().setMSVDebugMode(debug);
}

void OVConfig::setAuthenticationStatusUpdateDelegate(OVAuthenticationStatusUpdateDelegate *delegate)
{
    ExecutionService::sharedExecutionService().setDelegate(delegate);
}

bool OVConfig::setConcurrentUploads(qint32 count, platform::ErrorPtr *error)
{
    // Both bounds are exclusive: 9 passes, 10 is refused. The early return keeps a refused count
    // from reaching the service.
    if (count <= 0 || count >= 10) {
        platform::setError(error,
            platform::makeError(InvalidArgumentErrorDomain, InvalidArgumentError,
                QStringLiteral("Invalid argument provided. Concurrent updloads should be greater than 0 and smaller "
                               "than 10.")));
        return false;
    }
    ExecutionService::sharedExecutionService().setConcurrentUploads(count);
    return true;
}
