/*
 * Drives the print job processor through whole requests with fake documents, a fake document
 * manager and a fake service. On start the processor has a document manager made by the factory,
 * takes each document as it loads, and submits one job for all or one for each, depending on the
 * service. Jobs do not end by themselves: a test ends them by calling jobDidComplete or
 * jobStateDidChange on the printer, and reads the outcome from the recorder. Photos take a detour
 * through the background queue, so those tests call settle before they look at the jobs.
 */
#include "KRPrintJobProcessor.h"
#include "GBPrintJobState.h"
#include "PrintServiceFakes.h"

#include "GBPrintersManager.h"
#include "MPPreviewJobBase.h"

#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A file document of which only the MIME type and the validity vary. It claims two pages, which
// the page count of a joint job is checked against.
class FakeDocumentInfo : public KRDocumentInfoBinding
{
public:
    explicit FakeDocumentInfo(QString mime = QStringLiteral("application/pdf"), bool valid = true)
        : mime(std::move(mime))
        , valid(valid)
    { }
    QString mime;
    bool valid;

    QString contentTitle() const override { return QStringLiteral("doc"); }
    bool isImagePrintableContent() const override { return false; }
    QImage imageContent() const override { return {}; }
    QTransform imageContentTransform() const override { return {}; }
    QRectF selectedImageArea() const override { return {}; }
    bool isFilePrintableContent() const override { return true; }
    QString contentMIMEType() const override { return mime; }
    std::shared_ptr<KRFile> contentFile() const override { return nullptr; }
    bool isValid() const override { return valid; }
    QString MIMEType() const override { return mime; }
    quint64 numberOfPages() const override { return 2; }
    QString title() const override { return QStringLiteral("doc"); }
    bool isPDFUTI() const override { return mime == QLatin1String("application/pdf"); }
    bool isImageUTI() const override { return mime.startsWith(QLatin1String("image/")); }
    QTransform imageTransform() const override { return {}; }
};

// A photo: its image is slow to make, and its loader may run on any thread. What the loader
// holds tells on which thread it was let go.
class FakePhotoDocumentInfo : public FakeDocumentInfo
{
public:
    // The counters are atomic because the loader runs on a background thread while the main thread
    // reads them. They sit behind a shared pointer so that a test can still read them after the
    // document is gone.
    struct Reads
    {
        std::atomic<int> mainThread { 0 };
        std::atomic<int> loaderRuns { 0 };
        std::atomic<int> loaderRunsOnMainThread { 0 };
        std::atomic<int> releasedOffMainThread { 0 };
    };
    struct Hold
    {
        std::shared_ptr<Reads> reads;
        // Runs on whichever thread drops the last copy of the loader, which is what the counter is
        // there to tell.
        ~Hold()
        {
            if (!platform::isMainThread())
                ++reads->releasedOffMainThread;
        }
    };

    explicit FakePhotoDocumentInfo(QImage image)
        : FakeDocumentInfo(QStringLiteral("image/jpeg"))
        , image(std::move(image))
    { }
    QImage image;
    std::shared_ptr<Reads> reads = std::make_shared<Reads>();

    bool isImagePrintableContent() const override { return true; }
    bool isFilePrintableContent() const override { return false; }
    QImage imageContent() const override
    {
        // Only reads on the main thread are counted, as those are the ones the processor should
        // avoid for a single photo.
        if (platform::isMainThread())
            ++reads->mainThread;
        return image;
    }
    std::function<QImage()> imageContentLoader() const override
    {
        // The loader captures the image and the counters but not the document, so it can outlive
        // it. Hold declares a destructor and so is copied here, not moved: the temporary still has
        // its counters when it dies, on the calling thread. Asking for the loader off the main
        // thread would therefore count as a release there too.
        return [hold = std::make_shared<Hold>(Hold { reads }), made = image] {
            ++hold->reads->loaderRuns;
            if (platform::isMainThread())
                ++hold->reads->loaderRunsOnMainThread;
            return made;
        };
    }
};

