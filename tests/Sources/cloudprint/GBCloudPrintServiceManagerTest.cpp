#include "CloudPrintClientTestSupport.h"
#include "CloudPrintTestSupport.h"

#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintPrintJobs.h"

#include "Sources/shell/GBCloudPrintServiceManagerNotifications.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/StandardPaths.h"

#include "LocalHttpServer.h"
#include "LoopThread.h"

#include <QtCore/QFileInfo>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <sched.h>

namespace {

using cloudprinttest::ClientSenderRecorder;
using testsupport::HttpRequest;

class GBCloudPrintServiceManagerTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    std::unique_ptr<GBCloudPrintServiceManager> makeClient(const QUrl &base = {})
    {
        return std::make_unique<GBCloudPrintServiceManager>(base.isEmpty() ? standIn().baseURL() : base);
    }

    // Builds a job as it looks before the service knows it: a name and its documents in the given
    // order, but no link and no actions. Those arrive with the answer to createObject(). The "&"
    // in the name makes the body depend on correct escaping.
    static std::shared_ptr<GBCloudPrintPrintJob> newJob(const QStringList &documentNames)
    {
        auto job = std::make_shared<GBCloudPrintPrintJob>();
        auto description = std::make_shared<GBCloudPrintPrintJobDescription>();
        description->setName(QStringLiteral("Report & notes"));
        job->setJobDescription(description);
        auto documents = std::make_shared<GBCloudPrintPrintJobDocuments>();
        QList<std::shared_ptr<GBCloudPrintPrintJobDocument>> list;
        for (const QString &name : documentNames) {
            auto document = std::make_shared<GBCloudPrintPrintJobDocument>();
            auto documentDescription = std::make_shared<GBCloudPrintPrintJobDocumentDescription>();
            documentDescription->setName(name);
            document->setDocumentDescription(documentDescription);
            list.append(document);
        }
        documents->setElements(list);
        job->setDocuments(documents);
        return job;
    }

    // Runs the loop until the sender heard of every call it made.
    static bool waitForCalls(const ClientSenderRecorder &recorder, qsizetype count)
    {
        // The test is for at least this many calls, so a surplus call does not show here; tests
        // that care compare the whole list afterwards. The result is false if the count is not
        // reached, which is why callers assert it.
        return testsupport::waitUntil([&] { return recorder.calls.size() >= count; });
    }

    static std::shared_ptr<GBCloudPrintPrintJobDocument> documentAt(const GBCloudPrintPrintJob &job, int index)
    {
        // An index past the end gives a null pointer and no crash, but the job must have its
        // document list set.
        return job.documents()->elements().value(index);
    }
};

