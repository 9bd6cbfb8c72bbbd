/*
 * Tests the account's cloud browser in two settings: run by the printers manager on its browsing
 * thread, and alone on the test's thread, where its bookkeeping can be called directly. In the
 * first setting a test signs in and calls startBrowsing, which finds the browser and its run loop
 * and adds the event recorder; from then on the browser is touched through onBrowsingThread. The
 * recorder keeps the request count next to each event, so that a test can tell whether a removal
 * came before the list was read again. One more test looks at a printer that has both a cloud
 * service and another one, and at the address it answers.
 */
#include "GBCPWhiteListServiceBrowser.h"
#include "GBPrinterCloudPrintAdditions.h"
#include "KRPrintServicesAccountManager.h"

#include "CloudPrintersTestSupport.h"
#include "FakeNetServiceBackend.h"
#include "FakePrintLocationsSDK.h"

#include "Spoolcraft/PrintService/core/GBPrintJobBase.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRCloudPrintPrintersManagerBrowsingHandler.h"
#include "Spoolcraft/PrintService/core/KRServiceBrowserFactory.h"
#include "documents/Factory/KRPrinterKinds.h"

#include <QtCore/QMutex>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A job that keeps its service printing until the test lets it go.
class CloudBrowserTestJob : public GBPrintJobBase
{
public:
    std::shared_ptr<GBDocument> jobDocument() const override { return nullptr; }
    bool isPending() const override { return false; }
    bool isHeld() const override { return false; }
    // Processing stays true and the end states stay false whatever is called, cancel and abort
    // included. A service holding this job therefore counts as printing until removeAllJobs takes
    // the job away.
    bool isProcessing() const override { return true; }
    bool isCompleted() const override { return false; }
    bool isStopped() const override { return false; }
    bool isCancelled() const override { return false; }
    bool isAborted() const override { return false; }
    bool isCompletedSuccessfully() const override { return false; }
    platform::ErrorPtr jobError() const override { return nullptr; }
    quint64 printedPagesCount() const override { return 0; }
    void cancel() override { }
    void abort() override { }
    void resolveWarning() override { }
};

// What the browser tells, on the browsing thread: "found P100", "updated P100", "removed P100",
// "stop"; a found service is marked when it was not resolved yet, and each event carries the
// number of requests the stand-in had seen by then.
class CloudBrowserEvents : public MPServiceBrowserDelegate
{
public:
    explicit CloudBrowserEvents(testsupport::CloudServiceStandIn &standIn)
        : m_standIn(standIn)
    { }
    void serviceBrowserDidStopSearch(MPServiceBrowser *) override { record(QStringLiteral("stop"), {}); }
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        record(QStringLiteral("found"), service);
    }
    void serviceBrowserDidUpdateService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        record(QStringLiteral("updated"), service);
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        record(QStringLiteral("removed"), service);
    }

    QStringList take()
    {
        // Both lists are emptied under one lock, so that an event arriving meanwhile cannot leave
        // them with different lengths.
        QMutexLocker lock(&m_mutex);
        m_requestCounts.clear();
        return std::exchange(m_events, {});
    }
    QStringList events() const
    {
        // The caller gets a copy, as the browsing thread may append while the test is still
        // reading.
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QList<int> requestCounts() const
    {
        // The entry at an index belongs to the event at the same index. As events() takes the lock
        // separately, the two match when no event comes in between, which is why the tests read
        // them after "stop".
        QMutexLocker lock(&m_mutex);
        return m_requestCounts;
    }

private:
    void record(const QString &what, const std::shared_ptr<MPService> &service)
    {
        QString line = what;
        // "stop" passes a null service; the cast then gives null and the line stays the bare word.
        if (const auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(service)) {
            line += QLatin1Char(' ') + cloud->orvioerID();
            // A service without a "status" attribute has not been resolved. It would be recorded
            // as "found P100 unresolved", and the exact comparisons in the tests would fail on it.
            if (what == QLatin1String("found") && !cloud->attributes().contains(QStringLiteral("status")))
                line += QStringLiteral(" unresolved");
        }
        const int count = m_standIn.server().requestCount();
        QMutexLocker lock(&m_mutex);
        m_events << line;
        m_requestCounts << count;
    }

    testsupport::CloudServiceStandIn &m_standIn;
    // Guards both lists between the browsing thread, which appends, and the test's thread, which
    // reads. It is mutable so that the const readers can lock it.
    mutable QMutex m_mutex;
    QStringList m_events;
    QList<int> m_requestCounts;
};

