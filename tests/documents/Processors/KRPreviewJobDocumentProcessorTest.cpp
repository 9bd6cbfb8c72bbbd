/*
 * Drives processing that leaves the rendering to a print service's preview job, using fake
 * services and jobs, and checks when that route is offered, how a job's state and result reach the
 * processor and when a result is reused. The tests build a context with cloudContext and get a
 * processor from processorFor; where a job is run, the test completes, fails or cancels it by
 * hand. The document's ID doubles as cache name, so processors made within one test can share
 * outputs and job. The sign-in check, the job factory and the caches are static state that
 * TearDown clears.
 */
#include "../Loaders/DocumentFixtures.h"
#include "FakePreviewJob.h"
#include "ProcessorTestSupport.h"

#include "documents/Processors/KRPreviewJobDocumentProcessor.h"
#include "documents/Processors/KRProcessorsCache.h"
#include "documents/Spooling/KRDocumentSpoolGenerator.h"

#include "MainQueue.h"

#include "platform/Bundle.h"
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>

using namespace processortests;

namespace {

const QString WordType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

class KRPreviewJobDocumentProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The lambda reads signedIn at each call, so a test can sign out and in again midway. It
        // captures the fixture, which is why TearDown must remove it before the fixture goes.
        KRPrintProcessorsContext::setAuthorizationCheck([this] { return signedIn; });
        QFile file(folder.filePath("report.docx"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("word bytes");
        file.close();
        document = std::make_shared<KRFileDocumentInfo>();
        document->setFile(KRFile::fileWithPath(file.fileName()));
        // The first test gets doc-1, the next doc-2 and so on. As the ID also names the cache, no
        // test meets the entries of another.
        document->setID(QStringLiteral("doc-%1").arg(++serial));
    }
    void TearDown() override
    {
        KRPrintProcessorsContext::setAuthorizationCheck(nullptr);
        // A test's factory may capture that test's locals by reference, so it must not outlive the
        // test.
        KRPreviewJobDocumentProcessor::setRenderPreviewJobFactory(nullptr);
        KRDocumentProcessor::resetCaches();
    }

    // Every call makes a new print info and a new context. Processors find each other's results
    // through the equal cache name, not through a shared context object.
    std::shared_ptr<KRPrintProcessorsContext> cloudContext(
        const GBPrintService::Ptr &service, quint64 orientation = 0, const GBPaper &paper = letter())
    {
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(GBPrinter::printerWithPrintService(service));
        info->setPaper(paper, false);
        info->setPrintOrientation(orientation);
        auto ctx = context(info);
        ctx->setExternalRenderingEnabled(true);
        ctx->setPreviewJobAvailable(true);
        ctx->setCacheName(document->ID());
        return ctx;
    }

    // Uses the general lookup, not the preview class itself, so a null answer means that no rule
    // at all offers a PDF for the document in this context.
    KRDocumentProcessorPtr processorFor(const std::shared_ptr<KRPrintProcessorsContext> &ctx)
    {
        return KRDocumentProcessor::documentProcessorForInputDocumentInfo(document, wanted("application/pdf"), ctx);
    }

    // A preview file as the service would leave it.
    QString previewFile(const QString &name)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(documentfixtures::pdfBytes());
        // The path is copied before the QFile goes out of scope, and its destructor closes the
        // file, so the bytes are on disk when a job is handed the path.
        return file.fileName();
    }

    // Static because gtest builds a new fixture object for each test; a plain member would start
    // from 0 every time.
    static inline int serial = 0;
    bool signedIn = true;
    // Deleted with the fixture, after TearDown has already emptied the caches that hold paths into
    // it.
    QTemporaryDir folder { platform::StandardPaths::temporaryDirectory() + "/preview-XXXXXX" };
    std::shared_ptr<KRFileDocumentInfo> document;
};

} // namespace