TEST_F(GBCloudPrintServiceManagerTest, EachKindOfCallAsTheServiceReceivesIt)
{
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    auto client = makeClient();
    ClientSenderRecorder sender;
    // Taken after signing in, so that the requests of the sign-in are not counted among the six
    // below.
    const int before = requestCount();

    // Create: the job as a document of its own, answered with "Location", links and actions.
    auto job = newJob({ QStringLiteral("a.pdf"), QStringLiteral("b.pdf") });
    // Written before the call because the answer fills the same job object with a link and
    // actions. Written afterwards, the document would no longer be what was sent.
    const QByteArray expectedBody = job->XMLData();
    client->createObject(job, &sender);
    ASSERT_TRUE(waitForCalls(sender, 1));
    ASSERT_EQ(sender.calls.value(0), "created") << standIn().lastRefusal().toStdString();
    ASSERT_NE(job->link(), nullptr);
    // The stand-in numbers the jobs of the whole process; "Location" named the service's address.
    const QByteArray jobPath = job->link()->href().toUtf8();
    EXPECT_EQ(jobPath, "/jobs/printjobs/" + QByteArray::number(standIn().printJobs().size()) + "/");
    ASSERT_NE(documentAt(*job, 1), nullptr);
    // The second document is chosen so that a mix-up of documents would show: index 1 here is
    // "documents/2/data" in the path and uploads.value(1) at the service.
    const auto sink = documentAt(*job, 1)->documentDescription()->upload();
    ASSERT_NE(sink, nullptr);

    // Upload, print, status, cancel, the account's job list; one after the other.
    const QByteArray bytes = QByteArray("%PDF-1.4 second document\n").repeated(40);
    auto status = std::make_shared<GBCloudPrintPrintJobStatus>();
    // The status gets its path from its parent, so it has to hang under the job before it can be
    // resolved.
    job->setStatus(status);
    // Each call is wrapped so that it starts, and reads its action from the job, only when its
    // turn comes in the loop below.
    const std::function<void()> calls[] = {
        [&] { client->performUploadAction(sink, bytes, &sender); },
        [&] { client->performAction(job->print(), &sender); },
        [&] { client->resolveObject(status, &sender); },
        [&] { client->performAction(job->cancel(), &sender); },
        [&] { client->retriveObjectOfClass(GBCloudPrintObjectClass::of<GBCloudPrintPrintJobs>(), &sender); },
    };
    for (const auto &call : calls) {
        call();
        // The awaited size is computed after call() has returned. This works because the sender is
        // told later, from the event loop; a result delivered inside the call would already be
        // counted and the wait would be for one call too many.
        ASSERT_TRUE(waitForCalls(sender, sender.calls.size() + 1));
    }
    EXPECT_EQ(sender.calls, QStringList({ "created", "uploaded", "performed", "resolved", "performed", "retrieved" }))
        << standIn().lastRefusal().toStdString();
    EXPECT_EQ(status->state(), "Pending");
    // The last call was given a class and no object, so the client has to make the list itself. It
    // is the sixth object the sender received.
    ASSERT_NE(std::dynamic_pointer_cast<GBCloudPrintPrintJobs>(sender.objects.value(5)), nullptr);
    // The last progress value must be the full size of the uploaded body, 1000 bytes.
    EXPECT_EQ(sender.sentBytes.value(sender.sentBytes.size() - 1), quint64(bytes.size()));

    const QList<HttpRequest> requests = requestsSince(before);
    ASSERT_EQ(requests.size(), 6);
    // One row per request, in the order of the calls above. Calls that expect an object back name
    // its type after application/xml in Accept, while actions ask for plain application/xml. An
    // empty contentType means that the header is not compared, not that it must be missing.
    struct Expected
    {
        QByteArray method, path, accept, contentType;
    } expected[] = {
        { "POST", "/jobs/printjobs/", "application/xml,application/com.nq.orvio.common.PrintJob+xml",
            "application/com.nq.orvio.common.PrintJob+xml" },
        { "PUT", jobPath + "documents/2/data", "application/xml", "" },
        { "POST", jobPath + "print", "application/xml", "" },
        { "GET", jobPath + "status/", "application/xml,application/com.nq.orvio.common.PrintJobStatus+xml", "" },
        { "PUT", jobPath + "cancel", "application/xml", "" },
        { "GET", "/jobs/printjobs/", "application/xml,application/com.nq.orvio.common.PrintJobs+xml", "" },
    };
    QStringList nonces;
    for (int i = 0; i < 6; ++i) {
        const HttpRequest &request = requests.at(i);
        SCOPED_TRACE(request.method.toStdString() + " " + request.target.toStdString());
        EXPECT_EQ(request.method, expected[i].method);
        EXPECT_EQ(request.target, expected[i].path);
        EXPECT_EQ(request.header("Accept"), expected[i].accept);
        if (!expected[i].contentType.isEmpty()) {
            EXPECT_EQ(request.header("Content-Type"), expected[i].contentType);
        }
        EXPECT_EQ(request.header("User-Agent"), "Toolwright");
        EXPECT_EQ(request.header("X-Orvio-Client-API-Version"), "1.04");
        EXPECT_EQ(tokenOf(request), token);
        nonces << testsupport::CloudServiceStandIn::parseAuthorization(request.header("Authorization"))
                      .parameters.value(QStringLiteral("oauth_nonce"));
    }
    EXPECT_TRUE(cloudprinttest::sameBytes(expectedBody, requests.at(0).body));
    EXPECT_EQ(requests.at(1).body, bytes);
    EXPECT_EQ(requests.at(1).header("Content-Length"), QByteArray::number(bytes.size()));
    // Printing is a POST and cancelling a PUT, yet both go out without a body, as the two GET
    // requests do.
    for (int i : { 2, 3, 4, 5 })
        EXPECT_TRUE(requests.at(i).body.isEmpty()) << i;
    // A header of its own for every request.
    nonces.removeDuplicates();
    // Duplicates were removed just before, so six are left only if every request was signed with a
    // nonce of its own.
    EXPECT_EQ(nonces.size(), 6);
    // The newest record is the job created in this test, whatever earlier tests have left behind.
    const auto record = standIn().printJobs().constLast();
    EXPECT_EQ(record.uploads.value(1), bytes);
    EXPECT_TRUE(record.printed);
    EXPECT_TRUE(record.cancelled);
}

TEST_F(GBCloudPrintServiceManagerTest, UpdateSendsTheResourceAndCreateWithoutLocationKeepsNoLink)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto client = makeClient();
    ClientSenderRecorder sender;
    auto job = newJob({ QStringLiteral("a.pdf") });
    client->createObject(job, &sender);
    ASSERT_TRUE(waitForCalls(sender, 1));
    const auto previewURI = documentAt(*job, 0)->documentDescription()->preview();
    ASSERT_NE(previewURI, nullptr);

    // The preview's answer carries no "Location": no link.
    auto preview = std::make_shared<GBCloudPrintPrintPreview>();
    // The address for the new preview comes from the preview action that the service put on the
    // document when the job was created.
    preview->setURI(previewURI->URI());
    auto elements = std::make_shared<GBCloudPrintPrintPreviewProcessingElements>();
    elements->setPreviewType(QStringLiteral("PDF"));
    preview->setProcessingElements(elements);
    client->createObject(preview, &sender);
    ASSERT_TRUE(waitForCalls(sender, 2));
    ASSERT_EQ(sender.calls.value(1), "created") << standIn().lastRefusal().toStdString();
    EXPECT_EQ(preview->link(), nullptr);
    // This address also came with the answer, and the update below depends on it.
    ASSERT_NE(preview->processingElementsURI(), nullptr);

    const int before = requestCount();
    // The elements are sent to their own URI, so it has to be set before updateObject() is called.
    elements->setURI(preview->processingElementsURI()->URI());
    elements->setPreviewImageShortEdgeWidth(QStringLiteral("Large"));
    // Sent as a document of its own, the namespace declared on its root, although it lives
    // under its preview.
    ASSERT_EQ(elements->parent(), preview.get());
    elements->setParent(nullptr);
    const QByteArray expected = elements->XMLData();
    // The parent goes back in before the call, so that the client is tested with elements that
    // still live under their preview and has to produce the standalone document by itself.
    elements->setParent(preview.get());
    client->updateObject(elements, &sender);
    ASSERT_TRUE(waitForCalls(sender, 3));
    EXPECT_EQ(sender.calls.value(2), "updated");
    const QList<HttpRequest> requests = requestsSince(before);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.at(0).method, "PUT");
    // The URI is a bare path, as the next check confirms, so it can be compared directly with the
    // target of the request.
    EXPECT_EQ(requests.at(0).target, elements->URI().toUtf8());
    EXPECT_TRUE(elements->URI().startsWith("/previews/"));
    EXPECT_TRUE(cloudprinttest::sameBytes(expected, requests.at(0).body));
}

