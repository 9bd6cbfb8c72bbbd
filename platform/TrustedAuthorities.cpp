/*
 * Extends the certificate authorities of Qt's default TLS configuration from a file, and carries
 * that configuration's list over to libcurl. Setting up a curl handle installs a callback that
 * adds the parsed certificates to the OpenSSL store of a connection, so the file must be read
 * before current() is called for its authorities to be included. The parsed list is shared, and
 * rebuilt when the configuration's list has changed.
 */
#include "TrustedAuthorities.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace platform {

QString trustAuthoritiesOfTheEnvironment()
{
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (file.isEmpty())
        return {};
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file, QSsl::Pem);
    if (authorities.isEmpty())
        return QStringLiteral("SSL_CERT_FILE names no certificate: %1").arg(file);
    // This is a copy, so the additions take effect only once it is set as the default again.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return {};
}

struct ApplicationAuthorities::Certificates
{
    // Owns one reference to each certificate; a store that adds one takes its own, so it may
    // outlive this list.
    QList<X509 *> parsed;
    ~Certificates()
    {
        for (X509 *cert : std::as_const(parsed))
            X509_free(cert);
    }
};

// Defined where Certificates is complete, as unique_ptr needs to delete it.
ApplicationAuthorities::~ApplicationAuthorities() = default;

std::shared_ptr<const ApplicationAuthorities> ApplicationAuthorities::current()
{
    static QMutex mutex;
    static QList<QSslCertificate> source;
    static std::shared_ptr<const ApplicationAuthorities> parsed;
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    QMutexLocker lock(&mutex);
    // A changed list replaces the shared pointer and leaves the old object as it was, so holders
    // of that one can go on using it.
    if (!parsed || source != trusted) {
        std::shared_ptr<ApplicationAuthorities> made(new ApplicationAuthorities);
        made->m_certificates = std::make_unique<Certificates>();
        for (const QSslCertificate &authority : trusted) {
            const QByteArray der = authority.toDer();
            const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
            // d2i_X509 moves the pointer it is given, hence the separate variable; an authority it
            // cannot parse is left out.
            if (X509 *cert = d2i_X509(nullptr, &bytes, long(der.size())))
                made->m_certificates->parsed.append(cert);
        }
        source = trusted;
        parsed = std::move(made);
    }
    return parsed;
}

bool ApplicationAuthorities::isEmpty() const
{
    return m_certificates->parsed.isEmpty();
}

int ApplicationAuthorities::addToConnection(void *, void *sslContext, void *authorities)
{
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    const auto &self = *static_cast<const std::shared_ptr<const ApplicationAuthorities> *>(authorities);
    // One the store holds already is taken as added.
    for (X509 *cert : std::as_const(self->m_certificates->parsed)) {
        if (!X509_STORE_add_cert(store, cert))
            return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

bool ApplicationAuthorities::requireVerifiedPeers(
    void *curl, const std::shared_ptr<const ApplicationAuthorities> *authorities)
{
    CURL *easy = static_cast<CURL *>(curl);
    if (curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK)
        return false;
    if (!authorities || !*authorities || (*authorities)->isEmpty())
        return true;
    // curl keeps the address of the caller's shared_ptr, not a copy of it, and addToConnection()
    // reads through that address later.
    return curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addToConnection) == CURLE_OK
        && curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, authorities) == CURLE_OK;
}

} // namespace platform
