#include "ClockWithRealTime.h"
#include "MSVClientTestSupport.h"

#include "KRMSVDirectoriesFindRequest.h"
#include "KRMSVEnterpriseAdditions.h"
#include "KRMSVPrintRequest.h"
#include "KRMSVSearchRequest.h"
#include "KRMSVServiceCache.h"
#include "KRMSVServiceFindRequest.h"

#include "MSVPrintTask.h"
#include "OVPrintableContent.h"

#include "platform/Scheduler.h"

using namespace msvclienttest;
using testsupport::StandInAnswer;

namespace {

// A print requester's lines: those of every request plus "status N" and "bytes B P".
class PrintRequestRecorder : public KRMSVPrintRequestDelegate
{
public:
    void MSVRequestDidStart(KRMSVRequest *) override { append(QStringLiteral("start")); }
    void MSVRequestDidFinishWithResponse(KRMSVRequest *, const std::shared_ptr<KRMSVResponse> &response) override
    {
        append(response ? QStringLiteral("finish with response") : QStringLiteral("finish"));
    }
    void MSVRequestDidFailWithError(KRMSVRequest *, const platform::ErrorPtr &error) override
    {
        append(QStringLiteral("fail %1").arg(error->code()));
    }
    void MSVPrintRequestDidUpdateStatus(KRMSVPrintRequest *, qint32 status) override
    {
        append(QStringLiteral("status %1").arg(status));
    }
    void MSVPrintRequestDidUploadBytes(KRMSVPrintRequest *, qint64 bytes, qint64 percent) override
    {
        append(QStringLiteral("bytes %1 %2").arg(bytes).arg(percent));
    }
    // Returns a copy made under the lock, so a test can poll and walk the lines while a delegate
    // call on another thread adds one.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }

private:
    void append(const QString &line)
    {
        QMutexLocker lock(&mutex);
        recorded.append(line);
    }
    // Mutable because the const lines() has to lock it.
    mutable QMutex mutex;
    QStringList recorded;
};

// The buffer holds size bytes of 'x', so a test sets the length of the upload without a real file.
std::shared_ptr<OVPrintableContent> requestTestContent(const QString &name, int size)
{
    auto content = std::make_shared<OVPrintableContent>();
    content->setFileName(name);
    content->setFileBuffer(QByteArray(size, 'x'));
    return content;
}

// Builds a job answer in which status is the code of the job itself; the code in the header stays
// 0 whatever is passed. The HTTP status is separate from both: a created job is answered with http
// 201 and job status 1.
StandInAnswer requestTestXml(const QString &jobID, int status, int http = 200)
{
    return { http,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code></status>"
                       "</header><body><jobs><job id=\"%1\" directory=\"dir-1\"><status><code>%2</code></status>"
                       "<content><files><file id=\"1\" status=\"ACCEPTED\" size=\"1\">a.pdf</file></files></content>"
                       "</job></jobs></body></response>")
            .arg(jobID)
            .arg(status)
            .toUtf8(),
        "application/xml", {} };
}

class KRMSVPrintRequestTest : public MSVClientTest
{
protected:
    void SetUp() override
    {
        MSVClientTest::SetUp();
        service = serviceOf(QStringLiteral("svc-1"), QStringLiteral("dir-1"), user->copy());
        service->setServiceHash(QStringLiteral("h1"));
    }
    // Waits for the condition while the clock follows real time, so that the task's cancel checks
    // come on their ticks and no request's time-out runs sooner than in the application.
    bool tickUntil(const std::function<bool()> &condition)
    {
        return testsupport::waitMovingClockWithRealTime(clock, condition);
    }
    // Counts what has arrived so far by method alone, so a DELETE of any job would count.
    int requestsWith(const QByteArray &method) const
    {
        int count = 0;
        for (const auto &request : standIn.requests())
            count += request.method == method ? 1 : 0;
        return count;
    }

    // As a member it is in place before SetUp() runs and stays until after TearDown(), so the
    // whole test runs on this clock.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<OVService> service;
};

} // namespace