// Loads the current document at once unless told to hold.
class FakeDocumentManager : public KRDocumentManagerBinding
{
public:
    explicit FakeDocumentManager(QList<KRDocumentInfoBindingPtr> infos)
        : infos(std::move(infos))
    { }
    QList<KRDocumentInfoBindingPtr> infos;
    // Not owned. It is the processor, and a test can also call it directly to report a failure.
    KRDocumentManagerBindingDelegate *delegate = nullptr;
    KRDocumentInfoBindingPtr current;
    bool holds = false;
    int cancels = 0;

    void setDelegate(KRDocumentManagerBindingDelegate *d) override { delegate = d; }
    void cancel() override { ++cancels; }
    void load() override
    {
        // Answers from inside load, with the document set last by setCurrentDocumentInfo. A
        // processor therefore gets through all its documents within start, and its jobs can be
        // checked as soon as start returns. With holds set, the request stays in the loading
        // phase.
        if (!holds && delegate)
            delegate->documentManagerDidLoadDocument(this, current, current);
    }
    quint64 numberOfDocumentInfos() const override { return quint64(infos.size()); }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override { return infos; }
    // An index past the end gives a null document, not a failure.
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64 index) const override { return infos.value(qsizetype(index)); }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &info) override { current = info; }
    GBPrintService::PreviewJobPtr previewJob() const override { return preview; }
    bool isPreviewJobCanBePrinted() const override { return preview && preview->isCanBePrinted(); }
    // Null unless a test sets it, and then no preview job can be printed and the documents are
    // loaded as usual.
    GBPrintService::PreviewJobPtr preview;
};

// A preview the cloud service has already rendered.
class ProcessorPreviewJob : public MPPreviewJobBase
{
public:
    GBPrintService::Ptr printService() const override { return nullptr; }
    void startWithPrintInfo(const std::shared_ptr<GBPrintInfo> &) override { }
    void cancel() override { }
    int state() const override { return 7; }
    QString previewFilePath() const override { return {}; }
    bool isCanBePrinted() const override { return true; }
};

// Keeps what each submission contained and can refuse jobs from a given one on. It answers yes to
// every MIME type, so a refusal comes from the settings here and not from the type of the
// document.
class ProcessorService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    // Decides the submission mode: true puts all documents into one job, false makes a job for
    // each.
    bool together = true;
    // Compared with a zero-based count that runs over the life of the service: 0 refuses all, 1
    // accepts the first submission and refuses the second, -1 refuses none.
    int refuseFrom = -1; // refuses every job from this submission on
    int submissions = 0;
    QList<bool> checks;
    QList<PrintableContentPtr> contents;
    // The image each image content answered when its job was made.
    QList<QImage> images;
    bool canPrintContentOfMIMEType(const QString &) const override { return true; }
    bool supportsMultipleDocumentPrintingForMIMEType(const QString &) const override { return together; }

protected:
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &content, const PrintInfoPtr &info) override
    {
        // The number before the increment, so the first submission is 0. Submissions refused
        // further down are counted as well.
        const int n = submissions++;
        checks.append(info->checkPrinterState());
        contents.append(content);
        // Like the raster service: an image content without an image makes no job.
        if (const auto image = std::dynamic_pointer_cast<GBImagePrintableContent>(content);
            image && image->isImagePrintableContent()) {
            images.append(image->imageContent());
            if (images.last().isNull())
                return nullptr;
        }
        return refuseFrom >= 0 && n >= refuseFrom ? nullptr : std::make_shared<FakeJob>(info);
    }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &list, const PrintInfoPtr &info) override
    {
        // A list of one takes the single path, so that its image is recorded and refuseFrom
        // applies. Longer lists do neither.
        if (list.size() == 1)
            return newJobWithPrintableContent(list.first(), info);
        ++submissions;
        contents.append(list);
        return std::make_shared<FakeJob>(info);
    }
};