TEST_F(GBCloudPrintServiceManagerTest, SignedOutEveryCallFailsAtOnceAndNothingIsSent)
{
    // The same seven calls run in two states, before any sign-in and after a sign-out. An ASSERT
    // leaves only this lambda, so the second run takes place even if the first one stopped early.
    const auto run = [&](const char *when) {
        SCOPED_TRACE(when);
        auto client = makeClient();
        ClientSenderRecorder sender;
        const int before = requestCount();
        auto job = newJob({ QStringLiteral("a.pdf") });
        auto action = std::make_shared<GBCloudPrintPOSTAction>();
        // The path is written by hand because, signed out, no job can be created that would supply
        // an action.
        action->setURI(QStringLiteral("/jobs/printjobs/1/print"));
        client->createObject(job, &sender);
        client->resolveObject(job, &sender);
        client->updateObject(job, &sender);
        client->performAction(action, &sender);
        client->performUploadAction(action, "bytes", &sender);
        client->performDownloadAction(action, &sender);
        client->retriveObjectOfClass(GBCloudPrintObjectClass::of<GBCloudPrintPrintJobs>(), &sender);
        // Before any call returned.
        ASSERT_EQ(sender.errors.size(), 7);
        for (const auto &error : std::as_const(sender.errors)) {
            EXPECT_EQ(error->domain(), "CloudPrintDomain");
            // Code 0 comes with the request that could not be signed. This tells the case apart
            // from a missing address or path, which gives code -1 and no user info at all.
            EXPECT_EQ(error->code(), 0);
            EXPECT_TRUE(error->userInfo().value(GBCloudPrintServiceManager::HTTPRequestErrorKey).isValid());
        }
        // The first failure belongs to createObject(), and its info must lead back to the very job
        // that was passed in.
        EXPECT_EQ(sender.failureInfos.value(0).value("object").value<std::shared_ptr<GBCloudPrintObject>>(), job);
        EXPECT_FALSE(client->hasNetworkActivity());
        // The condition never holds, so this simply turns the loop for a while and gives a request
        // sent late the chance to show up in the count.
        testsupport::waitUntil([] { return false; }, 50);
        EXPECT_EQ(requestCount(), before);
    };
    run("before sign-in");
    ASSERT_FALSE(signIn().isEmpty());
    center().invalidate();
    run("after sign-out");
}

TEST_F(GBCloudPrintServiceManagerTest, AClientOnAWorkerThreadSendsTheTokenOfALaterSignIn)
{
    testsupport::LoopThread worker;
    std::shared_ptr<GBCloudPrintServiceManager> workerClient;
    // Started without waiting, so that this thread keeps turning its loop while the client is made
    // on the worker.
    worker.loop()->perform([&] { workerClient = GBCloudPrintServiceManager::defaultServiceManager(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return workerClient != nullptr; }));
    const auto mainClient = GBCloudPrintServiceManager::defaultServiceManager();
    // Asking again on the same thread gives the same client, and the worker's thread has a
    // different one.
    EXPECT_EQ(mainClient, GBCloudPrintServiceManager::defaultServiceManager());
    EXPECT_NE(mainClient, workerClient);
    EXPECT_FALSE(workerClient->isAvailable());
    // Its queue is made, and served, on the thread that first uses it.
    quint64 workerLimit = 0;
    worker.loop()->performAndWait([&] { workerLimit = workerClient->requestScheduler().maxAllowedConnectionCount(); });
    EXPECT_EQ(workerLimit, 5u);
    EXPECT_EQ(mainClient->requestScheduler().maxAllowedConnectionCount(), 5u);

    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    // The client was made before the sign-in and must notice it without being made anew.
    EXPECT_TRUE(workerClient->isAvailable());
    ClientSenderRecorder sender;
    const int before = requestCount();
    auto list = std::make_shared<GBCloudPrintPrintJobs>();
    std::atomic<bool> heard { false };
    QThread *heardOn = nullptr;
    // Records the calls as its base does, and also the thread they arrive on. It is called on the
    // worker while the test waits on this thread, so the end is signalled through an atomic.
    class ThreadNoting : public ClientSenderRecorder
    {
    public:
        std::atomic<bool> *done = nullptr;
        QThread **thread = nullptr;
        void serviceManagerDidResolveObject(
            GBCloudPrintServiceManager *m, const std::shared_ptr<GBCloudPrintObject> &o) override
        {
            ClientSenderRecorder::serviceManagerDidResolveObject(m, o);
            *thread = QThread::currentThread();
            // Stored last: once the waiting thread sees true, the recorded call and the thread
            // pointer, which are not atomic themselves, are complete and can be read.
            done->store(true);
        }
        void serviceManagerDidFailWithError(
            GBCloudPrintServiceManager *m, const platform::ErrorPtr &e, const QVariantMap &i) override
        {
            ClientSenderRecorder::serviceManagerDidFailWithError(m, e, i);
            // A failure ends the wait as well, so the test reports "failed" and does not just run
            // out of time.
            done->store(true);
        }
    } noting;
    noting.done = &heard;
    noting.thread = &heardOn;
    worker.loop()->perform([&] { workerClient->resolveObject(list, &noting); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.load(); }));
    // An empty task to wait for. When it has run, the worker is done with the callback that set
    // the flag.
    worker.loop()->performAndWait([] {});
    EXPECT_EQ(noting.calls, QStringList({ "resolved" })) << standIn().lastRefusal().toStdString();
    EXPECT_EQ(heardOn, worker.thread());
    const QList<HttpRequest> requests = requestsSince(before);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(tokenOf(requests.at(0)), token);
    // Dropped on the worker, the thread on which its request queue was made and served.
    worker.loop()->performAndWait([&] { workerClient.reset(); });
}

