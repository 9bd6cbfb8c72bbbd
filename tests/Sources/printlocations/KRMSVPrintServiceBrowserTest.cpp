/*
 * Drives the near and text search browsers against a fake service manager and checks the requests
 * they send, the services they keep and the events they report. A search puts a request into
 * manager.pending, the test answers it by hand, and the browser turns the answer into found,
 * updated or removed events that BrowserEvents records as text. The location manager is a shared
 * singleton, so the fixture keeps it started and measures how many further starts the browsers
 * hold. A signed-in user adds one step, a directory request that has to be answered before the
 * first search goes out.
 */
#include "KRMSRPrintServiceBrowser.h"
#include "KRMSVDirectoriesFindRequest.h"
#include "KRMSVSearchRequest.h"

#include "FakeMSVServiceManager.h"
#include "foundation/KRLocationManager.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include <gtest/gtest.h>

namespace {

OVServicePtr foundLocation(const QString &id, const QString &directoryID = QStringLiteral("dir-1"))
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(id);
    service->setDirectoryId(directoryID);
    service->setStatus(QStringLiteral("online"));
    return service;
}

std::shared_ptr<KRMSVSearchResponse> searchAnswer(
    const QList<OVServicePtr> &services, const QList<OVServicePtr> &accelerators = {})
{
    auto response = std::make_shared<KRMSVSearchResponse>();
    response->services = services;
    response->accelerators = accelerators;
    return response;
}

std::shared_ptr<KRMSVDirectoriesFindResponse> directoriesAnswer(const QStringList &ids)
{
    auto response = std::make_shared<KRMSVDirectoriesFindResponse>();
    for (const QString &id : ids) {
        auto directory = std::make_shared<OVDirectory>();
        directory->setDirectoryId(id);
        response->directories.append(directory);
    }
    return response;
}

// Each call makes a new object, so tests compare coordinates and not pointers.
platform::LocationPtr browserFix()
{
    auto fix = std::make_shared<platform::Location>();
    fix->coordinate = QGeoCoordinate(52.5, 13.4);
    fix->horizontalAccuracy = 8;
    return fix;
}

// Records what a browser tells its listeners, one line an event.
struct BrowserEvents : MPServiceBrowserDelegate, KRMSVPrintServiceBrowserDelegate
{
    void serviceBrowserWillSearch(MPServiceBrowser *) override { lines << QStringLiteral("will search"); }
    void serviceBrowserDidStopSearch(MPServiceBrowser *) override { lines << QStringLiteral("stopped"); }
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        lines << QStringLiteral("found ") + location(service);
    }
    void serviceBrowserDidUpdateService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        lines << QStringLiteral("updated ") + location(service);
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &service) override
    {
        lines << QStringLiteral("removed ") + location(service);
    }
    void MSVPrintServiceBrowserFailedToSearchWithError(
        KRMSVPrintServiceBrowser *, const platform::ErrorPtr &error) override
    {
        // Gives for example "failed KRMSVEnterpriseErrorDomain -999", so one string comparison
        // covers domain, code and place in the event order.
        lines << QStringLiteral("failed %1 %2").arg(error->domain()).arg(error->code());
    }
    static QString location(const std::shared_ptr<MPService> &service)
    {
        const auto held = std::dynamic_pointer_cast<KRMSVPrintService>(service);
        return held ? held->serviceID() : QStringLiteral("?");
    }
    // Empties the record as it returns it, so the next expectation sees only what happened since.
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
};

class KRMSVPrintServiceBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Held on for the test: a first start would take the platform's (absent) position.
        positions.start();
        positions.setLocation(browserFix());
        // Read after the fixture's own start, so locationStarts() counts only the starts that
        // browsers hold on top of it.
        startCount = positions.startCounter();
        browser->addDelegate(&events);
    }
    void TearDown() override
    {
        // The events member is declared after the browser and would be destroyed first, so it is
        // detached here and the browser released before the members go. The position is cleared
        // because the singleton outlives the test.
        browser->removeDelegate(&events);
        browser.reset();
        positions.setLocation(nullptr);
        positions.stop();
    }
    void useActivatedUser()
    {
        manager.user = std::make_shared<OVUser>();
        manager.user->setEmailAddress(QStringLiteral("someone@example.org"));
        manager.user->setIsActivated(true);
    }
    // Gives null both for an index past the end and for a request of another type, so a single
    // null check covers count and kind.
    template <class Request> std::shared_ptr<Request> pendingAt(int index)
    {
        return index < manager.pending.size() ? std::dynamic_pointer_cast<Request>(manager.pending.at(index)) : nullptr;
    }
    KRMSVPrintService::Ptr serviceWithID(const QString &id)
    {
        for (const auto &service : browser->services())
            if (auto held = std::dynamic_pointer_cast<KRMSVPrintService>(service); held && held->serviceID() == id)
                return held;
        return nullptr;
    }
    // Starts still held beyond the fixture's own: 1 while one browser needs the position, 0 once
    // it has let go.
    int locationStarts() const { return positions.startCounter() - startCount; }

    testsupport::FakeMSVServiceManager manager;
    KRLocationManager &positions = KRLocationManager::sharedManager();
    int startCount = 0;
    std::shared_ptr<KRMSRNearPrintServiceBrowser> browser = std::make_shared<KRMSRNearPrintServiceBrowser>();
    BrowserEvents events;
};

} // namespace

TEST_F(KRMSVPrintServiceBrowserTest, AnonymousNearSearchFindsLocationsWithDirectoriesKnownByID)
{
    browser->searchForNearServices();
    ASSERT_EQ(manager.pending.size(), 1);
    const auto search = pendingAt<KRMSVSearchRequest>(0);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->user(), nullptr);
    // A near search asks for range 1, whereas the text searches further down ask for 0, even when
    // they send a position.
    EXPECT_EQ(search->range(), 1);
    EXPECT_TRUE(search->keywords().isEmpty());
    ASSERT_NE(search->LBS(), nullptr);
    EXPECT_EQ(search->LBS()->coordinate, browserFix()->coordinate);
    // The browser holds one start while its request is pending and gives it back when the answer
    // has been handled, hence 0 below.
    EXPECT_EQ(locationStarts(), 1);
    EXPECT_TRUE(browser->isSearchingForNearServices());

    // The second list (accelerators) counts from 0 again and is made of secure queues.
    manager.answer(searchAnswer({ foundLocation("a"), foundLocation("b") }, { foundLocation("q") }));
    EXPECT_EQ(events.take(), (QStringList { "will search", "found a", "found b", "found q", "stopped" }));
    EXPECT_EQ(locationStarts(), 0);
    EXPECT_FALSE(browser->isStarted());

    struct Expected
    {
        const char *id;
        int sortIndex;
        bool secure;
    };
    // Sort indexes are positions within each list: a and b get 0 and 1 from the services, and q
    // gets 0 again as the first accelerator. Only q is a secure queue.
    for (const Expected &e : { Expected { "a", 0, false }, Expected { "b", 1, false }, Expected { "q", 0, true } }) {
        const auto service = serviceWithID(QString::fromLatin1(e.id));
        ASSERT_NE(service, nullptr) << e.id;
        EXPECT_EQ(service->isSecureQueue(), e.secure) << e.id;
        EXPECT_TRUE(service->isAvailable()) << e.id;
        ASSERT_NE(service->directory(), nullptr);
        EXPECT_EQ(service->directory()->directoryID(), QStringLiteral("dir-1"));
        // The index is stored on the service's owner under the key of the search that found it,
        // which lets one service carry a separate index for each kind of search.
        const QVariantMap entry = service->owner()->searchInfo().value(QStringLiteral("SearchInfoTypeNear")).toMap();
        EXPECT_EQ(entry.value(QStringLiteral("SortIndex")).toInt(), e.sortIndex) << e.id;
        EXPECT_EQ(service->owner()->printServiceOwnerID(), QStringLiteral("KRMSRNearPrintServiceBrowser"));
    }
}