TEST_F(KRPreviewJobDocumentProcessorTest, RuleNeedsSignInAndNamesPaperAndOrientation)
{
    const auto service = FakeCloudPrintService::create("C1");
    signedIn = false;
    EXPECT_FALSE(KRPreviewJobDocumentProcessor::outputDocumentWithInputDocument(document, *cloudContext(service)));
    EXPECT_FALSE(processorFor(cloudContext(service)));
    signedIn = true;
    // Orientation 1 differs from the helper's default of 0, so the property check below shows that
    // the value was taken from the print info.
    const auto output
        = KRPreviewJobDocumentProcessor::outputDocumentWithInputDocument(document, *cloudContext(service, 1));
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->isPDFUTI());
    EXPECT_EQ(output->ID(), document->ID());
    EXPECT_EQ(output->propertyForKey("PaperName").toString(), "na-letter");
    EXPECT_EQ(output->propertyForKey("Orientation").toULongLong(), 1u);
    // Plain text is never rendered by the service.
    EXPECT_FALSE(
        KRPreviewJobDocumentProcessor::outputDocumentWithInputDocument(wanted("text/plain"), *cloudContext(service)));
}

TEST_F(KRPreviewJobDocumentProcessorTest, ServiceJobRendersIsCachedAndIsReusedForTheSameSettings)
{
    const auto service = FakeCloudPrintService::create("C1");
    const auto first = processorFor(cloudContext(service));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->properties().value("ExternalRenderingRequired").toBool());
    Listener run;
    first->setDelegate(&run);
    first->startDocumentProcessing();
    // A weak reference, so the lock succeeds only while something owns the job. From here on the
    // test keeps it alive itself.
    const auto job = service->lastJob.lock();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->starts, 1);
    EXPECT_EQ(job->data, "word bytes");
    EXPECT_EQ(job->printInfo->jobName(), document->title());
    EXPECT_EQ(first->state(), platform::localizedString("cProcessingEllipsis"));
    // The state text follows the job.
    job->changeState(4);
    EXPECT_EQ(first->state(), platform::localizedString("cPreparingEllipsis"));
    job->changeState(3);
    EXPECT_EQ(first->state(), platform::localizedString("cRenderingEllipsis"));
    job->changeState(6);
    EXPECT_TRUE(first->state().isNull());
    const QString preview = previewFile("preview.pdf");
    job->complete(preview);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.error);
    EXPECT_EQ(first->outputDocumentInfo()->file()->path(), preview);
    // The job outlives this run, so the processor gives up both roles at the end; otherwise a
    // later start could still call back into it.
    EXPECT_EQ(job->delegate(), nullptr);
    EXPECT_EQ(job->dataSource(), nullptr);
    EXPECT_EQ(KRDocumentSpoolGenerator::previewJobForDocumentInfo(document), job);

    // Same paper and orientation: the earlier PDF at once, without the service.
    const auto again = processorFor(cloudContext(service));
    Listener cached;
    // Nobody completes the job in this run, so it can end without an error only if the result
    // comes from the cache.
    ASSERT_TRUE(runToEnd(again, cached));
    EXPECT_FALSE(cached.error);
    EXPECT_EQ(again->outputDocumentInfo()->file()->path(), preview);
    EXPECT_EQ(std::static_pointer_cast<KRDocumentProcessorBase>(again)->previewJob(), job);
    EXPECT_EQ(job->starts, 1);
    EXPECT_EQ(service->offers, 1);

    // Landscape: the cached job is started again; both outputs stay in the cache.
    const auto landscape = processorFor(cloudContext(service, 1));
    Listener turned;
    landscape->setDelegate(&turned);
    landscape->startDocumentProcessing();
    EXPECT_EQ(job->starts, 2);
    EXPECT_EQ(service->offers, 1);
    // A second file name leaves the upright PDF untouched, since its cache entry still points to
    // the first path.
    job->complete(previewFile("landscape.pdf"));
    ASSERT_TRUE(turned.finished);
    const auto cache = KRProcessorsCache::processorsCacheWithName(document->ID());
    // The lookup is made with the first processor, of orientation 0, and still lists both outputs,
    // so it does not filter by orientation.
    EXPECT_EQ(
        cache->cachedDocumentInfoForProcessor(std::static_pointer_cast<KRDocumentProcessorBase>(first).get()).size(),
        2);

    // Another paper is not served from the cache.
    GBPaper other;
    // If no paper had this name, other would stay a default GBPaper and the checks below would run
    // with that.
    for (const GBPaper &paper : GBPrintInfo().availablePapers()) {
        if (paper.name() == "iso-a4")
            other = paper;
    }
    const auto a4 = processorFor(cloudContext(service, 0, other));
    EXPECT_FALSE(a4->cachedOutputDocumentInfo());
    // An output without an orientation fits any orientation.
    auto loose = std::make_shared<KRFileDocumentInfo>();
    loose->setUTI(KRUTI::PDFUTI());
    loose->setID(document->ID());
    loose->setProperty(QStringLiteral("na-letter"), "PaperName");
    // The same output gets two answers: with orientation 1 there is no stored value to disagree
    // with, while the stored na-letter still has to match the paper.
    EXPECT_TRUE(first->outputDocumentInfoIsValid(loose, cloudContext(service, 1)));
    EXPECT_FALSE(first->outputDocumentInfoIsValid(loose, cloudContext(service, 0, other)));
}

