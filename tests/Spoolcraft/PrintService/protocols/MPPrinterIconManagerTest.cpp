/*
 * Checks how printer icons are fetched over IPP and HTTP, shared between waiting delegates, stored
 * as files and refused when they lie on another host. A printer object supplies name, model and
 * address; the manager turns a request for it into an operation, which asks a loopback server for
 * the printer's attributes and then for one picture, and a delegate counts the outcome. The IPP
 * port is a static setting, so a test server's port must be set before a request and put back to 0
 * afterwards. Results arrive later, so the tests wait on the delegate's counters before they look
 * at requests or files.
 */
#include "IPPCodecBytes.h"

#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"

#include "IppPrinterLauncher.h"
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

// Gives fixed answers, except that the two public fields can be changed after construction, as the
// test of icon keys does with m_msv. It can be copied, which lets the IPv6 checks use one printer
// by reference and then under a shared pointer.
class FakePrinter : public MPPrinterIconPrinter
{
public:
    FakePrinter(QString name, QString model, QString address)
        : m_name(std::move(name))
        , m_model(std::move(model))
        , m_address(std::move(address))
    { }
    QString name() const override { return m_name; }
    QString makeAndModelName() const override { return m_model; }
    QString IPAddress() const override { return m_address; }
    bool isMSVPrinter() const override { return m_msv; }
    QUrl iconURL() const override { return m_iconURL; }

    bool m_msv = false;
    QUrl m_iconURL;

private:
    QString m_name, m_model, m_address;
};

// Counts calls instead of setting flags, so a test can tell a second or third failure from the
// first. Only the latest image is kept.
class RecordingIconDelegate : public MPPrinterIconManagerDelegate
{
public:
    int obtained = 0;
    int failed = 0;
    QImage image;
    void printerIconManagerDidObtainIcon(
        MPPrinterIconManager *, const QImage &icon, int, const MPPrinterIconPrinterPtr &) override
    {
        ++obtained;
        image = icon;
    }
    void printerIconManagerFailedObtainIconWithSize(
        MPPrinterIconManager *, int, const MPPrinterIconPrinterPtr &) override
    {
        ++failed;
    }
};

// A printer on loopback that answers Get-Printer-Attributes at the icon finder's path with the
// given icon addresses and serves the pictures.
class IconPrinterFixture
{
public:
    // An iconCount of 0 to 3 fits the fixture, as only three pictures have a route. The attributes
    // handler keeps a pointer to this object, so the fixture must outlive any request.
    explicit IconPrinterFixture(int iconCount, int ippStatus = 0)
    {
        server.route("/ipp/printer", [this, iconCount, ippStatus](const HttpRequest &) {
            IPPBytes b;
            b.header(1, 1, ippStatus).operationStart().byte(4);
            // IPP sends a list as one named value followed by values with an empty name, so only
            // the first value carries printer-icons. With iconCount 3, icon0.png, icon1.png and
            // icon2.png form a single attribute.
            for (int i = 0; i < iconCount; ++i)
                b.attr(0x45, i == 0 ? QByteArray("printer-icons") : QByteArray(),
                    QStringLiteral("http://127.0.0.1:%1/icon%2.png").arg(server.port()).arg(i).toLatin1());
            b.end();
            HttpResponse response;
            response.headers = { { "Content-Type", "application/ipp" } };
            response.body = b.bytes;
            return response;
        });
        for (int i = 0; i < 3; ++i)
            server.route(QStringLiteral("/icon%1.png").arg(i).toLatin1(), [](const HttpRequest &) {
                return LocalHttpServer::text(200, testsupport::IppPrinterLauncher::tinyPNG(), "image/png");
            });
        // The setting belongs to the class, not to one retriever, so two fixtures alive at once
        // would overwrite each other's port.
        MPIPPPrinterIconRetriever::setIPPPort(server.port());
    }
    ~IconPrinterFixture() { MPIPPPrinterIconRetriever::setIPPPort(0); }

