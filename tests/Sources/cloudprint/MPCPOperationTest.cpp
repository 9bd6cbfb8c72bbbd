#include "CloudPrintClientTestSupport.h"

#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintPrintJobs.h"
#include "MPCPCompositeOperation.h"
#include "MPCPPreviewOperation.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
using testsupport::HttpRequest;

// A client that keeps every call until the test answers it.
class OperationTestClient : public GBCloudPrintServiceManager
{
public:
    // One call as the client received it. For actions and uploads the object is the action itself,
    // cast back when answering. The sender is a raw pointer, valid only as long as the operation
    // behind it lives.
    struct Call
    {
        QString kind;
        std::shared_ptr<GBCloudPrintObject> object;
        GBCloudPrintServiceManagerDelegate *sender = nullptr;
    };

    OperationTestClient()
        : GBCloudPrintServiceManager(Detached {})
    { }

    void resolveObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender) override
    {
        record({ QStringLiteral("resolve"), object, sender });
    }
    void performAction(
        const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender) override
    {
        record({ QStringLiteral("action"), action, sender });
    }
    void performUploadAction(const std::shared_ptr<GBCloudPrintAction> &action, const QByteArray &,
        GBCloudPrintServiceManagerDelegate *sender) override
    {
        // The data is not kept; tests see only that an upload was asked for and with which action.
        record({ QStringLiteral("upload"), action, sender });
    }
    void dismissSender(GBCloudPrintServiceManagerDelegate *sender) override
    {
        // Drops only what is unanswered, so a later answer() cannot call a sender that has
        // withdrawn. The history in calls stays, and tests can still count the call.
        pending.removeIf([sender](const Call &call) { return call.sender == sender; });
    }

    // Answers the oldest pending call with the very object it was made with, so a resolve brings
    // no new content. Returns false when nothing is pending, which lets a test assert that a call
    // was waiting.
    bool answer()
    {
        if (pending.isEmpty())
            return false;
        // Taken out by value before the callback, because the callback may lead to calls being
        // recorded or dismissed and so change the list; the copy also keeps the object alive
        // meanwhile.
        const Call call = pending.takeFirst();
        if (call.kind == QLatin1String("resolve"))
            call.sender->serviceManagerDidResolveObject(this, call.object);
        else if (call.kind == QLatin1String("upload"))
            call.sender->serviceManagerDidUploadDataForAction(
                this, std::static_pointer_cast<GBCloudPrintAction>(call.object));
        else
            call.sender->serviceManagerDidPerformAction(
                this, std::static_pointer_cast<GBCloudPrintAction>(call.object));
        return true;
    }
    bool fail(const platform::ErrorPtr &error)
    {
        if (pending.isEmpty())
            return false;
        const Call call = pending.takeFirst();
        call.sender->serviceManagerDidFailWithError(this, error, {});
        return true;
    }
    // Leaves the call pending, so progress can be reported several times before answer() completes
    // it. With nothing pending it does nothing.
    void sendBytes(quint64 count)
    {
        if (!pending.isEmpty())
            pending.first().sender->serviceManagerDidSendBytes(this, count, pending.first().object);
    }

    // The full history, never shortened; pending holds just the calls not yet answered, failed or
    // dismissed.
    QList<Call> calls;
    QList<Call> pending;

private:
    void record(const Call &call)
    {
        calls.append(call);
        pending.append(call);
    }
};

// Every callback of an owner, as text: "what:operation name[:detail]".
class OperationRecorder : public MPCPOperationDelegate
{
public:
    QStringList events;
    QList<platform::ErrorPtr> errors;
    // Filled together with errors, so equal indexes belong to the same failure. The pointers serve
    // for comparing identity and own nothing.
    QList<MPCPOperation *> failedOperations;
    QList<MPCPOperation *> byteOperations;
    // Runs after its event is recorded, so whatever the hook causes, such as "stopped:Status",
    // comes later in the list.
    std::function<void(MPCPOperation *)> onWillStart;
    // Runs inside the callback, so a test can change a step before the composite decides what
    // comes next.
    std::function<void(MPCPCompositeOperation *, MPCPOperation *)> onDidPerform;

