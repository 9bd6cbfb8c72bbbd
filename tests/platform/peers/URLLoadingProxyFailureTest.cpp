// A request that fails at its proxy says so: the error names the proxy ("host:port") and, when the
// proxy answered, the status it refused with; nothing listening there and a name that does not
// resolve are told apart. A real squid asks for Digest: the log-in in the proxy's address answers
// that scheme, and a Basic log-in, which it never offered, is never sent to it. Then orvio-ipp, as a
// person runs it, through the same proxies: it names the proxy, and does not blame the printer.
#include "LoopThread.h"
#include "URLLoadingPeers.h"

#include "IppPrinterLauncher.h"
#include "ScopedEnvironment.h"
#include "SquidProxy.h"
#include "TestProgramEnd.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>

namespace {

using urlloadingpeers::load;
using urlloadingpeers::Loaded;
using urlloadingpeers::requestFor;
using urlloadingpeers::UnsetProxyEnvironment;

const QString SquidUser = QStringLiteral("porter");
const QString SquidPassword = QStringLiteral("gate-7");

// A proxy where nothing listens (in the private network nothing serves the discard port), and one
// whose name no resolver knows.
const QString SilentProxyAddress = QStringLiteral("127.0.0.1:9");
const QString UnknownProxyAddress = QStringLiteral("proxy.invalid:3128");

// The squid of this program, started on first use and stopped at its end; null, with the reason,
// when it did not start.
testsupport::SquidProxy *sharedSquid(const urlloadingpeers::Peers &peers, QString *why)
{
    static std::once_flag once;
    static std::unique_ptr<testsupport::SquidProxy> squid;
    static QString failure;
    std::call_once(once, [&] {
        auto started = std::make_unique<testsupport::SquidProxy>();
        if (!started->start({ peers.nginx.httpsPort() }, SquidUser, SquidPassword, &failure))
            return;
        squid = std::move(started);
        testsupport::atTestProgramEnd([] { squid.reset(); });
    });
    if (why)
        *why = failure;
    return squid.get();
}

// A Basic log-in in a request squid logged.
bool sentBasic(const QString &text)
{
    static const QRegularExpression basic(
        QStringLiteral("Proxy-Authorization:\\s*Basic"), QRegularExpression::CaseInsensitiveOption);
    return text.contains(basic);
}

// What the caller got, in one line for the test's output.
QString described(const Loaded &loaded)
{
    if (!loaded.error)
        return QStringLiteral("finished, status %1, %2 bytes").arg(loaded.status()).arg(loaded.body.size());
    const QVariantMap info = loaded.error->userInfo();
    QString text = QStringLiteral("code %1").arg(loaded.error->code());
    text += QStringLiteral(", proxy %1")
                .arg(info.contains(platform::ErrorFailingProxyKey)
                        ? QLatin1Char('"') + info.value(platform::ErrorFailingProxyKey).toString() + QLatin1Char('"')
                        : QStringLiteral("(none)"));
    text += QStringLiteral(", proxy status %1")
                .arg(info.contains(platform::ErrorFailingProxyStatusKey)
                        ? info.value(platform::ErrorFailingProxyStatusKey).toString()
                        : QStringLiteral("(none)"));
    if (const auto cause = info.value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>())
        text += QStringLiteral(", underlying %1 %2").arg(cause->domain()).arg(cause->code());
    else
        text += QStringLiteral(", no underlying error");
    text += QStringLiteral(": \"%1\"").arg(loaded.error->localizedDescription());
    return text;
}

enum class ProxyKind { SilentProxy, UnknownProxy, SquidWithItsLogIn, SquidWithAWrongLogIn };

// A failure at the proxy (which the error must name): the code, the status the proxy refused with
// (0: none, the key absent) and the system's reason (0: not looked at).
struct ProxyFailure
{
    qint64 code;
    int status;
    int posix;
};

struct ProxyFailureRow
{
    const char *what;
    ProxyKind via;
    bool secure;
    // None: the page arrives.
    std::optional<ProxyFailure> failure;
};

class URLLoadingProxyFailureTest : public urlloadingpeers::URLLoadingPeersTest
{
protected:
    // The proxy's address as the environment gives it, and its "host:port".
    QString proxyAddress(ProxyKind via) const;
    QString proxyHostAndPort(ProxyKind via) const;

    // The program's squid; false, with the reason, when it is not installed or did not start.
    bool startSquid(QString *why);
    testsupport::SquidProxy *squid = nullptr;

