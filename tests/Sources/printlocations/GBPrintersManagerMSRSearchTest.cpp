/*
 * Runs near searches of a real GBPrintersManager against a fake service manager and a fake network
 * backend. The search is started on the test's thread, while its requests are handled on the
 * browser's run loop, so the tests look at and answer them there through onBrowsingThread().
 * Results come back later as delegate events and as printers in the manager, which is why the
 * tests wait with waitUntil() before checking them.
 */
#include "GBPrintersManagerMSRSearch.h"
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSVSearchRequest.h"

#include "FakeMSVServiceManager.h"
#include "FakeNetServiceBackend.h"
#include "TestSupport.h"
#include "foundation/KRLocationManager.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Only the id, and the name built from it, differs between locations.
OVServicePtr managerLocation(const QString &id)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(id);
    service->setDirectoryId(QStringLiteral("dir-m"));
    service->setName(QStringLiteral("Location ") + id);
    service->setStatus(QStringLiteral("online"));
    return service;
}

// Records the search events as text in order of arrival, so that a test can compare the whole
// sequence at once.
struct MSRSearchEvents : GBPrintersManagerDelegate, KRPrintersManagerDelegateMSRAddition
{
    void printersManagerDidStartSearchingForMSRServices(GBPrintersManager *) override
    {
        lines << QStringLiteral("start");
    }
    void printersManagerDidStopSearchingForMSRServices(GBPrintersManager *) override
    {
        lines << QStringLiteral("stop");
    }
    void printersManagerFailedToSearchForMSRServicesWithError(
        GBPrintersManager *, const platform::ErrorPtr &error) override
    {
        lines << QStringLiteral("failed %1").arg(error->code());
    }
    QStringList lines;
};

class GBPrintersManagerMSRSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        positions.start();
        // The location manager is shared, so each test begins without a position; the failing
        // search depends on that.
        positions.setLocation(nullptr);
        printers = std::make_unique<GBPrintersManager>();
        printers->addDelegate(&events);
        printers->start();
        // The browser is not expected to be there as soon as start() returns, so its run loop is
        // waited for. The helpers below need the loop.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const auto browser = GBPrintersManagerMSRAdditions::MSRNearPrintServiceBrowser(*printers);
            loop = browser ? browser->runLoop() : nullptr;
            return loop != nullptr;
        }));
    }
    void TearDown() override
    {
        printers->removeDelegate(&events);
        // A weak pointer lets the test see the browsing run end without keeping it alive. Waiting
        // for that here means the fakes, which are destroyed after TearDown, are still there while
        // the run winds down.
        std::weak_ptr<KRPrintersManagerBrowsingInfo> run = printers->browsingInfo();
        printers.reset();
        EXPECT_TRUE(testsupport::waitUntil([&] { return run.expired(); }));
        positions.setLocation(nullptr);
        positions.stop();
    }
    void onBrowsingThread(const std::function<void()> &work)
    {
        // The flag is shared with the queued block, so it stays valid for the block even if the
        // wait gives up first.
        auto done = std::make_shared<std::atomic<bool>>(false);
        loop->perform([work, done] {
            work();
            done->store(true);
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done->load(); }));
    }
    int pendingSearches()
    {
        int count = 0;
        // The requests are counted on the browsing thread, where they are handled. The cast leaves
        // out other kinds of request, and each match adds 1.
        onBrowsingThread([&] {
            for (const auto &request : sdk.pending)
                count += std::dynamic_pointer_cast<KRMSVSearchRequest>(request) != nullptr;
        });
        return count;
    }
    QList<GBPrinter::Ptr> locationPrinters() const
    {
        QList<GBPrinter::Ptr> found;
        for (const auto &printer : printers->printers())
            if (GBPrinterMSVAdditions::isMSRPrinter(*printer))
                found.append(printer);
        return found;
    }

    // The fakes are declared before the manager, so they are also destroyed after it.
    testsupport::FakeNetServiceBackend netServices;
    testsupport::FakeMSVServiceManager sdk;
    KRLocationManager &positions = KRLocationManager::sharedManager();
    std::unique_ptr<GBPrintersManager> printers;
    platform::RunLoop *loop = nullptr;
    MSRSearchEvents events;
};

} // namespace