class PrintJobProcessorRecorder : public KRPrintJobProcessorDelegate
{
public:
    QStringList statuses;
    QList<std::optional<double>> progress;
    QList<QVariantMap> states;
    // Three outcomes: unset while no end was reported, then true or false.
    // EXPECT_FALSE(recorder.finished) tests for unset, while comparing with false tests for an
    // unsuccessful end.
    std::optional<bool> finished;
    platform::ErrorPtr failure;

    void printJobProcessorDidUpdateState(KRPrintJobProcessor *, const QVariantMap &state) override
    {
        states.append(state);
    }
    void printJobProcessorDidUpdateStatus(
        KRPrintJobProcessor *, const QString &status, std::optional<double> p) override
    {
        statuses.append(status);
        progress.append(p);
    }
    void printJobProcessorDidFailWithError(KRPrintJobProcessor *, const platform::ErrorPtr &error) override
    {
        failure = error;
    }
    void printJobProcessorDidFinish(KRPrintJobProcessor *, bool successfully) override { finished = successfully; }
};

// Builds the expected text from the same localized string as the program, so the tests do not
// depend on the language.
QString numberOfNumber(int a, int b)
{
    return platform::localizedString(QStringLiteral("cPrintingNumberOfNumber")).arg(a).arg(b);
}

struct KRPrintJobProcessorTest : ::testing::Test
{
    ScopedQueue scoped;
    // Declared before the printer, whose initializer uses it.
    std::shared_ptr<ProcessorService> service
        = std::make_shared<ProcessorService>(GBPrintService::TRAKPrintServiceType, "SN");
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    std::shared_ptr<FakeDocumentManager> manager;
    PrintJobProcessorRecorder recorder;
    bool holdLoading = false;

    void SetUp() override
    {
        info->setPrinter(printer);
        // Keeps the newest manager in the fixture so that a test can answer in its place.
        // holdLoading is copied when the manager is made, so it has to be set before start.
        KRDocumentManagerBinding::setFactory([this](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
            manager = std::make_shared<FakeDocumentManager>(infos);
            manager->holds = holdLoading;
            return manager;
        });
    }
    void TearDown() override
    {
        // The factory captures the fixture and would point at a destroyed object if it stayed set
        // after the test.
        KRDocumentManagerBinding::setFactory(nullptr);
        // The fake jobs never end, so the service would keep them, and through their print
        // info the printer that holds the service.
        service->removeAllJobs();
    }

    // The documents are valid two-page PDFs. The recorder is shared by all processors of a test,
    // so a test that makes several resets it in between.
    std::shared_ptr<KRPrintJobProcessor> processor(int documents)
    {
        QList<KRDocumentInfoBindingPtr> infos;
        for (int i = 0; i < documents; ++i)
            infos.append(std::make_shared<FakeDocumentInfo>());
        auto made = std::make_shared<KRPrintJobProcessor>(infos, info);
        made->setDelegate(&recorder);
        return made;
    }
    // Lets the background queue finish and the main thread take what it handed back.
    static void settle()
    {
        // The order matters: the background work posts its result to the main thread as it ends,
        // so sending posted events first could miss it.
        platform::Dispatch::waitForGlobalQueue();
        QCoreApplication::sendPostedEvents();
    }
    static QString errorDomain(const QVariantMap &state)
    {
        const auto error = GBPrintJobState::errorInfo(state);
        // An empty string stands for a state without an error, so a comparison with a domain fails
        // instead of reading through null.
        return error ? error->domain() : QString();
    }
};