    void operationWillStart(MPCPOperation *operation) override
    {
        events << "willStart:" + operation->name();
        if (onWillStart)
            onWillStart(operation);
    }
    void operationDidFinish(MPCPOperation *operation) override { events << "finished:" + operation->name(); }
    void operationDidStop(MPCPOperation *operation) override { events << "stopped:" + operation->name(); }
    void operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error) override
    {
        events << "failed:" + operation->name();
        errors << error;
        failedOperations << operation;
    }
    void operationDidSendBytes(MPCPOperation *operation, quint64 count) override
    {
        events << QStringLiteral("bytes:%1:%2").arg(operation->name()).arg(count);
        byteOperations << operation;
    }
    void compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation) override
    {
        events << "willPerform:" + operation->name();
    }
    void compositeOperationDidPerformOperation(MPCPCompositeOperation *composite, MPCPOperation *operation) override
    {
        events << "didPerform:" + operation->name();
        if (onDidPerform)
            onDidPerform(composite, operation);
    }
};

// Hands back the same pointer with its derived type, so a step can be created, named and stored in
// one expression.
template <class T> std::shared_ptr<T> named(std::shared_ptr<T> operation, const QString &name)
{
    operation->setName(name);
    return operation;
}

std::shared_ptr<MPCPResolveOperation> resolveStep(const QString &name)
{
    return named(std::make_shared<MPCPResolveOperation>(std::make_shared<GBCloudPrintPrintJobs>()), name);
}

class MPCPOperationTest : public ::testing::Test
{
protected:
    // Declared first, so the manual clock is in place before the client and the recorder are built
    // and outlives them both.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<OperationTestClient> client = std::make_shared<OperationTestClient>();
    OperationRecorder recorder;
};

TEST_F(MPCPOperationTest, AnEmptyCompositeFinishesOneTurnAfterStart)
{
    // No list and an empty list differ: the first gives no composite at all, the second one that
    // starts and finishes without a call.
    EXPECT_EQ(MPCPCompositeOperation::create(std::nullopt), nullptr);
    auto composite = named(MPCPCompositeOperation::create(QList<MPCPOperationPtr>()), "empty");
    ASSERT_NE(composite, nullptr);
    composite->setDelegate(&recorder);
    composite->setServiceManager(client);
    composite->start();
    EXPECT_TRUE(recorder.events.isEmpty());
    clock.advance(0ms);
    EXPECT_EQ(recorder.events, QStringList({ "willStart:empty", "finished:empty" }));
    EXPECT_TRUE(client->calls.isEmpty());
}

TEST_F(MPCPOperationTest, AStopWhenAboutToStartSendsNothing)
{
    auto step = resolveStep("Status");
    step->setServiceManager(client);
    step->setDelegate(&recorder);
    // Stops from within the very callback that announces the start, so the step has to look at its
    // state again after telling the delegate and before calling the client.
    recorder.onWillStart = [](MPCPOperation *operation) { operation->stop(); };
    step->start();
    clock.advance(0ms);
    EXPECT_EQ(recorder.events, QStringList({ "willStart:Status", "stopped:Status" }));
    EXPECT_TRUE(client->calls.isEmpty());
    EXPECT_TRUE(step->isStopped());
}

// The delay comes before the first run as well as between runs, and the next step waits until the
// repeating one is no longer set to repeat.
TEST_F(MPCPOperationTest, ARepeatingStepRunsEveryFiveSecondsUntilItsRepeatsIsCleared)
{
    auto poll = resolveStep("Poll");
    poll->setRepeats(true);
    poll->setDelay(5.0);
    auto next = named(std::make_shared<MPCPActionOperation>(std::make_shared<GBCloudPrintPOSTAction>()), "Next");
    auto composite = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { poll, next }), "chain");
    composite->setDelegate(&recorder);
    composite->setServiceManager(client);
    int polls = 0;
    recorder.onDidPerform = [&](MPCPCompositeOperation *, MPCPOperation *operation) {
        // The third poll clears the flag while it is being reported, which is early enough to
        // prevent a fourth.
        if (operation == poll.get() && ++polls == 3)
            operation->setRepeats(false);
    };
    composite->start();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        clock.advance(4999ms);
        // One millisecond short of the delay, only the earlier rounds have called: 0 in round 1, 2
        // in round 3. The next millisecond brings the round's own call.
        EXPECT_EQ(client->calls.size(), round - 1);
        clock.advance(1ms);
        ASSERT_EQ(client->calls.size(), round);
        EXPECT_EQ(composite->currentOperation(), poll);
        ASSERT_TRUE(client->answer());
    }
    // The action has no delay, so it is due at once: three polls and one action make four calls.
    clock.advance(0ms);
    ASSERT_EQ(client->calls.size(), 4);
    EXPECT_EQ(client->calls.last().kind, "action");
    ASSERT_TRUE(client->answer());
    // Twice the polling interval, enough to show up a poll that was still scheduled.
    clock.advance(10s);
    EXPECT_EQ(client->calls.size(), 4);
    EXPECT_EQ(recorder.events.count("didPerform:Poll"), 3);
    EXPECT_EQ(recorder.events.last(), "finished:chain");
}

