/*
 * Checks how searches, service fetches and syncs turn their arguments into request queries, and
 * how answers, failures and cancellation come back to delegates. Most tests prepare an answer on a
 * local test server, start an asynchronous call, wait until a recorder holds the expected number
 * of callbacks, and then inspect a snapshot of them together with the requests the server saw.
 * Refused arguments show up at once as a false return, whereas later failures arrive as numeric
 * codes through the delegate. The test host and debug mode live in process-wide objects, so the
 * fixture sets them before each test and undoes them afterwards.
 */
#include "SdkTaskTestSupport.h"
#include "platform/UserDefaults.h"

#include "OVConfig.h"
#include "OVSearch.h"
#include "SearchArguments.h"
#include "SearchTask.h"

using namespace sdktest;
using testsupport::StandInAnswer;

namespace {

// What search and sync delegates heard, in order.
class SearchRecorder : public OVSearchDelegate, public OVSyncDelegate
{
public:
    // Filled by brace initialisation in field order, so reordering the fields means changing every
    // append. The services and secure lists share a type, and swapping them would still compile.
    // Fields an outcome does not use stay empty, and code is 0 for successes.
    struct Call
    {
        QString what;
        OVUserPtr user;
        qint32 code = 0;
        QList<OVServicePtr> services;
        QList<OVServicePtr> secure;
        QList<OVJobPtr> jobs;
        QList<OVDirectoryPtr> directories;
    };
    void searchComplete(
        const OVUserPtr &user, const QList<OVServicePtr> &services, const QList<OVServicePtr> &secure) override
    {
        append({ "searched", user, 0, services, secure, {}, {} });
    }
    void searchDidFail(const OVUserPtr &user, qint32 code, const QString &) override
    {
        append({ "search failed", user, code, {}, {}, {}, {} });
    }
    void serviceFetchComplete(const OVUserPtr &user, const OVServicePtr &service) override
    {
        // The single service is wrapped in a list so that fetches and searches are read through
        // the same field. The list has one entry even if the service pointer is null, which is why
        // a test checks the entry itself.
        append({ "fetched", user, 0, { service }, {}, {}, {} });
    }
    void serviceFetchDidFail(const OVUserPtr &user, qint32 code, const QString &) override
    {
        append({ "fetch failed", user, code, {}, {}, {}, {} });
    }
    void syncComplete(const OVUserPtr &user, const QList<OVJobPtr> &jobs, const QList<OVDirectoryPtr> &directories,
        const QList<OVServicePtr> &services, const QList<OVServicePtr> &secure) override
    {
        // The callback delivers jobs and directories first, but the record puts services and
        // secure before them, so the order here differs from the parameter list on purpose.
        append({ "synced", user, 0, services, secure, jobs, directories });
    }
    void syncDidFail(const OVUserPtr &user, qint32 code, const QString &) override
    {
        append({ "sync failed", user, code, {}, {}, {}, {} });
    }
    QList<Call> calls() const
    {
        // Returns a copy made under the lock, so a test can read it while further callbacks are
        // being appended. Each use takes a new snapshot.
        QMutexLocker lock(&mutex);
        return recorded;
    }
    // The count is the total since the recorder was created, not the number of new calls, so
    // successive waits in a test use rising numbers. More calls than asked for also satisfy it; a
    // test that needs an exact number checks the size separately.
    bool waitFor(int count) const
    {
        return testsupport::waitUntil([this, count] { return calls().size() >= count; }, 60000);
    }

private:
    void append(const Call &call)
    {
        QMutexLocker lock(&mutex);
        recorded.append(call);
    }
    // Mutable because the const readers have to lock it too.
    mutable QMutex mutex;
    QList<Call> recorded;
};

StandInAnswer searchXml(int http, const QByteArray &body)
{
    return { http, body, "application/xml", {} };
}

platform::LocationPtr searchPosition(double latitude, double longitude, double accuracy)
{
    auto location = std::make_shared<platform::Location>();
    location->coordinate = QGeoCoordinate(latitude, longitude);
    location->horizontalAccuracy = accuracy;
    return location;
}

// Holds exactly one secure item, directory, service and job, so each list in a sync result can be
// checked for size 1. The secure item sits in the header, the other three in the body, and the
// service and the job both refer to dir-7.
const QByteArray kSyncAnswer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code>"
                               "</status><general><secure><item id=\"sec-1\" host=\"10.0.0.9\" hash=\"h\">Pull</item>"
                               "</secure></general></header><body><directories><directory id=\"dir-7\"><name>D</name>"
                               "</directory></directories><services><service id=\"svc-7\" directory=\"dir-7\">"
                               "<name>S</name></service></services><jobs><job id=\"job-7\" directory=\"dir-7\">"
                               "</job></jobs></body></response>";

// Public users go to the stand-in as the test service.
class OVSearchTest : public SdkTaskTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and only then is the server address read and stored as
        // the test host.
        SdkTaskTest::SetUp();
        ExecutionService &service = ExecutionService::sharedExecutionService();
        platform::UserDefaults::standard().setObject(
            standIn.hostAndPort(), ExecutionService::TestServiceHostDefaultsKey);
        service.setMSVDebugMode(true);
    }
    void TearDown() override
    {
        // The shared service and the stored host outlive the test, so both settings are withdrawn
        // here, before the base fixture is torn down. Otherwise they would carry over into
        // whatever runs next in the process.
        ExecutionService &service = ExecutionService::sharedExecutionService();
        service.setMSVDebugMode(false);
        platform::UserDefaults::standard().removeObjectForKey(ExecutionService::TestServiceHostDefaultsKey);
        SdkTaskTest::TearDown();
    }
    SearchRecorder recorder;
};

} // namespace

