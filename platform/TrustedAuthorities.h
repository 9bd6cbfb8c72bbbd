#pragma once

#include <QtCore/QString>

#include <memory>

namespace platform {

// Trusts the authorities of the file SSL_CERT_FILE names besides the system's, as programs on
// OpenSSL do (Qt's TLS does not read it): they join the application's TLS configuration, which
// every secure connection of the application trusts. Answers what was wrong with the file, or
// nothing (also when the variable is not set).
QString trustAuthoritiesOfTheEnvironment();

// The authorities of the application's TLS configuration (the system's and those it added), read
// once for each list the configuration holds, for the connections that run on libcurl: curl
// trusts the system's on its own, these join its store as each connection is made.
class ApplicationAuthorities
{
public:
    static std::shared_ptr<const ApplicationAuthorities> current();
    ~ApplicationAuthorities();

    bool isEmpty() const;
    // Makes a curl handle verify its peers' certificates and names against the system's
    // authorities and those of *authorities (which must outlive the handle's connections); false
    // when curl refused any of that, and the handle must not be used.
    static bool requireVerifiedPeers(void *curl, const std::shared_ptr<const ApplicationAuthorities> *authorities);

private:
    ApplicationAuthorities() = default;
    // CURLOPT_SSL_CTX_FUNCTION: adds the authorities to a connection's store as it is made.
    static int addToConnection(void *curl, void *sslContext, void *authorities);
    struct Certificates;
    std::unique_ptr<Certificates> m_certificates;
};

} // namespace platform
