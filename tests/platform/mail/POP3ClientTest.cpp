/*
 * Runs the POP3 client through whole sessions and checks what it returns, how it explains a
 * refusal and what it leaves in its trace. Mailbox tests log in as "kit" to the Dovecot server
 * from testMailServer(), after configurePOP3ForKit has set host, port, start mode and credentials;
 * settings a test changes must come after that call and before connect(). The SASL and header
 * tests script their own QTcpServer on the test's thread, so those peers answer only while the
 * client lets this thread handle socket events.
 */
#include "TestMailServer.h"

#include "platform/mail/POP3Client.h"

#include <QtCore/QFile>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Keeps what the client hands to its protected callbacks, so a test can look at it afterwards.
// Nothing is cleared between calls, so a fresh client is needed wherever a test counts entries.
class TrailRecordingPOP3Client : public platform::POP3Client
{
public:
    // Each entry is the direction, a space and the line; direction 1 marks what the client sent,
    // as in "1 STAT".
    QStringList trail;
    // Message number and unique id in the order reported. A second listing on the same client
    // would append to the first, giving 6 entries for a mailbox of 3.
    QList<std::pair<int, QString>> listed;
    // Overwritten by each progress report, so after a transfer it holds the final byte count.
    qint64 lastTransferred = 0;

protected:
    void onPITrail(int direction, const QString &line) override
    {
        trail.append(QString::number(direction) + QLatin1Char(' ') + line);
    }
    void onMessageList(int number, const QString &uid, int) override { listed.append({ number, uid }); }
    void onTransfer(int, qint64 bytes) override { lastTransferred = bytes; }
};

// Port and start mode have to change together: mode 0 goes with the port that speaks TLS from the
// start, mode 3 with the plain one.
void configurePOP3ForKit(platform::POP3Client &client, const DovecotServer &server, bool tls,
    const QString &host = QStringLiteral("127.0.0.1"))
{
    client.setMailServer(host);
    client.setMailPort(tls ? server.pop3sPort : server.pop3Port);
    client.setSSLStartMode(tls ? 0 : 3);
    client.setUser(QStringLiteral("kit"));
    client.setPassword(QStringLiteral("secret-kit"));
}

} // namespace

// Four rounds, TLS and plain, each by address and by host name; the TLS rounds need a server
// certificate that is valid for both names.
TEST(POP3Client, ReadsMessagesOverVerifiedTlsAndPlain)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    for (const bool tls : { true, false }) {
        for (const QString &host : { QStringLiteral("127.0.0.1"), QStringLiteral("localhost") }) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(tls).arg(host).toStdString());
            TrailRecordingPOP3Client client;
            configurePOP3ForKit(client, *server, tls, host);
            ASSERT_TRUE(client.connect()) << client.lastReason().toStdString() << server->log().toStdString();
            EXPECT_TRUE(client.connected());
            EXPECT_EQ(client.messageCount(), 3);
            // Selects the message that the id, size and header calls below refer to.
            client.setMessageNumber(2);
            const QString uid = client.messageUID();
            EXPECT_FALSE(uid.isEmpty());
            EXPECT_GT(client.messageSize(), 100) << client.trail.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(client.retrieveHeaders()) << client.lastReason().toStdString();
            EXPECT_TRUE(client.messageHeaders().contains("Subject:"));
            // The empty line that separates headers from body must not be part of the header
            // block.
            EXPECT_FALSE(client.messageHeaders().contains("\r\n\r\n"));
            ASSERT_TRUE(client.listMessageUIDs());
            ASSERT_EQ(client.listed.size(), 3);
            // The id asked for singly and the one in the listing have to agree; index 1 is message
            // 2, as POP3 numbers start at 1.
            EXPECT_EQ(client.listed.at(1), std::make_pair(2, uid));
            // The password never reaches the trail.
            EXPECT_FALSE(client.trail.join(QLatin1Char('\n')).contains(QStringLiteral("secret-kit")));
            // Shows that sent commands are traced at all, without which the missing password above
            // would prove nothing.
            EXPECT_TRUE(client.trail.contains(QStringLiteral("1 STAT")));
            client.disconnect();
            EXPECT_FALSE(client.connected());
        }
    }
}