TEST(SearchArgumentsQuery, PiecesInTheServiceOrder)
{
    struct Case
    {
        std::function<void(SearchArguments &)> fill;
        QString query;
    };
    const Case cases[] = {
        { [](SearchArguments &a) {
             // The space becomes %20. The latitude comes back as 48.858845 although 48.858844 went
             // in, which matches single precision, where neighbouring values near 48 lie about
             // 0.0000038 apart. The accuracy 65.7 is cut to 65, not rounded to 66.
             a.setKeywords(QStringLiteral("copy shop"));
             a.setLatitude(48.858844);
             a.setLongitude(2.294351);
             a.setAccuracy(65.7);
             a.setDistanceRange(1);
             a.setContent(QStringLiteral("pdf"));
         },
            "latitude=48.858845&longitude=2.294351&accuracy=65&keywords=copy%20shop&maxresults=50&profile=full"
            "&range=near&content=pdf" },
        // Without a position the query begins with "&", as the service expects.
        { [](SearchArguments &a) { a.setKeywords(QStringLiteral("a&b")); },
            "&keywords=a%26b&maxresults=50&profile=full" },
        { [](SearchArguments &a) {
             // An explicit maximum replaces the 50 seen in the other rows. The comma between
             // segments stays unencoded, unlike the ampersand in the keywords above.
             a.setMaxResults(7);
             a.setDistanceRange(3);
             a.setSegments(QStringLiteral("1,2"));
         },
            "&maxresults=7&segments=1,2&profile=full&range=far" },
        // A position needs both values; the accuracy needs the position.
        { [](SearchArguments &a) {
             a.setLatitude(1);
             a.setAccuracy(5);
             a.setDistanceRange(2);
         },
            "&maxresults=50&profile=full&range=avg" },
        { [](SearchArguments &a) {
             // Coordinates are written with six decimals and keep their sign. Distance ranges 1, 2
             // and 3 give near, avg and far, while 4 adds no range at all.
             a.setLatitude(-33.5);
             a.setLongitude(151.25);
             a.setDistanceRange(4);
         },
            "latitude=-33.500000&longitude=151.250000&maxresults=50&profile=full" },
    };
    for (const Case &row : cases) {
        // A fresh object for each row, so values set by one case cannot leak into the next.
        SearchArguments arguments;
        row.fill(arguments);
        EXPECT_EQ(arguments.getQueryString(), row.query);
    }
}