// A service of another kind on the same printer.
class OtherKindPrintService : public GBPrintServiceBase
{
public:
    explicit OtherKindPrintService(QString serial)
        : m_serial(std::move(serial))
    { }
    QString name() const override { return m_serial; }
    // Settable, because a network service and a cloud service of one printer carry the same serial
    // number, as the two with "SN9" do below.
    QString serialNumber() const override { return m_serial; }
    QString printServiceType() const override { return GBPrintService::TRAKPrintServiceType; }
    bool startJob(const JobPtr &) override { return false; }

protected:
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) override { return nullptr; }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) override
    {
        return nullptr;
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &) override { return nullptr; }
    std::optional<QList<GBPaper>> buildAvailablePapers() override { return std::nullopt; }

private:
    QString m_serial;
};

// The printers manager runs the account's printer browser on its browsing thread; the test
// drives it there and turns the manual clock there too.
class GBCPWhiteListServiceBrowserTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        standIn().setAccountPrinters({ "P100", "P200", "P300" });
        standIn().setPrinterState("P100", "Ready", true);
        // The account manager in force is kept and put back in TearDown, so that the one made for
        // this test does not remain the default for later ones.
        m_installedAccounts = KRPrintServicesAccountManagerBinding::defaultManager();
        accounts = std::make_shared<KRPrintServicesAccountManager>(center());
        KRPrintServicesAccountManagerBinding::setDefaultManager(accounts);
    }
    void TearDown() override
    {
        // The browser holds the address of the events member, so it has to forget it before the
        // fixture is destroyed, and on its own thread. A test that did not start browsing has
        // neither browser nor loop and skips this.
        if (browser && loop)
            onBrowsingThread([this] { browser->removeDelegate(&events); });
        browser.reset();
        if (manager) {
            // The weak pointer shows when the browsing run has ended, which can be later than the
            // manager's destruction. The account manager is exchanged after that, so a run still
            // winding down does not lose it halfway.
            std::weak_ptr<KRPrintersManagerBrowsingInfo> run = manager->browsingInfo();
            manager.reset();
            EXPECT_TRUE(testsupport::waitUntil([&] { return run.expired(); }));
        }
        KRPrintServicesAccountManagerBinding::setDefaultManager(m_installedAccounts);
        accounts.reset();
        standIn().setAccountPrinters({ "P100", "P200", "P300" });
        CloudPrintServiceFixture::TearDown();
    }

    // Starts the printers manager and joins its cloud browser on the browsing thread.
    void startBrowsing()
    {
        manager = std::make_unique<GBPrintersManager>();
        // Taken ahead of the start, so that the requests of the first search are counted.
        before = requestCount();
        manager->start();
        // The browser and its loop come into being on the browsing thread some time after start()
        // returns. Until then the browser is null, the cast gives null and the wait goes on; a
        // loop that is not null means that work can be posted to it.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            browser = GBPrintersManagerCPAdditions::whiteListOrvioServiceBrowser(*manager);
            auto *base = dynamic_cast<KRServiceBrowserBase *>(browser.get());
            loop = base ? base->runLoop() : nullptr;
            return loop != nullptr;
        }));
        onBrowsingThread([this] { browser->addDelegate(&events); });
    }
    // Runs the work on the browsing thread while this thread keeps serving its own loop: the
    // browsing thread may wait on the main thread meanwhile (its cloud client is made there).
    void onBrowsingThread(const std::function<void()> &work)
    {
        // The flag is shared and the work is copied into the posted closure, so both still exist
        // if the wait gives up before the loop gets round to them.
        auto done = std::make_shared<std::atomic<bool>>(false);
        loop->perform([work, done] {
            work();
            done->store(true);
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done->load(); }));
    }
    GBCPWhiteListServiceBrowser &cloudBrowser()
    {
        // Needs a browser found by startBrowsing, and belongs inside onBrowsingThread, because the
        // lists it gives access to are changed on that thread.
        return *std::dynamic_pointer_cast<GBCPWhiteListServiceBrowser>(browser);
    }
    // Turns the clock on the browsing thread until the browser told everything asked for.
    bool waitForEvents(const std::function<bool(const QStringList &)> &done)
    {
        return testsupport::waitUntil([&] {
            // Zero runs what is due on the browser's own thread while the time stands still, so no
            // interval can run out by accident.
            onBrowsingThread([this] { clock.advance(0ms); });
            return done(events.events());
        });
    }
    bool waitForStop()
    {
        // Any "stop" since the last take() will do. A test that starts a second search has to
        // empty the list first, or the stop of the first search ends the wait at once.
        return waitForEvents([](const QStringList &seen) { return seen.contains(QStringLiteral("stop")); });
    }
    GBCPPrintService::Ptr foundService(const QString &printerID)
    {
        // Answers null when the printer is not among the resolved services; the unresolved ones
        // are kept in a list of their own. The shared pointer is carried out of the browsing
        // thread and stays valid even after the browser has dropped the service.
        GBCPPrintService::Ptr found;
        onBrowsingThread([&] {
            for (const auto &service : cloudBrowser().services())
                if (auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(service);
                    cloud && cloud->orvioerID() == printerID)
                    found = cloud;
        });
        return found;
    }

    testsupport::FakeNetServiceBackend netServices;
    testsupport::FakePrintLocationsSDK sdk;
    std::shared_ptr<KRPrintServicesAccountManager> accounts;
    std::unique_ptr<GBPrintersManager> manager;
    std::shared_ptr<GBPrintServiceBrowser> browser;
    // Borrowed from the browser, not owned. It is of use while the manager's browsing run lasts,
    // so TearDown posts its last work before letting the manager go.
    platform::RunLoop *loop = nullptr;
    CloudBrowserEvents events { standIn() };
    int before = 0;