// With a local file set before retrieve(), the message goes to disk, and the test compares the
// file with the progress count and the stored headers.
TEST(POP3Client, RetrievesAWholeMessageUnstuffedIntoAFile)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    TrailRecordingPOP3Client client;
    configurePOP3ForKit(client, *server, true);
    ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
    client.setMessageNumber(1);
    const QString path = freshFolder(QStringLiteral("pop3-kit")) + QStringLiteral("/message.txt");
    client.setLocalFile(path);
    ASSERT_TRUE(client.retrieve()) << client.lastReason().toStdString();
    QByteArray expected = testMailFixture(QStringLiteral("plain.eml"));
    const QByteArray got = readFile(path);
    EXPECT_TRUE(got.contains("Subject:"));
    // A multi-line POP3 answer ends with a line holding a single dot. It belongs to the protocol,
    // not to the message, and must not reach the file.
    EXPECT_FALSE(got.endsWith("\r\n.\r\n"));
    // The last progress value has to equal the bytes on disk, so it cannot include the status line
    // or the closing dot.
    EXPECT_EQ(client.lastTransferred, QFile(path).size());
    // retrieve() fills the header block as well, without a separate retrieveHeaders().
    EXPECT_TRUE(client.messageHeaders().startsWith(got.left(10)));
}

// Four separate clients, each failing for another cause: lastError() is checked for the server's
// own answer, lastReason() for the explanation when the client itself gives up.
TEST(POP3Client, RefusalsKeepTheServerAnswerAndAReason)
{
    DovecotServer *server = testMailServer();
    ASSERT_TRUE(server);
    {
        platform::POP3Client client;
        configurePOP3ForKit(client, *server, true);
        // Replaces the password set by the helper, so the TLS part succeeds and only the log-in
        // fails.
        client.setPassword(QStringLiteral("wrong"));
        EXPECT_FALSE(client.connect());
        EXPECT_TRUE(client.lastError().contains(QStringLiteral("-ERR [AUTH]"))) << client.lastError().toStdString();
        EXPECT_FALSE(client.connected());
    }
    {
        SelfSignedTlsServer selfSigned;
        ASSERT_TRUE(selfSigned.isRunning());
        platform::POP3Client client;
        configurePOP3ForKit(client, *server, true);
        client.setMailPort(selfSigned.port());
        EXPECT_FALSE(client.connect());
        EXPECT_TRUE(client.lastReason().contains(QStringLiteral("certificate"))) << client.lastReason().toStdString();
    }
    {
        // A certificate of the trusted authority, but for another name.
        const MailCertificateFiles *ca = MailCertificateFiles::shared();
        // The issuer is trusted here, so only the name check can fail, and the reason has to name
        // the host that was asked for.
        SelfSignedTlsServer otherName(ca->otherNameCertificatePath, ca->serverKeyPath);
        ASSERT_TRUE(otherName.isRunning());
        platform::POP3Client client;
        configurePOP3ForKit(client, *server, true);
        client.setMailPort(otherName.port());
        EXPECT_FALSE(client.connect());
        EXPECT_TRUE(client.lastReason().contains(QStringLiteral("127.0.0.1"))) << client.lastReason().toStdString();
    }
    {
        platform::POP3Client client;
        configurePOP3ForKit(client, *server, true);
        EXPECT_FALSE(client.retrieveHeaders());
        // Without connect() the count is -1, not 0, which keeps "no session" apart from an empty
        // mailbox.
        EXPECT_EQ(client.messageCount(), -1);
        EXPECT_FALSE(client.lastReason().isEmpty());
    }
}

