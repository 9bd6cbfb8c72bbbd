#include "platform/mail/IMAPClient.h"
#include "platform/mail/MailTransport.h"
#include "platform/mail/POP3Client.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

// A server may send one response without end. The clients keep what they hold in memory bounded:
// the call fails with a reason once the response passes the limit, and the connection is closed.

namespace {

// One connection on a loopback port, served by a script on a thread of its own. The script writes
// until the client hangs up; what it managed to write is counted.
class LoopbackPeer
{
public:
    using Script = std::function<void(LoopbackPeer &)>;

    explicit LoopbackPeer(Script script)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(m_listener, 1) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        // Every connection gets the script, as a server serves each: a client may open a second
        // one (a log-in by hand after the first showed no SASL mechanism).
        m_thread = std::thread([this, script = std::move(script)] {
            while ((m_connection = ::accept(m_listener, nullptr, nullptr)) >= 0) {
                script(*this);
                ::close(m_connection);
            }
        });
    }
    ~LoopbackPeer()
    {
        ::shutdown(m_listener, SHUT_RDWR); // ends an accept that never came
        m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    qint64 written() const { return m_written; }

    // False once the client has gone.
    bool write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_connection, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
            m_written += n;
        }
        return true;
    }
    // The next line from the client, without its line end; null once the client has gone.
    QByteArray readLine()
    {
        QByteArray line;
        char c = 0;
        while (::recv(m_connection, &c, 1, 0) == 1) {
            if (c == '\n')
                return line.endsWith('\r') ? line.chopped(1) : line;
            line += c;
        }
        return {};
    }

private:
    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
    std::atomic<qint64> m_written { 0 };
    std::thread m_thread;
};

} // namespace

// The greeting never ends: literal after literal, each well under the limit of one literal.
TEST(MailAnswerLimit, AnIMAPResponseOfEndlessLiteralsFailsTheCall)
{
    const QByteArray literal(1024 * 1024, 'x');
    LoopbackPeer peer([&](LoopbackPeer &p) {
        if (!p.write("* OK ready " + QByteArray("{") + QByteArray::number(literal.size()) + "}\r\n"))
            return;
        while (p.write(literal) && p.write(" more {" + QByteArray::number(literal.size()) + "}\r\n")) { }
    });
    ASSERT_NE(peer.port(), 0);
    platform::IMAPClient client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(peer.port());
    client.setSSLStartMode(3);
    client.setUser(QStringLiteral("kit"));
    client.setPassword(QStringLiteral("secret-kit"));
    EXPECT_FALSE(client.connect());
    EXPECT_EQ(client.lastReason(), QStringLiteral("Response too long"));
    EXPECT_FALSE(client.connected());
    // What was kept stays near the limit; the socket's buffers hold a little more.
    EXPECT_LT(peer.written(), qint64(128) * 1024 * 1024);
}

// An in-memory POP3 answer (the list of ids, a message's headers) that never ends.
TEST(MailAnswerLimit, AnEndlessPOP3AnswerKeptInMemoryFailsTheCall)
{
    const struct
    {
        const char *name;
        QByteArray verb;
        std::function<bool(platform::POP3Client &)> call;
        QByteArray line;
    } cases[] = {
        { "UIDL", "UIDL", [](platform::POP3Client &c) { return c.listMessageUIDs(); },
            "1 " + QByteArray(60, 'u') + "\r\n" },
        { "TOP", "TOP",
            [](platform::POP3Client &c) {
                c.setMessageNumber(1);
                return c.retrieveHeaders();
            },
            "X-Filler: " + QByteArray(60, 'f') + "\r\n" },
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray block = row.line.repeated(16 * 1024);
        LoopbackPeer peer([&](LoopbackPeer &p) {
            if (!p.write("+OK ready\r\n"))
                return;
            for (QByteArray line = p.readLine(); !line.isNull(); line = p.readLine()) {
                if (line == "CAPA") {
                    p.write("+OK\r\nUSER\r\nTOP\r\nUIDL\r\n.\r\n");
                } else if (line.startsWith(row.verb)) {
                    if (p.write("+OK\r\n"))
                        while (p.write(block)) { }
                    return;
                } else {
                    p.write("+OK\r\n");
                }
            }
        });
        ASSERT_NE(peer.port(), 0);
        platform::POP3Client client;
        client.setMailServer(QStringLiteral("127.0.0.1"));
        client.setMailPort(peer.port());
        client.setSSLStartMode(3);
        client.setUser(QStringLiteral("kit"));
        client.setPassword(QStringLiteral("secret-kit"));
        ASSERT_TRUE(client.connect()) << client.lastReason().toStdString();
        EXPECT_FALSE(row.call(client));
        EXPECT_TRUE(client.lastReason().startsWith(QStringLiteral("Answer too long")))
            << client.lastReason().toStdString();
        EXPECT_FALSE(client.connected());
        EXPECT_LT(peer.written(), 2 * platform::MailTransport::MaximumKeptAnswer);
    }
}
