#include "MSVClientTestSupport.h"

#include "GBPrinterMSVServiceAdditions.h"
#include "GBPrintersManagerMSRSearch.h"
#include "KRMSRPrintService.h"
#include "KRMSVPrintLocationJob.h"
#include "MSVPrintTask.h"

#include "FakeNetServiceBackend.h"
#include "KRJobNotificationsManager.h"
#include "Sources/cloudprint/KRPrintLocationsSDK.h"
#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintJobHistoryManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintableContent.h"
#include "foundation/KRFile.h"
#include "foundation/KRLocationManager.h"
#include "platform/Application.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

using namespace msvclienttest;
using namespace std::chrono_literals;
using testsupport::StandInAnswer;

namespace {

// Wraps a body in the service's envelope with header code 0, whatever HTTP status is passed. An
// answer built with 404 or 500 therefore fails by its HTTP status alone; a refusal stated in the
// header needs a different builder, such as headerXml further down.
StandInAnswer endToEndXml(const QString &body, int http = 200)
{
    return { http,
        ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>0</code></status></header><body>"
            + body + "</body></response>")
            .toUtf8(),
        "application/xml", {} };
}

QString endToEndJob(int status, const QString &releaseCode, const QStringList &files = {}, int releaseType = 1,
    const QString &releaseHistory = {}, const QString &codeAttributes = {})
{
    QString content;
    // File ids count from 1: a list of report.pdf and photo.jpg gives id 1 and id 2, each ACCEPTED
    // with size 1000, the size endToEndFile writes to disk.
    for (qsizetype i = 0; i < files.size(); ++i)
        content
            += QStringLiteral("<file id=\"%1\" status=\"ACCEPTED\" size=\"1000\">%2</file>").arg(i + 1).arg(files[i]);
    // The attributes go straight after the tag name, so a non-empty codeAttributes must bring its
    // own leading space. With 8080 and the text ' expiration="5"' the element opens as code
    // expiration="5" and holds 8080.
    const QString code = releaseCode.isEmpty() ? QString() : QStringLiteral("<code%2>%1</code>").arg(releaseCode, codeAttributes);
    // The two single arg calls fill %1 and %2, after which the three-string call fills %3, %4 and
    // %5 in one pass. Placeholder numbers do not follow the text order: %5, the release history,
    // sits beside the code inside the release element, ahead of the files.
    return QStringLiteral("<jobs><job id=\"J1\" directory=\"dir-1\"><status><code>%1</code></status>"
                          "<release><type id=\"%2\">Release</type>%3%5</release><content><files>%4</files></content>"
                          "</job></jobs>")
        .arg(status)
        .arg(releaseType)
        .arg(code, content, releaseHistory);
}

// Makes a printable of 1000 filler bytes. The bytes are no real PDF or JPEG, so the kind of
// document rests on the MIME type and the file name passed in. The folder has to exist before the
// call, which is why callers get it from freshFolder first.
std::shared_ptr<GBPrintableContent> endToEndFile(const QString &folder, const QString &name, const QString &type)
{
    const QString path = folder + QLatin1Char('/') + name;
    testsupport::writeFile(path, QByteArray(1000, 'x'));
    auto content = std::make_shared<GBPrintableContent>();
    content->setContentFile(KRFile::fileWithPath(path));
    content->setContentMIMEType(type);
    content->setContentTitle(name);
    return content;
}

// Records what the job reports to its delegate. Tests keep it on the stack and remove it from the
// job before it goes out of scope.
struct EndToEndJobEvents : GBPrintJobDelegate
{
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override
    {
        // Each state change appends one entry, in order of arrival, so first() and last() give the
        // opening and the latest message. A state without progressMessage adds an empty string.
        messages << state.value(QStringLiteral("progressMessage")).toString();
    }
    // Says only that the job has ended, not how; tests check isCompletedSuccessfully as well.
    void jobDidComplete(GBPrintJob *) override { completed = true; }
    QStringList messages;
    bool completed = false;
};

