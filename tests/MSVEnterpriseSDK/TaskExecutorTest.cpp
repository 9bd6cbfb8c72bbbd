#include "SdkTaskTestSupport.h"

#include "HttpConnection.h"
#include "OVConfig.h"

#include <QtCore/QRegularExpression>

using namespace sdktest;
using testsupport::StandInAnswer;

namespace {

using TaskExecutorRunTest = SdkTaskTest;

// Holds a file as a path, a buffer and a name. Left at its defaults it stands for a task that has
// content but nothing to send.
struct ProbeFileContent : TaskFileContent
{
    QString path;
    QByteArray buffer;
    QString name;
    QString filePath() const override { return path; }
    QByteArray fileBuffer() const override { return buffer; }
    QString fileName() const override { return name; }
};

} // namespace

TEST_F(TaskExecutorRunTest, StandardHeadersGoOutWithEveryRequest)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/probe"), { 200, answer(0), "application/xml", {} });

    // Without a position: no location field; a user-tag user sends its tag and no authorization.
    auto plain = probe(QStringLiteral("/msv/probe"));
    ASSERT_TRUE(runToEnd(plain));

    auto position = std::make_shared<platform::Location>();
    position->coordinate = QGeoCoordinate(48.858844, 2.294351);
    position->horizontalAccuracy = 65.9;
    // Set between the two runs, so the first request shows the fields without a position and the
    // second those with one. TearDown clears the position again.
    OVConfig::setCurrentLocation(position);
    auto located = probe(QStringLiteral("/msv/probe"));
    ASSERT_TRUE(runToEnd(located));

    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    // The agent consists of the app key, the device description, an identifier of 36 upper-case
    // hex digits and hyphens, and the app version. The key and version are the ones SetUp
    // configures.
    const QRegularExpression agent(QStringLiteral("^2e7a16c4/(Phone|Tablet);[^;/]+;\\d+x\\d+/[0-9A-F-]{36}/1\\.0$"));
    for (const auto &request : requests) {
        EXPECT_TRUE(agent.match(QString::fromUtf8(request.header("User-Agent"))).hasMatch())
            << request.header("User-Agent").constData();
        EXPECT_EQ(request.header("X-Orvio-UserTag"), "TAG-1");
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_TRUE(request.refusal.isEmpty()) << request.refusal.toStdString();
    }
    // Exactly the fields of the SDK's table (and those HTTP needs), nothing the HTTP layer adds
    // of its own such as a language.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        // Names are put in lower case and sorted, because HTTP field names ignore case and their
        // order does not matter here.
        QList<QByteArray> names;
        for (const auto &field : requests[i].headers)
            names.append(field.first.toLower());
        std::sort(names.begin(), names.end());
        QList<QByteArray> expected { "host", "user-agent", "x-orvio-usertag" };
        // Only the second request has a position. Index 2 keeps the expected list sorted, as
        // "x-orvio-location" comes before "x-orvio-usertag".
        if (i == 1)
            expected.insert(2, "x-orvio-location");
        EXPECT_EQ(names, expected) << i;
    }
    EXPECT_FALSE(requests[0].hasHeader("X-Orvio-Location"));
    // The latitude 48.858844 goes out as 48.858845: the nearest single-precision number is about
    // 48.8588448, which gives that at six places. The accuracy 65.9 is cut to 65, not rounded to
    // 66.
    EXPECT_EQ(requests[1].header("X-Orvio-Location"), "48.858845/2.294351/65");
}

