/*
 * Follows the provider as it turns a network printer into one with a cloud service. It asks a
 * loader for the cloud ID, builds a cloud service from the answer, waits for that to resolve, then
 * adds it to the printer and makes the printer a favourite. The bindings replace each outside step
 * with a fake, and the tests deliver the loader's answer and the resolve result by hand. Overlays
 * and alerts go into one list, so their order can be compared.
 */
#include "KRPrinterCPServiceProvider.h"
#include "KRFavoritesPrinterManager.h"
#include "PrintersListFakes.h"

#include "RecordingAnalytics.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

struct FakeLoader : GBLocalPrinterInfoLoaderBinding
{
    GBLocalPrinterInfoLoaderBindingDelegate *delegate = nullptr;
    int requests = 0;
    int cancels = 0;
    void setDelegate(GBLocalPrinterInfoLoaderBindingDelegate *d) override { delegate = d; }
    void obtainOrvioerID() override { ++requests; }
    void cancelObtainingValues() override { ++cancels; }
    // Plays the loader's reply. It goes through the stored delegate, so a provider must have been
    // started with this loader first.
    void answer(const QVariant &value) { delegate->statusProvider(this, value, StatusProviderOrvioerIDKey, nullptr); }
};

// Writes to the fixture's list, which the alert binding also uses, so overlays and alerts form a
// single sequence.
struct Overlay : KRActivityOverlayBinding
{
    QStringList *log;
    explicit Overlay(QStringList *log)
        : log(log)
    { }
    void setMessage(const QString &m) override { *log << "message " + m; }
    void setProcessing(bool) override { }
    void show() override { *log << "show"; }
    void dismiss() override { *log << "dismiss"; }
};

struct ProviderTest : ::testing::Test
{
    // Declared first, so it is in place before the other members are built and is removed after
    // them.
    platform::ScopedManualScheduler scheduler;
    testsupport::ScopedRecordingAnalytics analytics;
    KRFavoritesPrinterManager favorites { nullptr };
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
    std::shared_ptr<PendingPrintService> cloud;
    QString cloudID;
    // The serial given to the next cloud service. It matches the network printer by default; a
    // test changes it to make the service belong to another printer.
    QString cloudSerial = QStringLiteral("NET");
    QStringList ui;

    ProviderTest()
    {
        // Saved favourites outlast a fixture, so the key is cleared before the manager starts;
        // otherwise a printer from an earlier test could appear in its list.
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::FavoritesPrinterKey);
        favorites.start();
        auto &bindings = KRPrinterCPServiceProviderBindings::shared();
        // As the protocols subsystem does: a loader only for a printer with a raster print service.
        bindings.statusProviderForPrinter = [this](const GBPrinter::Ptr &p) {
            return p->printServiceWithType(GBPrintService::TRAKPrintServiceType) ? loader : nullptr;
        };
        bindings.makeCloudPrintService = [this](const QString &id, bool manually) {
            cloudID = id;
            // Kept in the fixture so that a test can pass this same object back to the provider as
            // the sender of the resolve result.
            cloud = std::make_shared<PendingPrintService>(GBPrintService::GBCPPrintServiceType, cloudSerial);
            cloud->manual = manually;
            return cloud;
        };
        bindings.makeActivityViewController = [this] { return std::make_shared<Overlay>(&ui); };
        bindings.showDismissableAlert = [this](const QString &t, const QString &m, const QString &b) {
            ui << QStringList { "alert", t, m, b }.join('|');
        };
    }
    // The bindings are shared and their lambdas capture this fixture, so they are cleared before
    // it goes away.
    ~ProviderTest() override { KRPrinterCPServiceProviderBindings::shared() = {}; }

    // Expected texts use the same lookup by key as the application's strings, so the comparisons
    // don't depend on the wording.
    static QString text(const char *key) { return platform::Bundle::main().localizedString(key, QString()); }
    QString alert() const
    {
        return QStringList { "alert", text("cOops"), text("cThisPrinterIsNotSubscribed"), text("cDismiss") }.join('|');
    }
};

} // namespace

