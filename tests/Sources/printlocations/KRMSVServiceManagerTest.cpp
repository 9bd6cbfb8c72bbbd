#include "MSVClientTestSupport.h"

#include "KRMSVDirectoriesFindRequest.h"
#include "KRMSVSearchRequest.h"
#include "KRMSVServiceFindRequest.h"
#include "KRMSVUserServiceManager.h"
#include "KRPrintServicesBrowsingManager.h"

#include <QtCore/QCoreApplication>

using namespace msvclienttest;
using testsupport::StandInAnswer;

namespace {

// A sync answer with one item of each sort: secure queue sec-1, directory dir-7, service svc-7 and
// job job-7. The service and the job name dir-7 as their directory; the secure queue names none.
const QByteArray kManagerSyncAnswer
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code></status><general>"
      "<secure><item id=\"sec-1\" host=\"10.0.0.9\" hash=\"h\">Pull</item></secure></general></header><body>"
      "<directories><directory id=\"dir-7\"><name>D</name></directory></directories><services>"
      "<service id=\"svc-7\" directory=\"dir-7\"><name>S</name></service></services><jobs>"
      "<job id=\"job-7\" directory=\"dir-7\"></job></jobs></body></response>";

// http is the status of the transfer and has nothing to do with the status code inside the body,
// so a failure can be produced without writing an error document.
StandInAnswer managerXml(const QByteArray &body, int http = 200)
{
    return { http, body, "application/xml", {} };
}

// The id alone varies; the job's status is fixed at 4 and its directory at dir-1.
QByteArray managerJobAnswer(const QString &id)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code>"
                          "</status></header><body><jobs><job id=\"%1\" directory=\"dir-1\"><status><code>4</code>"
                          "</status></job></jobs></body></response>")
        .arg(id)
        .toUtf8();
}

// Each call makes a new object, so when two fetches for one id share an answer, that cannot rest
// on the pointer.
std::shared_ptr<OVJob> managerJob(const QString &id)
{
    auto job = std::make_shared<OVJob>();
    job->setJobId(id);
    return job;
}

class KRMSVServiceManagerTest : public MSVClientTest
{
};

} // namespace

TEST_F(KRMSVServiceManagerTest, ServiceFindsOfOneTurnShareOneFetchALaterOneGetsItsOwn)
{
    const QString path = QStringLiteral("/msv/service/search/dir-1/svc-201");
    standIn.setFixture("GET", path, QStringLiteral("services.xml"));
    // Keeps the first fetch running for as long as the test needs to submit a find that comes too
    // late for it.
    standIn.setHeld(path, true);
    // An anonymous search's service: no user, so no directory is needed.
    const auto service = serviceOf(QStringLiteral("svc-201"), QStringLiteral("dir-1"), nullptr);
    RequestRecorder recorders[4];
    // The three submits follow each other without a return to the event loop, which is what makes
    // them finds of one turn.
    for (int i = 0; i < 3; ++i) {
        auto request = KRMSVServiceFindRequest::requestWithService(service);
        request->setDelegate(&recorders[i]);
        ASSERT_TRUE(KRMSVServiceManager::submitRequest(request));
    }
    // One held request stands for all three finds, as they were joined before the fetch went out.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // The shared fetch has already started, so this find cannot join it and needs a second one.
    auto late = KRMSVServiceFindRequest::requestWithService(service);
    late->setDelegate(&recorders[3]);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(late));
    standIn.setHeld(path, false);
    standIn.releaseAll();

    for (auto &recorder : recorders)
        ASSERT_TRUE(recorder.waitForOutcome());
    // Four finds make two fetches: one for the first three and one for the late find.
    EXPECT_EQ(requestsTo(path), 2);
    for (const auto &recorder : recorders) {
        EXPECT_EQ(recorder.lines(), QStringList({ "start", "finish" }));
        // With no response recorded, value(0) is a null pointer and so is the cast, so the
        // assertion below fails before anything is read through it.
        const auto found = std::dynamic_pointer_cast<KRMSVServiceFindResponse>(recorder.responses().value(0));
        ASSERT_TRUE(found && found->service);
        EXPECT_FALSE(found->accelerated);
    }
    // Each request gets a response of its own.
    EXPECT_NE(recorders[0].responses().value(0), recorders[1].responses().value(0));
}