TEST_F(TaskExecutorRunTest, AuthorizationOrUserTagNeverBoth)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/probe"), { 200, answer(0), "application/xml", {} });
    auto authorized = user->copy();
    // A different address makes this a second stored user, so the fixture's user with TAG-1
    // remains in the store for the second request.
    authorized->setEmailAddress(QStringLiteral("boss@example.org"));
    authorized->setAuthenticationHeader(QStringLiteral("Basic c2VjcmV0"));
    authorized->setUserTag(QStringLiteral("TAG-2"));
    ASSERT_TRUE(UserStorageService::storeUser(authorized));
    auto tagOnly = user->copy();
    tagOnly->setUserTag(QString()); // the store's tag is what goes out

    // A task may bring its own authorization field: the standard one replaces it.
    auto first = probe(QStringLiteral("/msv/probe"), authorized);
    probeOf(first)->extraHeaders = QMap<QString, QString> { { QStringLiteral("Authorization"), QStringLiteral("x") } };
    ASSERT_TRUE(runToEnd(first));
    ASSERT_TRUE(runToEnd(probe(QStringLiteral("/msv/probe"), tagOnly)));

    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    // This user has both a header and a tag. The authorization wins, the tag is left out, and the
    // task's own "x" does not get through.
    EXPECT_EQ(requests[0].header("Authorization"), "Basic c2VjcmV0");
    EXPECT_FALSE(requests[0].hasHeader("X-Orvio-UserTag"));
    EXPECT_EQ(requests[1].header("X-Orvio-UserTag"), "TAG-1");
    EXPECT_FALSE(requests[1].hasHeader("Authorization"));
}

TEST_F(TaskExecutorRunTest, PrintableContentGoesAsTheFilePart)
{
    standIn.setAnswer("POST", QStringLiteral("/msv/job/"), { 200, answer(0), "application/xml", {} });
    // A real file is needed for the first case, which is read from disk.
    const QString folder = testsupport::freshFolder(QStringLiteral("sdk-task-upload"));
    ASSERT_TRUE(testsupport::writeFile(folder + "/scan.pdf", "%PDF-1.4\n%%EOF\n"));
    const auto fromPath = std::make_shared<ProbeFileContent>();
    fromPath->path = folder + "/scan.pdf";
    fromPath->buffer = "ignored: the path wins";
    fromPath->name = QStringLiteral("scan.pdf");
    const auto fromBuffer = std::make_shared<ProbeFileContent>();
    fromBuffer->buffer = "memo";
    fromBuffer->name = QStringLiteral("memo");
    // Three cases in order: a path together with a buffer, a buffer alone, and neither.
    for (const auto &content : { fromPath, fromBuffer, std::make_shared<ProbeFileContent>() }) {
        auto executor = probe(QStringLiteral("/msv/job/"));
        probeOf(executor)->method = QStringLiteral("POST");
        probeOf(executor)->content = content;
        ASSERT_TRUE(runToEnd(executor));
    }
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 3);
    ASSERT_EQ(requests[0].parts.size(), 1);
    EXPECT_EQ(requests[0].parts[0].name, "scan.pdf");
    EXPECT_EQ(requests[0].parts[0].contentType, "application/pdf");
    EXPECT_EQ(requests[0].parts[0].body, "%PDF-1.4\n%%EOF\n");
    ASSERT_EQ(requests[1].parts.size(), 1);
    EXPECT_EQ(requests[1].parts[0].name, "memo");
    // The name "memo" has no extension and there is no file behind it, so the part is sent with
    // the general binary type.
    EXPECT_EQ(requests[1].parts[0].contentType, "application/octet-stream");
    // Content without a path or buffer does not fail the task: the POST still goes out, with no
    // part in it.
    EXPECT_TRUE(requests[2].parts.isEmpty());
}