TEST(KRMSVRequestKinds, FactoriesResponsesAndTheEnterpriseError)
{
    auto owner = std::make_shared<OVUser>();
    auto service = std::make_shared<OVService>();
    service->setUser(owner);
    // Without content, or without a job, there is no request at all: both factories return null.
    EXPECT_EQ(KRMSVPrintRequest::requestWithService(service, {}), nullptr);
    EXPECT_EQ(KRMSVJobFetchRequest::requestWithUser(owner, nullptr), nullptr);
    const auto print = KRMSVPrintRequest::requestWithService(service, { std::make_shared<OVPrintableContent>() });
    ASSERT_NE(print, nullptr);
    // The request takes its user from the service; no user is passed to the factory.
    EXPECT_EQ(print->user(), owner);
    // A print has no response object, which is why a completed print is recorded as plain "finish"
    // and not as "finish with response".
    EXPECT_EQ(print->response(), nullptr);
    EXPECT_EQ(KRMSVServiceFindRequest::requestWithService(service)->user(), owner);

    // Each call makes a new, empty response of the request's kind for its user.
    const std::shared_ptr<KRMSVRequest> kinds[] = {
        KRMSVSearchRequest::requestWithUser(owner),
        KRMSVServiceFindRequest::requestWithService(service),
        std::make_shared<KRMSVDirectoriesFindRequest>(owner),
        std::make_shared<KRMSVJobsFindRequest>(owner),
        KRMSVJobFetchRequest::requestWithUser(owner, std::make_shared<OVJob>()),
    };
    for (const auto &request : kinds) {
        const auto first = request->response();
        const auto second = request->response();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        // typeid of the dereferenced pointers compares the dynamic types, so two different
        // response classes would not pass as equal.
        EXPECT_EQ(typeid(*first), typeid(*second));
        EXPECT_EQ(first->user(), owner);
    }
    // The indexes follow the order of kinds above: 0 is the search, 4 the job fetch. They have to
    // be adapted when an entry is put in between.
    EXPECT_TRUE(std::dynamic_pointer_cast<KRMSVSearchResponse>(kinds[0]->response()));
    EXPECT_TRUE(std::dynamic_pointer_cast<KRMSVJobFetchResponse>(kinds[4]->response()));

    const auto error = KRMSVEnterpriseAdditions::MSVEnterpriseErrorWithCode(-999);
    EXPECT_EQ(error->domain(), QStringLiteral("KRMSVEnterpriseErrorDomain"));
    EXPECT_EQ(error->code(), -999);
    EXPECT_TRUE(error->userInfo().isEmpty());
}

TEST(KRMSVRequestKinds, ACallQueuedToTheDelegateThreadFindsTheDelegateAsItIsThen)
{
    testsupport::LoopThread worker;
    RequestRecorder recorder;
    auto request = std::make_shared<KRMSVJobsFindRequest>(nullptr);
    request->setDelegate(&recorder);
    request->setDelegateThread(worker.loop());
    // Blocks the worker until both calls are queued, then a cancel clears the delegate first.
    std::mutex gate;
    gate.lock();
    // Takes the lock just to wait for the main thread to give it up, and frees it at once, so the
    // loop then goes on with its queue.
    worker.loop()->perform([&gate] { std::lock_guard wait(gate); });
    // The worker's queue becomes start, fail, clear the delegate, finish. The delegate is looked
    // up when a call is served, not when it is queued, so finish finds none and two lines remain.
    request->notifyDelegateDidStart();
    request->notifyDelegateDidFailWithError(platform::makeError(QStringLiteral("MSVSDKErrorDomain"), 3));
    worker.loop()->perform([&request] { request->setDelegate(nullptr); });
    request->notifyDelegateDidFinishWithResponse(nullptr);
    gate.unlock();
    std::atomic<bool> served { false };
    // Queued last: once it has run, everything before it has been served and the recorded lines
    // are final.
    worker.loop()->perform([&served] { served = true; });
    ASSERT_TRUE(testsupport::waitUntil([&served] { return served.load(); }));
    EXPECT_EQ(recorder.lines(), QStringList({ "start", "fail MSVSDKErrorDomain 3" }));
    EXPECT_EQ(recorder.threads(), QList<QThread *>({ worker.thread(), worker.thread() }));

    // A delegate that implements nothing is served without a word.
    KRMSVRequestDelegate silent;
    request->setDelegate(&silent);
    request->setDelegateThread(nullptr);
    request->notifyDelegateDidFinishWithResponse(request->response());
}

TEST(KRMSVServiceCacheTest, DirectoriesByIDReplacedAsAWhole)
{
    const auto directory = [](const QString &id) {
        auto made = std::make_shared<OVDirectory>();
        made->setDirectoryId(id);
        return made;
    };
    KRMSVServiceCache cache;
    // Three directories are given and two are kept, since one without an id could not be looked
    // up.
    cache.setDirectories({ directory("d1"), directory(""), directory("d2") });
    EXPECT_EQ(cache.directories().size(), 2);
    ASSERT_TRUE(cache.directoryWithID("d2"));
    EXPECT_EQ(cache.directoryWithID("d2")->directoryId(), QStringLiteral("d2"));
    EXPECT_EQ(cache.directoryWithID(QString()), nullptr);
    cache.setDirectories({ directory("d3") });
    EXPECT_EQ(cache.directoryWithID("d1"), nullptr);
    // A list with nothing usable in it still replaces the old content, so d3 is gone afterwards.
    cache.setDirectories({ directory("") });
    EXPECT_TRUE(cache.directories().isEmpty());
}