TEST_F(GBCloudPrintServiceManagerTest, AtMostFiveRequestsRunAtOnce)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto client = makeClient();
    ClientSenderRecorder sender;
    const int before = requestCount();
    standIn().server().setHoldResponses(true);
    // Seven calls are two more than the limit, so two have to wait in the client's queue.
    for (int i = 0; i < 7; ++i)
        client->retriveObjectOfClass(GBCloudPrintObjectClass::of<GBCloudPrintPrintJobs>(), &sender);
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 5; }));
    // Reaching five is not enough; the loop turns on for a while so that a sixth request would
    // have time to arrive.
    testsupport::waitUntil([] { return false; }, 100);
    EXPECT_EQ(standIn().server().heldCount(), 5);
    EXPECT_EQ(requestCount() - before, 5);
    // Holding has to end before the release. Otherwise the two waiting requests, sent as soon as
    // places become free, would be held in their turn.
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    ASSERT_TRUE(waitForCalls(sender, 7));
    EXPECT_EQ(sender.calls.count("retrieved"), 7);
}

TEST_F(GBCloudPrintServiceManagerTest, PathsAgainstTheBaseAddress)
{
    // The base has a path of its own. By the ordinary rules for URLs "/jobs/printjobs/" would
    // replace it and lose "service", but here a path with a leading "/" is placed beneath the base
    // just like one without.
    const QUrl base("https://cloud.example/service/");
    struct
    {
        QString path;
        QUrl base;
        QString expected;
    } cases[] = {
        { "/jobs/printjobs/", base, "https://cloud.example/service/jobs/printjobs/" },
        { "jobs/printjobs/", base, "https://cloud.example/service/jobs/printjobs/" },
        { "jobs/printjobs/?Page=2", base, "https://cloud.example/service/jobs/printjobs/?Page=2" },
        // Without a final "/" the base loses its last segment.
        { "jobs/", QUrl("https://cloud.example/service"), "https://cloud.example/jobs/" },
        { "https://elsewhere.example/x", base, "https://elsewhere.example/x" },
        { "", base, "" },
        { "/jobs/", QUrl(), "" },
    };
    // An empty path, or a missing base, gives an empty address and not the base itself or half an
    // address.
    for (const auto &c : cases)
        EXPECT_EQ(GBCPHTTPRequest::URLWithEntryPoint(c.path, c.base).toString(), c.expected) << c.path.toStdString();
}

TEST_F(GBCloudPrintServiceManagerTest, WithoutAnAddressOrAPathNoRequestIsMade)
{
    ASSERT_FALSE(signIn().isEmpty());
    const int before = requestCount();
    // No configured address: nothing goes to a placeholder that would reach this machine.
    auto unconfigured = std::make_unique<GBCloudPrintServiceManager>(QUrl());
    // Signed in and with a proper address, so each failure of this client comes from the missing
    // object, action, class or path.
    auto configured = makeClient();
    ClientSenderRecorder sender;
    unconfigured->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &sender);
    configured->resolveObject(std::make_shared<GBCloudPrintPrintJobStatus>(), &sender); // no parent: no path
    configured->resolveObject(nullptr, &sender);
    configured->performAction(nullptr, &sender);
    configured->performUploadAction(std::make_shared<GBCloudPrintPUTAction>(), QByteArray(), &sender);
    configured->retriveObjectOfClass({}, &sender);
    // Six calls, six errors, and the loop has not been turned: they are reported before the calls
    // return.
    ASSERT_EQ(sender.errors.size(), 6);
    for (const auto &error : std::as_const(sender.errors)) {
        // No request was ever built, so there is none to put into the user info.
        EXPECT_EQ(error->code(), -1);
        EXPECT_TRUE(error->userInfo().isEmpty());
        EXPECT_TRUE(sender.failureInfos.value(0).isEmpty());
    }
    EXPECT_EQ(requestCount(), before);
}

