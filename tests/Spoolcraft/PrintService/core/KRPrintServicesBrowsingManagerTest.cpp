/*
 * Drives a browsing manager through changes of the cloud and print location accounts and checks
 * what it asks for in response. The tests set a value on FakeAccounts and then call the manager's
 * change method themselves. The effects show up in two logs: the replaced operations append to the
 * fixture's calls list, while the cloud browser made by the factory writes to a list shared by the
 * whole process. The first log is compared at once, the second by polling, so only the operations
 * must have run by the time a change method returns.
 */
#include "KRPrintServicesBrowsingManager.h"
#include "GBPrintersManager.h"
#include "KRServiceBrowserFactory.h"
#include "PrintServiceFakes.h"

#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include <QtCore/QMutex>

#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Guards cloudCalls, which lives outside the fixture because the factory is given only the
// browser's class, so a test has no instance to ask.
QMutex cloudCallsMutex;
QStringList cloudCalls;

// Stands in for the cloud account's printers browser; it only records how it is driven.
class FakeCloudBrowser : public GBPrintServiceBrowser
{
public:
    QString className() const override { return QStringLiteral("GBCPWhiteListServiceBrowser"); }
    // Answers to the borrowed class name as well as to the base class names, so a lookup by kind
    // finds the fake in place of the real browser.
    bool isKindOfClass(const QString &name) const override
    {
        return name == className() || GBPrintServiceBrowser::isKindOfClass(name);
    }
    void start() override { record(QStringLiteral("start")); }
    void stop() override { record(QStringLiteral("stop")); }
    static void record(const QString &call)
    {
        QMutexLocker lock(&cloudCallsMutex);
        cloudCalls << call;
    }
};

// Runs during static initialisation, before any test body. SetUp asserts the result, so a refused
// registration stops each test before its body instead of leaving it to time out.
const bool registered
    = KRServiceBrowserFactory::registerServiceBrowserClass<FakeCloudBrowser>(QStringLiteral("FakeCloudBrowser"));

// Returns a copy taken under the lock, so callers can compare it while the browser goes on
// recording.
QStringList recordedCloudCalls()
{
    QMutexLocker lock(&cloudCallsMutex);
    return cloudCalls;
}

// Changing cloud or msr here notifies nobody, which lets a test choose when the manager hears of
// the change.
struct FakeAccounts : KRPrintServicesAccountManagerBinding
{
    QList<KRPrintServicesAccountManagerDelegate *> delegates;
    QString cloud;
    bool msr = false;
    void addDelegate(KRPrintServicesAccountManagerDelegate *d) override { delegates << d; }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *d) override { delegates.removeAll(d); }
    QString cloudUser() const override { return cloud; }
    bool hasMSRUser() const override { return msr; }
};

struct BrowsingManagerFixture : ::testing::Test
{
    testsupport::FakeNetServiceBackend backend;
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    GBPrintersManager printers;
    QStringList calls;

    void SetUp() override
    {
        ASSERT_TRUE(registered);
        {
            QMutexLocker lock(&cloudCallsMutex);
            // The list outlives each fixture, and the tests compare it whole, so entries from an
            // earlier test would break the comparison.
            cloudCalls.clear();
        }
        // The operations table is shared and these lambdas capture the fixture, so TearDown has to
        // replace them before the fixture is destroyed.
        auto &ops = KRPrintServicesBrowsingManager::operations();
        ops.searchForNearMSRServices = [this](GBPrintersManager &) { calls << "near search"; };
        ops.stopSearchingForMSRServices = [this](GBPrintersManager &) { calls << "stop location searches"; };
        ops.resolveFavoritePrintServicesWithType = [this](const QString &t) { calls << "resolve favourites " + t; };
        ops.removeFavoritePrintServicesWithType = [this](const QString &t) { calls << "remove favourites " + t; };
        ops.removeJobsWithPrintServiceType = [this](const QString &t) { calls << "remove jobs " + t; };
        ops.resetMSVServiceManagersForUsersWithAccountType
            = [this](qint64 type) { calls << QStringLiteral("reset managers %1").arg(type); };
    }
    void TearDown() override
    {
        KRPrintServicesBrowsingManager::operations() = {};
        // Taken before stop() as a weak pointer, so the wait below can see the browsing run
        // released without keeping it alive itself. The queue is flushed afterwards, while the
        // fixture still exists.
        std::weak_ptr<KRPrintersManagerBrowsingInfo> run = printers.browsingInfo();
        printers.stop();
        EXPECT_TRUE(waitUntil([&] { return run.expired(); }));
        testsupport::flushMainQueue();
    }
};

} // namespace

TEST_F(BrowsingManagerFixture, AccountChangesWhileStoppedTouchNothing)
{
    KRPrintServicesBrowsingManager manager(accounts, printers);
    // Constructing the manager is enough to register it with the accounts, even though browsing
    // has not started.
    ASSERT_EQ(accounts->delegates.size(), 1);
    manager.printServicesAccountManagerDidChangeCloudUser(accounts.get());
    manager.printServicesAccountManagerDidChangeMSRUser(accounts.get());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(BrowsingManagerFixture, SigningInAndOutOfTheCloudRestartsItsSearchAndDropsItsRecords)
{
    KRPrintServicesBrowsingManager manager(accounts, printers);
    printers.start();
    // The manager's own start of every browser.
    ASSERT_TRUE(waitUntil([] { return recordedCloudCalls() == QStringList({ "start" }); }));

    accounts->cloud = QStringLiteral("user@example.org");
    manager.printServicesAccountManagerDidChangeCloudUser(accounts.get());
    EXPECT_EQ(calls, QStringList({ "resolve favourites GBCPPrintServiceType" }));
    // The list is cumulative: the second start belongs to the sign-in, and no stop comes before
    // it.
    EXPECT_TRUE(waitUntil([] { return recordedCloudCalls() == QStringList({ "start", "start" }); }));

    calls.clear();
    accounts->cloud.clear();
    manager.printServicesAccountManagerDidChangeCloudUser(accounts.get());
    EXPECT_EQ(calls, QStringList({ "remove favourites GBCPPrintServiceType", "remove jobs GBCPPrintServiceType" }));
    // Signing out adds a stop and then a start to the two earlier entries, so the search goes on
    // without a user.
    EXPECT_TRUE(waitUntil([] { return recordedCloudCalls() == QStringList({ "start", "start", "stop", "start" }); }));
}

TEST_F(BrowsingManagerFixture, ThePrintLocationUserLeavingClearsItsRecordsInOrder)
{
    KRPrintServicesBrowsingManager manager(accounts, printers);
    printers.start();
    accounts->msr = true;
    manager.printServicesAccountManagerDidChangeMSRUser(accounts.get());
    // List equality includes order, so the near search has to come before the favourites are
    // resolved.
    EXPECT_EQ(calls, QStringList({ "near search", "resolve favourites MSRPrintServiceType" }));
    calls.clear();
    accounts->msr = false;
    manager.printServicesAccountManagerDidChangeMSRUser(accounts.get());
    // The running searches stop before the near search begins again without the user. Stored
    // records go next, favourites before jobs, and the service managers are reset last, for
    // account type 0.
    EXPECT_EQ(calls,
        QStringList({ "stop location searches", "near search", "remove favourites MSRPrintServiceType",
            "remove jobs MSRPrintServiceType", "reset managers 0" }));
}