TEST_F(OVSearchTest, SearchAnswerCountsWhateverItsHeaderStatus)
{
    // The fixture's header carries status 12 and two secure services.
    standIn.setFixture("GET", QStringLiteral("/msv/service/search/"), QStringLiteral("header.xml"));
    ASSERT_TRUE(OVSearch::search(QStringLiteral("copy shop"), searchPosition(48.858844, 2.294351, 65), nullptr,
        QStringLiteral("pdf"), 1, std::nullopt, QString(), &recorder));
    ASSERT_TRUE(recorder.waitFor(1));

    const auto calls = recorder.calls();
    ASSERT_EQ(calls[0].what, "searched");
    ASSERT_EQ(calls[0].services.size(), 1);
    EXPECT_EQ(calls[0].services[0]->serviceId(), QStringLiteral("svc-201"));
    // The search was made without a user, yet the service found carries a user object with an
    // empty address. Later fetches of that service depend on it being there.
    ASSERT_TRUE(calls[0].services[0]->user());
    EXPECT_TRUE(calls[0].services[0]->user()->emailAddress().isEmpty());
    // A public user's secure services keep the directory the header gave them.
    ASSERT_EQ(calls[0].secure.size(), 2);
    EXPECT_TRUE(calls[0].secure[0]->directoryId().isEmpty());
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query,
        QStringLiteral("latitude=48.858845&longitude=2.294351&accuracy=65&keywords=copy%20shop&maxresults=50"
                       "&profile=full&range=near&content=pdf"));
}

TEST_F(OVSearchTest, SearchInADirectoryOfAnEnterpriseUser)
{
    auto enterprise = user->copy();
    enterprise->setAccountType(OVUser::EnterpriseAccount);
    enterprise->setEmailAddress(QStringLiteral("staff@example.org"));
    ASSERT_TRUE(UserStorageService::storeUser(enterprise));
    standIn.setFixture("GET", QStringLiteral("/msv/gd/service/search/dir-1/"), QStringLiteral("header.xml"));
    // The maximum of 10.9 reaches the query as 10, and distance range 0 leaves the range out. The
    // directory goes into the path, not the query.
    ASSERT_TRUE(OVSearch::search(
        QStringLiteral("x"), nullptr, enterprise, QString(), 0, 10.9, QStringLiteral("dir-1"), &recorder));
    ASSERT_TRUE(recorder.waitFor(1));
    const auto calls = recorder.calls();
    ASSERT_EQ(calls[0].what, "searched");
    ASSERT_EQ(calls[0].secure.size(), 2);
    EXPECT_EQ(calls[0].secure[1]->directoryId(), QStringLiteral("dir-1"));
    EXPECT_EQ(standIn.requests()[0].query, QStringLiteral("&keywords=x&maxresults=10&profile=full"));
}

TEST_F(OVSearchTest, FailuresOfSearchAndFetch)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/dir-1/svc-1"), searchXml(404, "<response/>"));
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/dir-1/svc-2"), searchXml(500, "<response/>"));
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/"), searchXml(500, "<response/>"));

    // Out of range: nothing is sent. The platform's coordinate cannot hold 91 and reads as not a
    // number, so the task is also run with the raw value.
    ASSERT_TRUE(OVSearch::search({}, searchPosition(91, 0, 5), nullptr, {}, 0, std::nullopt, {}, &recorder));
    // A position without keywords is enough for the call to be accepted, so the range error
    // arrives through the delegate and not as a false return.
    ASSERT_TRUE(recorder.waitFor(1));
    auto raw = std::make_shared<SearchArguments>();
    raw->setLatitude(91);
    raw->setLongitude(0);
    auto direct = Task::taskExecutorForThisTask<SearchTask>(raw);
    // The cast is valid because the executor was created for SearchTask just above. User and
    // delegate have to be set before the task runs.
    auto *directTask = static_cast<SearchTask *>(direct->task().get());
    directTask->setUser(user);
    directTask->setSearchDelegate(&recorder);
    ASSERT_TRUE(runToEnd(direct));
    // No wait is needed: the delegate must have been called by the time runToEnd returns.
    ASSERT_EQ(recorder.calls().size(), 2);
    EXPECT_EQ(recorder.calls()[1].code, 307);
    EXPECT_EQ(standIn.requestCount(), 0);
    ASSERT_TRUE(OVSearch::search(QStringLiteral("x"), nullptr, nullptr, {}, 0, std::nullopt, {}, &recorder));
    auto service = std::make_shared<OVService>();
    service->setDirectoryId(QStringLiteral("dir-1"));
    ASSERT_TRUE(recorder.waitFor(3));
    // Three search failures are already recorded, so the increments in the loop wait for totals of
    // 4, 5 and 6, and the unreachable fetch afterwards makes 7.
    int expectedCalls = 3;
    for (const char *id : { "svc-1", "svc-2", "" }) {
        service->setServiceId(QString::fromLatin1(id));
        ASSERT_TRUE(OVSearch::serviceFetch(service, &recorder));
        // One at a time, so the order of the answers is known.
        ASSERT_TRUE(recorder.waitFor(++expectedCalls));
    }
    // An unreachable network: never the success value.
    reachability.setFlags(platform::ReachabilityFlag::Reachable | platform::ReachabilityFlag::ConnectionRequired);
    // The server would answer this service with 404, which gave code 304 in the loop. Getting 302
    // instead shows that the network state decided the outcome.
    service->setServiceId(QStringLiteral("svc-1"));
    ASSERT_TRUE(OVSearch::serviceFetch(service, &recorder));
    ASSERT_TRUE(recorder.waitFor(7));

    // Joining all outcomes into one string checks kind, code and order together, and a mismatch
    // prints the whole sequence.
    QStringList outcomes;
    for (const auto &call : recorder.calls())
        outcomes.append(QStringLiteral("%1 %2").arg(call.what).arg(call.code));
    EXPECT_EQ(outcomes.join(", ").toStdString(),
        "search failed 307, search failed 307, search failed 301, fetch failed 304, fetch failed 303, fetch failed "
        "306, fetch failed 302");
}

