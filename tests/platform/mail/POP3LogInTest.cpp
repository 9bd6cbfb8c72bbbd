#include "TestMailServer.h"

#include "platform/mail/POP3Client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace testsupport;

// A server whose greeting carries an APOP timestamp is logged in to as other mail programs do:
// SASL PLAIN or USER/PASS where listed, APOP only where nothing else is.

namespace {

class TrailPOP3Client : public platform::POP3Client
{
public:
    QStringList trail;

protected:
    void onPITrail(int direction, const QString &line) override
    {
        trail.append(QString::number(direction) + QLatin1Char(' ') + line);
    }
};

// A POP3 peer on a thread of its own (the client's closing QUIT waits without serving the test's
// thread) that greets with a timestamp, lists the capabilities given and checks the log-in: APOP
// with the right digest and USER/PASS with the right password are taken, APOP only when it
// accepts APOP.
class ScriptedLogInPeer
{
public:
    static constexpr const char *timestamp = "<18012.1797517391@host>";

    ScriptedLogInPeer(QByteArray capabilities, bool acceptsApop)
        : m_capabilities(std::move(capabilities))
        , m_acceptsApop(acceptsApop)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        std::mutex started;
        std::condition_variable ready;
        bool listening = false;
        m_thread = std::thread([&] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, m_port);
            {
                std::lock_guard lock(started);
                listening = true;
            }
            ready.notify_all();
            while (!m_stop.load()) {
                if (!server.waitForNewConnection(50))
                    continue;
                std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                serve(*socket);
            }
        });
        std::unique_lock lock(started);
        ready.wait(lock, [&] { return listening; });
    }
    ~ScriptedLogInPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    QList<QByteArray> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void serve(QTcpSocket &socket)
    {
        socket.write(QByteArray("+OK POP3 Ready ") + timestamp + "\r\n");
        socket.flush();
        while (!m_stop.load() && socket.state() == QAbstractSocket::ConnectedState) {
            if (!socket.canReadLine() && !socket.waitForReadyRead(50))
                continue;
            while (socket.canReadLine()) {
                const QByteArray line = socket.readLine().trimmed();
                {
                    std::lock_guard lock(m_mutex);
                    m_received.append(line);
                }
                socket.write(answer(line));
                socket.flush();
                if (line == "QUIT") {
                    socket.disconnectFromHost();
                    return;
                }
            }
        }
    }

    QByteArray answer(const QByteArray &line) const
    {
        const QByteArray digest
            = QCryptographicHash::hash(QByteArray(timestamp) + "secret-ann", QCryptographicHash::Md5).toHex();
        if (line == "CAPA")
            return m_capabilities.isEmpty() ? "-ERR unknown command\r\n" : "+OK\r\n" + m_capabilities + ".\r\n";
        if (line.startsWith("APOP "))
            return m_acceptsApop && line == "APOP ann " + digest ? "+OK maildrop ready\r\n"
                                                                 : "-ERR [AUTH] APOP not allowed for this user\r\n";
        if (line == "PASS secret-ann")
            return "+OK opened mailbox\r\n";
        if (line.startsWith("PASS "))
            return "-ERR [AUTH] Bad login\r\n";
        if (line.startsWith("AUTH PLAIN"))
            return "+ \r\n";
        return "+OK\r\n";
    }

    const QByteArray m_capabilities;
    const bool m_acceptsApop;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};

} // namespace

