/*
 * Exercises a print queue that runs one job at a time across several printers, using fake jobs and
 * services that the tests drive by hand. A queued job reaches its printer's service, whose
 * startJob begins the fake; ending the fake notifies its delegates, and the queue starts the next
 * job on a later main-loop turn, so tests flush the main queue before looking. One counter shared
 * by the jobs shows any overlap, and a listener records the order of queue events. The reporting
 * tests then compare recorded analytics lines for warnings and for successful jobs.
 */
#include "KRPrintJobQueue.h"
#include "GBPrintJobState.h"
#include "PrintServiceFakes.h"

#include "GBDocument.h"
#include "GBPrinterKinds.h"
#include "KRDocumentManagerBinding.h"
#include "KRPrintServicesAccountManagerBinding.h"

#include "MainQueue.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts the jobs that run at once across every service of the test.
struct RunCounter
{
    // Goes up in begin() and comes down in end() only for a job that had started, so cancelling a
    // waiting job cannot push it below zero.
    int running = 0;
    // Highest value running has reached. It never falls, so one check at the end of a test catches
    // an overlap at any earlier moment.
    int maxRunning = 0;
};

// A job that ends when the test says so; a cancel before it started ends it at once.
class QueueJob : public FakeJob
{
public:
    // The counter is borrowed, so it must outlive the last begin() or end() of the job.
    QueueJob(std::shared_ptr<GBPrintInfo> info, RunCounter *counter)
        : FakeJob(std::move(info))
        , counter(counter)
    { }
    RunCounter *counter;
    bool started = false;
    // Ended without started is a legal state: it is a job cancelled while it was still waiting.
    bool ended = false;
    // Set this before calling end(), because the completion notice goes out from inside end().
    bool succeeded = false;
    bool printLocation = false;
    std::optional<QVariantMap> warning;
    // Entries may be null; jobDocumentsContents() then passes a null content on.
    QList<std::shared_ptr<GBDocument>> documents;

    bool isCancelled() const override { return cancels > 0; }
    bool isCompletedSuccessfully() const override { return succeeded; }
    bool isMSVPrintJob() const override { return printLocation; }
    std::optional<QVariantMap> warningState() const override { return warning; }
    // Making a job's documents may decode every photo: counted, as only printing needs them.
    mutable int documentsMade = 0;
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override
    {
        ++documentsMade;
        return documents;
    }
    QList<std::shared_ptr<GBPrintableContentProtocol>> jobDocumentsContents() const override
    {
        // Reads the member directly and not through jobDocuments(), so asking for contents leaves
        // documentsMade alone. The list keeps one entry per document, null included, so positions
        // still match.
        QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
        for (const auto &document : documents)
            contents << (document ? document->printableContent() : nullptr);
        return contents;
    }
    void begin()
    {
        // The flag and the counter are set before the notice, so a delegate that looks at the job
        // during the notice already sees it running.
        started = true;
        ++counter->running;
        counter->maxRunning = std::max(counter->maxRunning, counter->running);
        notifyJobStarted();
    }
    void end()
    {
        // A second end does nothing, so the counter drops once and completion is told once. The
        // flag is set before the notice, which also stops a delegate that calls end() or cancel()
        // from within it.
        if (ended)
            return;
        ended = true;
        if (started)
            --counter->running;
        notifyJobCompleted();
    }
    void cancel() override
    {
        // The base runs first so that the cancel is counted before any completion notice. A
        // started job only records the cancel and goes on running until the test calls end(), like
        // a printer that needs time to stop.
        FakeJob::cancel();
        if (!started)
            end();
    }
};

class QueueService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    // When false, startJob refuses before recording or beginning the job, so a refused job is
    // missing from startedJobs and from the run count.
    bool accepts = true;
    // Raw pointers, compared for identity and order only; they do not keep the jobs alive.
    QList<GBPrintJob *> startedJobs;
    bool startJob(const JobPtr &job) override
    {
        if (!accepts)
            return false;
        startedJobs.append(job.get());
        // The cast holds only because the tests give this service nothing but QueueJob objects.
        // begin() runs before the return, so the job counts as started by the time the caller gets
        // its answer.
        static_cast<QueueJob *>(job.get())->begin();
        return true;
    }
};