TEST_F(ProviderTest, AddsAResolvedCloudServiceAndMakesTheNetworkPrinterAFavourite)
{
    const auto printer = printerOf(rasterService(QStringLiteral("NET")));
    KRPrinterCPServiceProvider provider(printer, &favorites);
    provider.start();
    EXPECT_TRUE(provider.isStarted());
    EXPECT_EQ(loader->requests, 1);
    loader->answer(QStringLiteral("cloud-7"));
    // Fatal, because the lines below dereference the service.
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloudID, "cloud-7");
    EXPECT_TRUE(cloud->manual);
    EXPECT_EQ(cloud->resolves, 1);
    // The fake only counts the resolve request, so the test reports success itself. Until this
    // call the provider is still at work.
    provider.serviceDidResolveAttributes(cloud.get());

    EXPECT_FALSE(provider.isStarted());
    EXPECT_TRUE(printer->containsPrintService(cloud));
    EXPECT_EQ(favorites.printers(), QList<GBPrinter::Ptr> { printer });
    // Each of the two phases has its own overlay, and the first is dismissed before the second is
    // shown.
    EXPECT_EQ(ui,
        (QStringList { "message " + text("cVerifying"), "show", "dismiss", "message " + text("cAddingAsorvioer"),
            "show", "dismiss" }));
    EXPECT_EQ(analytics.lines(),
        (QStringList { "screen /printers/verifying-orvioer", "screen /printers/adding-as-orvioer" }));
}

TEST_F(ProviderTest, EveryFailureEndsWithTheNotSubscribedAlert)
{
    // A failed check prints the fault as its position in this list, so 3 means ResolveFails.
    enum Fault { NoRasterService, EmptyID, MissingID, ResolveFails, OtherPrintersService };
    for (const Fault fault : { NoRasterService, EmptyID, MissingID, ResolveFails, OtherPrintersService }) {
        // Each round starts with empty logs and no cloud service. cloudSerial is not restored, so
        // OtherPrintersService, which changes it, has to stay last.
        ui.clear();
        analytics->clear();
        cloud.reset();
        // Without a raster service the binding returns no loader. None of the branches below act
        // for this fault, so the provider has to fail inside start().
        const auto printer = printerOf(
            fault == NoRasterService ? cloudService(QStringLiteral("C"), false) : rasterService(QStringLiteral("NET")));
        KRPrinterCPServiceProvider provider(printer, &favorites);
        provider.start();
        // An empty string and an invalid variant are separate cases, and both must count as having
        // no ID.
        if (fault == EmptyID)
            loader->answer(QString(""));
        else if (fault == MissingID)
            loader->answer(QVariant());
        else if (fault == ResolveFails) {
            loader->answer(QStringLiteral("cloud-7"));
            provider.serviceDidNotResolve(cloud.get(), std::make_shared<platform::Error>("CloudDomain", 5));
        } else if (fault == OtherPrintersService) {
            // The service resolves, but its serial ELSEWHERE differs from the printer's NET, so it
            // must not be attached.
            cloudSerial = QStringLiteral("ELSEWHERE");
            loader->answer(QStringLiteral("cloud-7"));
            provider.serviceDidResolveAttributes(cloud.get());
        }
        EXPECT_FALSE(provider.isStarted()) << fault;
        // No overlay is left on screen.
        EXPECT_EQ(ui.count("show"), ui.count("dismiss")) << fault;
        EXPECT_EQ(ui.last(), alert()) << fault;
        EXPECT_EQ(analytics.lines().last(), "screen /printers/error-orvioer-not-subscribed") << fault;
        // Only the service the printer began with remains; a failure adds nothing.
        EXPECT_EQ(printer->printServices().size(), 1) << fault;
        EXPECT_TRUE(favorites.printers().isEmpty()) << fault;
    }
}

TEST_F(ProviderTest, AnAvailableCloudPrinterNeedsNothingAndAStopEndsQuietly)
{
    // With a raster and a cloud service already present, start() neither asks the loader nor shows
    // an overlay.
    const auto both = printerOf(rasterService(QStringLiteral("P")));
    both->addPrintService(cloudService(QStringLiteral("P")));
    KRPrinterCPServiceProvider ready(both, &favorites);
    ready.start();
    EXPECT_EQ(loader->requests, 0);
    EXPECT_TRUE(ui.isEmpty());

    KRPrinterCPServiceProvider provider(printerOf(rasterService(QStringLiteral("NET"))), &favorites);
    provider.start();
    provider.stop();
    EXPECT_EQ(loader->cancels, 1);
    // The overlay goes away and no alert follows, which sets a stop apart from a failure.
    EXPECT_EQ(ui.last(), "dismiss");
    // A late answer changes nothing.
    loader->answer(QStringLiteral("cloud-7"));
    // No service was built from the late ID, as makeCloudPrintService would have set this pointer.
    EXPECT_FALSE(cloud);
}