TEST_F(KRPrintJobProcessorTest, OneJobPerDocumentReportsOneOfThreeTwoOfThreeThreeOfThree)
{
    service->together = false;
    const auto p = processor(3);
    ASSERT_TRUE(p->isSingleDocumentPrinting());
    // A background task of the manager, active while processing.
    auto *tasks = MPBackgroundTaskManager::sharedManager();
    // The cast gives the address of the MPBackgroundTask part, which is what the manager's list
    // holds.
    ASSERT_TRUE(tasks && tasks->backgroundTasks().contains(static_cast<MPBackgroundTask *>(p.get())));
    struct : MPBackgroundTaskDelegate
    {
        int finished = 0;
        void backgroundTaskDidFinish(MPBackgroundTask *) override { ++finished; }
        void backgroundTask(MPBackgroundTask *, const QVariantMap &) override { }
    } taskDelegate;
    // Takes the place of the manager as delegate, so that the end of the task can be counted.
    p->setBackgroundTaskDelegate(&taskDelegate);
    p->start();
    EXPECT_TRUE(p->hasBackgroundActivity().value_or(false));
    ASSERT_EQ(p->currentPrintJobs().size(), 3);
    EXPECT_EQ(service->checks, (QList<bool> { true, false, false })) << "only the first job checks the printer";
    EXPECT_EQ(recorder.statuses, QStringList { numberOfNumber(1, 3) });

    const auto jobs = p->currentPrintJobs();
    // Completions are reported by hand, in order. Each one moves the status on to the next job.
    printer->jobDidComplete(jobs[0].get());
    printer->jobDidComplete(jobs[1].get());
    EXPECT_EQ(recorder.statuses, (QStringList { numberOfNumber(1, 3), numberOfNumber(2, 3), numberOfNumber(3, 3) }));
    // The progress is the share of jobs already ended: 0 of 3, 1 of 3, 2 of 3. There is no fourth
    // entry, since the last completion finishes the request.
    EXPECT_EQ(recorder.progress, (QList<std::optional<double>> { 0.0, 1.0 / 3, 2.0 / 3 }));
    EXPECT_FALSE(recorder.finished);
    printer->jobDidComplete(jobs[2].get());
    EXPECT_EQ(recorder.finished, true);
    EXPECT_FALSE(p->processing());
    EXPECT_EQ(taskDelegate.finished, 1);
    EXPECT_EQ(p->finishedPrintJobs(), jobs);
    // The local delegate is destroyed before the processor, which was declared earlier, so the
    // manager has to be put back first.
    p->setBackgroundTaskDelegate(tasks);
}

TEST_F(KRPrintJobProcessorTest, TogetherModeMakesOneJobAndRelaysProgress)
{
    const auto p = processor(3);
    p->start();
    ASSERT_EQ(p->currentPrintJobs().size(), 1);
    // Three documents of two pages each.
    EXPECT_EQ(p->printPageCount(), 6u);
    const auto job = p->currentPrintJobs().first();
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::ProgressLevelKey, 50 }, { GBPrintJobState::ProgressMessageKey, QStringLiteral("half") } });
    EXPECT_EQ(recorder.statuses.last(), "half");
    // The job reports whole percent and the processor passes on a fraction, so 50 becomes 0.5.
    EXPECT_EQ(recorder.progress.last(), 0.5);
}

TEST_F(KRPrintJobProcessorTest, RefusedDocumentsEndTheRequestWithTheRefusal)
{
    service->together = false;
    // Every document refused: the request ends at once with the printer's error.
    service->refuseFrom = 0;
    const auto all = processor(2);
    all->start();
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(errorDomain(recorder.states.first()), "PrinterDomain");

    // A refused request ends with an error state alone. No finish is reported beside it, neither
    // true nor false.
    EXPECT_FALSE(recorder.finished);

    // Only the second refused: it is skipped, and the first job's end finishes the request.
    recorder = PrintJobProcessorRecorder();
    // The count goes on from the first half of the test, so the limit is set relative to it: the
    // next submission is accepted and the one after it refused.
    service->refuseFrom = service->submissions + 1;
    const auto some = processor(2);
    some->start();
    ASSERT_EQ(some->currentPrintJobs().size(), 1);
    EXPECT_TRUE(recorder.states.isEmpty());
    printer->jobDidComplete(some->currentPrintJobs().first().get());
    EXPECT_TRUE(recorder.states.isEmpty());
    EXPECT_EQ(recorder.finished, true);
    EXPECT_FALSE(some->processing());
}