    void check(const ProxyFailureRow &row);
};

bool URLLoadingProxyFailureTest::startSquid(QString *why)
{
    if (!testsupport::SquidProxy::available()) {
        *why = QStringLiteral("squid or its digest_file_auth helper is not installed");
        return false;
    }
    squid = sharedSquid(*peers, why);
    return squid;
}

QString URLLoadingProxyFailureTest::proxyAddress(ProxyKind via) const
{
    switch (via) {
    case ProxyKind::SilentProxy:
        return QStringLiteral("http://") + SilentProxyAddress;
    case ProxyKind::UnknownProxy:
        return QStringLiteral("http://") + UnknownProxyAddress;
    case ProxyKind::SquidWithItsLogIn:
        return QStringLiteral("http://%1:%2@%3").arg(SquidUser, SquidPassword, squid->hostAndPort());
    case ProxyKind::SquidWithAWrongLogIn:
        return QStringLiteral("http://%1:nope@%2").arg(SquidUser, squid->hostAndPort());
    }
    return {};
}

QString URLLoadingProxyFailureTest::proxyHostAndPort(ProxyKind via) const
{
    switch (via) {
    case ProxyKind::SilentProxy:
        return SilentProxyAddress;
    case ProxyKind::UnknownProxy:
        return UnknownProxyAddress;
    case ProxyKind::SquidWithItsLogIn:
    case ProxyKind::SquidWithAWrongLogIn:
        return squid->hostAndPort();
    }
    return {};
}

void URLLoadingProxyFailureTest::check(const ProxyFailureRow &row)
{
    static int serial = 0;
    const QString path = QStringLiteral("/page.txt?failure=%1").arg(++serial);
    const QUrl address = peers->nginx.url(QStringLiteral("origin.test"), path, row.secure);
    SCOPED_TRACE(row.what);
    SCOPED_TRACE(address.toString().toStdString());
    const bool throughSquid = row.via == ProxyKind::SquidWithItsLogIn || row.via == ProxyKind::SquidWithAWrongLogIn;

    UnsetProxyEnvironment unset;
    const QByteArray proxy = proxyAddress(row.via).toUtf8();
    const testsupport::ScopedEnvironment http("http_proxy", proxy);
    const testsupport::ScopedEnvironment https("https_proxy", proxy);
    const qsizetype nginxMark = peers->nginx.requests().size();
    const qsizetype squidMark = throughSquid ? squid->requests().size() : 0;

    // On a thread of its own: its kept connections end with it, so a tunnel closes (and squid logs
    // it) and no later row rides in it.
    Loaded loaded;
    {
        testsupport::LoopThread thread;
        thread.loop()->performAndWait([&] { loaded = load(requestFor(address, QStringLiteral("GET"), 30)); });
    }
    std::cout << "  [" << row.what << "] " << address.toString().toStdString() << " via "
              << proxyAddress(row.via).toStdString() << ": " << described(loaded).toStdString() << " ("
              << loaded.elapsedMs << " ms)\n";

    EXPECT_EQ(loaded.callsAfterEnd, 0);
    // A proxy's log-in comes from its address only: the delegate is never asked for it.
    EXPECT_TRUE(loaded.spaces.isEmpty());
    if (row.failure) {
        ASSERT_TRUE(loaded.error) << "status " << loaded.status();
        EXPECT_EQ(loaded.responses, 0) << "the proxy's refusal was given as the server's answer";
        EXPECT_EQ(loaded.error->code(), row.failure->code);
        const QVariantMap info = loaded.error->userInfo();
        EXPECT_EQ(info.value(platform::ErrorFailingProxyKey).toString(), proxyHostAndPort(row.via));
        if (row.failure->status) {
            EXPECT_EQ(info.value(platform::ErrorFailingProxyStatusKey).toInt(), row.failure->status);
        } else {
            EXPECT_FALSE(info.contains(platform::ErrorFailingProxyStatusKey));
        }
        if (row.failure->posix) {
            const auto cause = info.value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
            ASSERT_TRUE(cause);
            EXPECT_EQ(cause->domain(), platform::Error::POSIXDomain);
            EXPECT_EQ(cause->code(), row.failure->posix);
        }
        EXPECT_EQ(peers->nginx.requests().size(), nginxMark);
    } else {
        ASSERT_TRUE(loaded.finished) << described(loaded).toStdString();
        EXPECT_EQ(loaded.status(), 200);
        EXPECT_TRUE(loaded.body == testsupport::NginxServer::pageText());
        const auto requests = urlloadingpeers::nginxRequestsAfter(peers->nginx, nginxMark, 1);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests.first().target, path);
        // squid names itself to the server it forwards to; a tunnel carries the request unseen.
        EXPECT_EQ(requests.first().via.contains(QStringLiteral("squid")), !row.secure)
            << qPrintable(requests.first().via);
    }