TEST_F(KRMSVPrintServiceBrowserTest, ActivatedUserSynchronisesDirectoriesOnceThenOnlySearches)
{
    useActivatedUser();
    browser->searchForNearServices();
    ASSERT_NE(pendingAt<KRMSVDirectoriesFindRequest>(0), nullptr);
    // Only the directory request is out at this point. The search follows once that is answered
    // and then takes index 0, because an answered request leaves the pending list.
    EXPECT_EQ(manager.pending.size(), 1);
    EXPECT_TRUE(browser->isSynching());
    manager.answer(directoriesAnswer({ QStringLiteral("dir-1") }));
    ASSERT_NE(pendingAt<KRMSVSearchRequest>(0), nullptr);
    EXPECT_EQ(pendingAt<KRMSVSearchRequest>(0)->user(), manager.user);
    // dir-1 was in the directory answer and dir-unknown was not, so a is linked to a directory and
    // x is kept without one.
    manager.answer(searchAnswer({ foundLocation("a"), foundLocation("x", QStringLiteral("dir-unknown")) }));
    EXPECT_NE(serviceWithID(QStringLiteral("a"))->directory(), nullptr);
    EXPECT_TRUE(serviceWithID(QStringLiteral("a"))->isAvailable());
    // A signed-in user's service without a synchronised directory gets none and is not available.
    EXPECT_EQ(serviceWithID(QStringLiteral("x"))->directory(), nullptr);
    EXPECT_FALSE(serviceWithID(QStringLiteral("x"))->isAvailable());

    // Clearing the full record lets the size check count the second search alone: one request, and
    // it is a search, so the directories were not asked for again.
    manager.all.clear();
    browser->searchForNearServices();
    ASSERT_EQ(manager.all.size(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<KRMSVSearchRequest>(manager.all.constFirst()), nullptr);
}

TEST_F(KRMSVPrintServiceBrowserTest, SearchWithoutTextOrPositionFailsAndKeepsTheLocationServiceOn)
{
    positions.setLocation(nullptr);
    browser->searchForNearServices();
    EXPECT_TRUE(manager.all.isEmpty());
    // The failure is reported between the start and stop events, and no request reaches the
    // manager.
    EXPECT_EQ(events.take(), (QStringList { "will search", "failed KRMSVEnterpriseErrorDomain -999", "stopped" }));
    EXPECT_FALSE(browser->isStarted());
    // The browser has stopped but still holds its start, so that a position can arrive for the
    // next attempt. A completed search then releases it.
    EXPECT_EQ(locationStarts(), 1);

    // The position arrives; the next search does not start the service a second time.
    positions.setLocation(browserFix());
    browser->searchForNearServices();
    EXPECT_EQ(locationStarts(), 1);
    manager.answer(searchAnswer({}));
    EXPECT_EQ(locationStarts(), 0);
}

TEST_F(KRMSVPrintServiceBrowserTest, CancellingOrStoppingLetsGoOfTheLocationService)
{
    const auto textBrowser = std::make_shared<KRMSRSearchStringPrintServiceBrowser>();
    // Each browser holds a start of its own, so two searches give 2 and both must let go to reach
    // 0. The second pass also shows that a cancelled browser can search again.
    for (const bool stop : { false, true }) {
        browser->searchForNearServices();
        textBrowser->searchForServicesWithSearchString(QStringLiteral("copy shop"), true);
        EXPECT_EQ(locationStarts(), 2);
        if (stop) {
            browser->stop();
            textBrowser->stop();
        } else {
            browser->cancelSearching();
            textBrowser->cancelSearching();
        }
        EXPECT_EQ(locationStarts(), 0) << (stop ? "stop" : "cancel");
        EXPECT_TRUE(manager.pending.isEmpty());
        EXPECT_FALSE(browser->isStarted());
    }
}

TEST_F(KRMSVPrintServiceBrowserTest, TextSearchRangeAndMissingText)
{
    const auto textBrowser = std::make_shared<KRMSRSearchStringPrintServiceBrowser>();
    textBrowser->addDelegate(&events);

    // A null QString means that no text was given and fails at once with -1, without the "will
    // search" and "stopped" events. The empty but non-null string used next is accepted.
    textBrowser->searchForServicesWithSearchString(QString(), true);
    EXPECT_EQ(events.take(), QStringList { "failed KRMSVEnterpriseErrorDomain -1" });
    EXPECT_FALSE(textBrowser->isStarted());

    // An empty text with the position searches by position alone, with no range.
    textBrowser->searchForServicesWithSearchString(QStringLiteral(""), true);
    auto search = pendingAt<KRMSVSearchRequest>(0);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->range(), 0);
    EXPECT_NE(search->LBS(), nullptr);
    EXPECT_TRUE(textBrowser->isSearchingWithSearchString());
    EXPECT_FALSE(textBrowser->isSearchingForNearServices());

    // Ignored while a search runs.
    textBrowser->searchForServicesWithSearchString(QStringLiteral("other"), false);
    // The second call neither replaces the running request nor queues another one.
    EXPECT_EQ(manager.pending.size(), 1);
    manager.answer(searchAnswer({}));

    textBrowser->searchForServicesWithSearchString(QStringLiteral("library"), false);
    search = pendingAt<KRMSVSearchRequest>(0);
    EXPECT_EQ(search->keywords(), QStringLiteral("library"));
    // With the position flag false the request carries the keywords alone.
    EXPECT_EQ(search->LBS(), nullptr);
    EXPECT_EQ(search->range(), 0);
    manager.answer(searchAnswer({}));
    textBrowser->removeDelegate(&events);
}

