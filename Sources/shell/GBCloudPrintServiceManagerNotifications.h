#pragma once

#include <QtCore/QString>

// Posted by the cloud print client, on the thread of its request scheduler, when a request fails
// with an authorisation error that refreshing the credentials does not repair. The client is the
// sender; the error (a platform::ErrorPtr) is under GBCloudPrintServiceManagerOAuthErrorKey.
inline const QString kGBCloudPrintServiceManagerDidGetOAuthErrorNotification
    = QStringLiteral("kGBCloudPrintServiceManagerDidGetOAuthErrorNotification");
inline const QString GBCloudPrintServiceManagerOAuthErrorKey = QStringLiteral("OAuthError");
