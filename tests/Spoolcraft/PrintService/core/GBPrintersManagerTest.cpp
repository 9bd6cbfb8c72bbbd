/*
 * Drives a GBPrintersManager against a fake network backend and checks what it reports to its
 * delegates and what its printers list holds. Tests start the manager through the fixture, then
 * feed it services by announcing them on the backend, by adding them directly, or through the
 * favourites and job history additions. Searching runs on a browsing thread, so its results are
 * polled for with waitUntil, while the effects of calls such as stop() and setCurrentPrinter() are
 * checked straight after the call. The fixture remembers the browsing info of the runs, so that a
 * new search or the teardown can wait for old threads to end.
 */
#include "GBPrintersManager.h"
#include "KRFavoritesPrintersManagerBrowsingHandler.h"
#include "KRFavoritesServiceBrowser.h"
#include "KRJobHistoryPrintersManagerBrowsingHandler.h"
#include "KRLocalPrintersManagerBrowsingHandler.h"
#include "NetPrintServiceFakes.h"
#include "PrintServiceFakes.h"
#include "PrintersListFakes.h"

#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using testsupport::makeResolution;
using testsupport::waitUntil;

namespace {

// Turns callbacks into short strings, so that a whole sequence can be compared with one list.
// Favourite resolution has its own list, because its events would otherwise mix with the exact
// sequences expected in events. History answers keep the objects themselves, since a test compares
// printers by pointer.
struct PrintersManagerRecorder : GBPrintersManagerDelegate,
                  KRPrintersManagerDelegateFavoritesAddition,
                  KRPrintersManagerDelegateJobHistoryAddition
{
    QList<QPair<GBPrinter::Ptr, KRPrintJobHistoryRecordPtr>> historyAnswers;
    void printersManagerDidFindPrinterForHistoryJob(
        GBPrintersManager *, const GBPrinter::Ptr &p, const KRPrintJobHistoryRecordPtr &job) override
    {
        historyAnswers.append({ p, job });
    }
    QStringList events;
    QStringList favoriteEvents;
    // A null printer is written as "-", so "current P1 old - reason 0" reports a change with no
    // previous printer.
    QString name(const GBPrinter::Ptr &p) const { return p ? p->identifier() : QStringLiteral("-"); }
    void printersManagerDidStart(GBPrintersManager *) override { events << "start"; }
    void printersManagerDidStop(GBPrintersManager *) override { events << "stop"; }
    // In these tests code 0 comes when a printer joins the list, 1 when it leaves, and 2 when
    // stop() takes the services of a current printer that is kept.
    void printersManagerPrinterAvailabilityDidChange(GBPrintersManager *, const GBPrinter::Ptr &p, qint32 code) override
    {
        events << QStringLiteral("availability %1 %2").arg(name(p)).arg(code);
    }
    // The reason passed here need not equal currentPrinterReason(): after a restart the event for
    // P1 carries 0 while the manager still answers 2.
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &p, const GBPrinter::Ptr &old, qint32 reason) override
    {
        events << QStringLiteral("current %1 old %2 reason %3").arg(name(p), name(old)).arg(reason);
    }
    void printersManagerDidStartResolvingLocalServices(GBPrintersManager *) override { events << "resolving"; }
    void printersManagerDidFinishResolvingForLocalServices(GBPrintersManager *) override { events << "resolved"; }
    void printersManagerDidStartResolvingFavoriteServices(GBPrintersManager *) override { favoriteEvents << "resolving"; }
    void printersManagerDidFinishResolvingFavoriteServices(GBPrintersManager *) override { favoriteEvents << "resolved"; }
};

struct PrintersManagerFixture : ::testing::Test
{
    testsupport::FakeNetServiceBackend backend;
    ScopedQueue queue;
    std::unique_ptr<GBPrintersManager> manager = std::make_unique<GBPrintersManager>();
    PrintersManagerRecorder recorder;
    // Weak, so that watching a run does not keep it alive; an expired entry means its last owner
    // has let go. With no runs yet, allRunsEnded() is true at once.
    QList<std::weak_ptr<KRPrintersManagerBrowsingInfo>> runs;