TEST_F(OVSearchTest, ServiceOfAnAnonymousSearchIsFetchedWithoutTheStore)
{
    standIn.setFixture("GET", QStringLiteral("/msv/service/search/"), QStringLiteral("header.xml"));
    standIn.setFixture("GET", QStringLiteral("/msv/service/search/dir-1/svc-201"), QStringLiteral("services.xml"));
    ASSERT_TRUE(OVSearch::search(QStringLiteral("x"), nullptr, nullptr, {}, 0, std::nullopt, {}, &recorder));
    ASSERT_TRUE(recorder.waitFor(1));
    // For an empty list, value(0) yields a null pointer instead of an invalid access, and the next
    // assertion catches it.
    const OVServicePtr found = recorder.calls()[0].services.value(0);
    ASSERT_TRUE(found);
    ASSERT_TRUE(OVSearch::serviceFetch(found, &recorder));
    ASSERT_TRUE(recorder.waitFor(2));
    const auto fetched = recorder.calls()[1];
    ASSERT_EQ(fetched.what, "fetched");
    ASSERT_TRUE(fetched.services[0]);
    EXPECT_TRUE(fetched.services[0]->user());
    EXPECT_EQ(standIn.requestCount(), 2);
}

TEST_F(OVSearchTest, CancelSearchOfAUserCancelsOnlyItsSearches)
{
    standIn.setHeld(QStringLiteral("/msv/service/search/"), true);
    standIn.setFixture("GET", QStringLiteral("/msv/service/search/"), QStringLiteral("services.xml"));
    SearchRecorder anonymous;
    ASSERT_TRUE(OVSearch::search(QStringLiteral("mine"), nullptr, user, {}, 0, std::nullopt, {}, &recorder));
    ASSERT_TRUE(OVSearch::search(QStringLiteral("any"), nullptr, nullptr, {}, 0, std::nullopt, {}, &anonymous));
    // Both requests must have reached the server before the cancel; otherwise the test could
    // cancel a search that had not started.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));

    OVSearch::cancelSearch(user);
    ASSERT_TRUE(recorder.waitFor(1));
    // Checked once the cancelled search has reported and while the other answer is still held
    // back, so any call here would mean the cancel had hit the anonymous search too.
    EXPECT_TRUE(anonymous.calls().isEmpty());
    standIn.setHeld(QStringLiteral("/msv/service/search/"), false);
    standIn.releaseAll();
    ASSERT_TRUE(anonymous.waitFor(1));
    EXPECT_EQ(recorder.calls()[0].what, "search failed");
    EXPECT_EQ(recorder.calls()[0].code, 302);
    EXPECT_EQ(anonymous.calls()[0].what, "searched");
    EXPECT_EQ(anonymous.calls()[0].services.size(), 4);
}