TEST_F(MPCPOperationTest, AStopDuringADelayStartsNothing)
{
    auto waiting = resolveStep("Waiting");
    waiting->setDelay(5.0);
    auto composite = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { waiting }), "chain");
    composite->setDelegate(&recorder);
    composite->setServiceManager(client);
    composite->start();
    clock.advance(2s);
    // Two of the five seconds have passed, so the step has not begun; that is why no
    // "willPerform:Waiting" is among the events.
    composite->stop();
    clock.advance(10s);
    EXPECT_TRUE(client->calls.isEmpty());
    EXPECT_EQ(recorder.events, QStringList({ "willStart:chain", "stopped:chain" }));
    EXPECT_TRUE(composite->isStopped());

    // Started again, it runs from the first step.
    composite->start();
    clock.advance(5s);
    EXPECT_EQ(client->calls.size(), 1);
}

TEST_F(MPCPOperationTest, AnInnerFailureReachesTheOwnerAsTheOuterComposite)
{
    auto failing = resolveStep("Failing");
    auto inner = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { failing }), "inner");
    auto after = resolveStep("After");
    auto outer = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { inner, after }), "outer");
    outer->setDelegate(&recorder);
    // Only the outermost composite is given the client, yet the step two levels down calls it, so
    // composites hand it on to their steps.
    outer->setServiceManager(client);
    outer->start();
    clock.advance(0ms);
    ASSERT_EQ(client->calls.size(), 1);
    const auto error = platform::makeError(GBCloudPrintServiceManager::ErrorDomain, 2);
    ASSERT_TRUE(client->fail(error));
    clock.advance(10s);
    // Still one call after ten seconds: the failure ends the chain and "After" is never started.
    EXPECT_EQ(client->calls.size(), 1);
    ASSERT_EQ(recorder.failedOperations.size(), 1);
    EXPECT_EQ(recorder.failedOperations.value(0), outer.get());
    // The same error object arrives, not a wrapped or translated one.
    EXPECT_EQ(recorder.errors.value(0), error);
    // Steps of the nested composite are told with it.
    EXPECT_EQ(recorder.events,
        QStringList({ "willStart:outer", "willPerform:inner", "willPerform:Failing", "failed:outer" }));
}

// Unlike a failure, which the owner gets in the name of the outer composite, progress passes
// through both levels naming the step that sends the data.
TEST_F(MPCPOperationTest, UploadProgressNamesTheUploadStep)
{
    auto upload = named(
        std::make_shared<MPCPUploadActionOperation>(std::make_shared<GBCloudPrintPUTAction>(), "data"), "Upload");
    auto inner = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { upload }), "inner");
    auto outer = named(std::make_shared<MPCPCompositeOperation>(QList<MPCPOperationPtr> { inner }), "outer");
    outer->setDelegate(&recorder);
    outer->setServiceManager(client);
    outer->start();
    clock.advance(0ms);
    client->sendBytes(2);
    client->sendBytes(4);
    ASSERT_TRUE(client->answer());
    clock.advance(0ms);
    EXPECT_EQ(recorder.byteOperations, QList<MPCPOperation *>({ upload.get(), upload.get() }));
    EXPECT_TRUE(recorder.events.contains("bytes:Upload:4"));
    EXPECT_EQ(recorder.events.last(), "finished:outer");
}

// Each step lacks something: an object or action or, for the upload, the data, since its action is
// given but the byte array is empty. They fail before the client is called, with the operations'
// own error domain.
TEST_F(MPCPOperationTest, AStepWithoutWhatItsCallNeedsFails)
{
    const MPCPOperationPtr steps[] = {
        std::make_shared<MPCPResolveOperation>(),
        std::make_shared<MPCPCreateOperation>(),
        std::make_shared<MPCPUpdateOperation>(),
        std::make_shared<MPCPActionOperation>(),
        std::make_shared<MPCPUploadActionOperation>(std::make_shared<GBCloudPrintPUTAction>(), QByteArray()),
        std::make_shared<MPCPDownloadActionOperation>(),
    };
    for (const auto &step : steps) {
        step->setServiceManager(client);
        step->setDelegate(&recorder);
        step->start();
    }
    clock.advance(0ms);
    EXPECT_TRUE(client->calls.isEmpty());
    ASSERT_EQ(recorder.errors.size(), 6);
    // as_const keeps the range-for from detaching the shared Qt list.
    for (const auto &error : std::as_const(recorder.errors)) {
        EXPECT_EQ(error->domain(), "MPCPOperationErrorDomain");
        EXPECT_EQ(error->code(), -999);
        EXPECT_TRUE(error->userInfo().isEmpty());
    }
}