    void SetUp() override { manager->addDelegate(&recorder); }
    void TearDown() override
    {
        // The recorder is declared after the manager and would be destroyed before it, so it is
        // unregistered and the manager destroyed here, while both the recorder and the backend
        // still exist.
        manager->removeDelegate(&recorder);
        manager.reset();
        // Every browsing thread winds down and lets go of its browsers.
        EXPECT_TRUE(waitUntil([this] { return allRunsEnded(); }));
        // Comes last, when the browsing threads have ended and can post nothing more to the main
        // queue.
        testsupport::flushMainQueue();
    }

    bool allRunsEnded() const
    {
        return std::all_of(runs.begin(), runs.end(), [](const auto &run) { return run.expired(); });
    }

    // Starts once the threads of earlier runs have ended, so only the new search is announced to.
    void start()
    {
        // On a running manager the wait is skipped: the current run's info is still alive, so
        // allRunsEnded() could not become true.
        if (!manager->isStarted()) {
            ASSERT_TRUE(waitUntil([this] { return allRunsEnded(); }));
        }
        manager->start();
        // Read after start(), when the manager holds the info of the new run. A repeated call may
        // add the same info twice, which does no harm, as both entries expire together.
        runs.append(manager->browsingInfo());
        // Tests announce printers right after this returns, so the search must already be active
        // in the backend.
        ASSERT_TRUE(waitUntil([this] { return backend.activeBrowses().size() == 1; }));
    }

    // Announces a printer and answers its resolution on the browsing thread.
    void discover(const QString &name)
    {
        backend.announce(name);
        // The resolution can be answered only once the browsing thread has asked for it.
        ASSERT_TRUE(waitUntil([&] { return backend.pendingResolves().contains(name); }));
        // The product entry ends up as the makeAndModelName() "Model", without the parentheses.
        // The printer may not be listed yet when this returns, hence waitForPrinter().
        ASSERT_TRUE(backend.completeResolve(name, makeResolution({ "product=(Model)" })));
    }

    // Gives null when the wait runs out, so callers have to check the result. The list is read
    // afresh on each poll.
    GBPrinter::Ptr waitForPrinter(const QString &identifier)
    {
        GBPrinter::Ptr found;
        waitUntil([&] {
            for (const auto &printer : manager->printers())
                if (printer->identifier() == identifier)
                    found = printer;
            return found != nullptr;
        });
        return found;
    }
};

} // namespace

TEST_F(PrintersManagerFixture, PrintersFoundOnTheNetworkAppearAndLeaveInOrder)
{
    start();
    // Starting a running manager must change nothing, so only one "start" is counted below.
    start();
    EXPECT_EQ(recorder.events.count("start"), 1);
    discover(QStringLiteral("P1"));
    // Withdrawn right after: the removal must follow the addition on the main thread.
    ASSERT_TRUE(waitUntil([&] { return backend.pendingResolves().isEmpty(); }));
    backend.withdraw(QStringLiteral("P1"));
    ASSERT_TRUE(waitUntil([&] { return recorder.events.contains("availability P1 1"); }));
    const QStringList expected = { "start", "resolving", "availability P1 0", "resolved", "availability P1 1" };
    QStringList seen = recorder.events;
    // Code 2 events are left out of the comparison, so the test does not depend on whether they
    // occur; the order of the others is fixed exactly.
    seen.removeAll("availability P1 2");
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(manager->printers().isEmpty());
}