// Writes all three kinds of event to one list, so the order between different jobs can be checked
// and not just the count for each job.
class RecordingQueueDelegate : public KRPrintJobQueueDelegate
{
public:
    QStringList events;
    void printJobQueueDidAddQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("add ") + item->job()->jobID());
    }
    void printJobQueueDidStartQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("start ") + item->job()->jobID());
    }
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item) override
    {
        events.append(QStringLiteral("stop ") + item->job()->jobID());
    }
};

// Records the final states a printer relays, as "cancelled" or the error's domain.
class FinalStates : public GBPrinterDelegate
{
public:
    QStringList finals;
    int completes = 0;
    void printerJobStateDidChange(GBPrinter *, GBPrintJob *, const QVariantMap &state) override
    {
        // States that are neither cancelled nor failed, such as progress, fall to the default and
        // leave no entry.
        switch (GBPrintJobState::outcome(state)) {
        case GBPrintJobState::Outcome::Cancelled:
            finals.append(QStringLiteral("cancelled"));
            break;
        case GBPrintJobState::Outcome::Failed:
            finals.append(GBPrintJobState::errorInfo(state)->domain());
            break;
        default:
            break;
        }
    }
    void printerJobDidComplete(GBPrinter *, GBPrintJob *) override { ++completes; }
};

// Two printers with a service each share one queue and one run counter, so jobs overlapping on
// different printers are noticed too.
struct KRPrintJobQueueTest : ::testing::Test
{
    std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    RunCounter counter;
    std::shared_ptr<QueueService> service1 = std::make_shared<QueueService>(GBPrintService::TRAKPrintServiceType, "A");
    std::shared_ptr<QueueService> service2 = std::make_shared<QueueService>(GBPrintService::TRAKPrintServiceType, "B");
    // Members are initialised in the order they are declared, so the services must stay above the
    // printers made from them.
    GBPrinter::Ptr printer1 = GBPrinter::printerWithPrintService(service1);
    GBPrinter::Ptr printer2 = GBPrinter::printerWithPrintService(service2);
    RecordingQueueDelegate listener;

    void SetUp() override
    {
        // Printers find their queue through this binding, so the test's own queue has to be in
        // place before a job is registered.
        GBPrintJobQueueBinding::setSharedQueue(queue);
        queue->addDelegate(&listener);
    }
    void TearDown() override
    {
        // The listener is declared last and so destroyed before the queue; removing it here keeps
        // the queue from holding a pointer to a dead object.
        queue->removeDelegate(&listener);
        GBPrintJobQueueBinding::setSharedQueue(nullptr);
    }
    std::shared_ptr<QueueJob> job() { return std::make_shared<QueueJob>(std::make_shared<GBPrintInfo>(), &counter); }
};

// Jobs a and c belong to printer1 and b to printer2, queued as a, b, c. The order of queueing
// decides, not the printer, so b runs between the other two.
TEST_F(KRPrintJobQueueTest, JobsOfTwoPrintersRunOneAfterTheOther)
{
    const auto a = job(), b = job(), c = job();
    EXPECT_TRUE(queue->addJob(a, printer1, nullptr));
    EXPECT_TRUE(queue->addJob(b, printer2, nullptr));
    EXPECT_TRUE(queue->addJob(c, printer1, nullptr));
    EXPECT_FALSE(queue->addJob(b, printer2, nullptr)) << "a job is queued once";
    EXPECT_TRUE(a->started);
    EXPECT_FALSE(b->started);
    // Waiting jobs count as well: b has not started yet.
    EXPECT_TRUE(queue->hasJobsForPrinter(printer2.get()));

    a->end();
    EXPECT_FALSE(b->started) << "the next job starts on the next turn of the main loop";
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(b->started);
    EXPECT_FALSE(c->started);
    b->end();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(c->started);
    c->end();
    ASSERT_TRUE(testsupport::flushMainQueue());

    EXPECT_EQ(counter.maxRunning, 1);
    EXPECT_FALSE(queue->hasJobs());
    EXPECT_EQ(service1->startedJobs, (QList<GBPrintJob *> { a.get(), c.get() }));
    // The first job starts inside its own addJob, so "start a" comes before "add b". The refused
    // second add of b leaves no event.
    EXPECT_EQ(listener.events,
        (QStringList { "add " + a->jobID(), "start " + a->jobID(), "add " + b->jobID(), "add " + c->jobID(),
            "stop " + a->jobID(), "start " + b->jobID(), "stop " + b->jobID(), "start " + c->jobID(),
            "stop " + c->jobID() }));
    // This is a tally of jobs queued to the printer, not of jobs still waiting: the queue is empty
    // here, yet a and c give 2.
    EXPECT_EQ(printer1->numberOfQueuedJobs(), 2u);
}

