// Names whose first address never answers (a SYN that is dropped, not refused), the other family's
// address answering: a request races the families instead of waiting out the first address. Then
// orvio-ipp, as a person runs it, through such a name and through failures it must word rightly.
#include "URLLoadingPeers.h"

#include "IppPrinterLauncher.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using urlloadingpeers::load;
using urlloadingpeers::Loaded;
using urlloadingpeers::requestFor;

class URLLoadingDualStackTest : public urlloadingpeers::URLLoadingPeersTest
{
};

QString orvioIpp()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-ipp");
}

// v6dead.test is 2001:db8::dead then 127.0.0.1; v4dead.test is 198.51.100.7 then ::1.
TEST_F(URLLoadingDualStackTest, ANameWhoseFirstAddressNeverAnswersIsReachedByItsOther)
{
    for (const char *host : { "v6dead.test", "v4dead.test" }) {
        for (const bool secure : { false, true }) {
            const QUrl address = peers->nginx.url(QLatin1String(host), QStringLiteral("/whoami"), secure);
            SCOPED_TRACE(address.toString().toStdString());
            const Loaded loaded = load(requestFor(address, QStringLiteral("GET"), 10));
            ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
            EXPECT_EQ(loaded.status(), 200);
            EXPECT_EQ(loaded.body, QByteArray("origin.test\n"));
            std::cout << "  " << address.toString().toStdString() << " took " << loaded.elapsedMs << " ms\n";
        }
    }
}

// orvio-ipp reads a printer's attributes through a name whose first address never answers. The
// names are the .local ones: a printer takes no other name in the Host field of a request that comes
// over loopback.
TEST_F(URLLoadingDualStackTest, OrvioIppReachesAPrinterThroughEitherName)
{
    if (!testsupport::IppPrinterLauncher::available())
        GTEST_SKIP() << "ippeveprinter, avahi-daemon or dbus-daemon is not installed, or not root";
    ASSERT_TRUE(QFileInfo(orvioIpp()).isExecutable()) << qPrintable(orvioIpp());
    testsupport::IppPrinterLauncher printer;
    QString why;
    ASSERT_TRUE(printer.start(QStringLiteral("Dual Stack Printer"), &why)) << qPrintable(why);
    for (const char *host : { "v6dead.local", "v4dead.local" }) {
        SCOPED_TRACE(host);
        const testsupport::ProcessResult run = testsupport::runProcess(
            orvioIpp(), { QStringLiteral("ipp://%1:%2/ipp/print").arg(QLatin1String(host)).arg(printer.port()) });
        EXPECT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_TRUE(run.out.startsWith("status: successful-ok")) << run.out.left(300).constData();
        EXPECT_TRUE(run.out.contains("printer-name (nameWithoutLanguage) = Dual Stack Printer"))
            << run.out.left(2000).constData();
    }
}

// orvio-ipp names the real cause when a proxy refuses the request or when nothing answers the
// connection at all: neither is the printer asking for a log-in nor a raw data port taking the
// request in silence.
TEST_F(URLLoadingDualStackTest, OrvioIppNamesAProxyRefusalAndAnUnansweredConnection)
{
    ASSERT_TRUE(QFileInfo(orvioIpp()).isExecutable()) << qPrintable(orvioIpp());
    const QByteArray guarded = "http://" + peers->guarded.hostAndPort().toUtf8();
    struct Row
    {
        const char *what;
        const char *variable;
        QByteArray proxy;
        QString uri;
        QStringList said;
    };
    const Row rows[] = {
        { "a proxy that asks for a log-in, plain http", "http_proxy", guarded,
            QStringLiteral("ipp://origin.test:%1/ipp/print").arg(peers->nginx.httpPort()),
            { QStringLiteral("proxy"), peers->guarded.hostAndPort() } },
        { "a proxy that asks for a log-in, tunnel", "https_proxy", guarded,
            QStringLiteral("ipps://origin.test:%1/ipp/print").arg(peers->nginx.httpsPort()),
            { QStringLiteral("proxy"), peers->guarded.hostAndPort() } },
        { "an address that never answers", nullptr, {}, QStringLiteral("ipp://198.51.100.7:631/ipp/print"),
            { QStringLiteral("198.51.100.7 port 631"), QStringLiteral("connect") } },
    };
    // Short waits: the unanswered connection is given up after two seconds.
    const testsupport::ScopedEnvironment shortWait("ORVIO_IPP_ANSWER_SECONDS", "2");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<testsupport::ScopedEnvironment> proxy;
        if (row.variable)
            proxy = std::make_unique<testsupport::ScopedEnvironment>(row.variable, row.proxy);
        const testsupport::ProcessResult run = testsupport::runProcess(orvioIpp(), { row.uri });
        const QString said = QString::fromUtf8(run.err);
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        for (const QString &text : row.said)
            EXPECT_TRUE(said.contains(text, Qt::CaseInsensitive)) << qPrintable(text) << " in " << run.err.constData();
        for (const char *wrong : { "9100", "raw data", "the printer at", "nothing listens", "closed the connection" })
            EXPECT_FALSE(said.contains(QLatin1String(wrong))) << wrong << " in " << run.err.constData();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    }
}

} // namespace
