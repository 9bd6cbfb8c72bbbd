// Which proxy a request goes through: the application's own proxy when it set one, else the
// environment as curl reads it. Two real forward proxies (tinyproxy) in front of nginx, the second
// asking for a log-in; each keeps its own log, so a row tells which one saw its request.
#include "LoopThread.h"
#include "URLLoadingPeers.h"

#include "ScopedEnvironment.h"

#include <QtNetwork/QNetworkProxy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using urlloadingpeers::load;
using urlloadingpeers::Loaded;
using urlloadingpeers::requestFor;
using urlloadingpeers::UnsetProxyEnvironment;

class ScopedApplicationProxy
{
public:
    explicit ScopedApplicationProxy(const QNetworkProxy &proxy)
        : m_previous(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(proxy);
    }
    ~ScopedApplicationProxy() { QNetworkProxy::setApplicationProxy(m_previous); }
    ScopedApplicationProxy(const ScopedApplicationProxy &) = delete;
    ScopedApplicationProxy &operator=(const ScopedApplicationProxy &) = delete;

private:
    QNetworkProxy m_previous;
};

enum class Through { None, Open, Guarded };

// What the caller gets: the page; CannotConnectToHost with a description that names the proxy when
// the proxy refused (over plain http too: its 407 is not the server's answer); or the server's
// challenge, where tinyproxy refuses a wrong log-in to a plain-http request with 401 and
// `WWW-Authenticate: Basic realm="Tinyproxy"` instead of 407 (a 401 to CONNECT is plainly the proxy's).
enum class ProxyOutcome { Page, ProxyRefusal, ProxyAsServer };

struct ProxyTarget
{
    const char *host;
    bool secure;
    Through via;
    ProxyOutcome outcome;
    // The status of a proxy's refusal.
    int proxyStatus = 0;
};

// Request lines without their HTTP version: after tinyproxy's HTTP/1.0 answer curl sends the next
// request on that connection as HTTP/1.0.
QStringList withoutVersions(const QStringList &lines)
{
    QStringList cut;
    for (const QString &line : lines)
        cut << line.left(line.lastIndexOf(QLatin1Char(' ')));
    return cut;
}

std::string spacesText(const QList<platform::URLProtectionSpace> &spaces)
{
    QStringList list;
    for (const platform::URLProtectionSpace &space : spaces)
        list << QStringLiteral("%1 %2:%3 realm \"%4\"")
                    .arg(space.protocol, space.host, QString::number(space.port), space.realm);
    return list.join(QStringLiteral("; ")).toStdString();
}

struct ProxyRow
{
    const char *what;
    // Name and value; in the value {open} and {guarded} stand for the proxies' "host:port",
    // {login} and {wrong} for the guarded one's right and a wrong "user:password@".
    QList<QPair<const char *, QString>> environment;
    // The application's proxy: none, or one of the two (with the right log-in for the guarded one).
    Through application;
    QList<ProxyTarget> targets;
};

class URLLoadingProxyTest : public urlloadingpeers::URLLoadingPeersTest
{
protected:
    QByteArray expand(QString value) const
    {
        value.replace(QStringLiteral("{open}"), peers->open.hostAndPort());
        value.replace(QStringLiteral("{guarded}"), peers->guarded.hostAndPort());
        value.replace(QStringLiteral("{login}"),
            urlloadingpeers::Peers::proxyUser() + QLatin1Char(':') + urlloadingpeers::Peers::proxyPassword()
                + QLatin1Char('@'));
        value.replace(QStringLiteral("{wrong}"), urlloadingpeers::Peers::proxyUser() + QStringLiteral(":nope@"));
        return value.toUtf8();
    }

    void check(const ProxyRow &row);
};