TEST_F(KRPrintJobProcessorTest, LoadingAndPreviewFailuresKeepTheDocumentManagersCode)
{
    const QString domain = KRDocumentManagerBinding::ErrorDomain;
    struct Case
    {
        const char *name;
        platform::ErrorPtr managerError; // null: the preview job cannot be submitted
        qint64 code;
    };
    // The code is kept only when the error comes from the document manager's own domain. A -1 from
    // elsewhere becomes 0, so that it cannot pass for a spooling failure. The reported domain is
    // the manager's in every row.
    const Case cases[] = {
        { "spooling failed", platform::makeError(domain, -1), -1 },
        { "loading failed", platform::makeError(domain, 0), 0 },
        { "-1 of another domain", platform::makeError(QStringLiteral("Elsewhere"), -1), 0 },
        { "preview not submitted", nullptr, 0 },
    };
    for (const auto &c : cases) {
        recorder = PrintJobProcessorRecorder();
        // Rows with an error hold the loading, so that the test can fail it by hand. The preview
        // row makes the service refuse its job instead.
        holdLoading = c.managerError != nullptr;
        service->makesJobs = c.managerError != nullptr;
        const auto p = processor(1);
        if (!c.managerError) {
            // The manager is made on start; give it the preview before it is asked.
            KRDocumentManagerBinding::setFactory(
                [this](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
                    manager = std::make_shared<FakeDocumentManager>(infos);
                    manager->preview = std::make_shared<ProcessorPreviewJob>();
                    return manager;
                });
        }
        p->start();
        // Stands in for the manager's own failure, which arrives through the delegate after start
        // has returned.
        if (c.managerError)
            manager->delegate->documentManagerDidFailWithError(manager.get(), c.managerError);
        ASSERT_TRUE(recorder.failure) << c.name;
        EXPECT_EQ(recorder.failure->domain(), domain) << c.name;
        EXPECT_EQ(recorder.failure->code(), c.code) << c.name;
        EXPECT_EQ(recorder.failure->localizedDescription(),
            platform::localizedString(QStringLiteral("cWeCouldntCompleteJob")))
            << c.name;
        EXPECT_FALSE(p->processing()) << c.name;
    }
}

TEST_F(KRPrintJobProcessorTest, UnprintableDocumentErrorDependsOnWhetherThePrinterIsAvailable)
{
    for (const bool available : { true, false }) {
        recorder = PrintJobProcessorRecorder();
        service->available = available;
        const auto p = std::make_shared<KRPrintJobProcessor>(
            QList<KRDocumentInfoBindingPtr> {
                std::make_shared<FakeDocumentInfo>(QStringLiteral("application/pdf"), false) },
            info);
        p->setDelegate(&recorder);
        p->start();
        ASSERT_EQ(recorder.states.size(), 1) << available;
        const auto error = GBPrintJobState::errorInfo(recorder.states.first());
        ASSERT_TRUE(error);
        // The same invalid document gives two different errors: with the printer available the
        // document is blamed, without it a POSIX error is reported. In both cases no job is made.
        EXPECT_EQ(error->domain(), available ? QStringLiteral("NSURLUnknownDomain") : platform::Error::POSIXDomain);
        EXPECT_EQ(error->code(), available ? 0 : 32);
        EXPECT_TRUE(error->userInfo().isEmpty());
        EXPECT_TRUE(p->currentPrintJobs().isEmpty());
    }
}

