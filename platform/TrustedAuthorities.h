#pragma once

#include <QtCore/QString>

namespace platform {

// Trusts the authorities of the file SSL_CERT_FILE names besides the system's, as programs on
// OpenSSL do (Qt's TLS does not read it): they join the application's TLS configuration, which
// every secure connection of the application trusts. Answers what was wrong with the file, or
// nothing (also when the variable is not set).
QString trustAuthoritiesOfTheEnvironment();

} // namespace platform