private:
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_installedAccounts;
};

QStringList sortedEvents(QStringList events)
{
    // The order in which the printers are reported is not part of what is tested, so it is evened
    // out here. In a sorted list "stop" comes after "found", "removed" and "updated" by its
    // letters except for "updated", so its place says nothing about when it was told.
    events.sort();
    return events;
}

} // namespace

TEST_F(GBCPWhiteListServiceBrowserTest, TheBrowserIsRegisteredForTheCore)
{
    EXPECT_TRUE(KRServiceBrowserFactory::serviceBrowserClassCatalog().contains("GBCPWhiteListServiceBrowser"));
    GBCPWhiteListServiceBrowser browser;
    EXPECT_TRUE(KRCloudPrintPrintersManagerBrowsingHandler::canHandleDelegateMethodsFromServiceBrowser(browser));
}

TEST_F(GBCPWhiteListServiceBrowserTest, AfterSignInTheAccountsPrintersAppearOnceResolved)
{
    ASSERT_FALSE(signIn().isEmpty());
    startBrowsing();
    ASSERT_TRUE(waitForStop());
    // Each printer is reported once, resolved; the search stops after the last.
    const QStringList seen = events.take();
    EXPECT_EQ(seen.last(), "stop");
    // None of the lines ends in "unresolved", which shows that each printer was resolved before it
    // was reported.
    EXPECT_EQ(sortedEvents(seen.mid(0, 3)), QStringList({ "found P100", "found P200", "found P300" }));
    // One read of the account's list serves all three printers.
    EXPECT_EQ(cloudprinttest::printerStepsSince(standIn(), before).count("Printers"), 1);

    const auto studio = foundService("P100");
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->owner()->searchInfo().value("whiteListed"), true);
    EXPECT_EQ(studio->humanReadableName(), "Orvio InkStudio 7500");

    // The printers reach the manager on the main thread as cloud printers.
    GBPrinter::Ptr printer;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The manager knows the printer by the identifier "SN7500A1", while "P100" is the ID of
        // its cloud service, compared in the last line of the test.
        for (const auto &candidate : manager->printers())
            if (candidate->identifier() == "SN7500A1")
                printer = candidate;
        return printer != nullptr;
    }));
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::isCloudPrintPrinter(*printer));
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::isWhiteListed(*printer));
    EXPECT_TRUE(GBPrinterKinds::isWhiteListed(*printer));
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::isCloudSelected(*printer));
    EXPECT_TRUE(KRPrinterKinds::isCloudSelected(printer));
    // The address is read with the first resolution: it is the printer's second line in the lists.
    EXPECT_EQ(GBPrinterKinds::email(*printer), standIn().printerEmail("P100"));
    // Without this check the comparison above would also hold for two empty addresses.
    EXPECT_FALSE(standIn().printerEmail("P100").isEmpty());
    // The name is the cloud address here, not the "Orvio InkStudio 7500" that the service gives as
    // its readable name.
    EXPECT_EQ(printer->name(), standIn().printerEmail("P100"));
    EXPECT_EQ(GBPrinterKinds::cloudPrinterID(*printer->currentPrintService()), "P100");
}

