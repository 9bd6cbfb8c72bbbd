#pragma once

#include "platform/Error.h"

// Errors of the print-location browsers.
namespace KRMSVEnterpriseAdditions {

inline const QString KRMSVEnterpriseErrorDomain = QStringLiteral("KRMSVEnterpriseErrorDomain");

enum : qint32 {
    // A search had neither a text nor a known position.
    NoSearchTextOrLocationError = -999,
    // A browser failed without an error of its own.
    UnknownBrowserError = -1,
};

// An error of that domain with the code and no user info.
inline platform::ErrorPtr MSVEnterpriseErrorWithCode(qint32 code)
{
    return std::make_shared<platform::Error>(KRMSVEnterpriseErrorDomain, code);
}

} // namespace KRMSVEnterpriseAdditions