TEST_F(KRMSVServiceManagerTest, EqualJobFetchesShareOneAnswerOthersRunOneAfterTheOther)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), managerXml(managerJobAnswer(QStringLiteral("J1"))));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J2"), managerXml(managerJobAnswer(QStringLiteral("J2"))));
    RequestRecorder first, equal, other;
    const struct
    {
        RequestRecorder *recorder;
        std::shared_ptr<OVJob> job;
    } fetches[] = {
        { &first, managerJob(QStringLiteral("J1")) },
        // Another object for the same job.
        { &equal, managerJob(QStringLiteral("J1")) },
        { &other, managerJob(QStringLiteral("J2")) },
    };
    for (const auto &fetch : fetches) {
        auto request = KRMSVJobFetchRequest::requestWithUser(user, fetch.job);
        request->setDelegate(fetch.recorder);
        ASSERT_TRUE(KRMSVServiceManager::submitRequest(request));
    }
    for (const auto &fetch : fetches)
        ASSERT_TRUE(fetch.recorder->waitForOutcome());

    // Three fetches lead to two requests: the second recorder is served from the first one's
    // answer and J2 has its own.
    EXPECT_EQ(requestsTo(QStringLiteral("/msv/job/J1")), 1);
    EXPECT_EQ(requestsTo(QStringLiteral("/msv/job/J2")), 1);
    ASSERT_EQ(first.responses().size(), 1);
    // Both delegates get the very same object, unlike service finds, which get one each. A change
    // made to it by one delegate would be seen by the other.
    EXPECT_EQ(first.responses().first(), equal.responses().value(0));
    const auto fetched = std::dynamic_pointer_cast<KRMSVJobFetchResponse>(other.responses().value(0));
    ASSERT_TRUE(fetched && fetched->job);
    EXPECT_EQ(fetched->job->jobId(), QStringLiteral("J2"));
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, QStringLiteral("/msv/job/J1"));
}

TEST_F(KRMSVServiceManagerTest, CancelBeforeTheStartCallsNothingAndTheNextStillRuns)
{
    standIn.setFixture("GET", QStringLiteral("/msv/service/search/"), QStringLiteral("services.xml"));
    RequestRecorder cancelled, next;
    auto dropped = KRMSVSearchRequest::requestWithUser(nullptr);
    dropped->setKeywords(QStringLiteral("dropped"));
    dropped->setDelegate(&cancelled);
    auto kept = KRMSVSearchRequest::requestWithUser(nullptr);
    kept->setKeywords(QStringLiteral("kept"));
    kept->setDelegate(&next);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(dropped));
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(kept));
    // Cancelled in the same turn as the submit, before the event loop has run, so the search has
    // not started and its delegate hears not even "start".
    KRMSVServiceManager::cancelRequest(dropped);

    ASSERT_TRUE(next.waitForOutcome());
    EXPECT_EQ(next.lines(), QStringList({ "start", "finish" }));
    const auto found = std::dynamic_pointer_cast<KRMSVSearchResponse>(next.responses().value(0));
    ASSERT_TRUE(found);
    // The 4 comes from the services.xml fixture and has to follow it.
    EXPECT_EQ(found->services.size(), 4);
    EXPECT_TRUE(cancelled.lines().isEmpty());
    EXPECT_EQ(dropped->delegate(), nullptr);
    const auto requests = standIn.requests();
    // A single request, with the kept keyword, shows that the dropped search did not reach the
    // service.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].query.contains(QStringLiteral("keywords=kept")));
}