TEST_F(GBCPWhiteListServiceBrowserTest, ANewSearchKeepsAPrintingServiceAndDropsTheOthersFirst)
{
    ASSERT_FALSE(signIn().isEmpty());
    startBrowsing();
    ASSERT_TRUE(waitForStop());
    events.take();
    const auto studio = foundService("P100");
    ASSERT_NE(studio, nullptr);
    // The unfinished job makes P100 a printing service, while P200 and P300 stay idle; the refresh
    // below has to tell them apart.
    onBrowsingThread([&] { studio->addJob(std::make_shared<CloudBrowserTestJob>()); });

    const int beforeRefresh = requestCount();
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(*manager);
    ASSERT_TRUE(waitForStop());
    const QStringList seen = events.events();
    const QList<int> counts = events.requestCounts();
    // The idle services go before the list is asked for again.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(sortedEvents(seen.mid(0, 2)), QStringList({ "removed P200", "removed P300" }));
    EXPECT_EQ(counts.value(0), beforeRefresh);
    EXPECT_EQ(counts.value(1), beforeRefresh);
    // The printing service is resolved again and reported updated; the others are new services.
    EXPECT_EQ(sortedEvents(seen.mid(2, 3)), QStringList({ "found P200", "found P300", "updated P100" }));
    EXPECT_EQ(seen.last(), "stop");
    // The very same object, not an equal new one, so the job on it stays attached through the
    // refresh.
    EXPECT_EQ(foundService("P100"), studio);

    // Gone from the list: removed although printing, and no longer marked.
    events.take();
    standIn().setAccountPrinters({ "P200", "P300" });
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(*manager);
    ASSERT_TRUE(waitForStop());
    EXPECT_TRUE(events.events().contains("removed P100"));
    EXPECT_EQ(foundService("P100"), nullptr);
    // The browser has dropped the service, but the test still holds it and can look at its owner's
    // search info.
    EXPECT_FALSE(studio->owner()->searchInfo().contains("whiteListed"));
    onBrowsingThread([&] { studio->removeAllJobs(); });
}

TEST_F(GBCPWhiteListServiceBrowserTest, SignOutRemovesEveryServiceWithoutARequest)
{
    ASSERT_FALSE(signIn().isEmpty());
    startBrowsing();
    ASSERT_TRUE(waitForStop());
    events.take();
    // Ends the session. The next line makes sure that the account manager answers no user any
    // more, since the search below depends on that.
    center().invalidate();
    ASSERT_TRUE(accounts->cloudUser().isEmpty());
    // Counted after the sign-out, so that a request made by the sign-out itself could not be taken
    // for one of the search.
    const int beforeRestart = requestCount();
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(*manager);
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(sortedEvents(events.events()), QStringList({ "removed P100", "removed P200", "removed P300", "stop" }));
    EXPECT_EQ(requestCount(), beforeRestart);
    onBrowsingThread([&] { EXPECT_TRUE(cloudBrowser().services().isEmpty()); });
}

TEST_F(GBCPWhiteListServiceBrowserTest, AnUnreadableListLeavesTheServices)
{
    ASSERT_FALSE(signIn().isEmpty());
    startBrowsing();
    ASSERT_TRUE(waitForStop());
    events.take();
    const auto studio = foundService("P100");
    onBrowsingThread([&] { studio->addJob(std::make_shared<CloudBrowserTestJob>()); });
    // The failure is set after the first search has succeeded, so the browser already holds three
    // services when the list cannot be read.
    standIn().failNext(testsupport::CloudServiceStandIn::PrintersPath, { 500, "Broken" });
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(*manager);
    // The search has to end with "stop" even though the list could not be read; otherwise this
    // wait would run out.
    ASSERT_TRUE(waitForStop());
    // The idle ones went with the refresh; the printing one stays, not resolved again.
    EXPECT_EQ(sortedEvents(events.events()), QStringList({ "removed P200", "removed P300", "stop" }));
    EXPECT_EQ(foundService("P100"), studio);
    onBrowsingThread([&] { studio->removeAllJobs(); });
}