class KRMSVPrintLocationsEndToEndTest : public MSVClientTest
{
protected:
    // Both sets of operations are shared by the whole process, so their current values are saved
    // before anything is replaced, and TearDown can put them back for the next test.
    void SetUp() override
    {
        MSVClientTest::SetUp();
        m_savedUser = KRMSVServiceManager::operations().MSRUser;
        m_savedAccountOperations = KRPrintLocationsSDK::operations();
        // The user is the test's own, with no cloud print sign-in behind it, which the account manager
        // would take for a sign-out and remove.
        KRPrintLocationsSDK::operations().removeUser = nullptr;
        // The lambda holds this and reads signedIn and user at each call, so it must not outlive
        // the fixture; TearDown replaces it with the saved function.
        KRMSVServiceManager::operations().MSRUser = [this] { return signedIn ? user : nullptr; };
        positions.start();
        positions.setLocation(
            std::make_shared<platform::Location>(platform::Location { QGeoCoordinate(48.5, -2.2), 5, {} }));
    }
    void TearDown() override
    {
        if (printers) {
            // The weak pointer has to be taken before the reset, since the run can't be reached
            // through printers afterwards. Waiting for it to expire shows that nothing still holds
            // the search run when the state under it is taken away.
            std::weak_ptr<KRPrintersManagerBrowsingInfo> run = printers->browsingInfo();
            printers.reset();
            // An expectation rather than an assertion, so a run that does not end in time fails
            // the test but still lets the lines below restore the shared state.
            EXPECT_TRUE(testsupport::waitUntil([&] { return run.expired(); }));
        }
        positions.setLocation(nullptr);
        positions.stop();
        KRMSVServiceManager::operations().MSRUser = m_savedUser;
        KRPrintLocationsSDK::operations() = m_savedAccountOperations;
        MSVClientTest::TearDown();
    }
    // Filters the manager's printers down to the print locations. It dereferences printers, so it
    // may be called only after a test has created the manager.
    QList<GBPrinter::Ptr> locations() const
    {
        QList<GBPrinter::Ptr> found;
        for (const auto &printer : printers->printers())
            if (GBPrinterMSVAdditions::isMSRPrinter(*printer))
                found.append(printer);
        return found;
    }
    QStringList requestLines() const
    {
        QStringList lines;
        for (const auto &request : standIn.requests())
            lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        return lines;
    }

    // A history of the test's own, with the registered resolvers and no finders.
    struct OwnHistoryForTest
    {
        explicit OwnHistoryForTest(const QString &folder)
            : defaults(folder + QStringLiteral("/defaults.plist"))
        {
            KRPrintJobHistoryManager::setDefaultManager(std::make_unique<KRPrintJobHistoryManager>(defaults,
                QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> {},
                KRPrintJobHistoryJobResolver::newRegisteredResolvers()));
        }
        // The body runs before the members are destroyed, so the manager is taken out while the
        // defaults it was built on still exist.
        ~OwnHistoryForTest() { KRPrintJobHistoryManager::setDefaultManager(nullptr); }
        platform::UserDefaults defaults;
    };

