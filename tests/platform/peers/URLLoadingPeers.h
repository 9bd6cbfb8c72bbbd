#pragma once

// What the URL-loading tests against real servers share: the servers, a delegate that records an
// exchange, and bodies too large to hold twice.

#include "platform/URLConnection.h"

#include "ForwardProxy.h"
#include "NginxServer.h"

#include <QtCore/QIODevice>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace urlloadingpeers {

// The servers of a test program, started on first use and stopped at its end: nginx, and two
// forward proxies that may tunnel to nginx's https port, the second asking for a log-in.
struct Peers
{
    testsupport::NginxServer nginx;
    testsupport::ForwardProxy open;
    testsupport::ForwardProxy guarded;

    static QString proxyUser() { return QStringLiteral("porter"); }
    static QString proxyPassword() { return QStringLiteral("gate-7"); }

    // Null, with the reason in *why, when a server did not start.
    static Peers *shared(QString *why);
};

// The tests reach the servers by names that only the private network resolves, and addresses that
// never answer only there (tests/support/private-network.sh).
bool inPrivateNetwork();

// Skips when run outside the private network and fails when the servers did not start.
class URLLoadingPeersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    Peers *peers = nullptr;
};

// Every variable a proxy can come from (http_proxy, HTTPS_PROXY, no_proxy, ...), unset while it
// stands and put back afterwards.
class UnsetProxyEnvironment
{
public:
    UnsetProxyEnvironment();
    ~UnsetProxyEnvironment();
    UnsetProxyEnvironment(const UnsetProxyEnvironment &) = delete;
    UnsetProxyEnvironment &operator=(const UnsetProxyEnvironment &) = delete;

private:
    struct Saved
    {
        const char *name;
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

// Everything a connection told its delegate about one exchange.
struct Loaded
{
    platform::HTTPURLResponsePtr response;
    int responses = 0;
    QByteArray body;
    platform::ErrorPtr error;
    bool finished = false;
    // Calls after the exchange had ended (finish or failure).
    int callsAfterEnd = 0;
    QList<platform::URLProtectionSpace> spaces;
    QList<qint64> failureCounts;
    qint64 sentSoFar = 0;
    qint64 sentExpected = 0;
    qint64 sentInSteps = 0;
    qint64 elapsedMs = 0;

    int status() const { return response ? response->statusCode() : 0; }
    qint64 errorCode() const { return error ? error->code() : 0; }
    // The JSON object nginx's sink answered with.
    QJsonObject sinkSaw() const;
};

// Runs the request on this thread's run loop until it ends. The challenges are answered in turn with
// the credentials given (an empty one continues without), the rest without.
Loaded load(const platform::URLRequest &request, const QList<std::optional<platform::URLCredential>> &answers = {});

// A request for the address with a time-out (seconds).
platform::URLRequest requestFor(const QUrl &url, const QString &method = QStringLiteral("GET"), double timeout = 60);

// A sequential stream of `size` bytes of pattern(), made as it is read.
class PatternStream : public QIODevice
{
public:
    explicit PatternStream(qint64 size);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_size - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
    qint64 m_at = 0;
};

// The first `size` bytes of a pattern that does not repeat within a short span, and its SHA-256 (hex).
QByteArray pattern(qint64 size);
QString patternDigest(qint64 size);

// The lines one to a line, as a failed comparison shows them readably.
std::string joined(const QStringList &lines);

// nginx's requests logged after the first `from`, once at least `count` are there.
QList<testsupport::NginxRequest> nginxRequestsAfter(
    const testsupport::NginxServer &nginx, qsizetype from, qsizetype count);

} // namespace urlloadingpeers