// A refresh and a caller holding the core's browser type reach the cloud bookkeeping: the mark
// goes, the unresolved services go silently, a printing service stays.
TEST(GBCPServiceBrowserRemovalTest, TheBaseOperationsFollowTheCloudRules)
{
    GBCPWhiteListServiceBrowser browser;
    const QString mark = GBCPWhiteListServiceBrowser::WhiteListedKey;
    auto idle = GBCPPrintService::createWithID("P1");
    auto printing = GBCPPrintService::createWithID("P2");
    auto waiting = GBCPPrintService::createWithID("P3");
    browser.addService(idle);
    browser.addService(printing);
    browser.addUnresolvedService(waiting);
    printing->addJob(std::make_shared<CloudBrowserTestJob>());
    // Adding the service put the mark on its owner. Without this check, finding the mark gone
    // later would prove nothing.
    ASSERT_TRUE(idle->owner()->searchInfo().value(mark).toBool());

    // The calls go through the base type on purpose: the cloud rules must hold for a caller that
    // does not know the derived class.
    KRServiceBrowserBase &base = browser;
    // Three services go in and one is left: the first has no job and goes with its mark, the
    // waiting one is taken out of the unresolved list, and the printing one stays because of its
    // job.
    base.removeUnusedServices();
    ASSERT_EQ(browser.services().size(), 1);
    EXPECT_EQ(browser.services().first(), printing);
    EXPECT_TRUE(browser.unresolvedServices().isEmpty());
    EXPECT_FALSE(idle->owner()->searchInfo().contains(mark));
    EXPECT_TRUE(printing->owner()->searchInfo().value(mark).toBool());

    // Removed through the base by an equal service (same printer ID, another object).
    base.removeService(GBCPPrintService::createWithLink("/devices/printers/P2/", "Desk", {}, {}));
    EXPECT_TRUE(browser.services().isEmpty());
    EXPECT_FALSE(printing->owner()->searchInfo().contains(mark));
    printing->removeAllJobs();
}

TEST(GBPrinterCloudPrintAdditionsTest, SelectionAndSavedEmail)
{
    auto cloud = GBCPPrintService::createWithLink("/devices/printers/P9/", "Desk", QString(), "SN9");
    cloud->setEmail("desk@print.example");
    auto network = std::make_shared<OtherKindPrintService>("SN9");
    auto printer = GBPrinter::printerWithPrintService(network);
    printer->addPrintService(cloud);
    // The printer has both services, with the network one current. Being a cloud printer depends
    // on having a cloud service at all, being cloud-selected on which service is current.
    printer->setCurrentPrintService(network);
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::isCloudPrintPrinter(*printer));
    EXPECT_FALSE(GBPrinterCloudPrintAdditions::isCloudSelected(*printer));
    EXPECT_FALSE(KRPrinterKinds::isCloudSelected(printer));
    // No browser has added this cloud service, so its owner was not given the mark.
    EXPECT_FALSE(GBPrinterCloudPrintAdditions::isWhiteListed(*printer));
    // The address comes from the cloud service although another service is the current one.
    EXPECT_EQ(GBPrinterCloudPrintAdditions::email(*printer), "desk@print.example");
    EXPECT_EQ(GBPrinterKinds::email(*printer), "desk@print.example");
    EXPECT_EQ(GBPrinterKinds::cloudPrintServiceEmail(*cloud), "desk@print.example");
    EXPECT_TRUE(GBPrinter::stateKeysRegistry().contains("email"));

    // Without its cloud service the printer answers the address saved with its state.
    auto alone = GBPrinter::printerWithPrintService(std::make_shared<OtherKindPrintService>("SN8"));
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::email(*alone).isEmpty());
    alone->setupNewPrinterState(QVariantMap { { "email", "saved@print.example" } });
    EXPECT_EQ(GBPrinterCloudPrintAdditions::email(*alone), "saved@print.example");
    // The placeholder stands for a saved null and has to read as no address, not as text.
    alone->setupNewPrinterState(QVariantMap { { "email", GBPrinter::nullPlaceholder() } });
    EXPECT_TRUE(GBPrinterCloudPrintAdditions::email(*alone).isEmpty());
}

TEST_F(GBCPWhiteListServiceBrowserTest, APrinterThatCannotBeResolvedIsNotReported)
{
    ASSERT_FALSE(signIn().isEmpty());
    // Set before browsing starts, so that it meets the first read of P300; the list itself is
    // answered as usual.
    standIn().failNext("/devices/printers/P300/", { 500, "Broken" });
    startBrowsing();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(sortedEvents(events.take()), QStringList({ "found P100", "found P200", "stop" }));
    EXPECT_EQ(foundService("P300"), nullptr);
    // P300 stays in the unresolved list and is not thrown away, which is why foundService does not
    // see it.
    onBrowsingThread([&] { EXPECT_EQ(cloudBrowser().unresolvedServices().size(), 1); });
}