    if (!throughSquid)
        return;
    // squid logs a tunnel when it closes, and a refusal as soon as it has sent it.
    const QString target
        = row.secure ? QStringLiteral("%1:%2").arg(address.host()).arg(address.port()) : address.toString();
    QList<testsupport::SquidRequest> saw;
    testsupport::waitUntil(
        [&] {
            saw = squid->requests().mid(squidMark);
            return !saw.isEmpty() && (row.failure || saw.last().status == 200);
        },
        15000);
    ASSERT_FALSE(saw.isEmpty()) << "squid logged nothing: " << squid->accessLog().right(2000).toStdString();
    for (const testsupport::SquidRequest &request : saw) {
        std::cout << "    squid: " << request.method.toStdString() << ' ' << request.target.toStdString() << " -> "
                  << request.status << " user \"" << request.user.toStdString() << "\", Proxy-Authorization: "
                  << (sentBasic(request.fields)                                                       ? "Basic"
                             : request.fields.contains(QStringLiteral("Proxy-Authorization: Digest")) ? "Digest"
                                                                                                      : "none")
                  << '\n';
        EXPECT_EQ(request.method, row.secure ? QStringLiteral("CONNECT") : QStringLiteral("GET"));
        EXPECT_EQ(request.target, target);
        EXPECT_FALSE(sentBasic(request.fields)) << qPrintable(request.fields);
    }
    if (row.failure) {
        // Every attempt was refused with the challenge; the last one was the log-in's Digest answer.
        for (const testsupport::SquidRequest &request : saw)
            EXPECT_EQ(request.status, 407);
        EXPECT_TRUE(
            saw.last().fields.contains(QStringLiteral("Proxy-Authorization: Digest username=\"%1\"").arg(SquidUser)))
            << qPrintable(saw.last().fields);
    } else {
        EXPECT_EQ(saw.last().status, 200);
        EXPECT_EQ(saw.last().user, SquidUser);
    }
}

// Nothing listens at the proxy, or its name does not resolve: the request fails at the proxy, which
// the error names, and not at the server it was for.
TEST_F(URLLoadingProxyFailureTest, AProxyThatCannotBeReachedIsNamed)
{
    const ProxyFailure refused { platform::URLError::CannotConnectToHost, 0, ECONNREFUSED };
    const ProxyFailure unknown { platform::URLError::CannotFindHost, 0, 0 };
    const ProxyFailureRow rows[] = {
        { "nothing listens at the proxy, plain http", ProxyKind::SilentProxy, false, refused },
        { "nothing listens at the proxy, tunnel", ProxyKind::SilentProxy, true, refused },
        { "the proxy's name does not resolve, plain http", ProxyKind::UnknownProxy, false, unknown },
        { "the proxy's name does not resolve, tunnel", ProxyKind::UnknownProxy, true, unknown },
    };
    for (const ProxyFailureRow &row : rows)
        check(row);
}

// squid offers Digest only. With the log-in of the proxy's address the page arrives through it;
// with a wrong one squid refuses with 407, and the failure names squid with that status. A Basic
// log-in never goes to it, in any row.
TEST_F(URLLoadingProxyFailureTest, ADigestProxyGetsDigestAndNeverBasic)
{
    QString why;
    if (!testsupport::SquidProxy::available())
        GTEST_SKIP() << "squid or its digest_file_auth helper is not installed";
    ASSERT_TRUE(startSquid(&why)) << qPrintable(why);
    const ProxyFailure refused { platform::URLError::CannotConnectToHost, 407, 0 };
    const ProxyFailureRow rows[] = {
        { "squid, the right log-in, plain http", ProxyKind::SquidWithItsLogIn, false, std::nullopt },
        { "squid, the right log-in, tunnel", ProxyKind::SquidWithItsLogIn, true, std::nullopt },
        { "squid, a wrong log-in, plain http", ProxyKind::SquidWithAWrongLogIn, false, refused },
        { "squid, a wrong log-in, tunnel", ProxyKind::SquidWithAWrongLogIn, true, refused },
    };
    for (const ProxyFailureRow &row : rows)
        check(row);
    EXPECT_FALSE(sentBasic(squid->accessLog())) << squid->accessLog().toStdString();
}

QString orvioIppProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-ipp");
}

// What orvio-ipp printed for a printer address through the proxy, printed in turn for the test's
// output.
testsupport::ProcessResult runOrvioIpp(const QString &proxy, const QString &uri, const char *what)
{
    UnsetProxyEnvironment unset;
    const testsupport::ScopedEnvironment http("http_proxy", proxy.toUtf8());
    const testsupport::ProcessResult run = testsupport::runProcess(orvioIppProgram(), { uri });
    std::cout << "  [" << what << "] http_proxy=" << proxy.toStdString() << " orvio-ipp " << uri.toStdString()
              << "\n    exit " << run.exitCode << ", said: " << run.err.trimmed().constData() << '\n';
    return run;
}