TEST_F(KRPrintJobQueueTest, RemovedRunningItemHoldsBackTheNextUntilItEnds)
{
    const auto a = job(), b = job();
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    // Fetched while a is still queued, since the lookup finds nothing once the job has ended. The
    // pointer is used again below as a position that is no longer in the queue.
    const auto itemA = queue->queueItemForJob(a);
    ASSERT_TRUE(itemA);

    queue->removeJobForQueueItem(itemA);
    EXPECT_EQ(a->cancels, 1);
    EXPECT_EQ(queue->queueItems().first(), itemA) << "cancelling items come first";
    // Even a turn of the main loop must not start b while the cancelled a is still running.
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(b->started);

    a->end();
    EXPECT_FALSE(queue->queueItemForJob(a));
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_TRUE(b->started);
    EXPECT_EQ(counter.maxRunning, 1);

    // Queueing after an item that has left queues nothing.
    EXPECT_FALSE(queue->addJob(job(), printer1, itemA));
}

TEST_F(KRPrintJobQueueTest, RemovingAWaitingItemLeavesItsJobToTheCallerWhileThePrintersCancelEndsIt)
{
    FinalStates states2;
    printer2->addDelegate(&states2);
    const auto a = job(), b = job(), c = job();
    // The service's own list is filled as well, so the test can see that removal from the queue
    // drops b there and keeps c.
    service2->addJob(b);
    service2->addJob(c);
    // Job a takes the single running place, which keeps b and c waiting for the rest of the test.
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    queue->addJob(c, printer2, nullptr);

    // The user's removal of a waiting job: reported stopped at once, not cancelled by the queue.
    queue->removeJobForQueueItem(queue->queueItemForJob(b));
    EXPECT_EQ(b->cancels, 0);
    EXPECT_FALSE(b->ended);
    EXPECT_FALSE(queue->queueItemForJob(b));
    // It will never run, so its service no longer holds it as printing.
    EXPECT_EQ(service2->jobs(), QList<GBPrintService::JobPtr>({ c }));
    EXPECT_EQ(listener.events.count("stop " + b->jobID()), 1);
    // The queue has several base classes, so the cast picks the delegate base whose address the
    // job's list holds.
    EXPECT_FALSE(b->delegates().contains(static_cast<GBPrintJobDelegate *>(queue.get())));
    // The caller's own cancel then ends it without the queue hearing of it again.
    b->cancel();
    EXPECT_TRUE(b->ended);
    EXPECT_EQ(listener.events.count("stop " + b->jobID()), 1);
    EXPECT_EQ(states2.completes, 0);

    // The printer's own cancel of its last waiting job.
    printer2->cancelJob();
    // The fake never started, so it ends inside cancel() and the results can be checked without a
    // flush.
    EXPECT_EQ(c->cancels, 1);
    EXPECT_TRUE(c->ended);
    EXPECT_EQ(states2.completes, 1);
    EXPECT_FALSE(queue->hasJobsForPrinter(printer2.get()));
    EXPECT_FALSE(a->cancels);
    // The delegate is a local and the printer outlives it, so it must be taken off before the test
    // returns.
    printer2->removeDelegate(&states2);
}