    // Prints one file to a release-by-code location whose job is ready with the code; the history
    // record the completed job registered.
    std::shared_ptr<KRMSVPrintJobHistoryJob> printReadyJob(
        const QString &tag, const QString &code, const QString &codeAttributes)
    {
        auto service = std::make_shared<OVService>();
        service->setServiceId(QStringLiteral("svc-1"));
        service->setDirectoryId(QStringLiteral("dir-1"));
        service->setStatus(QStringLiteral("online"));
        service->setUser(user);
        const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
        standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), endToEndXml(endToEndJob(1, {}), 201));
        standIn.setAnswer(
            "POST", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(2, {}, { QStringLiteral("report.pdf") })));
        standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"), endToEndXml(endToEndJob(3, {})));
        standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"),
            endToEndXml(endToEndJob(4, code, {}, 1, {}, codeAttributes)));
        const QString folder = testsupport::freshFolder(QStringLiteral("msv-end-to-end-") + tag);
        const auto job = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContents(
            { endToEndFile(folder, QStringLiteral("report.pdf"), QStringLiteral("application/pdf")) },
            std::make_shared<GBPrintInfo>()));
        if (!job)
            return nullptr;
        EndToEndJobEvents events;
        job->addDelegate(&events);
        const bool started = location->startJob(job);
        // If the job did not start, the short circuit skips the wait instead of spending the full
        // minute on it.
        const bool completed = started && testsupport::waitUntil([&] { return events.completed; }, 60000);
        job->removeDelegate(&events);
        if (!completed || !job->isCompletedSuccessfully())
            return nullptr;
        // value(0) yields a null pointer on an empty history, and the cast passes it on, so a
        // missing record reaches the caller as null. Index 0 is this job only because the history
        // started out empty.
        return std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>(
            KRPrintJobHistoryManager::defaultManager().jobs().value(0));
    }
    // No print-location request is on its way.
    static bool resolverIdle() { return ExecutionService::sharedExecutionService().printQueue()->operationCount() == 0; }

    testsupport::FakeNetServiceBackend netServices;
    KRLocationManager &positions = KRLocationManager::sharedManager();
    // Stays null in tests that build their service directly instead of searching, hence the check
    // in TearDown.
    std::unique_ptr<GBPrintersManager> printers;
    bool signedIn = true;

private:
    std::function<std::shared_ptr<OVUser>()> m_savedUser;
    KRPrintLocationsSDK::Operations m_savedAccountOperations;
};

} // namespace