// Against the stand-in: the real client, the network awaited on its signals.
class MPCPOperationServiceTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // signed out.
        ASSERT_FALSE(signIn().isEmpty());
        client = std::make_shared<GBCloudPrintServiceManager>(standIn().baseURL());
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down; as a member it would otherwise live on
        // until the fixture's destructor.
        client.reset();
        CloudPrintServiceFixture::TearDown();
    }

    // A job with one document, created on the service.
    std::shared_ptr<GBCloudPrintPrintJobDocument> createdDocument()
    {
        auto job = std::make_shared<GBCloudPrintPrintJob>();
        auto documents = std::make_shared<GBCloudPrintPrintJobDocuments>();
        auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
        auto description = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
        description->setName(QStringLiteral("photo.pdf"));
        document->setDocumentDescription(description);
        documents->setElements({ document });
        job->setDocuments(documents);
        auto create = named(std::make_shared<MPCPCreateOperation>(job), "Submit");
        create->setServiceManager(client);
        create->setDelegate(&recorder);
        create->start();
        clock.advance(0ms);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(waitFor("finished:Submit"));
        // Only the document is returned, so the list keeps its job alive for the rest of the test.
        m_jobs.append(job);
        // Read back from the job, so the caller gets the document it holds after the service's
        // answer, or null if it holds none.
        return job->documents()->elements().value(0);
    }

    // Looks through the whole history, so an event left from an earlier run satisfies it at once;
    // clear the events before running an operation of the same name again.
    bool waitFor(const QString &event)
    {
        return testsupport::waitUntil([&] { return recorder.events.contains(event); });
    }
    QList<QByteArray> pathsSince(int count)
    {
        QList<QByteArray> paths;
        for (const HttpRequest &request : requestsSince(count))
            paths << request.method + " " + request.target;
        return paths;
    }

    std::shared_ptr<GBCloudPrintServiceManager> client;
    OperationRecorder recorder;
    QList<std::shared_ptr<GBCloudPrintPrintJob>> m_jobs;
};

TEST_F(MPCPOperationServiceTest, APreviewIsCreatedPolledEveryFiveSecondsAndDownloaded)
{
    standIn().setPreviewStates({ "Processing", "Processing", "Completed" });
    const auto document = createdDocument();
    ASSERT_NE(document, nullptr);
    auto preview = named(std::make_shared<MPCPPreviewOperation>(document), "Preview");
    preview->setServiceManager(client);
    preview->setDelegate(&recorder);
    // Counted after the document was submitted, so that request is not among those compared below.
    const int before = requestCount();
    preview->start();
    clock.advance(0ms);
    ASSERT_TRUE(waitFor("didPerform:CreatePreview"));
    EXPECT_EQ(document->documentPreview(), preview->printPreview());
    // The preview lives under its document, yet its body is a document of its own.
    EXPECT_TRUE(requestsSince(before).value(0).body.contains(
        "<ns1:PrintPreview xmlns:ns1=\"" + GBCloudPrint::NamespaceURI.toUtf8() + "\">"))
        << requestsSince(before).value(0).body.constData();
    for (int poll = 1; poll <= 3; ++poll) {
        SCOPED_TRACE(poll);
        clock.advance(4999ms);
        // The creating POST plus the polls already made: 1 + 0 in round 1, 1 + 2 in round 3.
        EXPECT_EQ(requestCount() - before, poll);
        clock.advance(1ms);
        // The next delay starts only when the answer has been handled, so the clock must not move
        // on before that.
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.events.count("didPerform:GetStatus") == poll; }));
    }
    clock.advance(0ms);
    ASSERT_TRUE(waitFor("finished:Preview"));
    // Numbered by the stand-in in the order of the process's tests.
    const QByteArray create = document->documentDescription()->preview()->URI().toUtf8();
    const QByteArray status = preview->printPreview()->statusURI()->URI().toUtf8();
    // Cuts the seven characters of "status/" off the end and puts "file.pdf" in their place, so
    // the file is expected next to the status.
    const QByteArray file = status.chopped(QByteArray("status/").size()) + "file.pdf";
    const QByteArray elements = preview->printPreview()->processingElementsURI()->URI().toUtf8();
    EXPECT_EQ(pathsSince(before),
        QList<QByteArray>({ "POST " + create, "GET " + status, "GET " + status, "GET " + status, "GET " + file }));
    EXPECT_EQ(testsupport::readFile(preview->outputFilePath()), testsupport::CloudServiceStandIn::previewPDF());
    // The downloaded file stays on disk after the operation, so the test deletes it.
    QFile::remove(preview->outputFilePath());

    // Started again: the preview the document holds gets its processing elements updated.
    recorder.events.clear();
    const int again = requestCount();
    // A single state suffices, as the first poll already finds the preview completed.
    standIn().setPreviewStates({ "Completed" });
    preview->start();
    clock.advance(0ms);
    ASSERT_TRUE(waitFor("didPerform:UpdateProcessingElements"));
    clock.advance(5s);
    ASSERT_TRUE(waitFor("didPerform:GetStatus"));
    clock.advance(0ms);
    ASSERT_TRUE(waitFor("finished:Preview"));
    const QList<HttpRequest> requests = requestsSince(again);
    // No POST this time: the elements are sent with PUT to the existing preview, followed by one
    // poll and the download.
    EXPECT_EQ(pathsSince(again), QList<QByteArray>({ "PUT " + elements, "GET " + status, "GET " + file }));
    // Written as a document of its own: the namespace declared on its root.
    EXPECT_TRUE(requests.value(0).body.contains(
        "<ns1:PreviewProcessingElements xmlns:ns1=\"" + GBCloudPrint::NamespaceURI.toUtf8() + "\">"));
    EXPECT_TRUE(requests.value(0).body.contains("<ns1:Type>PDF</ns1:Type>"));
    QFile::remove(preview->outputFilePath());
}