TEST_F(KRPrintJobQueueTest, JobNoServiceAcceptsEndsWithAnErrorAndTheNextStarts)
{
    FinalStates states1;
    printer1->addDelegate(&states1);
    service1->accepts = false;
    const auto a = job(), b = job();
    // Job b runs and ends at once. The main loop does not turn before the flush below, so a and c
    // are both added by then.
    queue->addJob(b, printer2, nullptr);
    b->end();
    queue->addJob(a, printer1, nullptr);
    const auto c = job();
    queue->addJob(c, printer2, nullptr);
    ASSERT_TRUE(testsupport::flushMainQueue());

    // Exactly one final state is expected: the refusal arrives as a failure, and the cancel that
    // also reaches the job adds no "cancelled" entry.
    EXPECT_EQ(states1.finals, QStringList { "PrinterDomain" });
    EXPECT_EQ(a->cancels, 1);
    EXPECT_TRUE(a->ended);
    EXPECT_TRUE(c->started) << "the following job starts in the same step";
    printer1->removeDelegate(&states1);
}

TEST_F(KRPrintJobQueueTest, BackgroundExpiryEndsEveryJob)
{
    const auto a = job(), b = job(), c = job();
    queue->addJob(a, printer1, nullptr);
    queue->addJob(b, printer2, nullptr);
    queue->addJob(c, printer1, nullptr);
    // The answer is optional; value_or counts a missing answer as no activity.
    EXPECT_TRUE(queue->hasBackgroundActivity().value_or(false));

    // The queue is one of the background task manager's tasks, which ends them when time runs out.
    auto *tasks = MPBackgroundTaskManager::sharedManager();
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(tasks->backgroundTasks().contains(static_cast<MPBackgroundTask *>(queue.get())));
    tasks->finishBackgroundActivity();
    // The waiting fakes end inside their cancel, while the running a only records it. That leaves
    // one item of three until a->end().
    EXPECT_TRUE(b->ended);
    EXPECT_TRUE(c->ended);
    EXPECT_EQ(a->cancels, 1);
    EXPECT_EQ(queue->queueItems().size(), 1) << "the running job is being cancelled";
    a->end();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(queue->hasBackgroundActivity().value_or(false));
}

TEST_F(KRPrintJobQueueTest, RefusedRestartIsAnError)
{
    const auto a = job();
    queue->addJob(a, printer1, nullptr);
    platform::ErrorPtr error;
    // A job already in the queue is not queued again: registration says so.
    EXPECT_FALSE(printer1->registerJob(a, std::make_shared<GBPrintInfo>(), &error));
    // An assertion that stops the test, because the next line reads through the pointer.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "PrinterDomain");
}

// What a printed document tells the success report.
class QueueDocumentInfo : public KRDocumentInfoBinding
{
public:
    QString extension;
    bool web = false;
    // One flag answers three questions alike: printable image content, image type and image
    // document.
    bool image = false;
    QSizeF size;
    // The report uses the height. 300 by 600 gives 600, and 72 by -1e10 gives 0, so it is not
    // simply the larger side.
    QSizeF dpi;
    // Null means the content is not a file. In the success test only the PDF has one, and only it
    // yields a document size line.
    std::shared_ptr<KRFile> contents;

    QString contentTitle() const override { return QStringLiteral("doc"); }
    bool isImagePrintableContent() const override { return image; }
    QImage imageContent() const override { return {}; }
    QTransform imageContentTransform() const override { return {}; }
    QRectF selectedImageArea() const override { return {}; }
    bool isFilePrintableContent() const override { return contents != nullptr; }
    QString contentMIMEType() const override { return {}; }
    std::shared_ptr<KRFile> contentFile() const override { return contents; }
    bool isValid() const override { return true; }
    QString MIMEType() const override { return {}; }
    quint64 numberOfPages() const override { return 1; }
    QString title() const override { return QStringLiteral("doc"); }
    bool isPDFUTI() const override { return extension == QLatin1String("pdf"); }
    bool isImageUTI() const override { return image; }
    QTransform imageTransform() const override { return {}; }
    QString UTIFileNameExtension() const override { return extension; }
    bool isWebContentUTI() const override { return web; }
    bool isImageDocumentInfo() const override { return image; }
    QSizeF imageSize() const override { return size; }
    QSizeF DPI() const override { return dpi; }
    std::shared_ptr<KRFile> file() const override { return contents; }
};