TEST_F(KRMSVPrintServiceBrowserTest, ServiceFoundByBothSearchesLeavesOnlyWhenBothLetItGo)
{
    browser->searchForNearServices();
    manager.answer(searchAnswer({ foundLocation("a") }));
    browser->searchForServicesWithSearchString(QStringLiteral("a"), false);
    // z comes first and a second, so a gets text index 1 beside the near entry it already has.
    // That makes two search entries on one service.
    manager.answer(searchAnswer({ foundLocation("z"), foundLocation("a") }));
    const auto service = serviceWithID(QStringLiteral("a"));
    const QVariantMap &info = service->owner()->searchInfo();
    EXPECT_EQ(info.size(), 2);
    EXPECT_EQ(
        info.value(QStringLiteral("SearchInfoTypeWithSearchString")).toMap().value(QStringLiteral("SortIndex")), 1);
    events.take();

    browser->removeServicesFoundWithSearchStrings();
    // Dropping the text results takes away one entry from each service. a still has its near entry
    // and is only updated, while z has nothing left and is removed.
    EXPECT_EQ(events.take(), (QStringList { "updated a", "removed z" }));
    EXPECT_EQ(serviceWithID(QStringLiteral("a")), service);
    // This takes the last entry from a, so now it is removed too.
    browser->removeNearServices();
    EXPECT_EQ(events.take(), QStringList { "removed a" });
    EXPECT_TRUE(browser->services().isEmpty());
}

TEST_F(KRMSVPrintServiceBrowserTest, NewNearSearchDropsOldResultsButKeepsAPrintingLocation)
{
    browser->searchForNearServices();
    manager.answer(searchAnswer({ foundLocation("idle"), foundLocation("busy") }));
    const auto busy = serviceWithID(QStringLiteral("busy"));
    auto job = std::make_shared<FakeJob>(std::make_shared<GBPrintInfo>());
    // A job on the service is what keeps it through the next near search. idle has none and is
    // dropped.
    busy->addJob(job);
    events.take();

    browser->searchForNearServices();
    // The old results go when the new search begins, before any answer is there. busy causes no
    // event at this point.
    EXPECT_EQ(events.take(), (QStringList { "will search", "removed idle" }));
    manager.answer(searchAnswer({ foundLocation("busy") }));
    EXPECT_EQ(events.take(), (QStringList { "updated busy", "stopped" }));
    // The answer is merged into the service already held, so it was reported as updated and not
    // found, and pointers to it stay valid.
    EXPECT_EQ(serviceWithID(QStringLiteral("busy")), busy);
    busy->removeJob(job);
}