TEST_F(GBCloudPrintServiceManagerTest, FailuresAndTheSignInNotification)
{
    ASSERT_FALSE(signIn().isEmpty());
    QList<platform::ErrorPtr> OAuthErrors;
    const void *posters[1] = { nullptr };
    // The observer writes to this test's locals by reference, and it is registered under the
    // fixture, the key by which it is removed at the end.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kGBCloudPrintServiceManagerDidGetOAuthErrorNotification, [&](const platform::Notification &notification) {
            OAuthErrors
                << notification.userInfo.value(GBCloudPrintServiceManagerOAuthErrorKey).value<platform::ErrorPtr>();
            posters[0] = notification.object;
        });
    auto client = makeClient();
    const QByteArray listPath = testsupport::CloudServiceStandIn::PrintJobsPath;

    // Each row prepares one kind of failure and lists what must be reported. A refusal by status
    // gives code 2 with the response attached, and only 400 and 401 also post the sign-in
    // notification, with codes -1001 and -1002. A 200 with an unreadable or empty body gives code
    // 0 without a response.
    struct Case
    {
        const char *name;
        std::function<void()> script;
        qint64 code;
        qint64 OAuthCode; // 0: no notification
        int status; // of the response under "HTTPResponseErrorKey"; 0: none
    } cases[] = {
        { "400",
            [&] {
                standIn().failNext(listPath, { 400, "Bad request" });
            },
            2, -1001, 400 },
        { "expired token", [&] { standIn().setTokensExpired(true); }, 2, -1002, 401 },
        { "500",
            [&] {
                standIn().failNext(listPath, { 500, "Broken" });
            },
            2, 0, 500 },
        { "2xx without XML",
            [&] {
                standIn().failNext(listPath, { 200, "not xml" });
            },
            0, 0, 0 },
        { "2xx without body",
            [&] {
                standIn().failNext(listPath, { 200, "" });
            },
            0, 0, 0 },
        { "offline",
            [&] {
                standIn().failNext(listPath, { 500, "Broken" });
                setOnline(false);
            },
            -1009, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OAuthErrors.clear();
        // Runs right before the call because the prepared answer applies to the next request for
        // that path.
        c.script();
        ClientSenderRecorder sender;
        const int before = requestCount();
        client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &sender);
        ASSERT_TRUE(waitForCalls(sender, 1));
        ASSERT_EQ(sender.calls, QStringList({ "failed" }));
        const platform::ErrorPtr error = sender.errors.value(0);
        EXPECT_EQ(error->domain(), "CloudPrintDomain");
        EXPECT_EQ(error->code(), c.code);
        const auto response
            = error->userInfo().value(GBCloudPrintServiceManager::HTTPResponseErrorKey).value<GBHTTPResponsePtr>();
        // The failing address is checked only together with a response, that is, for the rows
        // where the service refused the request.
        if (c.status) {
            ASSERT_NE(response, nullptr);
            EXPECT_EQ(response->statusCode(), c.status);
            EXPECT_EQ(error->userInfo().value(GBCloudPrintServiceManager::FailingURLErrorKey).toUrl().path(),
                QString::fromLatin1(listPath));
        } else {
            EXPECT_EQ(response, nullptr);
        }
        if (c.OAuthCode) {
            ASSERT_EQ(OAuthErrors.size(), 1);
            EXPECT_EQ(OAuthErrors.value(0)->domain(), "kMPOAuthCenterErrorDomain");
            EXPECT_EQ(OAuthErrors.value(0)->code(), c.OAuthCode);
            // Listeners can tell from the posting object which client the sign-in problem belongs
            // to; only the address is compared.
            EXPECT_EQ(posters[0], client.get());
        } else {
            EXPECT_TRUE(OAuthErrors.isEmpty());
        }
        // Nothing is sent again.
        testsupport::waitUntil([] { return false; }, 50);
        EXPECT_EQ(requestCount() - before, 1);
        // Both switches are put back after every row, whichever one it used, so that a row does
        // not influence the next.
        standIn().setTokensExpired(false);
        setOnline(true);
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(GBCloudPrintServiceManagerTest, ARefusedConnectionReportsItsOwnCode)
{
    ASSERT_FALSE(signIn().isEmpty());
    quint16 closedPort = 0;
    {
        testsupport::LocalHttpServer gone;
        // The server is gone at the end of this block. Its port was free to use a moment ago and
        // now has nobody listening, so a connection to it is refused.
        closedPort = gone.port();
    }
    auto client = makeClient(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));
    ClientSenderRecorder sender;
    client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &sender);
    ASSERT_TRUE(waitForCalls(sender, 1));
    ASSERT_EQ(sender.errors.size(), 1);
    // Unlike a host without a route, a refused connection keeps the code of the connection error.
    EXPECT_EQ(sender.errors.value(0)->code(), platform::URLError::CannotConnectToHost);
    EXPECT_TRUE(sender.errors.value(0)->userInfo().value(GBCloudPrintServiceManager::HTTPRequestErrorKey).isValid());
}

