#pragma once

#include <QtCore/QList>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

namespace testsupport {

// A throw-away certificate authority made with the openssl program, and a server certificate it
// signed for 127.0.0.1 and localhost. The keys are made in a private temporary folder, read into
// memory and the folder removed. Stand-ins of online services share the process's one authority.
class TestCertificateAuthority
{
public:
    // Made on first use; check isValid() (openssl may be missing).
    static const TestCertificateAuthority &shared();

    explicit TestCertificateAuthority(const QString &commonName);

    bool isValid() const { return !m_server.isNull() && !m_serverKey.isNull(); }
    const QSslCertificate &caCertificate() const { return m_ca; }
    const QSslCertificate &serverCertificate() const { return m_server; }
    const QSslKey &serverKey() const { return m_serverKey; }

private:
    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_serverKey;
};

// Trusts the authority in the process's default TLS configuration while it lives.
class ScopedTrustedAuthority
{
public:
    explicit ScopedTrustedAuthority(const TestCertificateAuthority &authority);
    explicit ScopedTrustedAuthority(const QSslCertificate &authority);
    ~ScopedTrustedAuthority();
    ScopedTrustedAuthority(const ScopedTrustedAuthority &) = delete;
    ScopedTrustedAuthority &operator=(const ScopedTrustedAuthority &) = delete;

private:
    QList<QSslCertificate> m_previous;
};

// Trusts the authority in the process's default TLS configuration from now on (once), as
// SSL_CERT_FILE does for the application.
void trustForTheProcess(const QSslCertificate &authority);

} // namespace testsupport