TEST_F(PrintersManagerFixture, DiscoveredPrintersAreCountedAsLocalAndCanBeRefreshed)
{
    EXPECT_EQ(GBPrintersManagerLocalAdditions::numberOfLocalPrinters(*manager), 0u);
    // Runs before any start(), so a refresh has to cope without a search in progress.
    GBPrintersManagerLocalAdditions::refreshLocalPrinters(*manager);
    start();
    discover(QStringLiteral("P1"));
    const auto printer = waitForPrinter(QStringLiteral("P1"));
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->makeAndModelName(), "Model");
    EXPECT_EQ(GBPrintersManagerLocalAdditions::numberOfLocalPrinters(*manager), 1u);
    ASSERT_TRUE(GBPrintersManagerLocalAdditions::localPrintServiceBrowser(*manager));

    // A refresh drops the idle service and searches again: the printer is found anew.
    const int searches = backend.browseRequests();
    // The request count was taken before this call because one active browse is the normal state
    // both before and after the refresh; only a higher count tells the new search from the old
    // one.
    GBPrintersManagerLocalAdditions::refreshLocalPrinters(*manager);
    ASSERT_TRUE(waitUntil([&] { return recorder.events.contains("availability P1 1"); }));
    // The new search runs once the browsing thread has restarted it; an announcement before that
    // would reach the search being stopped.
    ASSERT_TRUE(waitUntil(
        [&] { return backend.browseRequests() > searches && backend.activeBrowses().size() == 1; }));
    discover(QStringLiteral("P1"));
    EXPECT_TRUE(waitForPrinter(QStringLiteral("P1")));
}

TEST_F(PrintersManagerFixture, TheUsersPrinterSurvivesStopAndStartWithReasonTwo)
{
    start();
    discover(QStringLiteral("P1"));
    const auto printer = waitForPrinter(QStringLiteral("P1"));
    ASSERT_TRUE(printer);
    // Without an explicit reason the printer is held with reason 2, which lets it outlive stop().
    // A printer set with reason 1 is cleared there instead, as
    // ServicesFoldIntoPrintersByIdentifier checks.
    manager->setCurrentPrinter(printer);
    recorder.events.clear();
    // Choosing the printer that is already current must raise no event.
    manager->setCurrentPrinter(printer);
    EXPECT_TRUE(recorder.events.isEmpty());

    manager->stop();
    EXPECT_EQ(recorder.events, QStringList({ "availability P1 2", "stop" }));
    EXPECT_EQ(manager->currentPrinter(), printer);
    EXPECT_EQ(manager->currentPrinterReason(), 2);
    EXPECT_TRUE(printer->printServices().isEmpty());

    recorder.events.clear();
    start();
    discover(QStringLiteral("P1"));
    // The rediscovered P1 is a new object with the same identifier, so the change shows only in
    // the pointer. The test still holds the old printer, so its address cannot be reused.
    ASSERT_TRUE(waitUntil([&] { return manager->currentPrinter() != printer; }));
    EXPECT_TRUE(recorder.events.contains("current P1 old - reason 0"));
    EXPECT_EQ(manager->currentPrinterReason(), 2);
    EXPECT_EQ(manager->currentPrinter()->identifier(), "P1");
}

TEST_F(PrintersManagerFixture, AReachabilityChangeRestartsDiscovery)
{
    // Nothing is started and the argument is null, so no event may follow. The later call passes
    // the manager's own reachability while it is running.
    manager->reachabilityDidChange(nullptr);
    EXPECT_TRUE(recorder.events.isEmpty());
    start();
    discover(QStringLiteral("P1"));
    ASSERT_TRUE(waitForPrinter(QStringLiteral("P1")));
    std::weak_ptr<KRPrintersManagerBrowsingInfo> firstRun = manager->browsingInfo();
    recorder.events.clear();
    manager->reachabilityDidChange(manager->reachability().get());
    // This run was not begun by the fixture's start(), so it is added by hand; otherwise the
    // teardown would not wait for its thread.
    runs.append(manager->browsingInfo());
    // The restart happens within the call, and P1, which is not current, leaves the list without
    // an availability event of its own.
    EXPECT_EQ(recorder.events, QStringList({ "stop", "start" }));
    // Holds whether or not the first thread has ended yet: lock() then gives either the old info
    // or null, and the new info differs from both.
    EXPECT_NE(manager->browsingInfo(), firstRun.lock());
    EXPECT_TRUE(manager->printers().isEmpty());
    // The new run searches and finds the printer again.
    // The first run's thread ends by itself; then only the new search is left.
    ASSERT_TRUE(waitUntil([&] { return firstRun.expired() && backend.activeBrowses().size() == 1; }));
    discover(QStringLiteral("P1"));
    EXPECT_TRUE(waitForPrinter(QStringLiteral("P1")));
}