TEST(POP3Client, SaslAnswersNeverReachTheTrail)
{
    // A peer offering only the LOGIN mechanism: user name and password go as lone base64 lines.
    // "ABC" encodes to the capital-only "QUJD", which looks like a command word.
    QTcpServer saslPeer;
    // Port 0 lets the system choose a free port, read back later through serverPort().
    ASSERT_TRUE(saslPeer.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> received;
    QList<QTcpSocket *> saslSockets;
    QObject::connect(&saslPeer, &QTcpServer::newConnection, &saslPeer, [&] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // returns null.
        while (QTcpSocket *socket = saslPeer.nextPendingConnection()) {
            saslSockets.append(socket);
            socket->write("+OK ready\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] {
                // Data may arrive as part of a line or as several lines at once; only complete
                // lines are taken, the rest waits for the next readyRead.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine().trimmed();
                    received.append(line);
                    // The script walks through the log-in: capability list, AUTH LOGIN, user name,
                    // password. The password line matches no case and gets the final "+OK", which
                    // accepts it.
                    if (line == "CAPA")
                        socket->write("+OK\r\nSASL LOGIN\r\n.\r\n");
                    else if (line == "AUTH LOGIN")
                        socket->write("+ VXNlcm5hbWU6\r\n");
                    else if (line == "a2l0")
                        socket->write("+ UGFzc3dvcmQ6\r\n");
                    else if (line == "QUIT")
                        socket->write("+OK bye\r\n"), socket->disconnectFromHost();
                    else
                        socket->write("+OK\r\n");
                }
            });
        }
    });
    TrailRecordingPOP3Client client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(saslPeer.serverPort());
    client.setSSLStartMode(3);
    client.setUser(QStringLiteral("kit"));
    client.setPassword(QStringLiteral("ABC"));
    ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
    ASSERT_TRUE(received.contains("QUJD")); // the password was sent ...
    const QString trail = client.trail.join(QLatin1Char('\n'));
    EXPECT_FALSE(trail.contains(QStringLiteral("QUJD"))) << trail.toStdString(); // ... but not traced
    EXPECT_FALSE(trail.contains(QStringLiteral("a2l0"))) << trail.toStdString();
    // A genuine command in capitals must still be traced, so hiding every line that looks like
    // "QUJD" would fail here.
    EXPECT_TRUE(client.trail.contains(QStringLiteral("1 NOOP"))) << trail.toStdString();
    // The closing QUIT waits without serving this thread's peer: let the peer hang up first.
    for (QTcpSocket *socket : saslSockets)
        socket->abort();
    client.disconnect();
}

TEST(POP3Client, HeaderBlockEndsAtTheFirstEmptyLine)
{
    // TOP answers as servers send them: CRLF lines, bare line feeds, no body at all.
    const struct
    {
        const char *name;
        QByteArray top;
        // The exact block expected, with line endings kept as sent: bare line feeds are not turned
        // into CRLF.
        QByteArray headers;
    } cases[] = {
        { "CRLF lines", "From: a@example.org\r\nSubject: hi\r\n\r\n", "From: a@example.org\r\nSubject: hi\r\n" },
        { "bare line feeds", "From: a@example.org\nSubject: lf\n\nbody\r\n", "From: a@example.org\nSubject: lf\n" },
        { "an empty line after a bare line feed", "From: a@example.org\n\r\nbody\r\n", "From: a@example.org\n" },
        { "no empty line", "From: a@example.org\r\nSubject: hi\r\n", "From: a@example.org\r\nSubject: hi\r\n" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QTcpServer peer;
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> sockets;
        QObject::connect(&peer, &QTcpServer::newConnection, &peer, [&] {
            while (QTcpSocket *socket = peer.nextPendingConnection()) {
                sockets.append(socket);
                socket->write("+OK ready\r\n");
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&row, socket] {
                    while (socket->canReadLine()) {
                        const QByteArray line = socket->readLine().trimmed();
                        // Listing USER leads the client to a plain USER/PASS log-in, which the
                        // catch-all "+OK" accepts; TOP is listed because retrieveHeaders() relies
                        // on it here.
                        if (line == "CAPA")
                            socket->write("+OK\r\nUSER\r\nTOP\r\n.\r\n");
                        else if (line.startsWith("TOP "))
                            socket->write("+OK\r\n" + row.top + ".\r\n");
                        else
                            socket->write("+OK\r\n");
                    }
                });
            }
        });
        platform::POP3Client client;
        client.setMailServer(QStringLiteral("127.0.0.1"));
        client.setMailPort(peer.serverPort());
        client.setSSLStartMode(3);
        client.setUser(QStringLiteral("kit"));
        client.setPassword(QStringLiteral("secret-kit"));
        ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
        client.setMessageNumber(1);
        ASSERT_TRUE(client.retrieveHeaders()) << client.lastReason().toStdString();
        EXPECT_EQ(client.messageHeaders(), row.headers);
        // The peer hangs up first because the closing QUIT would otherwise wait for an answer this
        // thread cannot give.
        for (QTcpSocket *socket : sockets)
            socket->abort();
        client.disconnect();
    }
}