    QList<QByteArray> paths() const
    {
        QList<QByteArray> list;
        for (const HttpRequest &request : server.requests())
            list << request.path();
        return list;
    }

    LocalHttpServer server;
};

// Printers made from a name alone share one model and so one icon key. A test that needs separate
// fetches has to pass different models.
MPPrinterIconPrinterPtr printer(const QString &name, const QString &model = QStringLiteral("Maker Model 1"),
    const QString &address = QStringLiteral("127.0.0.1"))
{
    return std::make_shared<FakePrinter>(name, model, address);
}

} // namespace

TEST(MPPrinterIconManagerTest, OneFetchPerModelAndSizeSharedByWaitingObjects)
{
    IconPrinterFixture fixture(3);
    MPPrinterIconManager manager;
    RecordingIconDelegate first, second;
    const auto one = printer(QStringLiteral("Office"));
    const auto other = printer(QStringLiteral("Hall"));
    manager.iconForPrinter(one, MPPrinterIconSizeNormal, &first);
    manager.iconForPrinter(other, MPPrinterIconSizeNormal, &second);
    // Both printers have the default model, so the second request joins the first one's operation
    // instead of adding another.
    EXPECT_EQ(manager.operations().size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.obtained && second.obtained; }));
    EXPECT_FALSE(first.image.isNull());
    // Asked with the printer that did not start the fetch: the loaded icon is found by model and
    // size, so it counts for this printer too, but not for the small size.
    EXPECT_TRUE(manager.isIconWithSizeLoadedForPrinter(MPPrinterIconSizeNormal, other));
    EXPECT_FALSE(manager.isIconWithSizeLoadedForPrinter(MPPrinterIconSizeSmall, other));
    // Three icons listed: the middle one is downloaded.
    EXPECT_EQ(fixture.paths(), (QList<QByteArray> { "/ipp/printer", "/icon1.png" }));
    // The icon is shared by model, yet its file is named after a printer: here Office, whose
    // request started the fetch.
    const QFileInfo file(MPPrinterIconProviderOperation::pathToIconsFolder() + QStringLiteral("/Office_icon"));
    EXPECT_TRUE(file.exists());
    // A loaded icon comes back directly as the return value. The request count stays at 2, one for
    // the attributes and one for the picture, so nothing was fetched again.
    EXPECT_FALSE(manager.iconForPrinter(one, MPPrinterIconSizeNormal, &first).isNull());
    EXPECT_EQ(fixture.server.requestCount(), 2);
}

TEST(MPPrinterIconManagerTest, OneOrTwoIconsGiveTheFirst)
{
    for (int count : { 1, 2 }) {
        IconPrinterFixture fixture(count);
        MPPrinterIconManager manager;
        RecordingIconDelegate delegate;
        // Each pass has its own name and model, so the file checked below cannot be the one
        // written by the other pass.
        manager.obtainIconForPrinter(printer(QStringLiteral("P%1").arg(count), QStringLiteral("Model %1").arg(count)),
            MPPrinterIconSizeSmall, &delegate);
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.obtained > 0; }));
        // The attributes are asked for first, so the last path is the picture. One or two icons
        // give index 0, while three give index 1 in the test above.
        EXPECT_EQ(fixture.paths().last(), QByteArray("/icon0.png"));
        EXPECT_TRUE(QFileInfo::exists(
            MPPrinterIconProviderOperation::pathToIconsFolder() + QStringLiteral("/P%1_icon_small").arg(count)));
    }
}