TEST_F(TaskExecutorRunTest, StatusTableOfTheDefaultHandling)
{
    struct Case
    {
        int http;
        int msv;
        qint32 code; // 0: no failure
    };
    // The code depends on the pair, not on the HTTP status alone. With 403, service status 14
    // gives 107, 1 and 12 give 108, and 11 gives 113, while 9 is no failure. In the same way 503
    // with 2 gives 504, but 503 with 3 passes.
    const Case cases[] = {
        { 401, 10, 110 },
        { 403, 14, 107 },
        { 403, 1, 108 },
        { 403, 12, 108 },
        { 403, 11, 113 },
        { 503, 2, 504 },
        { 401, 9, 0 },
        { 403, 9, 0 },
        { 503, 9, 0 },
        { 200, 0, 0 },
        { 503, 3, 0 },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(testing::Message() << row.http << "/" << row.msv);
        // The 401 asks for credentials; none are given and the answer is judged like any other.
        StandInAnswer reply { row.http, answer(row.msv), "application/xml", {} };
        if (row.http == 401)
            reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"msv\"")));
        standIn.setAnswer("GET", QStringLiteral("/msv/status"), reply);
        // The recorder collects codes across all rows, so this marks where the current row begins.
        const int before = statusRecorder.recorded().size();
        auto executor = probe(QStringLiteral("/msv/status"));
        ProbeTask *task = probeOf(executor);
        ASSERT_TRUE(runToEnd(executor));
        // The hook before saving runs once in failing rows too, so reaching it does not mean that
        // the answer was accepted.
        EXPECT_EQ(task->beforeSaving.load(), 1);
        if (row.code) {
            // Comparing the whole remainder checks that the delegate heard the code exactly once,
            // not just that it heard it.
            EXPECT_EQ(statusRecorder.recorded().mid(before), QList<qint32> { row.code });
            EXPECT_EQ(task->cancelReports.load(), 1);
            EXPECT_EQ(task->reportedStatus.load(), row.code);
            EXPECT_EQ(task->afterParsing.load(), 0);
        } else {
            EXPECT_EQ(statusRecorder.recorded().size(), before);
            EXPECT_EQ(task->cancelReports.load(), 0);
            // Success and failure exclude each other: a row ends either with one cancel report or
            // with one call after parsing.
            EXPECT_EQ(task->afterParsing.load(), 1);
            EXPECT_TRUE(task->delegateOnMainThread.load());
        }
    }
}

TEST_F(TaskExecutorRunTest, RedirectMovesAndStoresTheUserBeforeFailing)
{
    // The new address has the same port but uses HTTPS and another path, so it differs clearly
    // from the address stored by SetUp.
    const QString moved = QStringLiteral("https://127.0.0.1:%1/moved/msv").arg(standIn.url(QString()).port());
    standIn.setAnswer("GET", QStringLiteral("/msv/probe"), { 301, answer(8, moved), "application/xml", {} });
    auto executor = probe(QStringLiteral("/msv/probe"));
    ProbeTask *task = probeOf(executor);
    ASSERT_TRUE(runToEnd(executor));
    // The task fails with 501 although the move was accepted. The request itself is not reported
    // as done, but the new address is already stored.
    EXPECT_EQ(task->reportedStatus.load(), 501);
    EXPECT_EQ(statusRecorder.recorded(), QList<qint32> { 501 });
    // Reads the user back from storage, because the task worked on a copy and the fixture's object
    // would not show the change.
    EXPECT_EQ(UserStorageService::getUser(user)->hostname().toString(), moved);
}

TEST_F(TaskExecutorRunTest, PublicUserIsNotMovedToAnUnencryptedAddress)
{
    // The address before the loop. After each refused target the store must still hold exactly
    // this one.
    const QString home = UserStorageService::getUser(user)->hostname().toString();
    const QString port = QString::number(standIn.url(QString()).port());
    // The targets fail for different reasons: plain HTTP, the same with the scheme in capitals, no
    // scheme, another protocol, and HTTPS with an empty host.
    const QString refused[] = {
        standIn.url(QStringLiteral("/moved/msv")).toString(), // plain http
        QStringLiteral("HTTP://127.0.0.1:%1/moved").arg(port),
        QStringLiteral("127.0.0.1:%1/moved").arg(port), // no scheme
        QStringLiteral("ftp://127.0.0.1/moved"),
        QStringLiteral("https:///no-host"),
    };
    for (const QString &target : refused) {
        SCOPED_TRACE(target.toStdString());
        standIn.setAnswer("GET", QStringLiteral("/msv/probe"), { 301, answer(8, target), "application/xml", {} });
        const int before = statusRecorder.recorded().size();
        auto executor = probe(QStringLiteral("/msv/probe"));
        ProbeTask *task = probeOf(executor);
        ASSERT_TRUE(runToEnd(executor));
        EXPECT_EQ(task->reportedStatus.load(), 501);
        EXPECT_EQ(task->cancelReports.load(), 1);
        // The task still ends with the redirect's code 501, once per row. Refusing the target
        // affects the stored address, not the outcome.
        EXPECT_EQ(statusRecorder.recorded().mid(before), QList<qint32> { 501 });
        EXPECT_EQ(UserStorageService::getUser(user)->hostname().toString(), home);
    }
}