// A network where the route to 192.0.2.0/24 says "unreachable", on this thread alone (its own
// network namespace, with nothing but loopback): a connection there fails at once with the
// system's EHOSTUNREACH, and no packet leaves. Only root may make one.
bool enterNetworkWithoutARoute(QString *why)
{
    // Moves only the calling thread, and nothing here moves it back, so this has to be called on a
    // thread that is given up afterwards.
    if (unshare(CLONE_NEWNET) != 0) {
        *why = QStringLiteral("no network namespace of its own: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Children started from this thread share its namespace.
    for (const QStringList &arguments :
        { QStringList { "link", "set", "lo", "up" }, QStringList { "route", "add", "unreachable", "192.0.2.0/24" } }) {
        // The commands run in this order: the loopback interface, which is down in a new
        // namespace, is brought up, and then the unreachable route is added.
        const testsupport::ProcessResult run = testsupport::runProcess(QStringLiteral("ip"), arguments);
        if (!run.ok) {
            *why = QStringLiteral("ip %1 failed: %2").arg(arguments.join(' '), QString::fromLocal8Bit(run.err));
            return false;
        }
    }
    return true;
}

// A host the system has no route to is the service being out of reach: code 1 with the advice to
// check the network, the connection's own error beneath.
TEST_F(GBCloudPrintServiceManagerTest, AHostWithoutARouteIsUnreachable)
{
    ASSERT_FALSE(signIn().isEmpty());
    testsupport::LoopThread worker;
    QString why;
    bool entered = false;
    // Waiting is fine here because the worker needs nothing from this thread yet. Once a client is
    // involved, the steps below use perform() and keep this loop turning.
    worker.loop()->performAndWait([&] { entered = enterNetworkWithoutARoute(&why); });
    if (!entered)
        GTEST_SKIP() << qPrintable(why);
    // Sets its flag for either outcome, after the base class has recorded the call, so the test
    // can read the record once the flag is seen.
    class Noting : public ClientSenderRecorder
    {
    public:
        std::atomic<bool> heard { false };
        void serviceManagerDidResolveObject(
            GBCloudPrintServiceManager *m, const std::shared_ptr<GBCloudPrintObject> &o) override
        {
            ClientSenderRecorder::serviceManagerDidResolveObject(m, o);
            heard = true;
        }
        void serviceManagerDidFailWithError(
            GBCloudPrintServiceManager *m, const platform::ErrorPtr &e, const QVariantMap &i) override
        {
            ClientSenderRecorder::serviceManagerDidFailWithError(m, e, i);
            heard = true;
        }
    } sender;
    // Made and dropped on the worker, while this thread turns: a client asks the main thread for
    // its sign-in on the way.
    std::unique_ptr<GBCloudPrintServiceManager> client;
    // The request has to start on the worker, since only that thread is in the namespace with the
    // unreachable route. Started from here it would use the ordinary network.
    worker.loop()->perform([&] {
        client = makeClient(QUrl(QStringLiteral("http://192.0.2.1:8080/")));
        client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &sender);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sender.heard.load(); }));
    std::atomic<bool> dropped { false };
    worker.loop()->perform([&] {
        client.reset();
        dropped = true;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return dropped.load(); }));
    // Read after the client is gone, so no further call can arrive while the records are examined.
    ASSERT_EQ(sender.calls, QStringList({ "failed" }));
    const platform::ErrorPtr error = sender.errors.value(0);
    EXPECT_EQ(error->domain(), "CloudPrintDomain");
    EXPECT_EQ(error->code(), GBCloudPrintServiceManager::ErrorHostUnreachable);
    EXPECT_EQ(error->localizedDescription().toStdString(),
        "The cloud print service cannot be reached. Check your network settings.");
    const auto request
        = error->userInfo().value(GBCloudPrintServiceManager::HTTPRequestErrorKey).value<GBHTTPRequestPtr>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->URL().host(), QStringLiteral("192.0.2.1"));
    // The causes are nested three deep: the client's error on top, beneath it a connection error
    // with the code for a host that cannot be connected to, and beneath that the system's
    // EHOSTUNREACH. Only the innermost one tells this case from a refused connection.
    const auto connection = error->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->domain(), platform::Error::URLDomain);
    EXPECT_EQ(connection->code(), platform::URLError::CannotConnectToHost);
    const auto system = connection->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->domain(), platform::Error::POSIXDomain);
    EXPECT_EQ(system->code(), EHOSTUNREACH);
}

// Connection failures as the scheduler hands them over for a request in flight: the system's "no
// route to host", alone or beneath the connection's error, and the unknown error 8 are the service
// out of reach; any other failure keeps its own code. 65 is another platform's number for no route
// and here means something else.
TEST_F(GBCloudPrintServiceManagerTest, OnlyNoRouteToTheHostIsTheServiceOutOfReach)
{
    ASSERT_FALSE(signIn().isEmpty());
    // Makes an error with an optional cause. Without one the info stays empty, so the key is
    // missing and does not hold a null.
    const auto error = [](const QString &domain, qint64 code, const platform::ErrorPtr &beneath = {}) {
        QVariantMap info;
        if (beneath)
            info.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(beneath));
        return std::make_shared<platform::Error>(domain, code, info);
    };
    const QString POSIX = platform::Error::POSIXDomain;
    const QString URL = platform::Error::URLDomain;
    // The connection error is the same for a refused connection and for a missing route, which is
    // why the rows vary what lies beneath it.
    const qint64 refused = platform::URLError::CannotConnectToHost;
    struct Row
    {
        const char *what;
        platform::ErrorPtr failure;
        qint64 code;
    };
    // The system's error counts when it is the failure itself or the cause of an error in the URL
    // domain. Beneath an error of another domain it is not considered, so the last row keeps its
    // 7. The number 65 comes back as it is, because EHOSTUNREACH is 113 on Linux.
    const Row rows[] = {
        { "no route, from the system", error(POSIX, EHOSTUNREACH), GBCloudPrintServiceManager::ErrorHostUnreachable },
        { "no route, beneath the connection's error", error(URL, refused, error(POSIX, EHOSTUNREACH)),
            GBCloudPrintServiceManager::ErrorHostUnreachable },
        { "unknown error 8", error(QStringLiteral("NSUnknownErrorDomain"), 8),
            GBCloudPrintServiceManager::ErrorHostUnreachable },
        { "another platform's number for no route", error(POSIX, 65), 65 },
        { "that number beneath the connection's error", error(URL, refused, error(POSIX, 65)), refused },
        { "a refused connection", error(URL, refused, error(POSIX, ECONNREFUSED)), refused },
        { "no route, beneath an error of another domain",
            error(QStringLiteral("NSUnknownErrorDomain"), 7, error(POSIX, EHOSTUNREACH)), 7 },
    };
    auto client = makeClient();
    // The real request must stay unanswered, so that the failure handed in below is the first
    // result the client gets for it.
    standIn().server().setHoldResponses(true);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ClientSenderRecorder sender;
        client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &sender);
        // The request is in flight as soon as resolveObject() returns, so it can be picked up here
        // without turning the loop.
        ASSERT_EQ(client->requestScheduler().activeEntries().size(), 1);
        const GBHTTPRequestPtr request = client->requestScheduler().activeEntries().first()->request;
        GBRequestSchedulerDelegate &scheduled = *client;
        // Makes the call the scheduler would make at the end of a request, with no response and
        // the failure from the row. The client matches it to its sender through the request, so it
        // has to be the one in flight.
        scheduled.requestSchedulerDidFinishLoadingRequest(&client->requestScheduler(), request, nullptr, row.failure);
        client->requestScheduler().cancel();
        ASSERT_EQ(sender.calls, QStringList({ "failed" }));
        const platform::ErrorPtr failure = sender.errors.value(0);
        EXPECT_EQ(failure->domain(), "CloudPrintDomain");
        EXPECT_EQ(failure->code(), row.code);
        EXPECT_EQ(failure->userInfo().value(GBCloudPrintServiceManager::HTTPRequestErrorKey).value<GBHTTPRequestPtr>(),
            request);
        const auto beneath = failure->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
        // The service out of reach gets the advice to check the network and keeps the original
        // failure as its cause. All other codes get the text for their number and carry no cause.
        if (row.code == GBCloudPrintServiceManager::ErrorHostUnreachable) {
            EXPECT_EQ(failure->localizedDescription().toStdString(),
                platform::Bundle::main()
                    .localizedString(QStringLiteral("cCheckNetworkSettings"), QString())
                    .toStdString());
            EXPECT_EQ(beneath, row.failure);
        } else {
            EXPECT_EQ(failure->localizedDescription().toStdString(),
                GBCloudPrintServiceManager::localizedDescriptionForErrorCode(row.code).toStdString());
            EXPECT_EQ(beneath, nullptr);
        }
    }
}