TEST_F(KRMSVServiceManagerTest, AWorkerThreadsRequestHearsEverythingThereInOrder)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"), managerXml(kManagerSyncAnswer));
    testsupport::LoopThread worker;
    RequestRecorder recorder;
    // Written on the worker and read on the main thread, hence atomic.
    std::atomic<bool> submitted { false };
    // The request is made and submitted on the worker, and no delegate thread is set. Its calls
    // are then expected on that same thread, although the answer arrives on the main one.
    worker.loop()->perform([&] {
        auto request = std::make_shared<KRMSVJobsFindRequest>(user);
        request->setDelegate(&recorder);
        submitted = KRMSVServiceManager::submitRequest(request);
    });
    // The SDK answers on the main thread, which the wait serves.
    ASSERT_TRUE(recorder.waitForOutcome());
    EXPECT_TRUE(submitted);
    EXPECT_EQ(recorder.lines(), QStringList({ "start", "finish" }));
    // One entry for each call: both "start" and "finish" ran on the worker.
    EXPECT_EQ(recorder.threads(), QList<QThread *>({ worker.thread(), worker.thread() }));
    const auto found = std::dynamic_pointer_cast<KRMSVJobsFindResponse>(recorder.responses().value(0));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->jobs.size(), 1);
    EXPECT_EQ(found->jobs.first()->jobId(), QStringLiteral("job-7"));
}

