#include "TestMailServer.h"

#include "platform/mail/IMAPClient.h"
#include "platform/mail/POP3Client.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

const QString kUpgradeUser = QStringLiteral("kit");
const QString kUpgradePassword = QStringLiteral("secret-kit");

// The password in any form a log-in sends it: as it stands (USER/PASS, LOGIN), base64 alone (SASL
// LOGIN) or in a SASL PLAIN answer.
bool holdsPassword(const QByteArray &sent)
{
    const QByteArray password = kUpgradePassword.toUtf8();
    const QByteArray plain = QByteArray(1, '\0') + kUpgradeUser.toUtf8() + '\0' + password;
    return sent.contains(password) || sent.contains(password.toBase64()) || sent.contains(plain.toBase64());
}

// The log-in lines of the server's log for the user.
QStringList loginLines(const DovecotServer &server)
{
    QStringList lines;
    for (const QString &line : server.log().split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Login: user=<%1>").arg(kUpgradeUser)))
            lines << line;
    }
    return lines;
}

struct UpgradeOutcome
{
    bool connected = false;
    bool encrypted = false;
    bool certificateRefused = false;
    QString reason;
    QByteArray sent;
};

// One log-in of a kit client in mode 2 (plain, upgraded when offered) through a recording relay.
template <typename Client> UpgradeOutcome logInThroughRelay(quint16 serverPort)
{
    Client client;
    // Goes first: the closing QUIT / LOGOUT must not wait on a relay this thread no longer serves.
    RecordingMailRelay relay(serverPort);
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(relay.port());
    client.setSSLStartMode(2);
    client.setUser(kUpgradeUser);
    client.setPassword(kUpgradePassword);
    UpgradeOutcome outcome;
    outcome.connected = client.connect();
    outcome.encrypted = client.isEncrypted();
    outcome.certificateRefused = client.isCertificateRefused();
    outcome.reason = client.lastReason();
    outcome.sent = relay.sentByClient();
    return outcome;
}

QList<DovecotUser> upgradeUsers()
{
    return { { kUpgradeUser, kUpgradePassword, { testMailMessage(1) }, {} } };
}

} // namespace

TEST(MailUpgrade, OfferedUpgradeIsTakenAndThePasswordGoesOnlyOverTLS)
{
    ASSERT_TRUE(testMailServer()); // the test authority is trusted from here on
    const std::unique_ptr<DovecotServer> server = DovecotServer::start(upgradeUsers());
    ASSERT_TRUE(server);
    {
        const UpgradeOutcome pop3 = logInThroughRelay<platform::POP3Client>(server->pop3Port);
        ASSERT_TRUE(pop3.connected) << pop3.reason.toStdString() << server->log().toStdString();
        EXPECT_TRUE(pop3.encrypted);
        EXPECT_TRUE(pop3.sent.contains("STLS\r\n")) << pop3.sent.left(200).toStdString();
        EXPECT_FALSE(holdsPassword(pop3.sent));
    }
    {
        const UpgradeOutcome imap = logInThroughRelay<platform::IMAPClient>(server->imapPort);
        ASSERT_TRUE(imap.connected) << imap.reason.toStdString() << server->log().toStdString();
        EXPECT_TRUE(imap.encrypted);
        EXPECT_TRUE(imap.sent.contains(" STARTTLS\r\n")) << imap.sent.left(200).toStdString();
        EXPECT_FALSE(holdsPassword(imap.sent));
    }
    // The server saw both log-ins, each over TLS.
    ASSERT_TRUE(waitUntil([&] { return loginLines(*server).size() == 2; })) << server->log().toStdString();
    for (const QString &line : loginLines(*server))
        EXPECT_TRUE(line.contains(QStringLiteral(", TLS"))) << line.toStdString();
}

TEST(MailUpgrade, WithoutAnOfferTheSessionStaysPlain)
{
    const std::unique_ptr<DovecotServer> server
        = DovecotServer::start(upgradeUsers(), DovecotOptions { false, {}, {} });
    ASSERT_TRUE(server);
    {
        const UpgradeOutcome pop3 = logInThroughRelay<platform::POP3Client>(server->pop3Port);
        ASSERT_TRUE(pop3.connected) << pop3.reason.toStdString() << server->log().toStdString();
        EXPECT_FALSE(pop3.encrypted);
        EXPECT_FALSE(pop3.sent.contains("STLS"));
        EXPECT_TRUE(holdsPassword(pop3.sent)); // what the capture shows of a plain log-in
    }
    {
        const UpgradeOutcome imap = logInThroughRelay<platform::IMAPClient>(server->imapPort);
        ASSERT_TRUE(imap.connected) << imap.reason.toStdString() << server->log().toStdString();
        EXPECT_FALSE(imap.encrypted);
        EXPECT_FALSE(imap.sent.contains("STARTTLS"));
        EXPECT_TRUE(holdsPassword(imap.sent));
    }
    ASSERT_TRUE(waitUntil([&] { return loginLines(*server).size() == 2; })) << server->log().toStdString();
    for (const QString &line : loginLines(*server))
        EXPECT_FALSE(line.contains(QStringLiteral(", TLS"))) << line.toStdString();
}

TEST(MailUpgrade, AnUntrustedCertificateAfterTheOfferEndsTheSessionBeforeThePassword)
{
    ASSERT_TRUE(testMailServer());
    // A certificate of the trusted authority, but for another name than 127.0.0.1.
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    const std::unique_ptr<DovecotServer> server = DovecotServer::start(
        upgradeUsers(), DovecotOptions { true, ca->otherNameCertificatePath, ca->serverKeyPath });
    ASSERT_TRUE(server);
    for (const UpgradeOutcome &outcome : { logInThroughRelay<platform::POP3Client>(server->pop3Port),
             logInThroughRelay<platform::IMAPClient>(server->imapPort) }) {
        EXPECT_FALSE(outcome.connected);
        EXPECT_TRUE(outcome.certificateRefused) << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.encrypted);
        EXPECT_FALSE(holdsPassword(outcome.sent));
    }
    EXPECT_TRUE(loginLines(*server).isEmpty()) << server->log().toStdString();
}