TEST_F(GBCloudPrintServiceManagerTest, TheHeaderGoesOnlyToTheServiceItself)
{
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    testsupport::LocalHttpServer elsewhere;
    elsewhere.setFallback([](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, ""); });
    auto client = makeClient();
    ClientSenderRecorder sender;

    // An action URI that an answer could name: another origin on this machine.
    auto foreign = std::make_shared<GBCloudPrintPUTAction>();
    // A full address on another server, which the client has to use as it is while leaving out its
    // signature.
    foreign->setURI(elsewhere.url(QStringLiteral("/sink")).toString());
    client->performUploadAction(foreign, "bytes", &sender);
    // A link that names the service by its full address is the service.
    auto own = std::make_shared<GBCloudPrintPOSTAction>();
    own->setURI(standIn().baseURL().resolved(QUrl("jobs/printjobs/9/print")).toString());
    const int before = requestCount();
    client->performAction(own, &sender);
    ASSERT_TRUE(waitForCalls(sender, 2));
    ASSERT_EQ(elsewhere.requestCount(), 1);
    EXPECT_TRUE(elsewhere.requests().value(0).header("Authorization").isEmpty());
    EXPECT_EQ(elsewhere.requests().value(0).body, "bytes");
    ASSERT_EQ(requestCount() - before, 1);
    EXPECT_EQ(tokenOf(requestsSince(before).value(0)), token);

    // A service configured in the clear on a network host never gets it either.
    auto clear = makeClient(QUrl(QStringLiteral("http://localhost.invalid:%1/").arg(elsewhere.port())));
    auto path = std::make_shared<GBCloudPrintGETAction>();
    // The action names the other server by its full address, so the request arrives there although
    // the configured host name does not resolve. The empty header can then be checked at the
    // receiving end.
    path->setURI(elsewhere.url(QStringLiteral("/x")).toString());
    clear->performAction(path, &sender);
    ASSERT_TRUE(waitForCalls(sender, 3));
    // The second request counted here is the one just made; the first was the upload above.
    ASSERT_EQ(elsewhere.requestCount(), 2);
    EXPECT_TRUE(elsewhere.requests().value(1).header("Authorization").isEmpty());
}

TEST_F(GBCloudPrintServiceManagerTest, ARedirectElsewhereCarriesNoHeader)
{
    const QString token = signIn();
    ASSERT_FALSE(token.isEmpty());
    testsupport::LocalHttpServer elsewhere;
    elsewhere.setFallback([](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, ""); });
    const QByteArray target = elsewhere.url(QStringLiteral("/sink")).toString().toUtf8();
    const QByteArray movedPath = "/jobs/printjobs/redirected-elsewhere";
    standIn().server().route(movedPath, [target](const HttpRequest &) {
        testsupport::HttpResponse moved = testsupport::LocalHttpServer::text(302, "");
        moved.headers.append({ "Location", target });
        return moved;
    });
    auto client = makeClient();
    ClientSenderRecorder sender;
    auto action = std::make_shared<GBCloudPrintPOSTAction>();
    action->setURI(QString::fromLatin1(movedPath));
    const int before = requestCount();
    client->performAction(action, &sender);
    ASSERT_TRUE(waitForCalls(sender, 1));
    // The service itself got the signed request; the redirect is followed (a POST answered 302
    // goes on as a GET) without the header.
    ASSERT_EQ(requestCount() - before, 1);
    EXPECT_EQ(tokenOf(requestsSince(before).value(0)), token);
    ASSERT_EQ(elsewhere.requestCount(), 1);
    // The followed request was made by the client without a new call from the test, so this is
    // where a header copied along with the redirect would show.
    const HttpRequest followed = elsewhere.requests().value(0);
    EXPECT_EQ(followed.method, "GET");
    EXPECT_TRUE(followed.header("Authorization").isEmpty());
    EXPECT_TRUE(followed.body.isEmpty());
}