TEST_F(KRMSVServiceManagerTest, FindsOfOneUserShareASyncAndFillTheDirectoryCache)
{
    // An enterprise user: the sync puts its secure queues into the synced directory.
    auto staff = user->copy();
    staff->setAccountType(OVUser::EnterpriseAccount);
    staff->setEmailAddress(QStringLiteral("staff@example.org"));
    ASSERT_TRUE(UserStorageService::storeUser(staff));
    // Enterprise paths carry an extra gd part: /msv/gd/sync/ here, /msv/sync/ for the public user.
    const QString syncPath = QStringLiteral("/msv/gd/sync/");
    standIn.setAnswer("GET", syncPath, managerXml(kManagerSyncAnswer));
    // Puts a find's result on one line as service id, directory id and accelerated flag, for
    // example "svc-7 dir-7 0". Without a usable response it returns the recorded delegate calls
    // instead, so a failed comparison shows what happened.
    const auto serviceLine = [](const RequestRecorder &recorder) {
        const auto found = std::dynamic_pointer_cast<KRMSVServiceFindResponse>(recorder.responses().value(0));
        if (!found || !found->service)
            return recorder.lines().join(' ');
        // Both ids go in with one arg() call, so text like "%2" inside the first id is not taken
        // for a marker. The flag then fills %3 as 0 or 1.
        return QStringLiteral("%1 %2 %3")
            .arg(found->service->serviceId(), found->directory ? found->directory->directoryId() : QString())
            .arg(found->accelerated);
    };

    // A jobs-, a directories- and two service-finds (one found only among the secure queues)
    // together: one sync, each with its own answer.
    RequestRecorder jobs, directories, plain, secure;
    auto jobsFind = std::make_shared<KRMSVJobsFindRequest>(staff);
    jobsFind->setDelegate(&jobs);
    auto directoriesFind = std::make_shared<KRMSVDirectoriesFindRequest>(staff);
    directoriesFind->setDelegate(&directories);
    auto plainFind = KRMSVServiceFindRequest::requestWithService(serviceOf("svc-7", "dir-7", staff));
    plainFind->setDelegate(&plain);
    // The directory id is empty, so this service can be matched by its own id alone.
    auto secureFind = KRMSVServiceFindRequest::requestWithService(serviceOf("sec-1", "", staff));
    secureFind->setDelegate(&secure);
    // All four are submitted in one turn and before a directory is cached, so one sync can serve
    // them.
    for (const auto &request :
        QList<std::shared_ptr<KRMSVRequest>> { jobsFind, directoriesFind, plainFind, secureFind })
        ASSERT_TRUE(KRMSVServiceManager::submitRequest(request));
    for (const auto *recorder : { &jobs, &directories, &plain, &secure })
        ASSERT_TRUE(recorder->waitForOutcome());
    EXPECT_EQ(requestsTo(syncPath), 1);
    const auto listed = std::dynamic_pointer_cast<KRMSVDirectoriesFindResponse>(directories.responses().value(0));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->directories.size(), 1);
    const auto synced = std::dynamic_pointer_cast<KRMSVJobsFindResponse>(jobs.responses().value(0));
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->jobs.size(), 1);
    EXPECT_EQ(serviceLine(plain), QStringLiteral("svc-7 dir-7 0"));
    // The find went in without a directory and comes back with dir-7, where the sync put the
    // secure queue. It is flagged as accelerated, while svc-7 from the same sync is not.
    EXPECT_EQ(serviceLine(secure), QStringLiteral("sec-1 dir-7 1"));
    // The cache belongs to the manager of staff; looking the manager up by user gives the one that
    // ran the finds above.
    ASSERT_EQ(KRMSVUserServiceManager::MSVServiceManagerForUser(staff)->cache()->directories().size(), 1);

    // The directory is cached now: a single service-find uses a fetch, accelerated only for a
    // device of type 2.
    const struct
    {
        const char *id;
        // Raw XML placed inside the service element; an empty string leaves the service without a
        // device.
        const char *device;
        QString expected;
    } fetches[] = {
        { "svc-7", "<device><type>2</type></device>", QStringLiteral("svc-7 dir-7 1") },
        { "svc-8", "", QStringLiteral("svc-8 dir-7 0") },
    };
    for (const auto &row : fetches) {
        // Each row has its own path, so the count of 1 below belongs to that row's fetch alone.
        const QString path = QStringLiteral("/msv/gd/service/search/dir-7/") + QLatin1String(row.id);
        standIn.setAnswer("GET", path,
            managerXml(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0"
                                      "</code></status></header><body><services><service id=\"%1\" directory=\"dir-7\">"
                                      "<name>S</name>%2</service></services></body></response>")
                           .arg(QLatin1String(row.id), QLatin1String(row.device))
                           .toUtf8()));
        RequestRecorder fetched;
        auto fetchFind = KRMSVServiceFindRequest::requestWithService(serviceOf(row.id, "dir-7", staff));
        fetchFind->setDelegate(&fetched);
        ASSERT_TRUE(KRMSVServiceManager::submitRequest(fetchFind));
        ASSERT_TRUE(fetched.waitForOutcome()) << row.id;
        EXPECT_EQ(requestsTo(path), 1) << row.id;
        EXPECT_EQ(serviceLine(fetched), row.expected);
    }
    // Still the one sync of the joint finds: neither single find caused another.
    EXPECT_EQ(requestsTo(syncPath), 1);
}