class QueueDocument : public GBDocument
{
public:
    explicit QueueDocument(std::shared_ptr<GBPrintableContentProtocol> content)
        : GBDocument(nullptr)
        , content(std::move(content))
    { }
    // May be null, which stands for a document with nothing to report.
    std::shared_ptr<GBPrintableContentProtocol> content;
    quint64 pageCount() const override { return 1; }
    GBContentRendering *contentRenderer() override { return nullptr; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return content; }
};

class QueueAccountManager : public KRPrintServicesAccountManagerBinding
{
public:
    void addDelegate(KRPrintServicesAccountManagerDelegate *) override { }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *) override { }
    QString cloudUser() const override { return {}; }
    bool hasMSRUser() const override { return false; }
    // Leaves a mark in variable 9, so the report shows that the account manager was asked and at
    // what point.
    void setupGANCustomVariables() override { KRGATracker::setCustomVariableAtIndex(9, QStringLiteral("accounts")); }
};

// The report lines without the custom variables the printer sets, with the random transaction ID as "T".
QStringList queueReport(const QStringList &lines)
{
    QStringList report;
    // Taken by value because the line is rewritten below.
    for (QString line : lines) {
        if (line.startsWith(QLatin1String("var ")) && line != QLatin1String("var 9=accounts"))
            continue;
        // The match is tied to the start and stops at the first slash, so "transaction 42/Maker
        // X1/1" becomes "transaction T/Maker X1/1" and event lines stay as they are.
        line.replace(QRegularExpression(QStringLiteral("^(transaction|item) [^/]+/")), QStringLiteral("\\1 T/"));
        report << line;
    }
    return report;
}

TEST_F(KRPrintJobQueueTest, PrinterWarningsAreTrackedByTheirScreen)
{
    testsupport::ScopedRecordingAnalytics analytics;
    // Pairs the key of a localized message with the screen it should report. Both paper mismatches
    // share one screen, and the null pair expects no report at all.
    const std::pair<const char *, const char *> table[] = {
        { "cPrintJobErrorOutOfPaper", "/printing/error-out-of-paper" },
        { "cPrintJobErrorPrinterOffline", "/printing/error-printer-offline" },
        { "cPrintJobErrorPrinterOutOfInk", "/printing/error-out-of-ink" },
        { "cPrintJobErrorPrinterOutOfToner", "/printing/error-out-of-toner" },
        { "cPrintJobErrorPrinterJammed", "/printing/error-printer-jammed" },
        { "cPrintJobErrorPrinterDoorOpened", "/printing/error-cover-door-open" },
        { "cPaperSizeMismatchDescription", "/preview/error-paper-mismatch" },
        { "cPaperTypeMismatchDescription", "/preview/error-paper-mismatch" },
        { nullptr, nullptr }, // a message of no table entry
    };
    const auto a = job();
    queue->addJob(a, printer1, nullptr);
    for (const auto &[key, screen] : table) {
        analytics->clear();
        // Warnings are recognised by their localized text, so the test takes the text from the
        // same bundle and not a fixed English string.
        const QString message
            = key ? platform::Bundle::main().localizedString(QString::fromLatin1(key), QString()) : QStringLiteral("?");
        ASSERT_FALSE(message.isEmpty()) << key;
        // The warning is stored on the job and also passed with the notice, so both sources agree.
        a->warning = QVariantMap { { GBPrintJobState::WarningMessageKey, message } };
        a->notifyJobStateChanged(*a->warning);
        EXPECT_EQ(analytics.lines(), screen ? QStringList { QStringLiteral("screen ") + screen } : QStringList())
            << key;
    }
    // A paper mismatch that names the papers after the text.
    analytics->clear();
    // Here the known text is only the beginning of the message, so a comparison for equality would
    // miss it.
    a->warning = QVariantMap { { GBPrintJobState::WarningMessageKey,
        platform::Bundle::main().localizedString(QStringLiteral("cPaperSizeMismatchDescription"), QString())
            + QStringLiteral(" The printer holds A4 Plain Paper; you chose Letter Plain Paper.") } };
    a->notifyJobStateChanged(*a->warning);
    EXPECT_EQ(analytics.lines(), QStringList { QStringLiteral("screen /preview/error-paper-mismatch") });
    // No warning, no report.
    analytics->clear();
    // Cleared before the notice, so neither the job nor the state passed along carries a warning.
    a->warning.reset();
    a->notifyJobStateChanged({ { GBPrintJobState::ProgressLevelKey, 10 } });
    EXPECT_TRUE(analytics.lines().isEmpty());
    a->end();
}