// Covers the path from search to release code. Holding the uploads freezes the job long enough to
// look at its transfer progress; letting them go leads to a first fetch without a code and a
// second one with it.
TEST_F(KRMSVPrintLocationsEndToEndTest, NearSearchThenAPdfAndAPhotoPrintedUntilTheReleaseCodeArrives)
{
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"),
        endToEndXml(
            QStringLiteral("<directories><directory id=\"dir-1\"><name>Shops</name></directory></directories>")));
    standIn.setAnswer("GET", QStringLiteral("/msv/service/search/"),
        endToEndXml(
            QStringLiteral("<services><service id=\"svc-1\" directory=\"dir-1\" status=\"online\" content=\"*\">"
                           "<name>First</name></service><service id=\"svc-2\" directory=\"dir-1\" "
                           "status=\"online\"><name>Second</name></service></services>")));

    printers = std::make_unique<GBPrintersManager>();
    printers->start();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return GBPrintersManagerMSRAdditions::MSRNearPrintServiceBrowser(*printers) != nullptr; }));
    ASSERT_TRUE(GBPrintersManagerMSRAdditions::searchForNearMSRServices(*printers));
    ASSERT_TRUE(testsupport::waitUntil([&] { return locations().size() == 2; }, 60000))
        << requestLines().join(", ").toStdString();
    // Compares the complete list, so it checks both the order, directories before services, and
    // that the search sent nothing else.
    EXPECT_EQ(requestLines(), (QStringList { "GET /msv/sync/", "GET /msv/service/search/" }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceed(*printers) == true; }));

    // Picks the location by its service id, so the test does not depend on the order in which the
    // two were added.
    GBPrinter::Ptr first;
    for (const auto &printer : locations())
        if (GBPrinterMSVAdditions::MSRPrintService(*printer)->serviceID() == QStringLiteral("svc-1"))
            first = printer;
    ASSERT_NE(first, nullptr);
    const auto location = GBPrinterMSVAdditions::MSRPrintService(*first);
    EXPECT_TRUE(location->isAvailable());

    // Installed only now, so the search above ran on the ordinary scheduler. From here on timed
    // steps wait for clock.advance, while network answers still arrive in real time and need
    // waitUntil.
    platform::ScopedManualScheduler clock;
    standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), endToEndXml(endToEndJob(1, {}), 201));
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"),
        endToEndXml(endToEndJob(2, {}, { QStringLiteral("report.pdf"), QStringLiteral("photo.jpg") })));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"), endToEndXml(endToEndJob(3, {})));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(4, {})));
    // The hold must be in place before the job starts, or the uploads could finish before their
    // progress is looked at. It goes by path, so the PUT and the process request pass freely.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);

    const QString folder = testsupport::freshFolder(QStringLiteral("msv-end-to-end"));
    const auto job = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContents(
        { endToEndFile(folder, QStringLiteral("report.pdf"), QStringLiteral("application/pdf")),
            endToEndFile(folder, QStringLiteral("photo.jpg"), QStringLiteral("image/jpeg")) },
        std::make_shared<GBPrintInfo>()));
    ASSERT_NE(job, nullptr);
    EndToEndJobEvents events;
    job->addDelegate(&events);
    ASSERT_TRUE(location->startJob(job));
    EXPECT_TRUE(job->progressMessage().startsWith(QStringLiteral("Sending the job to")));

    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.heldCount() == 2; }, 60000))
        << requestLines().join(", ").toStdString();
    // Progress is sampled on a timer, so one interval has to pass on the manual clock before the
    // job knows its total bytes and reports the transfer.
    clock.advance(MSVPrintTask::ProgressInterval);
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->totalBytes().has_value(); }, 60000));
    EXPECT_TRUE(events.messages.last().startsWith(QStringLiteral("Transferring")))
        << events.messages.join(" | ").toStdString();
    EXPECT_TRUE(events.messages.first().startsWith(QStringLiteral("Sending the job to")));
    // Kept for comparison: a different job object later shows that the answer to the first fetch
    // has been taken in, which the request line alone does not prove.
    const auto created = job->job();
    // The hold is lifted before the waiting requests are released, so the later GET on the same
    // path is not caught by it.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);
    standIn.releaseAll();

    // Closed without a code: the first fetch still has none, the second, 3 s later, carries it.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return requestLines().contains(QStringLiteral("GET /msv/job/J1")); }, 60000))
        << requestLines().join(", ").toStdString();
    // The fetched job replaces the created one just before the next fetch is timed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->job() != created || events.completed; }, 60000));
    EXPECT_FALSE(job->isCompletedSuccessfully());
    // The answer is changed between the two fetches. Any earlier and the first fetch could already
    // find the code; after the advance, the second could still miss it.
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(4, QStringLiteral("8080"))));
    clock.advance(3s);
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.completed; }, 60000));
    EXPECT_TRUE(job->isCompletedSuccessfully()) << (job->jobError() ? job->jobError()->code() : 0);
    EXPECT_EQ(requestLines().filter(QStringLiteral("PUT ")).size(), 1);
    EXPECT_EQ(requestLines().filter(QStringLiteral("POST /msv/job/J1")).size(), 2);
    EXPECT_EQ(requestLines().filter(QStringLiteral("GET /msv/job/process/J1")).size(), 1);
    // The anchors accept only this exact line. Two fetches are expected: the one without a code
    // and the one 3 s later.
    EXPECT_EQ(requestLines().filter(QRegularExpression(QStringLiteral("^GET /msv/job/J1$"))).size(), 2);
    // Looks the record up by its history id because this test uses the default history as it
    // stands, where position proves nothing. The return type is spelled out since the two return
    // statements, a pointer object and nullptr, would not deduce to one type.
    const auto record = std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>([&]() -> KRPrintJobHistoryJobPtr {
        for (const auto &held : KRPrintJobHistoryManager::defaultManager().jobs())
            if (held && held->jobID() == job->historyJobID())
                return held;
        return nullptr;
    }());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->MSVJob()->releaseCode(), QStringLiteral("8080"));
    job->removeDelegate(&events);
}