TEST_F(GBPrintersManagerMSRSearchTest, NearSearchPutsLocationsIntoThePrintersManager)
{
    positions.setLocation(std::make_shared<platform::Location>(platform::Location { QGeoCoordinate(50, 8), 5, {} }));
    ASSERT_TRUE(GBPrintersManagerMSRAdditions::searchForNearMSRServices(*printers));
    // The call returns before its request is pending, so the answer can be given only after this
    // wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return pendingSearches() == 1; }));
    EXPECT_TRUE(GBPrintersManagerMSRAdditions::isSearchingForNearMSRServices(*printers));
    EXPECT_TRUE(GBPrintersManagerMSRAdditions::isSearchingForMSRServices(*printers));
    onBrowsingThread([&] {
        auto answer = std::make_shared<KRMSVSearchResponse>();
        answer->services = { managerLocation("1"), managerLocation("2") };
        sdk.answer(answer);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.lines.contains(QStringLiteral("stop")); }));
    EXPECT_EQ(events.lines, (QStringList { "start", "stop" }));
    // The stop event does not by itself promise that the printers are in the manager's list, so
    // they get a wait of their own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return locationPrinters().size() == 2; }));
    EXPECT_EQ(GBPrintersManagerMSRAdditions::numberOfNearMSRPrinters(*printers), 2u);
    // Near results are counted apart: both locations are near printers, and the list of found ones
    // stays empty.
    EXPECT_TRUE(GBPrintersManagerMSRAdditions::foundMSRPrinters(*printers).isEmpty());
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(*printers), true);
    EXPECT_EQ(GBPrinterMSVAdditions::foundAsNearSortIndex(*locationPrinters().constFirst()).has_value(), true);
    EXPECT_FALSE(GBPrintersManagerMSRAdditions::isSearchingForNearMSRServices(*printers));
}

TEST_F(GBPrintersManagerMSRSearchTest, NearSearchWithoutAPositionFailsAndIsNotASuccess)
{
    // The search starts and returns true even without a position; the failure follows as an event,
    // before the stop.
    ASSERT_TRUE(GBPrintersManagerMSRAdditions::searchForNearMSRServices(*printers));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.lines.contains(QStringLiteral("stop")); }));
    EXPECT_EQ(events.lines, (QStringList { "start", "failed -999", "stop" }));
    const auto nearError = GBPrintersManagerMSRAdditions::MSVNearSearchError(*printers);
    ASSERT_NE(nearError, nullptr);
    EXPECT_EQ(nearError->domain(), QStringLiteral("KRMSVEnterpriseErrorDomain"));
    // The general error is the near search's own error object, while the search by string has
    // none.
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVSearchError(*printers), nearError);
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVSearchWithStringError(*printers), nullptr);
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(*printers), false);

    // The next search clears the errors it is about.
    positions.setLocation(std::make_shared<platform::Location>(platform::Location { QGeoCoordinate(50, 8), 5, {} }));
    GBPrintersManagerMSRAdditions::searchForNearMSRServices(*printers);
    // Checked without a wait, so the errors have to be cleared within the search call itself and
    // not when the search ends.
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVNearSearchError(*printers), nullptr);
    EXPECT_EQ(GBPrintersManagerMSRAdditions::MSVSearchError(*printers), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pendingSearches() == 1; }));
    GBPrintersManagerMSRAdditions::stopSearchingForMSRServices(*printers);
    // The first stop belongs to the failed search, so the second marks the end of this one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.lines.count(QStringLiteral("stop")) == 2; }));
    // Stopping must withdraw the request, which was left unanswered.
    EXPECT_EQ(pendingSearches(), 0);
}