TEST_F(OVSearchTest, CancelSyncReachesTheRunningSync)
{
    standIn.setHeld(QStringLiteral("/msv/sync/"), true);
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"), searchXml(200, kSyncAnswer));
    ASSERT_TRUE(OVSync::sync(user, {}, &recorder));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // Neither cancel below names the user whose sync is running: one gets a copy with another
    // address, the other null. After both, the sync has ended with 402, distinct from the 401 of
    // an unreachable network. The held answer is never released, so it plays no part in the
    // result.
    auto stranger = user->copy();
    stranger->setEmailAddress(QStringLiteral("other@example.org"));
    OVSync::cancelSync(stranger);
    OVSync::cancelSync(nullptr);
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_EQ(recorder.calls().size(), 1);
    EXPECT_EQ(recorder.calls()[0].what, "sync failed");
    EXPECT_EQ(recorder.calls()[0].code, 402);
}

TEST_F(OVSearchTest, SyncQueryAnswerAndFailure)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"), searchXml(200, kSyncAnswer));
    auto first = std::make_shared<OVService>();
    first->setDirectoryId(QStringLiteral("D1"));
    first->setServiceId(QStringLiteral("S1"));
    auto second = std::make_shared<OVService>();
    second->setDirectoryId(QStringLiteral("D2"));
    second->setServiceId(QStringLiteral("S2"));
    ASSERT_TRUE(OVSync::sync(user, {}, &recorder));
    ASSERT_TRUE(recorder.waitFor(1));
    ASSERT_TRUE(OVSync::sync(user, { first, second }, &recorder));
    ASSERT_TRUE(recorder.waitFor(2));
    // A user not in the store, and a network that cannot be reached.
    auto stranger = user->copy();
    stranger->setEmailAddress(QStringLiteral("stranger@example.org"));
    ASSERT_TRUE(OVSync::sync(stranger, {}, &recorder));
    ASSERT_TRUE(recorder.waitFor(3));
    reachability.setFlags(platform::ReachabilityFlag::Reachable | platform::ReachabilityFlag::ConnectionRequired);
    ASSERT_TRUE(OVSync::sync(user, {}, &recorder));
    ASSERT_TRUE(recorder.waitFor(4));

    const auto requests = standIn.requests();
    // Four syncs were accepted but only two requests were sent: the unknown user and the
    // unreachable network both fail before anything goes out.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].query.isEmpty());
    // Each service is written as directory, hyphen, service, and the separating comma is encoded
    // as %2C.
    EXPECT_EQ(requests[1].query, QStringLiteral("services=D1-S1%2CD2-S2"));
    const auto calls = recorder.calls();
    ASSERT_EQ(calls[0].what, "synced");
    ASSERT_EQ(calls[0].jobs.size(), 1);
    EXPECT_EQ(calls[0].jobs[0]->user()->emailAddress(), user->emailAddress());
    ASSERT_EQ(calls[0].directories.size(), 1);
    ASSERT_EQ(calls[0].services.size(), 1);
    ASSERT_EQ(calls[0].secure.size(), 1);
    EXPECT_TRUE(calls[0].secure[0]->user());
    EXPECT_EQ(calls[2].code, 105);
    EXPECT_EQ(calls[3].what, "sync failed");
    EXPECT_EQ(calls[3].code, 401);
}

TEST_F(OVSearchTest, MissingArgumentsAreRefusedAndNothingIsQueued)
{
    platform::ErrorPtr error;
    // An empty keyword with no position is refused at once, with the reason placed in the error
    // argument. The same error variable serves all three calls, so each message is checked before
    // the next call replaces it.
    EXPECT_FALSE(OVSearch::search(QString(""), nullptr, user, {}, 0, std::nullopt, {}, &recorder, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Invalid keyword or LBS provided. "));
    EXPECT_FALSE(OVSearch::serviceFetch(nullptr, &recorder, &error));
    EXPECT_EQ(
        error->localizedDescription(), QStringLiteral("Invalid service argument provided. Service can not be nil."));
    EXPECT_FALSE(OVSync::sync(nullptr, {}, &recorder, &error));
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Invalid argument provided. The user can not be nil."));
    EXPECT_EQ(error->domain(), OVConfig::InvalidArgumentErrorDomain);
    const ExecutionService &service = ExecutionService::sharedExecutionService();
    // Both queues are counted, since a refused call must leave no operation behind that could
    // still report to the recorder.
    EXPECT_EQ(service.searchQueue()->operationCount() + service.syncQueue()->operationCount(), 0);
    EXPECT_EQ(standIn.requestCount(), 0);
}