TEST_F(KRMSVPrintRequestTest, APrintReportsItsStepsAndFinishesWithoutAResponse)
{
    // The three answers serve one print in turn: PUT creates job J1, POST goes to the job itself
    // and GET reads its process path. Their job codes are 1, 2 and 3.
    standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), requestTestXml("J1", 1, 201));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"), requestTestXml("J1", 2));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"), requestTestXml("J1", 3));
    PrintRequestRecorder recorder;
    auto request = KRMSVPrintRequest::requestWithService(service, { requestTestContent("a.pdf", 1000) });
    request->setDisclaimer(1);
    request->setDelegate(&recorder);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(request));
    // Compares whole lines, so "finish with response" would not end this wait.
    ASSERT_TRUE(tickUntil([&recorder] { return recorder.lines().contains("finish"); }));

    QStringList steps = recorder.lines();
    // The byte reports are taken out so that the check does not depend on how many of them there
    // were.
    steps.removeIf([](const QString &line) { return line.startsWith("bytes"); });
    // The delegate hears 1, 3 and 4 while the service answered with job codes 1, 2 and 3, so the
    // two numberings must not be mixed up.
    EXPECT_EQ(steps, QStringList({ "start", "status 1", "status 3", "status 4", "finish" }))
        << recorder.lines().join(", ").toStdString();
    ASSERT_TRUE(request->job());
    EXPECT_EQ(request->job()->jobId(), QStringLiteral("J1"));
    EXPECT_EQ(request->status(), 4);
    // The disclaimer set above has to reach the body of the first request. If none was sent,
    // value(0) gives an empty request and the check fails without reading out of range.
    EXPECT_TRUE(standIn.requests().value(0).body.contains("accepted=1"));
}

TEST_F(KRMSVPrintRequestTest, CancelledBeforeTheJobExistsTheJobIsCancelledOnceMadeAndTheQueueMovesOn)
{
    const QString create = QStringLiteral("/msv/job/dir-1/svc-1/");
    standIn.setAnswer("PUT", create, requestTestXml("J1", 1, 201));
    standIn.setAnswer("DELETE", QStringLiteral("/msv/job/J1"), requestTestXml("J1", 10));
    // Two stops: holding the create path lets the cancel arrive before the job exists, and holding
    // the job path stops the request that follows the creation.
    standIn.setHeld(create, true);
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);
    PrintRequestRecorder recorder;
    auto request = KRMSVPrintRequest::requestWithService(service, { requestTestContent("a.pdf", 1000) });
    request->setDelegate(&recorder);
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(request));
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // A find of the same user waits behind the print.
    RequestRecorder later;
    auto jobsFind = std::make_shared<KRMSVJobsFindRequest>(service->user());
    jobsFind->setDelegate(&later);
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"), requestTestXml("J9", 4));
    ASSERT_TRUE(KRMSVServiceManager::submitRequest(jobsFind));

    // Cancels by delegate, so the find, which has another delegate, stays in the queue.
    KRMSVServiceManager::cancelRequestsForDelegate(&recorder);
    standIn.setHeld(create, false);
    standIn.releaseAll();
    // The job is made, then cancelled: the upload is let go so that the delete is not held.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }, 60000));
    // Lifting the hold concerns requests that arrive from now on; the one already held waits for
    // releaseAll() below.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);
    // The clock has to move here, because the task notices the cancel on a tick.
    ASSERT_TRUE(tickUntil([this] { return requestsWith("DELETE") == 1; }));
    standIn.releaseAll();
    ASSERT_TRUE(tickUntil([&later] { return !later.lines().isEmpty() && later.lines().last() != "start"; }));

    // After its start the print reports nothing more, not even a failure, since the cancel cleared
    // its delegate. The find's "finish" shows that the queue was not left blocked.
    EXPECT_EQ(recorder.lines(), QStringList({ "start" }));
    EXPECT_EQ(later.lines(), QStringList({ "start", "finish" }));
    EXPECT_EQ(request->delegate(), nullptr);
}