TEST_F(PrintersManagerFixture, ServicesFoldIntoPrintersByIdentifier)
{
    start();
    // Two services of different kinds share the identifier S1, so they must give one printer and
    // one addition event.
    auto raster = rasterService("S1");
    auto cloud = cloudService("S1");
    manager->addPrintService(raster);
    manager->addPrintService(cloud);
    ASSERT_EQ(manager->printers().size(), 1);
    EXPECT_EQ(recorder.events.count("availability S1 0"), 1);
    const auto printer = manager->printers().first();
    EXPECT_EQ(manager->printerForPrintSerivce(cloud), printer);

    // The last service of a printer that is not current takes the printer with it.
    manager->addPrintService(rasterService("S2"));
    // S2 was added after S1, so it is the last printer, and this is its only service.
    manager->unregisterPrintService(manager->printers().last()->printServices().first());
    EXPECT_TRUE(recorder.events.contains("availability S2 1"));

    // The current printer stays, without services.
    manager->setCurrentPrinter(printer, 1);
    // Both services have to go before the printer is without any; being current is then all that
    // keeps it in the list.
    manager->unregisterPrintService(raster);
    manager->unregisterPrintService(cloud);
    EXPECT_EQ(manager->printers().size(), 1);
    EXPECT_EQ(manager->currentPrinter(), printer);
    EXPECT_TRUE(printer->printServices().isEmpty());

    // Stop clears a current printer that was chosen automatically, before dropping the printers.
    recorder.events.clear();
    manager->stop();
    EXPECT_EQ(recorder.events, QStringList({ "current - old S1 reason 0", "stop" }));
}

TEST_F(PrintersManagerFixture, RemovingTheCurrentPrinterSelectsTheFirstOne)
{
    start();
    manager->addPrintService(rasterService("A"));
    manager->addPrintService(rasterService("B"));
    const auto a = manager->printers().at(0);
    const auto b = manager->printers().at(1);
    manager->setCurrentPrinter(b);
    recorder.events.clear();
    manager->removePrinter(b, true);
    // The removal is reported before the replacement, and the first printer left, A, is selected
    // with reason 1.
    EXPECT_EQ(recorder.events, QStringList({ "availability B 1", "current A old B reason 1" }));
    manager->removePrinter(a, true);
    // With no printer left to select, the current one becomes null and the reason stays 1.
    EXPECT_EQ(manager->currentPrinter(), nullptr);
    EXPECT_EQ(manager->currentPrinterReason(), 1);
}

TEST_F(PrintersManagerFixture, TheInfoStoreIsEmptiedByStop)
{
    start();
    manager->setInfo(1, QStringLiteral("k"));
    manager->setInfo(2, QString());
    EXPECT_EQ(manager->infoForKey(QStringLiteral("k")), 1);
    // Storing an invalid QVariant removes the entry.
    manager->setInfo(QVariant(), QStringLiteral("k"));
    EXPECT_FALSE(manager->infoForKey(QStringLiteral("k")).isValid());
    // Stored again, so that stop() has an entry to clear.
    manager->setInfo(1, QStringLiteral("k"));
    manager->stop();
    EXPECT_FALSE(manager->infoForKey(QStringLiteral("k")).isValid());
    recorder.events.clear();
    // A second stop() finds nothing running and must stay silent.
    manager->stop();
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(PrintersManagerFixture, AFavouritePrinterAddedByCodeAppearsThroughTheFavouritesStore)
{
    auto &defaults = platform::UserDefaults::standard();
    // The standard defaults are shared across the process, so entries from elsewhere are cleared
    // before the favourites are searched.
    defaults.removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);
    defaults.removeObjectForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
    EXPECT_FALSE(GBPrintersManagerFavoritesAdditions::isResolvingFavoriteServices(*manager));
    EXPECT_EQ(GBPrintersManagerFavoritesAdditions::favoritesServiceBrowser(*manager), nullptr);
    start();
    ASSERT_NE(GBPrintersManagerFavoritesAdditions::favoritesServiceBrowserHandler(*manager), nullptr);
    auto printer = std::make_shared<GBPrinter>(rasterService("MANUAL"));
    GBPrintersManagerFavoritesAdditions::addServicesFromFavoritePrinter(*manager, printer);
    EXPECT_NE(waitForPrinter("MANUAL"), nullptr);
    EXPECT_TRUE(waitUntil([this] { return recorder.favoriteEvents.contains("resolved"); }));
    EXPECT_EQ(recorder.favoriteEvents.first(), "resolving");
    const QVariantMap groups = defaults.dictionaryForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
    // The service is built anew here, so its storageIdentifier() must match that of the one added
    // above. A favourite added without naming a group is filed under "Default".
    EXPECT_EQ(groups.value(rasterService("MANUAL")->storageIdentifier()).toStringList(), QStringList({ "Default" }));
    defaults.removeObjectForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
}

