#include "TestMailServer.h"

#include "platform/mail/IMAPClient.h"
#include "platform/mail/POP3Client.h"

#include <gtest/gtest.h>

#include <functional>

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
    bool upgradeRefused = false;
    QString reason;
    QByteArray sent;
    int connections = 0;
};

// One log-in of a kit client in mode 2 (plain, upgraded when offered) through a recording relay,
// set up by the caller beforehand when it is to change what passes.
template <typename Client>
UpgradeOutcome logInThroughRelay(quint16 serverPort, const std::function<void(RecordingMailRelay &)> &setUp = {})
{
    Client client;
    // Goes first: the closing QUIT / LOGOUT must not wait on a relay this thread no longer serves.
    RecordingMailRelay relay(serverPort);
    if (setUp)
        setUp(relay);
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(relay.port());
    client.setSSLStartMode(2);
    client.setUser(kUpgradeUser);
    client.setPassword(kUpgradePassword);
    UpgradeOutcome outcome;
    outcome.connected = client.connect();
    outcome.encrypted = client.isEncrypted();
    outcome.certificateRefused = client.isCertificateRefused();
    outcome.upgradeRefused = client.isUpgradeRefused();
    outcome.reason = client.lastReason();
    outcome.sent = relay.sentByClient();
    outcome.connections = relay.connectionCount();
    return outcome;
}

QList<DovecotUser> upgradeUsers()
{
    return { { kUpgradeUser, kUpgradePassword, { testMailMessage(1) }, {} } };
}

} // namespace

TEST(MailUpgrade, OfferedUpgradeIsTakenAndThePasswordGoesOnlyOverTLS)
{
    // Deliberate: an account without SSL still upgrades when the server offers it, never sending the
    // password in the clear where it need not.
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
        EXPECT_FALSE(outcome.upgradeRefused);
        EXPECT_FALSE(outcome.encrypted);
        EXPECT_FALSE(holdsPassword(outcome.sent));
    }
    EXPECT_TRUE(loginLines(*server).isEmpty()) << server->log().toStdString();
}

TEST(MailUpgrade, AnOfferedUpgradeThatIsThenRefusedEndsTheSessionBeforeThePassword)
{
    ASSERT_TRUE(testMailServer());
    const std::unique_ptr<DovecotServer> server = DovecotServer::start(upgradeUsers());
    ASSERT_TRUE(server);
    // The relay answers the upgrade command itself, as a server that lists it but cannot start it.
    const UpgradeOutcome pop3
        = logInThroughRelay<platform::POP3Client>(server->pop3Port, [](RecordingMailRelay &relay) {
              relay.answerInstead = [](int, const QByteArray &line) {
                  return line.trimmed().toUpper() == "STLS" ? QByteArray("-ERR TLS is not available now\r\n")
                                                            : QByteArray();
              };
          });
    const UpgradeOutcome imap
        = logInThroughRelay<platform::IMAPClient>(server->imapPort, [](RecordingMailRelay &relay) {
              relay.answerInstead = [](int, const QByteArray &line) {
                  const QList<QByteArray> words = line.trimmed().split(' ');
                  return words.size() == 2 && words.at(1).toUpper() == "STARTTLS"
                      ? words.at(0) + " NO [UNAVAILABLE] TLS is not available now\r\n"
                      : QByteArray();
              };
          });
    for (const UpgradeOutcome &outcome : { pop3, imap }) {
        EXPECT_FALSE(outcome.connected);
        EXPECT_FALSE(outcome.certificateRefused);
        EXPECT_TRUE(outcome.upgradeRefused) << outcome.reason.toStdString();
        EXPECT_FALSE(outcome.encrypted);
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("TLS"))) << outcome.reason.toStdString();
        EXPECT_TRUE(outcome.reason.contains(QStringLiteral("not available now"))) << outcome.reason.toStdString();
        EXPECT_FALSE(holdsPassword(outcome.sent)) << outcome.sent.toStdString();
        // No second try in plain text.
        EXPECT_EQ(outcome.connections, 1);
    }
    EXPECT_TRUE(pop3.sent.contains("STLS\r\n")) << pop3.sent.toStdString();
    EXPECT_TRUE(imap.sent.contains(" STARTTLS\r\n")) << imap.sent.toStdString();
    EXPECT_TRUE(loginLines(*server).isEmpty()) << server->log().toStdString();
}

TEST(MailUpgrade, APOP3ServerThatOffersTheUpgradeOnlyOnTheRetriedConnectionNeverGetsThePassword)
{
    ASSERT_TRUE(testMailServer());
    const std::unique_ptr<DovecotServer> server = DovecotServer::start(upgradeUsers());
    ASSERT_TRUE(server);
    // The first connection's capability list hides STLS; the second one shows it.
    const UpgradeOutcome pop3
        = logInThroughRelay<platform::POP3Client>(server->pop3Port, [](RecordingMailRelay &relay) {
              relay.rewriteFromServer = [](int connection, const QByteArray &line) {
                  return connection == 0 && line.trimmed().toUpper() == "STLS" ? QByteArray() : line;
              };
          });
    EXPECT_FALSE(pop3.connected);
    EXPECT_FALSE(pop3.encrypted);
    EXPECT_EQ(pop3.connections, 2);
    EXPECT_TRUE(pop3.upgradeRefused) << pop3.reason.toStdString();
    EXPECT_TRUE(pop3.reason.contains(QStringLiteral("TLS"))) << pop3.reason.toStdString();
    EXPECT_FALSE(holdsPassword(pop3.sent)) << pop3.sent.toStdString();
    EXPECT_FALSE(pop3.sent.contains("USER ")) << pop3.sent.toStdString();
    EXPECT_TRUE(loginLines(*server).isEmpty()) << server->log().toStdString();
}