TEST_F(KRPrintJobProcessorTest, AnEqualPrinterObjectTakesOverWhileAJobRuns)
{
    // A printer of its own, so that nothing else in the shared manager is equal to it.
    const auto ownService = std::make_shared<ProcessorService>(GBPrintService::TRAKPrintServiceType, "REPLACED");
    // A second printer beside the fixture's. Its serial differs from "SN", so the fixture's own
    // printer is not taken for it.
    const auto original = GBPrinter::printerWithPrintService(ownService);
    info->setPrinter(original);
    GBPrintersManager &printers = GBPrintersManager::defaultManager();
    const auto p = processor(1);
    // The list holds pointers to the delegate part of the object, so the processor has to be cast
    // before it is looked up.
    const auto *listener = static_cast<GBPrintersManagerDelegate *>(p.get());
    EXPECT_TRUE(printers.delegates().contains(listener));
    p->start();
    ASSERT_EQ(p->currentPrintJobs().size(), 1);
    const auto job = p->currentPrintJobs().first();

    // Discovery restarted and made a new object for the same printer.
    const auto replacement = printers.registerPrintService(
        std::make_shared<ProcessorService>(GBPrintService::TRAKPrintServiceType, "REPLACED"));
    // Another object with the same identity, which is what makes the processor switch. The same
    // pointer would prove nothing.
    ASSERT_TRUE(replacement && replacement != original && replacement->isEqual(*original));
    EXPECT_EQ(p->currentPrinter(), replacement);
    // The print info has to follow as well, or later work with it would still go to the old
    // object.
    EXPECT_EQ(info->printer().get(), replacement.get());

    // The job runs under the old object: the user's answer to its warning must reach it.
    p->resolvePrintJobWarning();
    // The processor shows the replacement as its current printer but must still remember which
    // object a job was started under.
    EXPECT_TRUE(scoped.queue->resolved.contains(original.get()));

    // Its removal or a change of its state does not bring the old object back.
    printers.printerDidBecomeAvailable(replacement.get(), false);
    EXPECT_EQ(p->currentPrinter(), replacement);

    // The job was queued under the old object; its end still finishes the request.
    original->jobDidComplete(job.get());
    EXPECT_EQ(recorder.finished, true);
    // The default manager is shared by all tests in the process, so the printer must not stay
    // registered.
    printers.removePrinter(replacement);
    // TearDown clears only the fixture's service. This one has the same cycle through its
    // unfinished job.
    ownService->removeAllJobs();
}

TEST_F(KRPrintJobProcessorTest, ADestroyedProcessorLeavesThePrintersManager)
{
    GBPrintersManager &printers = GBPrintersManager::defaultManager();
    auto p = processor(1);
    const auto *listener = static_cast<GBPrintersManagerDelegate *>(p.get());
    // Already listed before start: a processor joins the manager when it is made, so it has to
    // leave when it is destroyed, even if it never ran.
    ASSERT_TRUE(printers.delegates().contains(listener));
    p.reset();
    EXPECT_FALSE(printers.delegates().contains(listener));
    // Telling the listeners after the processor is gone reaches nobody dead.
    const auto added
        = printers.registerPrintService(std::make_shared<ProcessorService>(GBPrintService::TRAKPrintServiceType, "SN"));
    ASSERT_TRUE(added);
    // Has the same serial as the fixture's printer, so leaving it registered could affect later
    // tests through the shared manager.
    printers.removePrinter(added);
}

TEST_F(KRPrintJobProcessorTest, EmptyRequestFinishesUnsuccessfullyAndStopWhileLoadingCancels)
{
    const auto empty = processor(0);
    empty->start();
    // Compared with false and not just tested, since unset would mean that an empty request never
    // ended.
    EXPECT_EQ(recorder.finished, false);

    recorder = PrintJobProcessorRecorder();
    holdLoading = true;
    const auto p = processor(2);
    p->start();
    ASSERT_TRUE(manager);
    // Nothing has been submitted yet, so the cancel goes to the document manager. The processor
    // reports the cancelled state itself, exactly once.
    p->stop();
    EXPECT_EQ(manager->cancels, 1);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(GBPrintJobState::outcome(recorder.states.first()), GBPrintJobState::Outcome::Cancelled);
    EXPECT_EQ(recorder.statuses.last(), platform::localizedString(QStringLiteral("cPrintJobCancelled")));
}

TEST_F(KRPrintJobProcessorTest, InvalidSecondDocumentLeavesTheFirstJobQueued)
{
    service->together = false;
    const QList<KRDocumentInfoBindingPtr> infos { std::make_shared<FakeDocumentInfo>(),
        std::make_shared<FakeDocumentInfo>(QStringLiteral("application/pdf"), false) };
    const auto p = std::make_shared<KRPrintJobProcessor>(infos, info);
    p->setDelegate(&recorder);
    p->start();
    // The failure of the second document does not withdraw what is already queued, though the
    // request does report the error.
    EXPECT_EQ(p->currentPrintJobs().size(), 1);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(errorDomain(recorder.states.first()), "NSURLUnknownDomain");
}

} // namespace