namespace {
struct HistoryRecord : KRPrintJobHistoryRecord
{
    QString id;
    std::shared_ptr<GBPrintService> service;
    QString jobID() const override { return id; }
    std::shared_ptr<GBPrintService> printService() const override { return service; }
};
} // namespace

TEST_F(PrintersManagerFixture, HistoryJobsAreAnsweredWithOnePrinterPerResolvedService)
{
    start();
    auto first = std::make_shared<HistoryRecord>();
    first->id = "J1";
    first->service = cloudService("HIST");
    auto second = std::make_shared<HistoryRecord>();
    second->id = "J2";
    second->service = cloudService("HIST");
    GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(*manager, first);
    ASSERT_TRUE(waitUntil([this] { return recorder.historyAnswers.size() == 1; }));
    // Sent only after J1's first answer, which fixes the count: one answer so far, then one each
    // for J1 and J2, makes three.
    GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(*manager, second);
    // The resolved service answers every waiting job, each time with one new printer.
    ASSERT_TRUE(waitUntil([this] { return recorder.historyAnswers.size() == 3; }));
    EXPECT_EQ(recorder.historyAnswers[0].second, first);
    // The two answers of the second round share one printer object, not merely an identifier.
    EXPECT_EQ(recorder.historyAnswers[1].first, recorder.historyAnswers[2].first);
    EXPECT_EQ(recorder.historyAnswers[1].first->identifier(), "HIST");
    // The services of history jobs never reach the printers list.
    EXPECT_TRUE(manager->printers().isEmpty());
    GBPrintersManagerJobHistoryAdditions::cancelAllPrinterRequests(*manager);
}

namespace {
// Keeps the device ID that the manager writes back to the job, so the test can read it.
struct CloudHistoryRecord : HistoryRecord
{
    QString deviceID;
    void setCloudPrintJobDeviceID(const QString &id) override { deviceID = id; }
};
} // namespace

TEST_F(PrintersManagerFixture, ACloudJobWithoutItsPrinterIDFindsTheStoredPrinterByEmail)
{
    ScopedPrinterKinds scoped;
    auto &kinds = scoped.hooks;
    // Yields no ID for LOST, but "id-OTHER" and "id-STORED" for the others. LOST and STORED share
    // an email, so that is the only link between the job and its printer.
    kinds.cloudPrinterID = [](const GBPrintService &s) { return s.serialNumber() == "LOST" ? QString() : "id-" + s.serialNumber(); };
    kinds.cloudPrintServiceEmail = [](const GBPrintService &s) {
        return s.serialNumber() == "OTHER" ? QStringLiteral("other@example.com") : QStringLiteral("desk@example.com");
    };
    start();
    // OTHER goes in first, so simply taking the first stored printer would give the wrong answer.
    for (const char *serial : { "OTHER", "STORED" })
        manager->addPrintService(cloudService(serial));
    auto record = std::make_shared<CloudHistoryRecord>();
    record->id = "J1";
    record->service = cloudService("LOST");
    GBPrintersManagerJobHistoryAdditions::requestPrinterForHistoryJob(*manager, record);
    ASSERT_TRUE(waitUntil([this] { return recorder.historyAnswers.size() == 1; }));
    EXPECT_EQ(recorder.historyAnswers[0].first->identifier(), "STORED");
    // The matched printer's ID is also written into the job record, which had none to begin with.
    EXPECT_EQ(record->deviceID, "id-STORED");
}