TEST_F(TaskExecutorRunTest, SubscribedCombinationReplacesTheDefault)
{
    // A handler that overrides nothing. Subscribed to a combination, it takes the place of the
    // default reaction, and its inherited behaviour does not cancel the task.
    struct Silencer : HttpMsvStatusHandler
    {
    } silencer;
    standIn.setAnswer("GET", QStringLiteral("/msv/probe"), { 403, answer(1), "application/xml", {} });
    auto executor = probe(QStringLiteral("/msv/probe"));
    // Has to happen before the executor is queued. The handler is passed by address, so it must
    // live until the run ends, which runToEnd waits for. Without it, 403 with 1 would end in code
    // 108, as the status table shows.
    executor->subscribe(&silencer, 403, 1);
    // The key joins the HTTP status and the name of the service status with a bar, so 10 appears
    // in it as a word.
    EXPECT_EQ(TaskExecutor::createConnectionResponseKey(401, 10), QStringLiteral("401|UserTagNeedsActivation"));
    ProbeTask *task = probeOf(executor);
    ASSERT_TRUE(runToEnd(executor));
    EXPECT_EQ(task->cancelReports.load(), 0);
    // With the default replaced, the answer continues down the normal path and reaches the hook
    // after parsing, despite its HTTP status 403.
    EXPECT_EQ(task->afterParsing.load(), 1);
}

