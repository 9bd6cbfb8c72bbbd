/*
 * Makes a mail server fall silent at a chosen moment and checks that the client's call returns
 * with the idle time-out. Silence before the greeting comes from a server that only accepts; the
 * later moments come from a relay in front of a Dovecot server, which withholds lines once the
 * verb has been seen. For those, the client logs in under the default time-out and gets the short
 * one just ahead of the step that must fail. Both protocols run through the same three cases.
 */
#include "TestMailServer.h"

#include "platform/mail/IMAPClient.h"
#include "platform/mail/POP3Client.h"

#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace testsupport;

// A server that goes silent must end the kit's call with the idle time-out, whatever the call was
// waiting for. The time-out is made short only for the silent step, so the steps before it never
// meet it on a loaded machine; each call returns on its own, so the test waits on that event.

namespace {

// 200 ms shows up in the reason as "0.2 seconds", so the texts expected below change with this
// value.
constexpr std::chrono::milliseconds kShortIdle { 200 };

// Accepts connections and never writes a byte.
class SilentMailServer
{
public:
    SilentMailServer()
    {
        // Port 0 lets the system pick a free port, which port() then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_kept.append(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return int(m_kept.size()); }

private:
    QTcpServer m_server;
    // The sockets stay open for as long as the server lives, which owns them as their parent: a
    // closed one would reach the client as a hang-up and not as silence.
    QList<QTcpSocket *> m_kept;
};

enum class Silence { BeforeTheGreeting, AfterTheCommand, InTheBody };

struct IdleCase
{
    const char *name;
    Silence silence;
};

const QList<IdleCase> kIdleCases { { "before the greeting", Silence::BeforeTheGreeting },
    { "after the command", Silence::AfterTheCommand }, { "in the middle of the body", Silence::InTheBody } };

// The relay goes silent on the connection's first line that starts with the verb: it swallows that
// line (AfterTheCommand) or lets the first line of the answer through and nothing after it (InTheBody).
void silenceRelayAt(RecordingMailRelay &relay, Silence silence, const QByteArray &verb, bool &verbSeen)
{
    relay.answerInstead = [&verbSeen, silence, verb](int, const QByteArray &line) -> QByteArray {
        const QList<QByteArray> words = line.trimmed().split(' ');
        // The verb may be any word of the line, since an IMAP command starts with a tag: "a1 FETCH
        // 1" splits into three words, the second of which matches.
        const bool isVerb = words.contains(verb);
        if (isVerb)
            verbSeen = true;
        if (isVerb && silence == Silence::AfterTheCommand)
            return QByteArray(""); // swallowed: no answer ever comes
        // A null array, unlike the empty one above, lets the line go on to the server.
        return {};
    };
    // The count lives on the heap because the lambda that uses it outlives this function.
    auto linesAfterVerb = std::make_shared<int>(0);
    relay.rewriteFromServer = [&verbSeen, silence, linesAfterVerb](int, const QByteArray &line) -> QByteArray {
        if (!verbSeen || silence != Silence::InTheBody)
            return line;
        // The first two lines after the verb pass and from the third on nothing does: for RETR
        // that is the status line and the first line of the message.
        return ++*linesAfterVerb <= 2 ? line : QByteArray("");
    };
}

} // namespace

TEST(MailIdleTimeout, ASilentPOP3ServerEndsTheCallWithTheIdleTimeout)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(platform::POP3Client().idleTimeout(), platform::MailTransport::DefaultIdleTimeout);
    for (const IdleCase &c : kIdleCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        platform::POP3Client client;
        SilentMailServer silent;
        RecordingMailRelay relay(server->pop3Port);
        bool verbSeen = false;
        silenceRelayAt(relay, c.silence, "RETR", verbSeen);
        client.setMailServer(QStringLiteral("127.0.0.1"));
        client.setMailPort(c.silence == Silence::BeforeTheGreeting ? silent.port() : relay.port());
        client.setSSLStartMode(3);
        client.setUser(QStringLiteral("kit"));
        client.setPassword(QStringLiteral("secret-kit"));
        bool ended = false;
        if (c.silence == Silence::BeforeTheGreeting) {
            // Set before connect(), because the wait for the greeting happens inside that call.
            client.setIdleTimeout(kShortIdle);
            ended = client.connect();
            EXPECT_EQ(silent.accepted(), 1);
        } else {
            ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
            // The log-in is done, so from here on only the silent command meets the short limit.
            client.setIdleTimeout(kShortIdle);
            client.setMessageNumber(1);
            client.setLocalFile(folder.filePath(QStringLiteral("message.eml")));
            ended = client.retrieve();
            // Shows that the command did reach the relay, so the time-out belongs to this step and
            // not to an earlier one.
            EXPECT_TRUE(verbSeen);
        }
        EXPECT_FALSE(ended);
        EXPECT_TRUE(client.isIdleTimedOut()) << client.lastReason().toStdString();
        EXPECT_EQ(client.lastReason(), QStringLiteral("The mail server did not answer for 0.2 seconds"));
        // The connection has to be given up after the time-out, as a late answer could otherwise
        // be taken for that of the next command.
        EXPECT_FALSE(client.connected());
    }
}

TEST(MailIdleTimeout, ASilentIMAPServerEndsTheCallWithTheIdleTimeout)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(platform::IMAPClient().idleTimeout(), platform::MailTransport::DefaultIdleTimeout);
    for (const IdleCase &c : kIdleCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        platform::IMAPClient client;
        SilentMailServer silent;
        RecordingMailRelay relay(server->imapPort);
        bool verbSeen = false;
        silenceRelayAt(relay, c.silence, "FETCH", verbSeen);
        client.setMailServer(QStringLiteral("127.0.0.1"));
        client.setMailPort(c.silence == Silence::BeforeTheGreeting ? silent.port() : relay.port());
        client.setSSLStartMode(3);
        client.setUser(QStringLiteral("kit"));
        client.setPassword(QStringLiteral("secret-kit"));
        bool ended = false;
        if (c.silence == Silence::BeforeTheGreeting) {
            client.setIdleTimeout(kShortIdle);
            ended = client.connect();
            EXPECT_EQ(silent.accepted(), 1);
        } else {
            ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
            client.setMailbox(QStringLiteral("INBOX"));
            // A fetch works on the selected mailbox, so the selection comes first and still runs
            // under the default time-out.
            ASSERT_TRUE(client.selectMailbox()) << client.lastReason().toStdString();
            client.setIdleTimeout(kShortIdle);
            client.setMessageSet(QStringLiteral("1"));
            client.setLocalFile(folder.filePath(QStringLiteral("text.txt")));
            ended = client.fetchMessageText();
            EXPECT_TRUE(verbSeen);
        }
        EXPECT_FALSE(ended);
        EXPECT_TRUE(client.isIdleTimedOut()) << client.lastReason().toStdString();
        EXPECT_EQ(client.lastReason(), QStringLiteral("The mail server did not answer for 0.2 seconds"));
        EXPECT_FALSE(client.connected());
    }
}