TEST_F(KRPrintJobQueueTest, SuccessReportCountsPagesTimesCopiesAndTellsEachDocument)
{
    testsupport::ScopedRecordingAnalytics analytics;
    KRPrintServicesAccountManagerBinding::setDefaultManager(std::make_shared<QueueAccountManager>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile bytes(folder.filePath(QStringLiteral("doc.pdf")));
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly) && bytes.write(QByteArray(1234, 'x')) == 1234);
    // Closing writes out buffered bytes, so the file has its full 1234 bytes when the report reads
    // its size.
    bytes.close();

    service1->makeAndModel = QStringLiteral("Maker X1");
    service1->readableName = QStringLiteral("Corner Shop");
    // Has no extension, yet its item line says "png": the name comes from its being an image.
    auto photo = std::make_shared<QueueDocumentInfo>();
    photo->image = true;
    photo->size = QSizeF(1200, 800);
    photo->dpi = QSizeF(300, 600);
    auto pdf = std::make_shared<QueueDocumentInfo>();
    pdf->extension = QStringLiteral("pdf");
    pdf->contents = KRFile::fileWithPath(bytes.fileName());
    // Reported as "html" although its extension is "webarchive", so the web flag decides the name.
    auto page = std::make_shared<QueueDocumentInfo>();
    page->web = true;
    page->extension = QStringLiteral("webarchive");

    struct Case
    {
        const char *colorMode;
        bool monochrome;
        bool printLocation;
        QString screen, store, category;
        double price;
    };
    // The second case keeps the colour mode but uses a monochrome printer, which changes both
    // category and price. The third is a print location, which is reported under the service's
    // readable name and on another screen.
    const Case cases[] = {
        { "color", false, false, "/printing/success", "Maker X1", "COLOR", 0.1 },
        { "color", true, false, "/printing/success", "Maker X1", "BLACK ONLY", 0.015 },
        { "grayscale", false, true, "/printing/success/msv-notification", "Corner Shop", "GRAYSCALE", 0.015 },
    };
    for (const auto &c : cases) {
        analytics->clear();
        service1->monochrome = c.monochrome;
        // The hook is global and holds a reference to the current case, so it is replaced on each
        // pass and cleared after the loop.
        GBPrinterKinds::hooks().isMSRPrinter = [&c](const GBPrinter &) { return c.printLocation; };
        const auto a = job();
        a->printInfo()->setColorMode(QString::fromLatin1(c.colorMode));
        // Five pages in two copies make the quantity 10 in each item line. At 0.1 a page the
        // transaction total is 1.
        a->printInfo()->setDocumentPageCount(5);
        a->printInfo()->setNumberOfCopies(2);
        a->printLocation = c.printLocation;
        // Four documents but three item lines: the last has no content and is left out.
        a->documents = { std::make_shared<QueueDocument>(photo), std::make_shared<QueueDocument>(pdf),
            std::make_shared<QueueDocument>(page), std::make_shared<QueueDocument>(nullptr) };
        queue->addJob(a, printer1, nullptr);
        a->succeeded = true;
        a->end();
        ASSERT_TRUE(testsupport::flushMainQueue());

        const QString price = QVariant(c.price).toString();
        // Only the first two places are filled here. The later arg calls fill the other two,
        // giving for instance "item T/Maker X1/0.1/10/png/COLOR".
        const QString item = QStringLiteral("item T/%1/%2/10/%3/%4").arg(c.store, price);
        // The first nine lines are compared in order: account variable, screen, transaction, then
        // the documents, with the events of each before its item line. Later lines are checked
        // only through the last printing event.
        const QStringList report = queueReport(analytics.lines());
        // Joined, so that a failure shows the lines.
        EXPECT_EQ(report.mid(0, 9).join('\n'),
            (QStringList { "var 9=accounts", "screen " + c.screen,
                 QStringLiteral("transaction T/%1/%2").arg(c.store, QVariant(c.price * 10).toString()),
                 "event Printing/Photo size/{1200, 800}", "event Printing/Photo resolution/600",
                 item.arg("png", c.category), "event Printing/Document/Document size/1234", item.arg("pdf", c.category),
                 item.arg("html", c.category) })
                .join('\n'))
            << c.colorMode;
        EXPECT_EQ(report.filter(QRegularExpression("^event Printing/")).last(), "event Printing/Settings applied/YES");
        // Names, sizes and the count come from the contents: no document is made for the report.
        EXPECT_EQ(a->documentsMade, 0);
    }
    // Both this hook and the account manager are process-wide, so they are reset to keep later
    // tests from seeing them.
    GBPrinterKinds::hooks().isMSRPrinter = nullptr;
    KRPrintServicesAccountManagerBinding::setDefaultManager(nullptr);

    // An unsuccessful end reports nothing.
    analytics->clear();
    // The succeeded flag stays false. The helper would keep the account manager's line, so an
    // empty result also means that step was not reached.
    const auto failed = job();
    queue->addJob(failed, printer1, nullptr);
    failed->end();
    EXPECT_TRUE(queueReport(analytics.lines()).isEmpty());
}