TEST_F(TaskExecutorRunTest, MissingConfigurationOrUserFailsBeforeAnythingIsSent)
{
    ExecutionService &service = ExecutionService::sharedExecutionService();
    // An empty key counts as missing configuration and is expected to end in 503.
    service.setAppKey(QString());
    auto noKey = probe(QStringLiteral("/msv/probe"));
    ProbeTask *noKeyTask = probeOf(noKey);
    ASSERT_TRUE(runToEnd(noKey));
    // Restored before the next probe, so that the second failure can come only from the unknown
    // user.
    service.setAppKey(QStringLiteral("2e7a16c4"));

    auto stranger = user->copy();
    // No user is stored under this address, so the lookup finds none and the task ends with 105.
    stranger->setEmailAddress(QStringLiteral("nobody@example.org"));
    auto unknown = probe(QStringLiteral("/msv/probe"), stranger);
    ProbeTask *unknownTask = probeOf(unknown);
    ASSERT_TRUE(runToEnd(unknown));

    EXPECT_EQ(noKeyTask->reportedStatus.load(), 503);
    EXPECT_EQ(noKeyTask->cancelReports.load(), 1);
    EXPECT_EQ(unknownTask->reportedStatus.load(), 105);
    // Covers both runs: neither of them got as far as sending a request.
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST_F(TaskExecutorRunTest, UnreachableNetworkSendsNothing)
{
    // The Reachable flag alone is not enough. Combined with ConnectionRequired, the network counts
    // as not available.
    reachability.setFlags(platform::ReachabilityFlag::Reachable | platform::ReachabilityFlag::ConnectionRequired);
    auto executor = probe(QStringLiteral("/msv/probe"));
    ProbeTask *task = probeOf(executor);
    ASSERT_TRUE(runToEnd(executor));
    EXPECT_EQ(task->cancelReports.load(), 1);
    // The cancel is reported without an error code. The value 0 was read in the hook, since the
    // recorder starts at -1.
    EXPECT_EQ(task->reportedStatus.load(), 0);
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST_F(TaskExecutorRunTest, EmptyAndUnreadableAnswersFailOnce)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/empty"), { 200, {}, "application/xml", {} });
    // The open html and body tags make this malformed XML, so the parser fails although the HTTP
    // status is 200.
    standIn.setAnswer("GET", QStringLiteral("/msv/html"), { 200, "<html><body>oops", "text/html", {} });

    auto empty = probe(QStringLiteral("/msv/empty"));
    ProbeTask *emptyTask = probeOf(empty);
    ASSERT_TRUE(runToEnd(empty));
    auto html = probe(QStringLiteral("/msv/html"));
    ProbeTask *htmlTask = probeOf(html);
    ASSERT_TRUE(runToEnd(html));

    EXPECT_EQ(emptyTask->cancelReports.load(), 1);
    // Must be fatal, because the next checks read the first entry.
    ASSERT_EQ(emptyTask->requestErrors.size(), 1);
    // The error domain is the task's class name with its namespace, so renaming or moving
    // ProbeTask changes this text.
    EXPECT_EQ(emptyTask->requestErrors[0]->domain(), QStringLiteral("sdktest::ProbeTask"));
    EXPECT_EQ(emptyTask->requestErrors[0]->code(), 0);
    EXPECT_EQ(emptyTask->requestErrors[0]->userInfo().value(QStringLiteral("description")).toString(),
        QStringLiteral("No data returned by the server."));
    // An empty answer ends as a request error before the step that saves data. The HTML answer
    // below is a parsing error instead.
    EXPECT_EQ(emptyTask->beforeSaving.load(), 0);

    EXPECT_EQ(htmlTask->cancelReports.load(), 1);
    EXPECT_EQ(htmlTask->parsingErrors.load(), 1);
    EXPECT_EQ(htmlTask->afterParsing.load(), 0);
}

TEST_F(TaskExecutorRunTest, CancelledTwiceReportsOnce)
{
    // Holding the path keeps the answer back, so the cancel meets a request that is still open.
    standIn.setHeld(QStringLiteral("/msv/slow"), true);
    standIn.setAnswer("GET", QStringLiteral("/msv/slow"), { 200, answer(0), "application/xml", {} });
    auto executor = probe(QStringLiteral("/msv/slow"));
    ProbeTask *task = probeOf(executor);
    ExecutionService::sharedExecutionService().searchQueue()->addOperation(executor);
    // Wait until the request has arrived; cancelling sooner could stop the task before it sent
    // anything and test a different path.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 1; }));
    executor->cancelTask();
    executor->cancelTask();
    ASSERT_TRUE(testsupport::waitUntil([&executor] { return executor->isFinished(); }));
    // Released after the executor has finished, so the held answer could not have completed the
    // task first.
    standIn.releaseAll();
    EXPECT_EQ(task->cancelReports.load(), 1);
    EXPECT_EQ(task->afterParsing.load(), 0);
    ASSERT_EQ(task->requestErrors.size(), 1);
    // The open request ends with the Cancelled error, and the second cancel adds neither an error
    // nor a report.
    EXPECT_EQ(task->requestErrors[0]->code(), platform::URLError::Cancelled);
}

TEST_F(TaskExecutorRunTest, FiveSearchesRunFourAtOnce)
{
    // Held answers keep the running searches open, which makes the number running at once visible.
    standIn.setHeld(QStringLiteral("/msv/search"), true);
    standIn.setAnswer("GET", QStringLiteral("/msv/search"), { 200, answer(0), "application/xml", {} });
    QList<std::shared_ptr<TaskExecutor>> executors;
    for (int i = 0; i < 5; ++i) {
        executors.append(probe(QStringLiteral("/msv/search")));
        ExecutionService::sharedExecutionService().searchQueue()->addOperation(executors.last());
    }
    // Four requests have arrived and are waiting. The fifth executor is queued but has sent
    // nothing.
    ASSERT_TRUE(testsupport::waitUntil([this] { return standIn.heldCount() == 4; }));
    const auto executing = [&executors] {
        return std::count_if(executors.cbegin(), executors.cend(), [](const auto &e) { return e->isExecuting(); });
    };
    EXPECT_EQ(executing(), 4);
    // The last one added is the one that waits for a free place.
    EXPECT_FALSE(executors.last()->isExecuting());
    // Stop holding before the release. Otherwise the fifth request, which starts when a place
    // becomes free, would be held in its turn and the wait below would run out.
    standIn.setHeld(QStringLiteral("/msv/search"), false);
    standIn.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&executors] {
        return std::all_of(executors.cbegin(), executors.cend(), [](const auto &e) { return e->isFinished(); });
    }));
    EXPECT_EQ(standIn.requestCount(), 5);
}