void URLLoadingProxyTest::check(const ProxyRow &row)
{
    SCOPED_TRACE(row.what);
    UnsetProxyEnvironment unset;
    std::vector<std::unique_ptr<testsupport::ScopedEnvironment>> set;
    for (const auto &[name, value] : row.environment)
        set.push_back(std::make_unique<testsupport::ScopedEnvironment>(name, expand(value)));
    std::unique_ptr<ScopedApplicationProxy> application;
    if (row.application != Through::None) {
        const testsupport::ForwardProxy &proxy = row.application == Through::Open ? peers->open : peers->guarded;
        QNetworkProxy qtProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port());
        if (row.application == Through::Guarded) {
            qtProxy.setUser(urlloadingpeers::Peers::proxyUser());
            qtProxy.setPassword(urlloadingpeers::Peers::proxyPassword());
        }
        application = std::make_unique<ScopedApplicationProxy>(qtProxy);
    }

    bool givesLogIn = row.application == Through::Guarded;
    for (const auto &[name, value] : row.environment)
        givesLogIn
            = givesLogIn || value.contains(QStringLiteral("{login}")) || value.contains(QStringLiteral("{wrong}"));

    static int serial = 0;
    for (const ProxyTarget &target : row.targets) {
        // A query of its own tells this request apart in the logs.
        const QString path = QStringLiteral("/page.txt?row=%1").arg(++serial);
        const QUrl address = peers->nginx.url(QLatin1String(target.host), path, target.secure);
        SCOPED_TRACE(address.toString().toStdString());
        const qsizetype openMark = peers->open.requestLines().size();
        const qsizetype guardedMark = peers->guarded.requestLines().size();
        const qsizetype nginxMark = peers->nginx.requests().size();

        // On a thread of its own: a thread's kept connections end with it, so no request rides in a
        // tunnel an earlier row opened, and each shows in the log of the proxy it went through.
        Loaded loaded;
        {
            testsupport::LoopThread thread;
            thread.loop()->performAndWait([&] { loaded = load(requestFor(address)); });
        }
        EXPECT_EQ(loaded.callsAfterEnd, 0);
        const testsupport::ForwardProxy &expected = target.via == Through::Open ? peers->open : peers->guarded;
        switch (target.outcome) {
        case ProxyOutcome::Page:
            ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
            EXPECT_EQ(loaded.status(), 200);
            EXPECT_TRUE(loaded.body == testsupport::NginxServer::pageText());
            break;
        case ProxyOutcome::ProxyRefusal:
            ASSERT_TRUE(loaded.error) << "status " << loaded.status();
            EXPECT_EQ(loaded.responses, 0);
            // No connection to the server could be made through the proxy: neither a dropped connection
            // nor the server asking for a log-in.
            EXPECT_EQ(loaded.error->code(), platform::URLError::CannotConnectToHost);
            EXPECT_TRUE(loaded.error->localizedDescription().contains(QStringLiteral("proxy"), Qt::CaseInsensitive)
                && loaded.error->localizedDescription().contains(QString::number(expected.port())))
                << "code " << loaded.error->code() << ": " << qPrintable(loaded.error->localizedDescription());
            EXPECT_EQ(
                loaded.error->userInfo().value(platform::ErrorFailingProxyKey).toString(), expected.hostAndPort());
            EXPECT_EQ(loaded.error->userInfo().value(platform::ErrorFailingProxyStatusKey).toInt(), target.proxyStatus);
            break;
        case ProxyOutcome::ProxyAsServer:
            // Nothing tells tinyproxy's 401 from the server's: the delegate is asked once, for the
            // server's space with the proxy's realm, and without a credential the caller gets the 401.
            ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
            EXPECT_EQ(loaded.responses, 1);
            EXPECT_EQ(loaded.status(), 401);
            EXPECT_EQ(spacesText(loaded.spaces),
                spacesText({ { QLatin1String(target.host), address.port(), QStringLiteral("http"),
                    QStringLiteral("Tinyproxy") } }));
            EXPECT_EQ(loaded.failureCounts, QList<qint64> { 0 });
            break;
        }
        // The proxies' log-ins come from their settings only: the delegate is not asked for them.
        if (target.outcome != ProxyOutcome::ProxyAsServer) {
            EXPECT_TRUE(loaded.spaces.isEmpty()) << spacesText(loaded.spaces);
        }

        const QString hostPort = QStringLiteral("%1:%2").arg(QLatin1String(target.host)).arg(address.port());
        const QString line = target.secure ? QStringLiteral("CONNECT %1").arg(hostPort)
                                           : QStringLiteral("GET %1").arg(address.toString());
        // The proxy that asks for a log-in sees the request twice when there is one to give: first
        // without (its 407 names the schemes it takes), then with it.
        const QStringList expectedLines(target.via == Through::Guarded && givesLogIn ? 2 : 1, line);
        const QStringList openSaw = withoutVersions(peers->open.requestLines().mid(openMark));
        const QStringList guardedSaw = withoutVersions(peers->guarded.requestLines().mid(guardedMark));
        EXPECT_EQ(urlloadingpeers::joined(openSaw),
            target.via == Through::Open ? urlloadingpeers::joined(expectedLines) : "");
        EXPECT_EQ(urlloadingpeers::joined(guardedSaw),
            target.via == Through::Guarded ? urlloadingpeers::joined(expectedLines) : "");
        if (target.outcome == ProxyOutcome::Page) {
            const auto requests = urlloadingpeers::nginxRequestsAfter(peers->nginx, nginxMark, 1);
            ASSERT_EQ(requests.size(), 1);
            EXPECT_EQ(requests.first().target, path);
            // A forwarding proxy names itself to the server; a tunnel carries the request unseen.
            EXPECT_EQ(requests.first().via.contains(QStringLiteral("tinyproxy")),
                target.via != Through::None && !target.secure)
                << qPrintable(requests.first().via);
        } else {
            EXPECT_EQ(peers->nginx.requests().size(), nginxMark);
        }
    }
}