TEST_F(KRMSVServiceManagerTest, RefusedSubmissionsAndAFindWithNothingToFind)
{
    // Differs from user in the email address alone, which is enough to count as another user.
    auto stranger = user->copy();
    stranger->setEmailAddress(QStringLiteral("stranger@example.org"));
    // The refused requests go to this manager directly, which is how a request of stranger can
    // arrive at a manager that is not its own.
    const auto manager = KRMSVUserServiceManager::MSVServiceManagerForUser(user);
    struct Case
    {
        const char *what;
        std::shared_ptr<KRMSVRequest> request;
    };
    const Case refused[] = {
        { "another user's request", std::make_shared<KRMSVJobsFindRequest>(stranger) },
        { "a kind no operation serves", std::make_shared<KRMSVRequest>(user) },
    };
    for (const auto &row : refused) {
        RequestRecorder recorder;
        row.request->setDelegate(&recorder);
        platform::ErrorPtr error;
        // A refusal is reported to the caller through the return value and the error, and the
        // delegate is left out of it.
        EXPECT_FALSE(manager->submitRequest(row.request, &error)) << row.what;
        ASSERT_TRUE(error) << row.what;
        EXPECT_EQ(error->domain(), QStringLiteral("MSVSDKErrorDomain")) << row.what;
        EXPECT_EQ(error->code(), 0) << row.what;
        // Gives a delegate call that was queued after all the chance to arrive; without this the
        // empty record would prove nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(recorder.lines().isEmpty()) << row.what;
    }

    // Neither user nor service: the SDK is not asked, the requests fail.
    RequestRecorder nothing, directories;
    auto noService = KRMSVServiceFindRequest::requestWithService(nullptr);
    noService->setDelegate(&nothing);
    auto anonymousDirectories = std::make_shared<KRMSVDirectoriesFindRequest>(nullptr);
    anonymousDirectories->setDelegate(&directories);
    // Unlike the refused ones, these two are accepted: submitRequest() returns true, and the
    // failure comes later through the delegate, after a "start".
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(noService));
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(anonymousDirectories));
    ASSERT_TRUE(nothing.waitForOutcome());
    ASSERT_TRUE(directories.waitForOutcome());
    EXPECT_EQ(nothing.lines(), QStringList({ "start", "fail MSVSDKErrorDomain 0" }));
    EXPECT_EQ(directories.lines(), QStringList({ "start", "fail MSVSDKErrorDomain 0" }));
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST_F(KRMSVServiceManagerTest, ResetByAccountTypeDropsOnlyThoseManagers)
{
    // The account type is the one change, and it already leads to a different manager.
    auto enterprise = user->copy();
    enterprise->setAccountType(OVUser::EnterpriseAccount);
    const auto publicManager = KRMSVUserServiceManager::MSVServiceManagerForUser(user);
    const auto enterpriseManager = KRMSVUserServiceManager::MSVServiceManagerForUser(enterprise);
    // Found by equality, and a null user has a manager of its own.
    EXPECT_EQ(KRMSVUserServiceManager::MSVServiceManagerForUser(user->copy()), publicManager);
    const auto anonymousManager = KRMSVUserServiceManager::MSVServiceManagerForUser(nullptr);
    EXPECT_EQ(KRMSVUserServiceManager::MSVServiceManagerForUser(nullptr), anonymousManager);

    // A waiting request of the public user is cancelled with its manager.
    RequestRecorder recorder;
    auto waiting = std::make_shared<KRMSVJobsFindRequest>(user);
    waiting->setDelegate(&recorder);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(waiting));
    // As the printing core does when the print-location user goes away.
    const auto &reset = KRPrintServicesBrowsingManager::operations().resetMSVServiceManagersForUsersWithAccountType;
    // The reset is reached through a function entry that could be unset, so it is checked before
    // the call.
    ASSERT_TRUE(reset);
    reset(OVUser::PublicAccount);
    // Serves the loop so that a start still queued for the waiting request would show up in the
    // recorder or at the service.
    QCoreApplication::processEvents();

    const auto left = KRMSVUserServiceManager::allManagers();
    // Of the three managers, public, enterprise and anonymous, the public one is gone. The manager
    // of the null user stays, so a missing user does not count as a public account.
    EXPECT_EQ(left.size(), 2);
    EXPECT_TRUE(left.contains(enterpriseManager));
    EXPECT_TRUE(left.contains(anonymousManager));
    // Has to come after the size check, because asking for the manager of a user who has none
    // makes a new one.
    EXPECT_NE(KRMSVUserServiceManager::MSVServiceManagerForUser(user), publicManager);
    EXPECT_TRUE(recorder.lines().isEmpty());
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST_F(KRMSVServiceManagerTest, FailuresCarryTheSDKNumberCancelledRunningOperationsReportNothing)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/"), managerXml("<response/>", 500));
    RequestRecorder failing;
    auto search = KRMSVSearchRequest::requestWithUser(nullptr);
    search->setKeywords(QStringLiteral("x"));
    search->setDelegate(&failing);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(search));
    ASSERT_TRUE(failing.waitForOutcome());
    // The delegate gets the SDK's number 301, not the HTTP status 500 that the service sent.
    EXPECT_EQ(failing.lines(), QStringList({ "start", "fail MSVSDKErrorDomain 301" }));

    // A running fetch is let go at once: the next operation runs, the late answer is dropped.
    const QString held = QStringLiteral("/msv/job/J1");
    standIn.setAnswer("GET", held, managerXml(managerJobAnswer(QStringLiteral("J1"))));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J2"), managerXml(managerJobAnswer(QStringLiteral("J2"))));
    // J1 alone is held; J2 can be answered as soon as it is asked for.
    standIn.setHeld(held, true);
    RequestRecorder cancelled, next;
    auto first = KRMSVJobFetchRequest::requestWithUser(user, managerJob(QStringLiteral("J1")));
    first->setDelegate(&cancelled);
    auto second = KRMSVJobFetchRequest::requestWithUser(user, managerJob(QStringLiteral("J2")));
    second->setDelegate(&next);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(first));
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(second));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // The request has reached the service and the delegate has heard "start", so the cancel below
    // meets an operation that is really running.
    ASSERT_TRUE(testsupport::waitUntil([&cancelled] { return cancelled.lines() == QStringList { "start" }; }));
    KRMSVServiceManager::cancelRequest(first);
    // Started while the first fetch is still held at the service.
    ASSERT_TRUE(testsupport::waitUntil([&next] { return next.lines() == QStringList { "start" }; }));
    // The hold on J1 is still in force, so J2 did not start because J1 was answered.
    EXPECT_EQ(standIn.heldCount(), 1);
    standIn.setHeld(held, false);
    standIn.releaseAll();
    ASSERT_TRUE(next.waitForOutcome());
    EXPECT_EQ(next.lines(), QStringList({ "start", "finish" }));
    // The end of J2 does not show that J1's late answer has been dealt with. The test therefore
    // waits until the print queue has no operations left and serves the loop once more; just then
    // is the missing second line of the cancelled recorder a proof.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return ExecutionService::sharedExecutionService().printQueue()->operationCount() == 0; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled.lines(), QStringList({ "start" }));
}