TEST_F(MPCPOperationServiceTest, APreviewThatEndsWithoutBeingCompletedGoesOnToADownloadWithoutALink)
{
    // The service answers such a status without a link to a file: the download step cannot build
    // its request and fails with the client's -1; nothing is fetched.
    for (const char *end : { "Cancelled", "Aborted" }) {
        SCOPED_TRACE(end);
        // Without this the second round would find "finished:Submit" and "failed:Preview" of the
        // first and go on before its own requests were answered.
        recorder.events.clear();
        recorder.errors.clear();
        standIn().setPreviewStates({ QString::fromLatin1(end) });
        const auto document = createdDocument();
        auto preview = named(std::make_shared<MPCPPreviewOperation>(document), "Preview");
        preview->setServiceManager(client);
        preview->setDelegate(&recorder);
        const int before = requestCount();
        preview->start();
        clock.advance(0ms);
        ASSERT_TRUE(waitFor("didPerform:CreatePreview"));
        clock.advance(5s);
        ASSERT_TRUE(waitFor("didPerform:GetStatus"));
        clock.advance(0ms);
        ASSERT_TRUE(waitFor("failed:Preview"));
        EXPECT_TRUE(recorder.events.contains("willPerform:DownloadPreview"));
        // The creating POST and one status GET: both end states stop the polling at once, and the
        // download step adds no request.
        EXPECT_EQ(requestCount() - before, 2);
        EXPECT_EQ(recorder.errors.value(0)->domain(), GBCloudPrintServiceManager::ErrorDomain);
        EXPECT_EQ(recorder.errors.value(0)->code(), -1);
        EXPECT_TRUE(preview->outputFilePath().isEmpty());
    }
}

TEST_F(MPCPOperationServiceTest, AReleasedRunningStepCallsBackNothing)
{
    auto step = named(std::make_shared<MPCPResolveOperation>(std::make_shared<GBCloudPrintPrintJobs>()), "Jobs");
    step->setServiceManager(client);
    step->setDelegate(&recorder);
    // Holding the answer back makes sure the request is under way, and not yet finished, when the
    // step is released.
    standIn().server().setHoldResponses(true);
    step->start();
    clock.advance(0ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 1; }));
    // Drops the test's only reference while the client still has a request open for this sender.
    step.reset();
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    // Waits until the client is idle, so the check comes after the point where a late answer would
    // have reached the recorder. Releasing is silent: not even "stopped:Jobs" is reported.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client->hasNetworkActivity(); }));
    EXPECT_EQ(recorder.events, QStringList({ "willStart:Jobs" }));
}

} // namespace
