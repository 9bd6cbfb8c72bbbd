#pragma once

#include "ExecutionService.h"

// How the application configures the SDK; every call forwards to the shared execution service.
class OVConfig
{
public:
    static inline const QString InvalidArgumentErrorDomain = QStringLiteral("OVInvalidArgumentErrorDomain");
    static constexpr qint64 InvalidArgumentError = 1;

    static void setAppKey(const QString &key);
    static void setAppVersion(const QString &version);
    static void setCurrentLocation(platform::LocationPtr location);
    static void setMSVDebugMode(bool debug);
    static void setAuthenticationStatusUpdateDelegate(OVAuthenticationStatusUpdateDelegate *delegate);
    // Accepts 1 to 9; any other count is refused with an invalid-argument error and the setting
    // stays as it was.
    static bool setConcurrentUploads(qint32 count, platform::ErrorPtr *error = nullptr);
};