namespace {

TEST_F(KRPrintJobProcessorTest, JobEndingAfterItsErrorStateAddsNoCancelState)
{
    const auto p = processor(1);
    p->start();
    ASSERT_EQ(p->currentPrintJobs().size(), 1);
    const auto job = std::static_pointer_cast<FakeJob>(p->currentPrintJobs().first());
    // The queue could not start the job: an error state, then the end of its cancel.
    printer->jobStateDidChange(job.get(),
        { { GBPrintJobState::IsCompletedKey, true },
            { GBPrintJobState::ErrorInfoKey,
                QVariant::fromValue(platform::makeError(QStringLiteral("PrinterDomain"), 0)) } });
    // The job now counts as cancelled, and its end arrives after the request is over. Without a
    // guard that would add a second, cancelled state and replace the problem status.
    job->cancel();
    printer->jobDidComplete(job.get());
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(errorDomain(recorder.states.first()), "PrinterDomain");
    EXPECT_EQ(recorder.statuses.last(), platform::localizedString(QStringLiteral("cProblemDuringPrinting")));
}

} // namespace

namespace {

// A photo printed on its own is made whole on the background queue; the printer then gets it
// without the main thread reading the photo, in both submission modes of one document.
TEST_F(KRPrintJobProcessorTest, APhotoPrintedOnItsOwnIsMadeOffTheMainThread)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const bool oneJobEach : { false, true }) {
        SCOPED_TRACE(oneJobEach ? "one job per document" : "together");
        service->together = !oneJobEach;
        service->contents.clear();
        service->images.clear();
        recorder = PrintJobProcessorRecorder();
        QList<KRDocumentInfoBindingPtr> infos;
        const auto photo = std::make_shared<FakePhotoDocumentInfo>(picture);
        // With one job for each document a plain PDF is added, giving two jobs to count. It is no
        // image content, so only the photo adds to the images.
        infos << photo;
        if (oneJobEach)
            infos << std::make_shared<FakeDocumentInfo>();
        const auto p = std::make_shared<KRPrintJobProcessor>(infos, info);
        p->setDelegate(&recorder);
        p->start();
        // The wait is visible only before settle: start has returned, but the photo is still with
        // the background queue. The PDF behind it waits too, which keeps the jobs in order.
        EXPECT_TRUE(p->currentPrintJobs().isEmpty()) << "nothing goes to the printer before the photo is made";
        settle();
        ASSERT_EQ(p->currentPrintJobs().size(), oneJobEach ? 2 : 1);
        ASSERT_EQ(service->images.size(), 1);
        // The service asked for the image while it made the job and got the finished one. The
        // counters below show that this took a single loader run and no read on the main thread.
        EXPECT_EQ(service->images.first(), picture);
        EXPECT_EQ(photo->reads->loaderRuns, 1);
        EXPECT_EQ(photo->reads->loaderRunsOnMainThread, 0);
        EXPECT_EQ(photo->reads->mainThread, 0);
        // What the printer holds is still the document to everyone who reads it; the image made
        // beforehand is let go once the job is made, and the document answers again.
        const auto held = std::dynamic_pointer_cast<KRDocumentInfoBinding>(service->contents.first());
        // The service may hold an object other than the photo itself, so it is checked through the
        // document interface and not by pointer.
        ASSERT_TRUE(held);
        EXPECT_EQ(held->title(), photo->title());
        EXPECT_EQ(held->MIMEType(), QStringLiteral("image/jpeg"));
        EXPECT_EQ(held->imageContent(), picture);
        // It was 0 a few lines above. The read just made therefore went through to the document,
        // so the prepared image is no longer kept.
        EXPECT_EQ(photo->reads->mainThread, 1);
        EXPECT_TRUE(recorder.states.isEmpty());
        // Unfinished jobs would stay with the service and carry over into the second pass.
        service->removeAllJobs();
    }
}