TEST_F(GBCloudPrintServiceManagerTest, ADismissedSenderHearsNothing)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto client = makeClient();
    ClientSenderRecorder dismissed;
    ClientSenderRecorder kept;
    standIn().server().setHoldResponses(true);
    client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &dismissed);
    client->resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), &kept);
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 2; }));
    client->dismissSender(&dismissed);
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    ASSERT_TRUE(waitForCalls(kept, 1));
    // The kept sender having heard its result says nothing about the other request. Only when the
    // client is idle has that one ended too, and the empty record means something.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !client->hasNetworkActivity(); }));
    EXPECT_EQ(kept.calls, QStringList({ "resolved" }));
    EXPECT_TRUE(dismissed.calls.isEmpty());
}

TEST_F(GBCloudPrintServiceManagerTest, DownloadsIntoAPrivateFileAndAnEmptyBodyIsAFailure)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto client = makeClient();
    auto job = newJob({ QStringLiteral("a.pdf") });
    ClientSenderRecorder sender;
    client->createObject(job, &sender);
    ASSERT_TRUE(waitForCalls(sender, 1));
    auto preview = std::make_shared<GBCloudPrintPrintPreview>();
    preview->setURI(documentAt(*job, 0)->documentDescription()->preview()->URI());
    client->createObject(preview, &sender);
    ASSERT_TRUE(waitForCalls(sender, 2));

    auto file = std::make_shared<GBCloudPrintGETAction>();
    const QString statusPath = preview->statusURI()->URI();
    // The path of the file is derived from that of the status: the last seven characters,
    // "status/", are cut off and "file.pdf" is put in their place.
    file->setURI(statusPath.chopped(QStringLiteral("status/").size()) + QStringLiteral("file.pdf"));
    client->performDownloadAction(file, &sender);
    ASSERT_TRUE(waitForCalls(sender, 3));
    ASSERT_EQ(sender.calls.value(2), "downloaded");
    const QFileInfo info(sender.filePath);
    // The recorder holds the path the client chose: in the temporary directory, with the suffix of
    // the requested file.
    EXPECT_EQ(info.absolutePath(), platform::StandardPaths::temporaryDirectory());
    EXPECT_EQ(info.suffix(), "pdf");
    EXPECT_EQ(testsupport::readFile(sender.filePath), testsupport::CloudServiceStandIn::previewPDF());
    struct stat mode
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(sender.filePath).constData(), &mode), 0);
    // The mask keeps only the permission bits. 0600 lets the owner read and write and shuts out
    // everyone else, which matters in a directory that others may share.
    EXPECT_EQ(mode.st_mode & 0777, 0600u);

    // Two downloads, two files.
    client->performDownloadAction(file, &sender);
    ASSERT_TRUE(waitForCalls(sender, 4));
    // The recorder keeps only the latest path, so the first one lives on in info.
    const QString second = sender.filePath;
    EXPECT_NE(second, info.absoluteFilePath());
    QFile::remove(second);
    QFile::remove(info.absoluteFilePath());

    // An empty answer makes no file and is no success.
    const qsizetype filesBefore = QDir(platform::StandardPaths::temporaryDirectory()).entryList(QDir::Files).size();
    standIn().failNext(file->URI().toUtf8(), { 200, "" });
    client->performDownloadAction(file, &sender);
    ASSERT_TRUE(waitForCalls(sender, 5));
    EXPECT_EQ(sender.calls.value(4), "failed");
    // The first error of the test, since the four calls before it succeeded.
    EXPECT_EQ(sender.errors.value(0)->code(), 0);
    EXPECT_EQ(QDir(platform::StandardPaths::temporaryDirectory()).entryList(QDir::Files).size(), filesBefore);
}

TEST_F(GBCloudPrintServiceManagerTest, TheAccountsJobsAreReadPageByPage)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto client = makeClient();
    ClientSenderRecorder sender;
    // Enough jobs for a second page of ten, whatever other tests left.
    while (standIn().printJobs().size() < 12 || standIn().printJobs().size() % 10 == 0) {
        // Adds one job per round until there are at least 12 and the number is no multiple of 10.
        // That guarantees a second page and a last page that is not full.
        client->createObject(newJob({ QStringLiteral("page.pdf") }), &sender);
        ASSERT_TRUE(waitForCalls(sender, sender.calls.size() + 1));
        ASSERT_EQ(sender.calls.last(), "created");
    }
    const auto jobs = standIn().printJobs();
    // Rounds up: 12 jobs give (12 + 9) / 10 = 2 pages, and 21 jobs give 3.
    const qint64 pages = (jobs.size() + 9) / 10;
    for (qint64 page : { qint64(1), pages }) {
        SCOPED_TRACE(page);
        auto list = std::make_shared<GBCloudPrintPrintJobs>();
        list->setPageNumber(page);
        list->setResultsPerPage(10);
        const int before = requestCount();
        client->resolveObject(list, &sender);
        ASSERT_TRUE(waitForCalls(sender, sender.calls.size() + 1));
        ASSERT_EQ(sender.calls.last(), "resolved");
        EXPECT_EQ(requestsSince(before).value(0).target,
            QStringLiteral("/jobs/printjobs/?Page=%1&ResultsPerPage=10").arg(page).toUtf8());
        // The list was given only its page and page size; the number of pages has to come from the
        // answer.
        EXPECT_EQ(list->numberOfPages(), std::optional<qint64>(pages));
        // Newest first: the page's first reference is the job ten places further down per page.
        const auto references = list->jobReferences();
        // With 12 jobs, page 1 has 10 references and page 2 has 12 - 10 = 2.
        ASSERT_EQ(references.size(), page < pages ? 10 : jobs.size() - (pages - 1) * 10);
        ASSERT_NE(references.first()->link(), nullptr);
        EXPECT_EQ(references.first()->link()->href(),
            QStringLiteral("/jobs/printjobs/%1/").arg(jobs.last().number - (page - 1) * 10));
    }
}

} // namespace