const ProxyTarget DirectHttp { "origin.test", false, Through::None, ProxyOutcome::Page };
const ProxyTarget DirectHttps { "origin.test", true, Through::None, ProxyOutcome::Page };

// The environment as curl reads it: http_proxy (lower case only: HTTP_PROXY may come from a
// request's field in a CGI program), https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY for either
// scheme, a proxy without a scheme taken as http, and no_proxy naming hosts, domain suffixes or *.
TEST_F(URLLoadingProxyTest, TheEnvironmentPicksTheProxyOfEachRequest)
{
    // With no proxy in the environment the desktop's settings are asked, and their answer for an
    // origin may be kept a while: HTTP_PROXY goes first, to origins no other test asks for. The
    // desktop's proxy library must not take HTTP_PROXY for a setting either.
    const ProxyRow rows[] = {
        { "HTTP_PROXY is not read", { { "HTTP_PROXY", "http://{open}" } }, Through::None,
            { { "localhost", false, Through::None, ProxyOutcome::Page },
                { "localhost", true, Through::None, ProxyOutcome::Page } } },
        { "no proxy", {}, Through::None, { DirectHttp, DirectHttps } },
        { "http_proxy only", { { "http_proxy", "http://{open}" } }, Through::None,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page }, DirectHttps } },
        { "https_proxy only", { { "https_proxy", "http://{open}" } }, Through::None,
            { DirectHttp, { "origin.test", true, Through::Open, ProxyOutcome::Page } } },
        { "HTTPS_PROXY only", { { "HTTPS_PROXY", "http://{open}" } }, Through::None,
            { DirectHttp, { "other.test", true, Through::Open, ProxyOutcome::Page } } },
        { "each scheme its own proxy",
            { { "http_proxy", "http://{open}" }, { "https_proxy", "http://{login}{guarded}" } }, Through::None,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page },
                { "origin.test", true, Through::Guarded, ProxyOutcome::Page } } },
        { "all_proxy", { { "all_proxy", "http://{open}" } }, Through::None,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page },
                { "origin.test", true, Through::Open, ProxyOutcome::Page } } },
        { "ALL_PROXY", { { "ALL_PROXY", "http://{open}" } }, Through::None,
            { { "other.test", false, Through::Open, ProxyOutcome::Page },
                { "other.test", true, Through::Open, ProxyOutcome::Page } } },
        { "a scheme's own proxy before all_proxy",
            { { "all_proxy", "http://{open}" }, { "https_proxy", "http://{login}{guarded}" } }, Through::None,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page },
                { "origin.test", true, Through::Guarded, ProxyOutcome::Page } } },
        { "a proxy without a scheme", { { "http_proxy", "{open}" } }, Through::None,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page } } },
        { "no_proxy naming a host",
            { { "http_proxy", "http://{open}" }, { "https_proxy", "http://{open}" }, { "no_proxy", "other.test" } },
            Through::None,
            { { "other.test", false, Through::None, ProxyOutcome::Page },
                { "other.test", true, Through::None, ProxyOutcome::Page },
                { "origin.test", false, Through::Open, ProxyOutcome::Page } } },
        { "NO_PROXY naming a host", { { "http_proxy", "http://{open}" }, { "NO_PROXY", "localhost,origin.test" } },
            Through::None,
            { { "origin.test", false, Through::None, ProxyOutcome::Page },
                { "other.test", false, Through::Open, ProxyOutcome::Page } } },
        { "no_proxy with a domain suffix", { { "all_proxy", "http://{open}" }, { "no_proxy", ".test" } }, Through::None,
            { { "origin.test", false, Through::None, ProxyOutcome::Page },
                { "other.test", true, Through::None, ProxyOutcome::Page } } },
        { "no_proxy matches whole labels only", { { "all_proxy", "http://{open}" }, { "no_proxy", "ther.test" } },
            Through::None, { { "other.test", false, Through::Open, ProxyOutcome::Page } } },
        { "no_proxy *", { { "all_proxy", "http://{open}" }, { "no_proxy", "*" } }, Through::None,
            { DirectHttp, DirectHttps } },
    };
    for (const ProxyRow &row : rows)
        check(row);
}