TEST(POP3LogIn, AMailutilsServerWithATimestampIsLoggedInToWithUserAndPass)
{
    ASSERT_TRUE(testMailServer()); // the test authority is trusted
    const std::unique_ptr<MailutilsServer> server = MailutilsServer::start(
        { DovecotUser { QStringLiteral("ann"), QStringLiteral("secret-ann"), { testMailMessage(1), testMailMessage(2) }, {} } });
    ASSERT_TRUE(server);
    const struct
    {
        const char *name;
        quint16 port;
        int mode;
    } transports[] = { { "implicit TLS", server->pop3sPort, 0 }, { "STLS", server->pop3Port, 2 } };
    for (const auto &transport : transports) {
        SCOPED_TRACE(transport.name);
        for (const QString &password : { QStringLiteral("secret-ann"), QStringLiteral("wrong") }) {
            TrailPOP3Client client;
            client.setMailServer(QStringLiteral("127.0.0.1"));
            client.setMailPort(transport.port);
            client.setSSLStartMode(transport.mode);
            client.setUser(MailutilsServer::loginName(QStringLiteral("ann")));
            client.setPassword(password);
            const bool connected = client.connect();
            const QString trail = client.trail.join(QLatin1Char('\n'));
            // The server sends a timestamp; it is not used.
            EXPECT_TRUE(client.trail.value(0).contains(QRegularExpression(QStringLiteral("<[0-9.]+@[^>]+>"))))
                << trail.toStdString();
            EXPECT_FALSE(trail.contains(QStringLiteral("APOP"))) << trail.toStdString();
            EXPECT_TRUE(trail.contains(QStringLiteral("1 USER ann@example.org"))) << trail.toStdString();
            EXPECT_FALSE(trail.contains(password)) << trail.toStdString();
            if (password == QStringLiteral("wrong")) {
                EXPECT_FALSE(connected);
                EXPECT_TRUE(client.lastError().startsWith(QStringLiteral("-ERR"))) << client.lastError().toStdString() << client.lastErrorCode() << client.lastReason().toStdString();
                continue;
            }
            ASSERT_TRUE(connected) << client.lastReason().toStdString() << trail.toStdString();
            EXPECT_TRUE(client.isEncrypted());
            EXPECT_EQ(client.messageCount(), 2);
            client.disconnect();
        }
    }
}

TEST(POP3LogIn, APOPIsUsedOnlyWhereNothingElseIsListed)
{
    const struct
    {
        const char *name;
        QByteArray capabilities;
        bool acceptsApop;
        bool connects;
        QByteArray verb; // the log-in command sent
    } cases[] = {
        { "USER listed", "TOP\r\nUSER\r\nUIDL\r\n", false, true, "USER" },
        { "no capability list", "", false, true, "USER" },
        { "SASL PLAIN listed", "SASL PLAIN\r\nUSER\r\n", false, true, "AUTH" },
        { "nothing but the timestamp", "TOP\r\nUIDL\r\n", true, true, "APOP" },
        { "nothing but the timestamp, APOP refused", "TOP\r\nUIDL\r\n", false, false, "APOP" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLogInPeer peer(c.capabilities, c.acceptsApop);
        TrailPOP3Client client;
        client.setMailServer(QStringLiteral("127.0.0.1"));
        client.setMailPort(peer.port());
        client.setSSLStartMode(3);
        client.setUser(QStringLiteral("ann"));
        client.setPassword(QStringLiteral("secret-ann"));
        EXPECT_EQ(client.connect(), c.connects) << client.lastReason().toStdString();
        QList<QByteArray> verbs;
        for (const QByteArray &line : peer.received()) {
            const QByteArray verb = line.split(' ').constFirst();
            if (verb == "USER" || verb == "PASS" || verb == "APOP" || verb == "AUTH")
                verbs.append(verb);
        }
        ASSERT_FALSE(verbs.isEmpty());
        EXPECT_EQ(verbs.constFirst(), c.verb);
        // One way is tried: a refused APOP reports the server's answer, not a guess at the password.
        EXPECT_EQ(verbs.count(c.verb), 1);
        if (!c.connects) {
            EXPECT_TRUE(client.lastError().contains(QStringLiteral("APOP not allowed"))) << client.lastError().toStdString();
        }
        EXPECT_FALSE(client.trail.join(QLatin1Char('\n')).contains(QStringLiteral("secret-ann")));
        client.disconnect();
    }
}