TEST_F(KRPreviewJobDocumentProcessorTest, AnotherPrintServiceDropsTheCachedJob)
{
    const auto one = FakeCloudPrintService::create("C1");
    const auto first = processorFor(cloudContext(one));
    Listener run;
    first->setDelegate(&run);
    first->startDocumentProcessing();
    const auto firstJob = one->lastJob.lock();
    ASSERT_TRUE(firstJob);
    firstJob->fail(std::make_shared<platform::Error>("CloudDomain", 7));
    ASSERT_TRUE(run.finished);
    // The job's error reaches the caller unchanged.
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->domain(), "CloudDomain");
    EXPECT_EQ(run.error->code(), 7);

    const auto two = FakeCloudPrintService::create("C2");
    const auto second = processorFor(cloudContext(two));
    Listener again;
    second->setDelegate(&again);
    second->startDocumentProcessing();
    // The test still holds the first job, so it was there to be started again. A count that stays
    // at 1 shows that the second processor left it alone.
    EXPECT_EQ(firstJob->starts, 1);
    const auto secondJob = two->lastJob.lock();
    ASSERT_TRUE(secondJob);
    EXPECT_EQ(KRDocumentSpoolGenerator::previewJobForDocumentInfo(document), secondJob);
    // Cancelling a started processor cancels its job and tells nobody.
    second->cancelDocumentProcessing();
    EXPECT_EQ(secondJob->cancels, 1);
    EXPECT_FALSE(again.finished);
}

TEST_F(KRPreviewJobDocumentProcessorTest, OtherServicesUseARenderJobThatIsNeverCached)
{
    // A service without preview jobs of its own (the base answers none).
    const auto plain = std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, "P1");
    // With neither a service job nor a factory the lookup still returns a processor. The lack of a
    // job shows only when it runs, as an error.
    const auto withoutFactory = processorFor(cloudContext(plain));
    Listener none;
    ASSERT_TRUE(runToEnd(withoutFactory, none));
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->domain(), "NSUnknownDomain");

    std::shared_ptr<FakePreviewJob> render;
    // The lambda keeps the job in render as well as returning it, which gives the test a handle to
    // complete it with.
    KRPreviewJobDocumentProcessor::setRenderPreviewJobFactory(
        [&](const QString &MIMEType, const GBPrintService::Ptr &service) {
            EXPECT_EQ(MIMEType, WordType);
            render = std::make_shared<FakePreviewJob>(service);
            return render;
        });
    const auto processor = processorFor(cloudContext(plain));
    Listener run;
    processor->setDelegate(&run);
    processor->startDocumentProcessing();
    ASSERT_TRUE(render);
    EXPECT_EQ(render->service, plain);
    // A completion without a preview file is no spool.
    render->complete(QString());
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.error);
    // render still owns the job here, so a null answer means that the job was not recorded for the
    // document, not that it has expired.
    EXPECT_EQ(KRDocumentSpoolGenerator::previewJobForDocumentInfo(document), nullptr);
}