// A photo that cannot be made is asked of the document as before, and the refusal is reported
// the same way; stopping while the photo is made sends nothing and reports one cancel.
TEST_F(KRPrintJobProcessorTest, UnreadablePhotoFailsAsBeforeAndStopWhileMakingItSendsNothing)
{
    // A null image is how a photo that cannot be read shows itself, from the loader and from the
    // document alike.
    const auto broken = std::make_shared<FakePhotoDocumentInfo>(QImage());
    auto p = std::make_shared<KRPrintJobProcessor>(QList<KRDocumentInfoBindingPtr> { broken }, info);
    p->setDelegate(&recorder);
    p->start();
    settle();
    // The loader gave nothing, so the service's request for the image went to the document, once.
    // That was null as well, and the service made no job.
    EXPECT_EQ(broken->reads->mainThread, 1);
    EXPECT_TRUE(p->currentPrintJobs().isEmpty());
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(errorDomain(recorder.states.first()), "PrinterDomain");

    recorder = PrintJobProcessorRecorder();
    // The refused photo was counted as a submission, so the count starts again before checking
    // that nothing is sent.
    service->submissions = 0;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    auto photo = std::make_shared<FakePhotoDocumentInfo>(picture);
    p = std::make_shared<KRPrintJobProcessor>(QList<KRDocumentInfoBindingPtr> { photo }, info);
    p->setDelegate(&recorder);
    p->start();
    // Comes before settle, so the photo is still being made or its result has not been delivered.
    // The work runs on regardless, but what it hands back must be dropped.
    p->stop();
    settle();
    EXPECT_EQ(service->submissions, 0);
    ASSERT_EQ(recorder.states.size(), 1);
    EXPECT_EQ(GBPrintJobState::outcome(recorder.states.first()), GBPrintJobState::Outcome::Cancelled);

    // Let go of, with its photo, while the photo is made: nothing arrives afterwards, and what
    // the photo's loader held goes on the main thread.
    const auto reads = photo->reads;
    // The stopped processor is started again, which asks for the photo a second time.
    p->start();
    // With the processor and the photo gone, only the work on the background queue still holds the
    // loader. It must hand it to the main thread to be released, even though nobody waits for the
    // result.
    p.reset();
    photo.reset();
    settle();
    EXPECT_EQ(service->submissions, 0);
    EXPECT_EQ(reads->loaderRuns, 2) << "made once for each start";
    EXPECT_EQ(reads->releasedOffMainThread, 0);
}

// Photos printed together as one job are read one at a time while it renders: none is made
// beforehand, and the printer gets the documents themselves.
TEST_F(KRPrintJobProcessorTest, PhotosPrintedTogetherAreNotMadeBeforehand)
{
    const auto first = std::make_shared<FakePhotoDocumentInfo>(QImage(4, 4, QImage::Format_RGB32));
    const auto second = std::make_shared<FakePhotoDocumentInfo>(QImage(4, 4, QImage::Format_RGB32));
    const auto p = std::make_shared<KRPrintJobProcessor>(QList<KRDocumentInfoBindingPtr> { first, second }, info);
    p->setDelegate(&recorder);
    p->start();
    // Checked without settle: the job is there as soon as start returns, so nothing went through
    // the background queue.
    EXPECT_EQ(p->currentPrintJobs().size(), 1);
    EXPECT_EQ(first->reads->loaderRuns + second->reads->loaderRuns, 0);
    ASSERT_EQ(service->contents.size(), 2);
    // Compares pointers after conversion to the content base, so the service must have received
    // the very same objects and nothing wrapped around them.
    EXPECT_EQ(service->contents.first(), GBPrintService::PrintableContentPtr(first));
    EXPECT_EQ(service->contents.last(), GBPrintService::PrintableContentPtr(second));
}

} // namespace