// The log-in a proxy asks for comes from the proxy's address; a missing or wrong one is the proxy's
// refusal, a failure that names the proxy, never taken for the server's own refusal or for a dropped
// connection.
TEST_F(URLLoadingProxyTest, AProxyLogInComesFromItsAddress)
{
    const ProxyRow rows[] = {
        { "the right log-in",
            { { "http_proxy", "http://{login}{guarded}" }, { "https_proxy", "http://{login}{guarded}" } },
            Through::None,
            { { "origin.test", false, Through::Guarded, ProxyOutcome::Page },
                { "origin.test", true, Through::Guarded, ProxyOutcome::Page } } },
        { "a wrong log-in",
            { { "http_proxy", "http://{wrong}{guarded}" }, { "https_proxy", "http://{wrong}{guarded}" } },
            Through::None,
            { { "origin.test", false, Through::Guarded, ProxyOutcome::ProxyAsServer },
                { "origin.test", true, Through::Guarded, ProxyOutcome::ProxyRefusal, 401 } } },
        { "no log-in", { { "all_proxy", "http://{guarded}" } }, Through::None,
            { { "origin.test", false, Through::Guarded, ProxyOutcome::ProxyRefusal, 407 },
                { "origin.test", true, Through::Guarded, ProxyOutcome::ProxyRefusal, 407 } } },
    };
    for (const ProxyRow &row : rows)
        check(row);
}

// A proxy the application set goes before the environment's, with the log-in it names.
TEST_F(URLLoadingProxyTest, TheApplicationsProxyGoesBeforeTheEnvironment)
{
    const ProxyRow rows[] = {
        { "the application's proxy", { { "all_proxy", "http://{login}{guarded}" } }, Through::Open,
            { { "origin.test", false, Through::Open, ProxyOutcome::Page },
                { "origin.test", true, Through::Open, ProxyOutcome::Page } } },
        { "the application's proxy with a log-in", { { "all_proxy", "http://{open}" } }, Through::Guarded,
            { { "origin.test", false, Through::Guarded, ProxyOutcome::Page },
                { "other.test", true, Through::Guarded, ProxyOutcome::Page } } },
    };
    for (const ProxyRow &row : rows)
        check(row);
}

} // namespace