// Uses release type 0 in every answer, which makes the job complete on the answer to the process
// request. The clock is never advanced, so completion can't depend on a timed fetch either.
TEST_F(KRMSVPrintLocationsEndToEndTest, AJobWithoutReleaseCodeCompletesWhenClosedWithoutAnyFetch)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("svc-1"));
    service->setDirectoryId(QStringLiteral("dir-1"));
    service->setStatus(QStringLiteral("online"));
    service->setUser(user);
    const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);

    platform::ScopedManualScheduler clock;
    standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), endToEndXml(endToEndJob(1, {}, {}, 0), 201));
    standIn.setAnswer(
        "POST", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(2, {}, { QStringLiteral("report.pdf") }, 0)));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"), endToEndXml(endToEndJob(3, {}, {}, 0)));
    const QString folder = testsupport::freshFolder(QStringLiteral("msv-end-to-end-plain"));
    const auto job = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContents(
        { endToEndFile(folder, QStringLiteral("report.pdf"), QStringLiteral("application/pdf")) },
        std::make_shared<GBPrintInfo>()));
    ASSERT_NE(job, nullptr);
    EndToEndJobEvents events;
    job->addDelegate(&events);
    ASSERT_TRUE(location->startJob(job));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.completed; }, 60000))
        << requestLines().join(", ").toStdString();
    EXPECT_TRUE(job->isCompletedSuccessfully());
    EXPECT_FALSE(job->hasReleaseCode());
    // The exact list proves the absence of GET /msv/job/J1, which a job waiting for a code would
    // have sent after the process request.
    EXPECT_EQ(
        requestLines(), (QStringList { "PUT /msv/job/dir-1/svc-1/", "POST /msv/job/J1", "GET /msv/job/process/J1" }));
    job->removeDelegate(&events);
}

// The bell counts a job that waits at the location for its release; the history asks the service
// about it again (back in the foreground, every minute) and the count drops once it is released.
TEST_F(KRMSVPrintLocationsEndToEndTest, AReadyJobCountsUntilTheHistoryLearnsOfItsRelease)
{
    platform::ScopedManualScheduler clock;
    // Must come after the clock and before the bell, so that the bell finds this history as the
    // default one. Destruction runs in reverse: bell, history, clock.
    struct OwnHistory
    {
        OwnHistory(const QString &folder)
            : defaults(folder + QStringLiteral("/defaults.plist"))
        {
            KRPrintJobHistoryManager::setDefaultManager(std::make_unique<KRPrintJobHistoryManager>(defaults,
                QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> {},
                KRPrintJobHistoryJobResolver::newRegisteredResolvers()));
        }
        ~OwnHistory() { KRPrintJobHistoryManager::setDefaultManager(nullptr); }
        platform::UserDefaults defaults;
    } history(testsupport::freshFolder(QStringLiteral("msv-ready-history")));
    KRJobNotificationsManager bell;

    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("svc-1"));
    service->setDirectoryId(QStringLiteral("dir-1"));
    service->setStatus(QStringLiteral("online"));
    service->setUser(user);
    const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    standIn.setAnswer("PUT", QStringLiteral("/msv/job/dir-1/svc-1/"), endToEndXml(endToEndJob(1, {}), 201));
    standIn.setAnswer(
        "POST", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(2, {}, { QStringLiteral("report.pdf") })));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/process/J1"), endToEndXml(endToEndJob(3, {})));
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(4, QStringLiteral("8080"))));
    const QString folder = testsupport::freshFolder(QStringLiteral("msv-end-to-end-ready"));
    const auto job = std::dynamic_pointer_cast<KRMSVPrintLocationJob>(location->submitJobWithPrintableContents(
        { endToEndFile(folder, QStringLiteral("report.pdf"), QStringLiteral("application/pdf")) },
        std::make_shared<GBPrintInfo>()));
    ASSERT_NE(job, nullptr);
    EndToEndJobEvents events;
    job->addDelegate(&events);
    ASSERT_TRUE(location->startJob(job));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.completed; }, 60000))
        << requestLines().join(", ").toStdString();
    job->removeDelegate(&events);
    ASSERT_TRUE(job->isCompletedSuccessfully());

    const auto fetches
        = [&] { return requestLines().filter(QRegularExpression(QStringLiteral("^GET /msv/job/J1$"))).size(); };
    const auto record = std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>(
        KRPrintJobHistoryManager::defaultManager().jobs().value(0));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isCompleted());
    EXPECT_EQ(bell.numberOfPendingJobs(), 1);
    // Later checks count from here, so they don't depend on how many fetches the printing itself
    // took.
    const qsizetype printed = fetches();

    // Back in the foreground, not released yet: asked once, still counted.
    const auto ready = record->MSVJob();
    // Emits the application's own signal to stand for the return to the foreground; the clock is
    // not moved, so the fetch that follows comes from the signal and not from the minute timer.
    Q_EMIT platform::Application::shared()->willEnterForeground();
    ASSERT_TRUE(testsupport::waitUntil([&] { return record->MSVJob() != ready; }, 60000));
    EXPECT_EQ(fetches(), printed + 1);
    EXPECT_EQ(bell.numberOfPendingJobs(), 1);

    // Released at the location: the next minute's question finds the release session.
    standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"),
        endToEndXml(endToEndJob(4, QStringLiteral("8080"), {}, 1,
            QStringLiteral("<history><session releasedat=\"1765700500000\"></session></history>"))));
    // One interval gives exactly one more fetch: printed + 1 after the foreground signal, printed
    // + 2 after this.
    clock.advance(KRPrintJobHistoryManager::WaitingForReleaseInterval);
    ASSERT_TRUE(testsupport::waitUntil([&] { return bell.numberOfPendingJobs() == 0; }, 60000))
        << requestLines().join(", ").toStdString();
    EXPECT_EQ(fetches(), printed + 2);
    EXPECT_FALSE(bell.isActive());

    EXPECT_FALSE(record->isWaitingForRelease());
}