TEST_F(KRMSVServiceManagerTest, CancellingAnAnonymousSearchLeavesAnotherUsersSearchRunning)
{
    const QString path = QStringLiteral("/msv/service/search/");
    standIn.setFixture("GET", path, QStringLiteral("services.xml"));
    standIn.setHeld(path, true);
    RequestRecorder anonymous, signedIn;
    auto dropped = KRMSVSearchRequest::requestWithUser(nullptr);
    dropped->setKeywords(QStringLiteral("anyone"));
    dropped->setDelegate(&anonymous);
    // This search has a user and so goes to another manager than the anonymous one. That is why
    // both can be held at the service together, while two job fetches of one user run one after
    // the other.
    auto kept = KRMSVSearchRequest::requestWithUser(user);
    kept->setKeywords(QStringLiteral("reader"));
    kept->setDelegate(&signedIn);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(dropped));
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(kept));
    // Both searches wait at the service, side by side.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 2; }, 60000));

    // Cancelling by request reaches the anonymous manager's search and must not touch the
    // operation of the other manager.
    KRMSVServiceManager::cancelRequest(dropped);
    standIn.setHeld(path, false);
    standIn.releaseAll();

    ASSERT_TRUE(signedIn.waitForOutcome());
    EXPECT_EQ(signedIn.lines(), QStringList({ "start", "finish" }));
    // The cancelled search keeps the "start" it had already reported and gets neither a finish nor
    // a failure.
    EXPECT_EQ(anonymous.lines(), QStringList({ "start" }));
}