TEST(MPPrinterIconManagerTest, WithdrawingTheOnlyWaiterCancelsTheFetch)
{
    IconPrinterFixture fixture(1);
    // Holding the answers keeps the fetch unfinished, so the withdrawal is sure to meet a running
    // operation.
    fixture.server.setHoldResponses(true);
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    const auto p = printer(QStringLiteral("Desk"));
    manager.obtainIconForPrinter(p, 0, &delegate);
    ASSERT_EQ(manager.operations().size(), 1);
    // This copy of the shared pointer keeps the operation alive after the manager drops it. It
    // also keeps its address from being reused, so the later comparison with the new operation is
    // meaningful.
    const auto operation = manager.operations().first();
    manager.cancelForDelegate(&delegate);
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(manager.operations().isEmpty());
    // The same printer and delegate must get a new fetch, neither joining the cancelled one nor
    // being turned away as after a failure.
    manager.obtainIconForPrinter(p, 0, &delegate);
    ASSERT_EQ(manager.operations().size(), 1);
    EXPECT_NE(manager.operations().first(), operation);
    // Holding ends before the release, so the picture request that follows the attributes answer
    // is not held in its turn.
    fixture.server.setHoldResponses(false);
    fixture.server.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.obtained > 0; }));
    // A withdrawn delegate is not told of a failure; the only call it gets is for the second
    // fetch.
    EXPECT_EQ(delegate.failed, 0);
}

// A waiter of several fetches withdraws from all of them; each cancelled fetch leaves the list
// being walked.
TEST(MPPrinterIconManagerTest, WithdrawingFromSeveralFetchesCancelsEachOfThem)
{
    IconPrinterFixture fixture(1);
    fixture.server.setHoldResponses(true);
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    for (const char *model : { "Model A", "Model B", "Model C" })
        manager.obtainIconForPrinter(printer(QString::fromLatin1(model), QString::fromLatin1(model)), 0, &delegate);
    // Held one by one: a copy of the manager's list would share (and so shield) the list it walks.
    std::vector<std::shared_ptr<MPPrinterIconProviderOperation>> operations;
    for (const auto &operation : manager.operations())
        operations.push_back(operation);
    // Three different models make three operations. With a shared model there would be one, and
    // the walk over several would go untested.
    ASSERT_EQ(operations.size(), 3u);
    manager.cancelForDelegate(&delegate);
    EXPECT_TRUE(manager.operations().isEmpty());
    for (const auto &operation : operations)
        EXPECT_TRUE(operation->isCancelled());
    fixture.server.setHoldResponses(false);
    fixture.server.releaseAll();
}

TEST(MPPrinterIconManagerTest, FailuresAreNotRetriedForTenSeconds)
{
    // This clock moves only when advanced, so the ten-second limit is tested without waiting for
    // it.
    platform::ScopedManualScheduler scheduler;
    // An IPP error status, client-error-not-found, and no icon addresses: the fetch fails after
    // its first request.
    IconPrinterFixture fixture(0, 0x0406);
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    const auto p = printer(QStringLiteral("Lab"), QStringLiteral("No Icon Model"));
    manager.obtainIconForPrinter(p, 0, &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.failed == 1; }));
    const int requests = fixture.server.requestCount();

    scheduler.advance(std::chrono::seconds(9));
    manager.iconForPrinter(p, 0, &delegate);
    EXPECT_EQ(delegate.failed, 2); // told before iconForPrinter returned
    EXPECT_TRUE(manager.operations().isEmpty());

    // The clock is now 11 seconds past the failure. The refusal at 9 seconds must not have
    // restarted the limit, or only 2 seconds would have passed and no operation would start.
    scheduler.advance(std::chrono::seconds(2));
    manager.iconForPrinter(p, 0, &delegate);
    EXPECT_EQ(manager.operations().size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.failed == 3; }));
    // The retry adds one request, as the failed attributes query is not followed by a download.
    EXPECT_EQ(fixture.server.requestCount(), requests + 1);
}

TEST(MPPrinterIconManagerTest, KeysAndPrintersWithoutAddresses)
{
    auto location = std::make_shared<FakePrinter>(QStringLiteral("Front desk"), QStringLiteral("Model"), QString());
    // With this flag set, the icon key is the printer's name instead of its model.
    location->m_msv = true;
    EXPECT_EQ(MPPrinterIconManager::iconKeyforPrinter(location), QStringLiteral("Front desk"));
    EXPECT_EQ(MPPrinterIconManager::iconKeyforPrinter(printer(QStringLiteral("x"))), QStringLiteral("Maker Model 1"));

    LocalHttpServer silent;
    MPIPPPrinterIconRetriever::setIPPPort(silent.port());
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    manager.obtainIconForPrinter(location, 0, &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.failed == 1; }));
    // Checked only after the failure has been reported. Without an address the fetch has to fail
    // before any request goes out, even though a server is listening on the port.
    EXPECT_EQ(silent.requestCount(), 0);
    MPIPPPrinterIconRetriever::setIPPPort(0);
}