// orvio-ipp names the proxy its request failed at, and says nothing that puts the fault at the
// printer's address: it was never reached.
TEST_F(URLLoadingProxyFailureTest, OrvioIppNamesTheProxyItFailedAt)
{
    ASSERT_TRUE(QFileInfo(orvioIppProgram()).isExecutable()) << qPrintable(orvioIppProgram());
    QString why;
    const bool withSquid = startSquid(&why);
    if (!withSquid) {
        ASSERT_FALSE(testsupport::SquidProxy::available()) << qPrintable(why);
        std::cout << "  (no squid row: " << why.toStdString() << ")\n";
    }
    const QString printer = QStringLiteral("192.0.2.10");
    const QString uri = QStringLiteral("ipp://%1/ipp/print").arg(printer);
    struct Row
    {
        const char *what;
        ProxyKind via;
    };
    const Row rows[] = {
        { "nothing listens at the proxy", ProxyKind::SilentProxy },
        { "the proxy's name does not resolve", ProxyKind::UnknownProxy },
        { "squid, a wrong log-in", ProxyKind::SquidWithAWrongLogIn },
    };
    // What orvio-ipp says when it takes the printer's address for the place that failed.
    const QStringList blamesThePrinter { QStringLiteral("nothing listens at ") + printer,
        QStringLiteral("cannot find the host ") + printer, QStringLiteral("no IPP printer"),
        QStringLiteral("no printer there"), QStringLiteral("HTTP 401") };
    for (const Row &row : rows) {
        if (row.via == ProxyKind::SquidWithAWrongLogIn && !withSquid)
            continue;
        SCOPED_TRACE(row.what);
        const testsupport::ProcessResult run = runOrvioIpp(proxyAddress(row.via), uri, row.what);
        const QString said = QString::fromUtf8(run.err);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(said.contains(proxyHostAndPort(row.via))) << "the proxy is not named";
        EXPECT_TRUE(said.contains(QStringLiteral("proxy"), Qt::CaseInsensitive));
        for (const QString &blame : blamesThePrinter)
            EXPECT_FALSE(said.contains(blame, Qt::CaseInsensitive)) << qPrintable(blame);
        EXPECT_EQ(run.err.count('\n'), 1);
    }
    if (withSquid) {
        EXPECT_FALSE(sentBasic(squid->accessLog())) << squid->accessLog().toStdString();
    }
}

// With squid's log-in in the proxy's address, orvio-ipp's request (a POST) answers squid's Digest
// challenge and reaches the printer through it.
TEST_F(URLLoadingProxyFailureTest, OrvioIppReachesAPrinterThroughADigestProxy)
{
    if (!testsupport::IppPrinterLauncher::available())
        GTEST_SKIP() << "ippeveprinter, avahi-daemon or dbus-daemon is not installed, or not root";
    if (!testsupport::SquidProxy::available())
        GTEST_SKIP() << "squid or its digest_file_auth helper is not installed";
    ASSERT_TRUE(QFileInfo(orvioIppProgram()).isExecutable()) << qPrintable(orvioIppProgram());
    QString why;
    ASSERT_TRUE(startSquid(&why)) << qPrintable(why);
    testsupport::IppPrinterLauncher printer;
    ASSERT_TRUE(printer.start(QStringLiteral("Proxied Printer"), &why)) << qPrintable(why);
    const qsizetype squidMark = squid->requests().size();

    const testsupport::ProcessResult run = runOrvioIpp(
        proxyAddress(ProxyKind::SquidWithItsLogIn), printer.printerURI().toString(), "squid, the right log-in");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith("status: successful-ok")) << run.out.left(300).constData();
    EXPECT_TRUE(run.out.contains("printer-name (nameWithoutLanguage) = Proxied Printer"));

    const QString target = QStringLiteral("http://localhost:%1/ipp/print").arg(printer.port());
    QList<testsupport::SquidRequest> saw;
    testsupport::waitUntil(
        [&] {
            saw = squid->requests().mid(squidMark);
            return !saw.isEmpty() && saw.last().status == 200;
        },
        15000);
    ASSERT_FALSE(saw.isEmpty()) << squid->accessLog().right(2000).toStdString();
    for (const testsupport::SquidRequest &request : saw) {
        std::cout << "    squid: " << request.method.toStdString() << ' ' << request.target.toStdString() << " -> "
                  << request.status << " user \"" << request.user.toStdString() << "\"\n";
        EXPECT_EQ(request.method, QStringLiteral("POST"));
        EXPECT_EQ(request.target, target);
        EXPECT_FALSE(sentBasic(request.fields)) << qPrintable(request.fields);
    }
    EXPECT_EQ(saw.last().status, 200);
    EXPECT_EQ(saw.last().user, SquidUser);
}

} // namespace