TEST_F(KRPrintJobQueueTest, PhotoResolutionFromTheImageIsClamped)
{
    testsupport::ScopedRecordingAnalytics analytics;
    // The limits are 0 and 1000000000, and a fraction is cut off, not rounded: 300.7 gives 300.
    // Clamping has to come before the conversion, as turning an out-of-range double into an
    // integer is undefined in C++.
    const std::pair<double, const char *> table[] = { { 1e10, "1000000000" }, { -1e10, "0" }, { 300.7, "300" } };
    for (const auto &[height, reported] : table) {
        auto photo = std::make_shared<QueueDocumentInfo>();
        photo->image = true;
        photo->dpi = QSizeF(72, height);
        analytics->clear();
        const auto a = job();
        a->documents = { std::make_shared<QueueDocument>(photo) };
        queue->addJob(a, printer1, nullptr);
        a->succeeded = true;
        a->end();
        ASSERT_TRUE(testsupport::flushMainQueue());
        // Filters for the one line of interest, so other parts of the success report cannot break
        // this test.
        EXPECT_EQ(analytics.lines().filter(QStringLiteral("Photo resolution")),
            QStringList { QStringLiteral("event Printing/Photo resolution/") + QLatin1String(reported) })
            << height;
    }
}

// Nothing installed in its place: a printer queues into the application's queue, made on first use.
TEST(KRPrintJobQueueShared, PrinterRegistersIntoTheQueueMadeOnFirstUse)
{
    // This test has no fixture, and clearing the binding makes sure no queue from another test is
    // found.
    GBPrintJobQueueBinding::setSharedQueue(nullptr);
    // A local that the job points to, while the shared queue outlives the test. The job must
    // therefore end before this goes out of scope.
    RunCounter counter;
    const auto service = std::make_shared<QueueService>(GBPrintService::TRAKPrintServiceType, "FIRST-USE");
    const auto printer = GBPrinter::printerWithPrintService(service);
    const auto a = std::make_shared<QueueJob>(std::make_shared<GBPrintInfo>(), &counter);
    platform::ErrorPtr error;
    EXPECT_TRUE(printer->registerJob(a, std::make_shared<GBPrintInfo>(), &error));
    EXPECT_FALSE(error);
    const auto shared = KRPrintJobQueue::sharedQueue();
    // Registering through the printer and asking for the shared queue directly must lead to the
    // same object, or jobs could run side by side in two queues.
    EXPECT_EQ(GBPrintJobQueueBinding::sharedQueue(), shared);
    EXPECT_TRUE(shared->queueItemForJob(a));
    // No flush is needed: with the queue empty, the job starts inside registerJob.
    EXPECT_TRUE(a->started);
    EXPECT_TRUE(printer->isPrinting());

    // Leave the process-wide queue empty for whoever comes next.
    a->end();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(shared->hasJobs());
}

} // namespace
