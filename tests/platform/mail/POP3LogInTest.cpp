/*
 * Checks which log-in command the client picks when the greeting carries a timestamp, and that a
 * connection opened later in a session gets its own log-in without losing protection.
 * ScriptedLogInPeer serves one connection at a time and records the lines, which shows the command
 * chosen. FreshGreetingPeer keeps one record per connection and can change what it presents once
 * it has refused a message number; connectAndMeetARefusal brings a session to that point. Both
 * peers work on their own thread and give the test copies of their records, taken under a mutex.
 */
#include "LoopThread.h"
#include "TestMailServer.h"

#include "platform/mail/POP3Client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace testsupport;

// A server whose greeting carries an APOP timestamp is logged in to as other mail programs do:
// SASL PLAIN or USER/PASS where listed, APOP only where nothing else is.

namespace {

// Records traced lines in order as direction, space and text, so the first entry is the server's
// greeting and "1 USER ..." is a command sent.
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
    // The APOP digest covers this whole string, angle brackets included, followed directly by the
    // password.
    static constexpr const char *timestamp = "<18012.1797517391@host>";

    // Returns only once the thread has started listening, so a test can connect to port() straight
    // away.
    ScriptedLogInPeer(QByteArray capabilities, bool acceptsApop)
        : m_capabilities(std::move(capabilities))
        , m_acceptsApop(acceptsApop)
    {
        // Finds a free port number before the thread starts. m_port is not written again, so
        // port() can read it without a lock.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        std::mutex started;
        std::condition_variable ready;
        bool listening = false;
        m_thread = std::thread([&] {
            // Created inside the thread because Qt sockets have to be used on the thread they
            // belong to.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, m_port);
            {
                std::lock_guard lock(started);
                listening = true;
            }
            ready.notify_all();
            // No event loop runs here; the thread blocks in short waits instead, so it notices the
            // stop flag after at most about 50 ms of idling.
            while (!m_stop.load()) {
                if (!server.waitForNewConnection(50))
                    continue;
                // Owned here and deleted before the next round. A second client waits in the
                // listen queue until serve() returns.
                std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
                serve(*socket);
            }
        });
        std::unique_lock lock(started);
        // The condition also covers a notification sent before this wait began, and a wake-up
        // without one.
        ready.wait(lock, [&] { return listening; });
    }
    ~ScriptedLogInPeer()
    {
        // The flag must be set before the join, or the thread would go on waiting for clients and
        // the join would never return.
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // Returns a copy, because the peer's thread may append further lines while the test reads.
    QList<QByteArray> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void serve(QTcpSocket &socket)
    {
        // A POP3 server speaks first; the client sends nothing until it has this greeting.
        socket.write(QByteArray("+OK POP3 Ready ") + timestamp + "\r\n");
        // Without an event loop on this thread, buffered output has to be pushed out by hand.
        socket.flush();
        while (!m_stop.load() && socket.state() == QAbstractSocket::ConnectedState) {
            // Buffered lines are checked first, since waitForReadyRead() only reports new data and
            // would overlook a line that has already arrived. A timeout just leads to another look
            // at the stop flag and the connection state.
            if (!socket.canReadLine() && !socket.waitForReadyRead(50))
                continue;
            while (socket.canReadLine()) {
                const QByteArray line = socket.readLine().trimmed();
                {
                    // The line is recorded before it is answered, so once the client has its
                    // answer the test finds the command in received(). The lock is released before
                    // any socket work.
                    std::lock_guard lock(m_mutex);
                    m_received.append(line);
                }
                socket.write(answer(line));
                socket.flush();
                // QUIT has had the general "+OK" by now; returning frees the thread for the next
                // connection.
                if (line == "QUIT") {
                    socket.disconnectFromHost();
                    return;
                }
            }
        }
    }

    QByteArray answer(const QByteArray &line) const
    {
        // APOP proves knowledge of the password without sending it: the MD5 of timestamp and
        // password, in lower-case hex.
        const QByteArray digest
            = QCryptographicHash::hash(QByteArray(timestamp) + "secret-ann", QCryptographicHash::Md5).toHex();
        // An empty list makes CAPA itself fail, as on a server that does not know the command.
        // That differs from a list which merely names no log-in method.
        if (line == "CAPA")
            return m_capabilities.isEmpty() ? "-ERR unknown command\r\n" : "+OK\r\n" + m_capabilities + ".\r\n";
        // With APOP switched off even the right digest is refused, and the test looks for this
        // text in the client's lastError().
        if (line.startsWith("APOP "))
            return m_acceptsApop && line == "APOP ann " + digest ? "+OK maildrop ready\r\n"
                                                                 : "-ERR [AUTH] APOP not allowed for this user\r\n";
        // The exact match has to come before the general PASS case below, which refuses every
        // other password.
        if (line == "PASS secret-ann")
            return "+OK opened mailbox\r\n";
        if (line.startsWith("PASS "))
            return "-ERR [AUTH] Bad login\r\n";
        // Asks for the credentials on a line of their own. That line matches no case here and
        // falls through to "+OK", so this peer takes SASL PLAIN without checking it.
        if (line.startsWith("AUTH PLAIN"))
            return "+ \r\n";
        return "+OK\r\n";
    }

    const QByteArray m_capabilities;
    const bool m_acceptsApop;
    quint16 m_port = 0;
    // Set by the test's thread and read by the peer's, hence atomic.
    std::atomic<bool> m_stop = false;
    // Guards m_received; mutable so that the const received() can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};

// A POP3 server that greets every connection with a timestamp of its own and takes APOP (with the
// digest of that connection's timestamp and the password of "ann") or, where asked, SASL PLAIN;
// it lists neither USER nor any other way, and refuses them as failed log-ins. Commands before a
// log-in are refused. Two messages; a command about one it does not have is refused and the
// connection closed after it. Connections after that refusal may list STLS (which it cannot start)
// or present an untrusted certificate.
// It serves any number of connections at a time on a thread of its own.
class FreshGreetingPeer
{
public:
    // The tests fill this by position, so the order of the fields matters: { tls } sets
    // implicitTLS alone, and { false, true, true, false } means SASL PLAIN with a later upgrade
    // offer.
    struct Options
    {
        bool implicitTLS = false;
        bool saslPlain = false;
        bool laterListsUpgrade = false;
        bool laterUntrusted = false;
    };
    // The record of one accepted connection, in order of arrival. It stays after the socket has
    // closed, so a test can inspect finished connections too.
    struct Connection
    {
        QByteArray timestamp;
        // This flag and the next are fixed when the connection is accepted; a refusal on it does
        // not change what it presents itself.
        bool listsUpgrade = false;
        bool untrusted = false;
        QList<QByteArray> received;
        bool loggedIn = false;
        // Log-ins refused: a wrong digest or password, or a way it does not list.
        int refusedLogIns = 0;
    };

    explicit FreshGreetingPeer(const Options &options)
        : m_options(options)
    {
        // The server is created on the loop's thread so that its sockets and their handlers run
        // there. The port is set before the constructor ends, so port() needs no lock.
        m_thread.loop()->performAndWait([this] {
            m_server = std::make_unique<Server>(this);
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        });
    }
    ~FreshGreetingPeer()
    {
        // The server is destroyed on its own thread, and before the mutex and the records its
        // handlers use.
        m_thread.loop()->performAndWait([this] { m_server.reset(); });
    }
    quint16 port() const { return m_port; }
    QList<Connection> connections() const
    {
        std::lock_guard lock(m_mutex);
        return m_connections;
    }

private:
    class Server : public QTcpServer
    {
    public:
        explicit Server(FreshGreetingPeer *peer)
            : m_peer(peer)
        { }
        // Drops open connections while the server object is still whole, rather than leaving them
        // to the base class when it deletes its children.
        ~Server() override
        {
            for (QSslSocket *socket : findChildren<QSslSocket *>())
                socket->abort();
        }

    protected:
        // Takes the raw descriptor because the default implementation would create a plain
        // QTcpSocket, which cannot switch to TLS.
        void incomingConnection(qintptr descriptor) override { m_peer->accept(descriptor, this); }

    private:
        FreshGreetingPeer *m_peer;
    };

    // Sets up one connection: a record with its own timestamp, TLS if asked for, the greeting,
    // then a handler for each complete line.
    void accept(qintptr descriptor, Server *server)
    {
        auto *socket = new QSslSocket(server);
        socket->setSocketDescriptor(descriptor);
        int index = 0;
        Connection connection;
        {
            std::lock_guard lock(m_mutex);
            // The size before the append is this connection's position. The handler keeps that
            // index rather than a reference, which a later append could leave dangling.
            index = int(m_connections.size());
            connection.timestamp = "<" + QByteArray::number(4100 + index) + '.' + QByteArray::number(1797517391 + index)
                + "@pop.example.org>";
            // Both changes need an earlier refusal as well as the option, so the first connection
            // is always an ordinary one.
            connection.listsUpgrade = m_refusedAndClosed && m_options.laterListsUpgrade;
            connection.untrusted = m_refusedAndClosed && m_options.laterUntrusted;
            m_connections.append(connection);
        }
        if (m_options.implicitTLS) {
            const MailCertificateFiles *ca = MailCertificateFiles::shared();
            // An untrusted connection presents the self-signed certificate, others the one issued
            // by the test authority. Certificate and key must come from the same pair or the
            // handshake fails.
            socket->setLocalCertificate(
                connection.untrusted ? ca->selfSignedCertificatePath : ca->serverCertificatePath);
            socket->setPrivateKey(connection.untrusted ? ca->selfSignedKeyPath : ca->serverKeyPath, QSsl::Ec);
            socket->startServerEncryption();
        }
        // With TLS the greeting is held back by QSslSocket until the handshake is done, so a
        // client that rejects the certificate never sees it.
        socket->write("+OK ready " + connection.timestamp + "\r\n");
        // Says whether the next line is a SASL answer. It has to outlive this function and last
        // from one readyRead to the next, so the handler shares ownership.
        auto awaitingPlain = std::make_shared<bool>(false);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, index, awaitingPlain] {
            // The state is checked again for each line because serve() may have begun to close the
            // connection; lines sent after that are ignored.
            while (socket->canReadLine() && socket->state() == QAbstractSocket::ConnectedState)
                serve(*socket, index, socket->readLine().trimmed(), *awaitingPlain);
        });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    // A SASL PLAIN answer (RFC 4616): authorisation id, user and password, NUL-separated, in base64.
    static bool plainCredentialsValid(const QByteArray &base64)
    {
        // "\0ann\0secret-ann" splits into an empty field, "ann" and "secret-ann". The first field
        // may hold anything, but there must be exactly three.
        const QList<QByteArray> fields = QByteArray::fromBase64(base64).split('\0');
        return fields.size() == 3 && fields.at(1) == "ann" && fields.at(2) == "secret-ann";
    }

    // Records one line, picks its answer from the state of this connection, and writes it. The
    // order of the cases is the protocol: pending SASL answer, commands allowed at any time,
    // log-ins, refusal of all else before a log-in, then mailbox commands.
    void serve(QSslSocket &socket, int index, const QByteArray &line, bool &awaitingPlain)
    {
        std::unique_lock lock(m_mutex);
        Connection &connection = m_connections[index];
        connection.received.append(line);
        const QList<QByteArray> words = line.split(' ');
        // An empty line still splits into one empty word, so constFirst() is valid for any input.
        const QByteArray verb = words.constFirst().toUpper();
        // Every log-in attempt ends here, so loggedIn and refusedLogIns together account for each
        // one.
        const auto logIn = [&](bool valid) {
            if (valid) {
                connection.loggedIn = true;
                return QByteArray("+OK maildrop locked and ready\r\n");
            }
            ++connection.refusedLogIns;
            return QByteArray("-ERR [AUTH] authentication failed\r\n");
        };
        QByteArray answer;
        bool close = false;
        // Comes first because a base64 line is not a command, whatever it looks like. The flag is
        // cleared even if the credentials are wrong, so the next line is a command again.
        if (awaitingPlain) {
            awaitingPlain = false;
            answer = logIn(plainCredentialsValid(line));
        } else if (verb == "QUIT") {
            answer = "+OK bye\r\n";
            close = true;
        } else if (verb == "CAPA") {
            // No USER line, so without SASL PLAIN the timestamp is all the client has to log in
            // with.
            answer = "+OK capability list follows\r\nTOP\r\nUIDL\r\nRESP-CODES\r\n";
            if (m_options.saslPlain)
                answer += "SASL PLAIN\r\n";
            if (connection.listsUpgrade)
                answer += "STLS\r\n";
            answer += ".\r\n";
        } else if (!connection.loggedIn && verb == "APOP" && words.size() == 3) {
            // Computed from this connection's timestamp: a client that reuses the digest of an
            // earlier greeting is refused and counted.
            const QByteArray digest
                = QCryptographicHash::hash(connection.timestamp + "secret-ann", QCryptographicHash::Md5).toHex();
            answer = logIn(words.at(1) == "ann" && words.at(2) == digest);
        } else if (!connection.loggedIn && m_options.saslPlain && verb == "AUTH"
            && words.value(1).toUpper() == "PLAIN") {
            // Three words mean the credentials came with the command; otherwise the peer prompts
            // and takes the next line as the answer.
            if (words.size() == 3) {
                answer = logIn(plainCredentialsValid(words.at(2)));
            } else {
                awaitingPlain = true;
                answer = "+ \r\n";
            }
        } else if (!connection.loggedIn && (verb == "USER" || verb == "PASS" || verb == "AUTH")) {
            // A way it does not list: the credential should never have been sent.
            answer = logIn(false);
        } else if (!connection.loggedIn) {
            // Reached by STAT, UIDL and the like on a connection without a log-in, so a client
            // that skips logging in again gets no mailbox data.
            answer = "-ERR not logged in\r\n";
        } else if (verb == "NOOP") {
            answer = "+OK\r\n";
        } else if (verb == "STAT") {
            answer = "+OK 2 320\r\n";
        } else if (verb == "UIDL" && words.size() == 2) {
            // toInt() gives 0 for text that is no number, so such a request is refused like a
            // number out of range.
            const int number = words.at(1).toInt();
            if (number == 1 || number == 2) {
                answer = "+OK " + words.at(1) + " uid-" + words.at(1) + "\r\n";
            } else {
                answer = "-ERR no such message\r\n";
                // Set before the connection closes, so the connection the client opens in its
                // place is already accepted under the later options.
                m_refusedAndClosed = true;
                close = true;
            }
        } else {
            answer = "-ERR unknown command\r\n";
        }
        lock.unlock();
        // The answer is queued before the close; disconnectFromHost() waits for pending data to be
        // written, so the client still gets it.
        socket.write(answer);
        if (close)
            socket.disconnectFromHost();
    }

    const Options m_options;
    LoopThread m_thread;
    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    QList<Connection> m_connections;
    // Guarded by m_mutex and never reset: after the first refusal all new connections follow the
    // later options.
    bool m_refusedAndClosed = false;
};

// A client of the peer above, logged in, whose request for a message the server does not have was
// refused and the connection closed.
template <typename Client> bool connectAndMeetARefusal(Client &client, quint16 port, int sslStartMode)
{
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(port);
    client.setSSLStartMode(sslStartMode);
    client.setUser(QStringLiteral("ann"));
    client.setPassword(QStringLiteral("secret-ann"));
    // Only a failed connect returns false, which lets the caller's ASSERT_TRUE end the test; the
    // checks below report a failure and carry on.
    if (!client.connect()) {
        ADD_FAILURE() << client.lastReason().toStdString();
        return false;
    }
    client.setMessageNumber(1);
    // An ordinary request first, to show that the session works before the refusal.
    EXPECT_EQ(client.messageUID(), QStringLiteral("uid-1")) << client.lastReason().toStdString();
    // The mailbox holds messages 1 and 2, so asking for 9 brings the refusal and the close.
    client.setMessageNumber(9);
    EXPECT_TRUE(client.messageUID().isEmpty());
    EXPECT_TRUE(client.lastError().contains(QStringLiteral("no such message"))) << client.lastError().toStdString();
    // A refused command leaves the session in place.
    EXPECT_TRUE(client.connected());
    return true;
}

} // namespace