TEST(MPPrinterIconManagerTest, IconFilesStayInTheIconsFolder)
{
    IconPrinterFixture fixture(1);
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    const QString hostile = QStringLiteral("../../escaped/evil");
    manager.obtainIconForPrinter(printer(hostile, QStringLiteral("Hostile Model")), 0, &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.obtained > 0; }));
    const QString folder = MPPrinterIconProviderOperation::pathToIconsFolder();
    // Built only to work out the path. Its model differs from that of the fetch above, so the
    // match also shows that the file name does not depend on the model.
    const QString path = MPPrinterIconProviderOperation(printer(hostile), 0).iconFilePath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/../../escaped")));
    EXPECT_EQ(MPPrinterIconProviderOperation::safeFileName(QStringLiteral("..")), QStringLiteral(".."));
    // Long names are cut: 300 characters become 64.
    EXPECT_EQ(MPPrinterIconProviderOperation::safeFileName(QString(300, QLatin1Char('a'))).size(), 64);
}

TEST(MPPrinterIconManagerTest, IconAddressesOnlyOnThePrintersOwnHost)
{
    const FakePrinter v4(QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("127.0.0.1"));
    // Host and scheme decide: another port on the same host is accepted, and so is https, but ftp
    // is refused even on the right host.
    EXPECT_TRUE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("http://127.0.0.1:8080/i.png")), v4));
    EXPECT_TRUE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("https://127.0.0.1/i.png")), v4));
    EXPECT_FALSE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("http://192.0.2.7/i.png")), v4));
    EXPECT_FALSE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("file:///etc/passwd")), v4));
    EXPECT_FALSE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("ftp://127.0.0.1/i.png")), v4));
    const FakePrinter v6(QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("fe80::1"));
    // The printer gives its IPv6 address without brackets while a URL needs them, so the
    // comparison has to see both forms as the same host.
    EXPECT_TRUE(MPPrinterIconRetriever::isAcceptableIconURL(QUrl(QStringLiteral("http://[fe80::1]/i.png")), v6));

    // These addresses are expected without a port, so they are checked before the test server's
    // port is set below.
    MPIPPPrinterIconRetriever retriever(std::make_shared<FakePrinter>(v6));
    EXPECT_EQ(retriever.IPPPrinterURI()->toString(), QStringLiteral("ipp://[fe80::1]/ipp/printer"));
    MPIPPPrinterIconRetriever plain(printer(QStringLiteral("a"), QStringLiteral("m"), QStringLiteral("printer.local")));
    EXPECT_EQ(plain.IPPPrinterURI()->toString(), QStringLiteral("ipp://printer.local/ipp/printer"));

    // A printer that points at another machine gets no download.
    LocalHttpServer server;
    server.route("/ipp/printer", [](const HttpRequest &) {
        IPPBytes b;
        b.header().operationStart().byte(4).attr(0x45, "printer-icons", "http://192.0.2.7/icon.png").end();
        HttpResponse response;
        response.body = b.bytes;
        return response;
    });
    MPIPPPrinterIconRetriever::setIPPPort(server.port());
    MPPrinterIconManager manager;
    RecordingIconDelegate delegate;
    manager.obtainIconForPrinter(printer(QStringLiteral("r"), QStringLiteral("Redirecting Model")), 0, &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.failed == 1; }));
    // The single request is the attributes query; the failure comes from refusing the icon address
    // in its answer.
    EXPECT_EQ(server.requestCount(), 1);
    MPIPPPrinterIconRetriever::setIPPPort(0);
}
