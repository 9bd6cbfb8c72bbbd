/*
 * Starts the servers that a program's tests share, and runs single requests while recording what
 * the connection reports. SetUp gets the servers from Peers::shared, which tries to start them
 * once per program and keeps either the running set or the reason for the failure. A test then
 * calls load, which drives a connection on the calling thread while LoadRecorder writes its
 * callbacks into a Loaded. PatternStream and pattern take their bytes from one function of the
 * offset, so a streamed body can be checked against patternDigest of the same size.
 */
#include "URLLoadingPeers.h"

#include "TestCertificateAuthority.h"
#include "TestProgramEnd.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkInterface>

#include <memory>
#include <mutex>

namespace urlloadingpeers {

Peers *Peers::shared(QString *why)
{
    static std::once_flag once;
    static std::unique_ptr<Peers> peers;
    static QString failure;
    // A failed start returns normally and so uses up the flag: later callers get null and the same
    // reason, with no second attempt.
    std::call_once(once, [] {
        auto started = std::make_unique<Peers>();
        if (!started->nginx.start(&failure))
            return;
        const QList<quint16> tunnelled { started->nginx.httpsPort() };
        // nginx has to be up first, since both proxies are given its port. The || stops at the
        // first failure, and returning then destroys whatever had started.
        if (!started->open.start(tunnelled, {}, {}, &failure)
            || !started->guarded.start(tunnelled, proxyUser(), proxyPassword(), &failure))
            return;
        testsupport::trustForTheProcess(started->nginx.authority());
        peers = std::move(started);
        // Stopped while the program's private folders, which hold their files, still stand.
        testsupport::atTestProgramEnd([] { peers.reset(); });
    });
    if (why)
        *why = failure;
    return peers.get();
}

bool inPrivateNetwork()
{
    // The interface that swallows the unanswered addresses too: without it a connection to one of
    // them would leave the machine.
    return qgetenv("ORVIO_PRIVATE_NETWORK") == "1"
        && QNetworkInterface::interfaceFromName(QStringLiteral("orviodead")).isValid();
}

void URLLoadingPeersTest::SetUp()
{
    // This test comes before Peers::shared, so no server is started outside the private network.
    if (!inPrivateNetwork())
        GTEST_SKIP() << "needs the names of tests/support/private-network.sh: run the program through it";
    if (!testsupport::NginxServer::available() || !testsupport::ForwardProxy::available())
        GTEST_SKIP() << "nginx, tinyproxy or openssl is not installed";
    QString why;
    peers = Peers::shared(&why);
    ASSERT_NE(peers, nullptr) << qPrintable(why);
}

namespace {

const char *const ProxyVariables[]
    = { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" };

} // namespace

UnsetProxyEnvironment::UnsetProxyEnvironment()
{
    for (const char *name : ProxyVariables) {
        // The flag tells a variable set to an empty value from one not set at all; the value alone
        // would read as empty for both.
        m_saved.push_back({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        qunsetenv(name);
    }
}

UnsetProxyEnvironment::~UnsetProxyEnvironment()
{
    for (const Saved &saved : m_saved) {
        if (saved.set)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

QJsonObject Loaded::sinkSaw() const
{
    return QJsonDocument::fromJson(body).object();
}

namespace {

class LoadRecorder : public platform::URLConnectionDelegate
{
public:
    LoadRecorder(Loaded &loaded, const QList<std::optional<platform::URLCredential>> &answers)
        : m_loaded(loaded)
        , m_answers(answers)
    { }

    bool ended() const { return m_ended; }

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override
    {
        afterEnd();
        m_loaded.spaces << challenge.protectionSpace();
        m_loaded.failureCounts << challenge.previousFailureCount();
        // The count was appended just above, so the first challenge is turn 0. With answers {none,
        // A}, the first challenge continues without, the second uses A and a third continues
        // without.
        const qsizetype turn = m_loaded.failureCounts.size() - 1;
        if (turn < m_answers.size() && m_answers.at(turn))
            challenge.useCredential(*m_answers.at(turn));
        else
            challenge.continueWithoutCredential();
    }
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        afterEnd();
        ++m_loaded.responses;
        m_loaded.response = response;
        // A further response starts the body afresh, so it holds only what followed the last one.
        m_loaded.body.clear();
    }
    void connectionDidSendBodyData(platform::URLConnection *, qint64 step, qint64 total, qint64 expected) override
    {
        afterEnd();
        m_loaded.sentInSteps += step;
        m_loaded.sentSoFar = total;
        m_loaded.sentExpected = expected;
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &data) override
    {
        afterEnd();
        m_loaded.body += data;
    }
    void connectionDidFinishLoading(platform::URLConnection *) override
    {
        afterEnd();
        m_loaded.finished = true;
        m_ended = true;
    }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error) override
    {
        afterEnd();
        m_loaded.error = error;
        m_ended = true;
    }

private:
    void afterEnd()
    {
        // The callbacks call this before they set m_ended, so the call that ends the exchange is
        // not counted but a second ending is.
        if (m_ended)
            ++m_loaded.callsAfterEnd;
    }

    Loaded &m_loaded;
    QList<std::optional<platform::URLCredential>> m_answers;
    bool m_ended = false;
};

} // namespace

Loaded load(const platform::URLRequest &request, const QList<std::optional<platform::URLCredential>> &answers)
{
    Loaded loaded;
    LoadRecorder recorder(loaded, answers);
    QElapsedTimer clock;
    clock.start();
    {
        // The inner scope destroys the connection before the recorder it points to and before the
        // result is returned.
        platform::URLConnection connection(request, &recorder);
        connection.start();
        // A time-out fails the test but does not stop here: the caller gets what was recorded,
        // with finished false and no error.
        EXPECT_TRUE(testsupport::waitUntil([&] { return recorder.ended(); }))
            << "no end to " << qPrintable(request.URL().toString());
        loaded.elapsedMs = clock.elapsed();
        // Whatever the connection still had queued comes now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return loaded;
}

platform::URLRequest requestFor(const QUrl &url, const QString &method, double timeout)
{
    platform::URLRequest request(url, platform::URLRequest::UseProtocolCachePolicy, timeout);
    request.setHTTPMethod(method);
    return request;
}

namespace {

// A byte of the pattern by its offset: a 32-bit mix of the offset, so a piece lost, repeated or moved
// changes the digest.
inline char patternByte(qint64 at)
{
    // The offset is cut to 32 bits and the products wrap, so the bytes repeat after 4 GiB.
    quint32 x = quint32(at) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return char(x & 0xff);
}

} // namespace

PatternStream::PatternStream(qint64 size)
    : m_size(size)
{
    open(QIODevice::ReadOnly);
}

qint64 PatternStream::readData(char *data, qint64 maxSize)
{
    // -1 marks the end of the stream; for a sequential device 0 would mean that more may come
    // later.
    if (m_at >= m_size)
        return -1;
    // With 8 of 10 bytes read and room for 4, this gives 2.
    const qint64 count = std::min(maxSize, m_size - m_at);
    for (qint64 i = 0; i < count; ++i)
        data[i] = patternByte(m_at + i);
    m_at += count;
    return count;
}

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    char *data = bytes.data();
    for (qint64 i = 0; i < size; ++i)
        data[i] = patternByte(i);
    return bytes;
}

QString patternDigest(qint64 size)
{
    // The whole pattern is built in memory for this, however large the size.
    return QString::fromLatin1(QCryptographicHash::hash(pattern(size), QCryptographicHash::Sha256).toHex());
}

std::string joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

QList<testsupport::NginxRequest> nginxRequestsAfter(
    const testsupport::NginxServer &nginx, qsizetype from, qsizetype count)
{
    QList<testsupport::NginxRequest> requests;
    // nginx logs a request once it has sent the answer: the client may have it a moment before.
    testsupport::waitUntil(
        [&] {
            // Reassigned on every poll, so after a time-out the caller gets the fewer requests
            // found and must check the size itself; there may also be more than count.
            requests = nginx.requests().mid(from);
            return requests.size() >= count;
        },
        10000);
    return requests;
}

} // namespace urlloadingpeers