TEST(POP3LogIn, AMailutilsServerWithATimestampIsLoggedInToWithUserAndPass)
{
    ASSERT_TRUE(testMailServer()); // the test authority is trusted
    const std::unique_ptr<MailutilsServer> server = MailutilsServer::start(
        { DovecotUser { QStringLiteral("ann"), QStringLiteral("secret-ann"), { testMailMessage(1), testMailMessage(2) }, {} } });
    ASSERT_TRUE(server);
    // Mode 0 uses TLS from the start; mode 2 starts plain and upgrades, so isEncrypted() must hold
    // for both.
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
                // The server's own answer has to survive the failed log-in.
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

// Each row gives a capability list and the log-in command it must lead to; the timestamp is in the
// greeting every time, so only the list decides.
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
        // CAPA and other commands are filtered out, leaving the log-in attempts in the order sent.
        for (const QByteArray &line : peer.received()) {
            const QByteArray verb = line.split(' ').constFirst();
            if (verb == "USER" || verb == "PASS" || verb == "APOP" || verb == "AUTH")
                verbs.append(verb);
        }
        // constFirst() below needs at least one entry.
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

TEST(POP3LogIn, ANewConnectionMidSessionLogsInWithItsOwnGreeting)
{
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    ASSERT_TRUE(ca);
    // Makes the test authority trusted while this object lives, so the TLS round can accept the
    // peer's certificate.
    const ScopedTrustedAuthority trust(QSslCertificate(ca->authorityCertificate()));
    for (const bool tls : { false, true }) {
        SCOPED_TRACE(tls ? "implicit TLS" : "plain");
        FreshGreetingPeer peer({ tls });
        TrailPOP3Client client;
        ASSERT_TRUE(connectAndMeetARefusal(client, peer.port(), tls ? 0 : 3));
        // The next commands go over a new connection, logged in by the digest of its own timestamp.
        client.setMessageNumber(2);
        EXPECT_EQ(client.messageUID(), QStringLiteral("uid-2")) << client.lastReason().toStdString();
        EXPECT_EQ(client.messageCount(), 2) << client.lastReason().toStdString();
        EXPECT_EQ(client.isEncrypted(), tls);
        int logIns = 0;
        // A refused log-in on any connection would mean the client had tried an old digest or a
        // method that was not listed.
        for (const FreshGreetingPeer::Connection &connection : peer.connections()) {
            EXPECT_EQ(connection.refusedLogIns, 0) << connection.timestamp.toStdString();
            logIns += connection.loggedIn ? 1 : 0;
        }
        // One log-in for the first connection and one for its replacement; the id and the count
        // after the refusal share the second.
        EXPECT_EQ(logIns, 2);
        const QString trail = client.trail.join(QLatin1Char('\n'));
        // The command is traced with its arguments masked, since the digest derives from the
        // password.
        EXPECT_TRUE(trail.contains(QStringLiteral("1 APOP ***"))) << trail.toStdString();
        EXPECT_FALSE(trail.contains(QStringLiteral("secret-ann"))) << trail.toStdString();
        client.disconnect();
    }
}

// A connection curl opens mid-session is held to what the session's first one was: a plain session
// (no upgrade offered at first) never logs in on a connection that offers the upgrade, and a TLS
// session never on one whose certificate is not trusted.
TEST(POP3LogIn, ANewConnectionMidSessionIsNotLoggedInWithLessProtection)
{
    const MailCertificateFiles *ca = MailCertificateFiles::shared();
    ASSERT_TRUE(ca);
    const ScopedTrustedAuthority trust(QSslCertificate(ca->authorityCertificate()));
    // In the first two rows mode 2 would take an upgrade, but the first connection lists none, so
    // the session starts plain; they differ in using SASL PLAIN or APOP.
    const struct
    {
        const char *name;
        FreshGreetingPeer::Options options;
        int sslStartMode;
    } cases[] = {
        { "plain session, a later connection offers the upgrade", { false, true, true, false }, 2 },
        { "plain session by APOP, a later connection offers the upgrade", { false, false, true, false }, 2 },
        { "implicit TLS, a later connection's certificate is not trusted", { true, false, false, true }, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FreshGreetingPeer peer(c.options);
        platform::POP3Client client;
        ASSERT_TRUE(connectAndMeetARefusal(client, peer.port(), c.sslStartMode));
        client.setMessageNumber(2);
        EXPECT_TRUE(client.messageUID().isEmpty());
        // Unlike a refused command, a replacement connection that is turned down ends the session.
        EXPECT_FALSE(client.connected());
        // Each flag must be set only for its own cause: an upgrade offer in the first two rows,
        // the certificate in the third.
        EXPECT_EQ(client.isUpgradeRefused(), c.options.laterListsUpgrade) << client.lastReason().toStdString();
        EXPECT_EQ(client.isCertificateRefused(), c.options.laterUntrusted) << client.lastReason().toStdString();
        int later = 0;
        for (const FreshGreetingPeer::Connection &connection : peer.connections()) {
            // Skips connections from before the refusal, which were rightly logged in.
            if (!connection.listsUpgrade && !connection.untrusted)
                continue;
            ++later;
            // Nothing but the capability request and the farewell.
            for (const QByteArray &line : connection.received) {
                // CAPA has to be allowed, as the client learns of the upgrade only from that list.
                // With an untrusted certificate there may be no lines at all, and the loop passes.
                EXPECT_TRUE(line == "CAPA" || line == "QUIT") << line.toStdString();
            }
            EXPECT_FALSE(connection.loggedIn);
        }
        // Without a later connection the loop above would have checked nothing.
        EXPECT_GE(later, 1);
    }
}