// A job waiting for its release that the service no longer has (or no longer lets its user see)
// stops counting and stays in the history with its code expired; a passing failure leaves it
// counted and asked again a minute later.
TEST_F(KRMSVPrintLocationsEndToEndTest, AWaitingJobTheServiceNoLongerHasStopsCountingAPassingFailureDoesNot)
{
    platform::ScopedManualScheduler clock;
    // Unlike endToEndXml, sets the header's own status code and leaves the body empty, for answers
    // where the service states its reason. Two cases share HTTP 403 and differ only in this code,
    // 1 or 14.
    const auto headerXml = [](int http, int status) {
        return StandInAnswer { http,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><header><status><code>%1</code>"
                           "</status></header><body></body></response>")
                .arg(status)
                .toUtf8(),
            "application/xml", {} };
    };
    enum class Refetch { Answer, Drop, UserRemoved };
    // One way for the refresh to go wrong. answer is used only with Refetch::Answer; stillCounted
    // is the expected result and also decides whether the round goes on to a second refresh.
    struct Case
    {
        const char *name;
        Refetch refetch;
        StandInAnswer answer;
        bool stillCounted;
    };
    const Case cases[] = {
        { "not found (HTTP 404)", Refetch::Answer, endToEndXml(QString(), 404), false },
        { "not authorised (HTTP 403)", Refetch::Answer, headerXml(403, 1), false },
        { "authentication reset (HTTP 403)", Refetch::Answer, headerXml(403, 14), false },
        { "an answer without the job", Refetch::Answer, endToEndXml(QStringLiteral("<jobs></jobs>")), false },
        { "the user gone from the store", Refetch::UserRemoved, {}, false },
        { "a server error (HTTP 500)", Refetch::Answer, endToEndXml(QString(), 500), true },
        { "service not available (HTTP 503)", Refetch::Answer, headerXml(503, 2), true },
        { "a time-out at the server (HTTP 504)", Refetch::Answer, headerXml(504, 6), true },
        { "the connection dropped", Refetch::Drop, {}, true },
    };
    const auto fetches
        = [&] { return requestLines().filter(QRegularExpression(QStringLiteral("^GET /msv/job/J1$"))).size(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew each round, since the round that removes the user would otherwise leave the
        // later ones without one.
        ASSERT_TRUE(UserStorageService::storeUser(user));
        OwnHistoryForTest history(testsupport::freshFolder(QStringLiteral("msv-gone-history")));
        KRJobNotificationsManager bell;
        const auto record = printReadyJob(QStringLiteral("gone"), QStringLiteral("8080"), {});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(bell.numberOfPendingJobs(), 1);

        const qsizetype printed = fetches();
        if (c.refetch == Refetch::Answer)
            standIn.setAnswer("GET", QStringLiteral("/msv/job/J1"), c.answer);
        else if (c.refetch == Refetch::Drop) {
            // A GET on a kept connection that drops is sent once more on a fresh one: both drop.
            standIn.dropAnswerNext(QStringLiteral("/msv/job/J1"));
            standIn.dropAnswerNext(QStringLiteral("/msv/job/J1"));
        }
        else
            ASSERT_TRUE(UserStorageService::removeUser(user));
        const auto asked = record->MSVJob();
        const QDateTime expirationBefore = asked->releaseCodeExpiration();
        clock.advance(KRPrintJobHistoryManager::WaitingForReleaseInterval);
        // The request must be seen before the next wait. For a passing failure the count is
        // already 1 and the queue may still be empty, so that wait could succeed before anything
        // was asked. With the user removed no request is required.
        if (c.refetch != Refetch::UserRemoved) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return fetches() > printed; }, 60000));
        }
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return bell.numberOfPendingJobs() == (c.stillCounted ? 1 : 0) && resolverIdle(); }, 60000));
        // Kept in the history either way.
        ASSERT_EQ(KRPrintJobHistoryManager::defaultManager().jobs().value(0), record);
        EXPECT_EQ(record->isWaitingForRelease(), c.stillCounted);
        EXPECT_EQ(record->stateCode(), 4u);
        if (!c.stillCounted) {
            // The code was printed without an expiration, so a time at or before the clock's now
            // comes from the refresh that found the job gone.
            EXPECT_LE(record->MSVJob()->releaseCodeExpiration(), clock.now());
            continue;
        }
        EXPECT_EQ(record->MSVJob()->releaseCodeExpiration(), expirationBefore);
        // Asked again the next minute, and this time found waiting still.
        standIn.setAnswer(
            "GET", QStringLiteral("/msv/job/J1"), endToEndXml(endToEndJob(4, QStringLiteral("8080"))));
        clock.advance(KRPrintJobHistoryManager::WaitingForReleaseInterval);
        ASSERT_TRUE(testsupport::waitUntil([&] { return fetches() == printed + 2 && resolverIdle(); }, 60000));
        EXPECT_EQ(bell.numberOfPendingJobs(), 1);
    }
}

