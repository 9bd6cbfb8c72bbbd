/*
 * Logs in to a mail server over TLS while the application's default TLS configuration does or does
 * not hold the test authority, and expects a connection or a refused certificate accordingly. The
 * trust is switched by a scoped object that puts the old authorities back, so each log-in must
 * happen within its lifetime. Each log-in uses a new client, so nothing kept in a client object
 * can carry over from one trust to the next.
 */
#include "TestMailServer.h"

#include "platform/mail/IMAPClient.h"
#include "platform/mail/POP3Client.h"

#include <QtNetwork/QSslConfiguration>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The application's own trust (its default TLS configuration, where SSL_CERT_FILE's authorities
// go) with or without the test authority, while it lives.
class ApplicationTrust
{
public:
    explicit ApplicationTrust(bool withTestAuthority)
    {
        const QSslCertificate authority(MailCertificateFiles::shared()->authorityCertificate());
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        m_previous = configuration.caCertificates();
        QList<QSslCertificate> trusted = m_previous;
        // Taken out first because the default list may already hold the authority: otherwise the
        // untrusted case would still trust it, and the trusted one could hold it twice.
        trusted.removeAll(authority);
        if (withTestAuthority)
            trusted.append(authority);
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    ~ApplicationTrust()
    {
        // The current configuration is read again so that only its authorities are put back and
        // other settings stay. The list is the one found at construction, so overlapping objects
        // must end in reverse order.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(m_previous);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    // A copy would restore the previous list a second time, possibly over a newer one.
    ApplicationTrust(const ApplicationTrust &) = delete;
    ApplicationTrust &operator=(const ApplicationTrust &) = delete;

private:
    QList<QSslCertificate> m_previous;
};

struct TrustOutcome
{
    bool connected = false;
    bool certificateRefused = false;
    QString reason;
};

// Works for either client, as both offer the same calls. The results are copied out before the
// client goes; connected and certificateRefused can both be false when the failure has another
// cause, which reason then tells.
template <typename Client>
TrustOutcome logIn(quint16 port, int sslStartMode)
{
    Client client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(port);
    client.setSSLStartMode(sslStartMode);
    client.setUser(QStringLiteral("kit"));
    client.setPassword(QStringLiteral("secret-kit"));
    TrustOutcome outcome;
    outcome.connected = client.connect();
    outcome.certificateRefused = client.isCertificateRefused();
    outcome.reason = client.lastReason();
    return outcome;
}

} // namespace

// A mail server whose certificate the test authority signed is reached over TLS exactly when the
// application trusts that authority for its other connections: nothing of the mail kit's own.
TEST(MailTrust, MailConnectionsTrustWhatTheApplicationTrusts)
{
    ASSERT_TRUE(testMailServer());
    const std::unique_ptr<DovecotServer> server
        = DovecotServer::start({ { QStringLiteral("kit"), QStringLiteral("secret-kit"), { testMailMessage(1) }, {} } });
    ASSERT_TRUE(server);
    struct Road
    {
        const char *name;
        std::function<TrustOutcome()> logIn;
    };
    // Start mode 0 goes with the ports that speak TLS from the start, mode 2 with the plain ports
    // whose connection is upgraded.
    const QList<Road> roads {
        { "POP3 over TLS", [&] { return logIn<platform::POP3Client>(server->pop3sPort, 0); } },
        { "POP3 upgraded", [&] { return logIn<platform::POP3Client>(server->pop3Port, 2); } },
        { "IMAP over TLS", [&] { return logIn<platform::IMAPClient>(server->imapsPort, 0); } },
        { "IMAP upgraded", [&] { return logIn<platform::IMAPClient>(server->imapPort, 2); } },
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        {
            const ApplicationTrust trust(false);
            const TrustOutcome outcome = road.logIn();
            EXPECT_FALSE(outcome.connected);
            // The refusal is checked apart from the failed connection, so a server that is down
            // does not pass for missing trust.
            EXPECT_TRUE(outcome.certificateRefused) << outcome.reason.toStdString();
        }
        {
            const ApplicationTrust trust(true);
            const TrustOutcome outcome = road.logIn();
            EXPECT_TRUE(outcome.connected) << outcome.reason.toStdString() << server->log().toStdString();
            EXPECT_FALSE(outcome.certificateRefused);
        }
    }
}

// The system's authorities are read ahead on another thread; what the application trusts is still
// taken at each connection, so an authority added or withdrawn after the read counts from then on.
TEST(MailTrust, ReadingAheadKeepsTheApplicationsTrustCurrent)
{
    ASSERT_TRUE(testMailServer());
    const std::unique_ptr<DovecotServer> server
        = DovecotServer::start({ { QStringLiteral("kit"), QStringLiteral("secret-kit"), { testMailMessage(1) }, {} } });
    ASSERT_TRUE(server);
    platform::IMAPClient::readTrustedAuthoritiesAhead();
    // The second call shows that reading ahead may be asked for more than once.
    platform::IMAPClient::readTrustedAuthoritiesAhead();
    for (const int mode : { 0, 2 }) {
        SCOPED_TRACE(mode);
        const quint16 port = mode == 0 ? server->imapsPort : server->imapPort;
        // Trust is granted, withdrawn and granted again: a list kept from an earlier connection
        // would fail the second round, and a refusal that was remembered would fail the third.
        for (const bool trusted : { true, false, true }) {
            SCOPED_TRACE(trusted);
            const ApplicationTrust trust(trusted);
            const TrustOutcome outcome = logIn<platform::IMAPClient>(port, mode);
            EXPECT_EQ(outcome.connected, trusted) << outcome.reason.toStdString();
            EXPECT_EQ(outcome.certificateRefused, !trusted);
        }
    }
}