TEST_F(TaskExecutorRunTest, RequestAddressRules)
{
    auto enterprise = user->copy();
    enterprise->setAccountType(OVUser::EnterpriseAccount);
    // Has its own address so that storing it does not replace the public user, which the other
    // rows need.
    enterprise->setEmailAddress(QStringLiteral("staff@example.org"));
    ASSERT_TRUE(UserStorageService::storeUser(enterprise));
    struct Case
    {
        OVUserPtr user;
        QString url;
        QString query;
        QString expected;
    };
    // Host and port without a scheme, so each row decides whether one is written in front.
    const QString host = standIn.hostAndPort();
    const Case cases[] = {
        // A bare host is reached over HTTPS whoever the user is: the request carries its secrets.
        { user, host + "/msv/a", {}, "https://" + host + "/msv/a" },
        { enterprise, host + "/gd/a", {}, "https://" + host + "/gd/a" },
        // An address written with its scheme stays as given.
        { enterprise, "http://" + host + "/gd/a", "q=1", "http://" + host + "/gd/a?q=1" },
        { user, "http://" + host + "/msv/a", "", "http://" + host + "/msv/a" },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.expected.toStdString());
        auto executor = probe(QString(), row.user);
        ProbeTask *task = probeOf(executor);
        task->url = row.url;
        task->query = row.query;
        ASSERT_TRUE(runToEnd(executor));
        EXPECT_EQ(task->requestedURL.toString(), row.expected);
    }
}

TEST(HttpConnectionAddress, EnterpriseSuffixAndServiceHosts)
{
    // These users are not stored: the functions under test work from the user object they are
    // given.
    const auto makeUser = [](qint32 type, const QString &host) {
        auto user = std::make_shared<OVUser>();
        user->setAccountType(type);
        user->setHostname(QUrl(host));
        return user;
    };
    struct Case
    {
        OVUserPtr user;
        QString expected;
    };
    // An enterprise address gets "/gd" at its end once: a closing slash is not doubled, and an
    // address that already ends in "/gd" is unchanged. A public address stays as it is, and an
    // empty one gives an empty text instead of a bare suffix.
    const Case users[] = {
        { makeUser(OVUser::EnterpriseAccount, "https://corp.example.org/base"), "https://corp.example.org/base/gd" },
        { makeUser(OVUser::EnterpriseAccount, "https://corp.example.org/base/"), "https://corp.example.org/base/gd" },
        { makeUser(OVUser::EnterpriseAccount, "https://corp.example.org/gd"), "https://corp.example.org/gd" },
        { makeUser(OVUser::PublicAccount, "https://msv.example.org/msv"), "https://msv.example.org/msv" },
        { makeUser(OVUser::PublicAccount, ""), "" },
    };
    for (const Case &row : users)
        EXPECT_EQ(HttpConnection::getUserUrlString(row.user), row.expected);

    auto service = std::make_shared<OVService>();
    service->setNetworkHost(QStringLiteral("secure.example.org"));
    const auto publicUser = makeUser(OVUser::PublicAccount, "https://msv.example.org/msv");
    // A bare host gets HTTPS in front, while the address with its own scheme below is returned as
    // written.
    EXPECT_EQ(HttpConnection::getNetworkAddressFromService(service, publicUser), "https://secure.example.org");
    service->setNetworkHost(QStringLiteral("http://plain.example.org"));
    EXPECT_EQ(HttpConnection::getNetworkAddressFromService(service, publicUser), "http://plain.example.org");
    // With no host of its own the service is reached through the user's address, here an
    // enterprise one, so the "/gd" suffix appears.
    service->setNetworkHost(QString());
    EXPECT_EQ(HttpConnection::getNetworkAddressFromService(
                  service, makeUser(OVUser::EnterpriseAccount, "https://corp.example.org/base")),
        "https://corp.example.org/base/gd");
}