// A release code that expires stops the job counting at the next minute's refresh, even when the
// service does not answer that refresh.
TEST_F(KRMSVPrintLocationsEndToEndTest, AJobWhoseReleaseCodeExpiredStopsCountingWithoutAnAnswer)
{
    platform::ScopedManualScheduler clock;
    OwnHistoryForTest history(testsupport::freshFolder(QStringLiteral("msv-expiry-history")));
    KRJobNotificationsManager bell;
    // Ninety seconds falls between the first refresh and the second: at 60 s the code has 30 s
    // left, at 120 s it is 30 s past. The attribute takes milliseconds since the epoch, reckoned
    // from the manual clock rather than real time.
    const qint64 expiry = clock.now().addSecs(90).toMSecsSinceEpoch();
    const auto record = printReadyJob(QStringLiteral("expiry"), QStringLiteral("8080"),
        QStringLiteral(" expiration=\"%1\"").arg(expiry));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(bell.numberOfPendingJobs(), 1);

    // A minute on the code is still valid: asked, still counted.
    standIn.setHeld(QStringLiteral("/msv/job/J1"), true);
    clock.advance(KRPrintJobHistoryManager::WaitingForReleaseInterval);
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.heldCount() == 1; }, 60000));
    EXPECT_EQ(bell.numberOfPendingJobs(), 1);
    // Another minute: the code has expired while the question still waits for its answer.
    clock.advance(KRPrintJobHistoryManager::WaitingForReleaseInterval);
    // Checked without waiting, so the count must already have dropped by the time advance returns;
    // no answer from the service can have caused it.
    EXPECT_EQ(bell.numberOfPendingJobs(), 0);
    EXPECT_FALSE(record->isWaitingForRelease());
    EXPECT_EQ(KRPrintJobHistoryManager::defaultManager().jobs().value(0), record);
    // Still the one question from the first minute, unanswered, which shows the expiry was noticed
    // from the clock alone.
    EXPECT_EQ(standIn.heldCount(), 1);
    standIn.setHeld(QStringLiteral("/msv/job/J1"), false);
    standIn.releaseAll();
}
