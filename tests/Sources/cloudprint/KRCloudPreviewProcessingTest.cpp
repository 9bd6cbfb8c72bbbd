// The documents' preview processor as the application wires it (the cloud account's sign-in
// allows external rendering): on a cloud printer a word document is previewed by the cloud
// printer's own preview job or, where the print context allows none, by the render preview job
// registered at load; both against the stand-in.
#include "CloudPrintJobsTestSupport.h"
#include "FakeCloudPrintClient.h"
#include "GBCPPrintService.h"
#include "MPCPPrintPreviewJob.h"
#include "MPCPRenderPreviewJob.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "documents/Processors/KRDocumentProcessorBase.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/KRFile.h"

#include <chrono>

namespace {

// Records the end of processing for the polling loop. The error is null both before the end and
// after a success, so finished has to be read first.
class CloudPreviewProcessingListener : public KRDocumentProcessorDelegate
{
public:
    bool finished = false;
    platform::ErrorPtr error;
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &failure) override
    {
        finished = true;
        error = failure;
    }
};

// Adds a folder for the input file and a reset of the processor caches, which belong to the class
// and not to one processor.
class KRCloudPreviewProcessingTest : public cloudprinttest::CloudPrintJobsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the steps added here run
        // while the base fixture is in place.
        CloudPrintJobsFixture::SetUp();
        folder = testsupport::freshFolder(QStringLiteral("cloud-preview-processing"));
    }
    void TearDown() override
    {
        KRDocumentProcessor::resetCaches();
        CloudPrintJobsFixture::TearDown();
    }

    QString folder;
};

TEST_F(KRCloudPreviewProcessingTest, AWordDocumentOnACloudPrinterIsPreviewedByTheService)
{
    const struct
    {
        const char *what;
        // Chooses the route through the print context: true must lead to the printer's own preview
        // job, false to the render job.
        bool previewJobAvailable;
        const char *jobs;
    } cases[] = {
        { "the printer's preview job", true, "/jobs/printjobs/" },
        { "the render preview job", false, "/jobs/renderjobs/" },
    };
    const auto service
        = GBCPPrintService::createWithIDAndEmail(QStringLiteral("P400"), QStringLiteral("p400@x.example"));
    const QString path = folder + QStringLiteral("/minutes.docx");
    ASSERT_TRUE(testsupport::writeFile(path, "PK minutes"));
    standIn().setPreviewStates({ "Completed" });
    standIn().setRenderJobStates({ "Completed" });
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_shared<KRFileDocumentInfo>();
        document->setFile(KRFile::fileWithPath(path));
        // The ID also names the cache. The rows get cloud-docx-1 and cloud-docx-2, so the second
        // cannot pick up the first one's output, as the caches are reset only in the tear-down.
        document->setID(QStringLiteral("cloud-docx-%1").arg(++serial));
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(GBPrinter::printerWithPrintService(service));
        // A4 in points with a margin of 18 on each side: 595 - 36 = 559 and 842 - 36 = 806.
        info->setPaper(GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(18, 18, 559, 806)), false);
        auto context = std::make_shared<KRPrintProcessorsContext>();
        context->setPrintInfo(info);
        context->setExternalRenderingEnabled(true);
        context->setPreviewJobAvailable(c.previewJobAvailable);
        context->setCacheName(document->ID());
        auto wanted = std::make_shared<KRFileDocumentInfo>();
        wanted->setMIMEType(QStringLiteral("application/pdf"));
        const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(document, wanted, context);
        ASSERT_NE(processor, nullptr);

        // Counted just before the start, so that the steps examined below belong to this row
        // alone.
        const int before = requestCount();
        CloudPreviewProcessingListener listener;
        // Set before the start, so that the finish cannot be reported while nobody listens.
        processor->setDelegate(&listener);
        processor->startDocumentProcessing();
        const auto job = std::static_pointer_cast<KRDocumentProcessorBase>(processor)->previewJob();
        ASSERT_NE(job, nullptr);
        // Both types are tested in each row, so a job of the wrong kind fails twice and the kind
        // is pinned from both sides.
        EXPECT_EQ(std::dynamic_pointer_cast<MPCPPrintPreviewJob>(job) != nullptr, c.previewJobAvailable);
        EXPECT_EQ(std::dynamic_pointer_cast<MPCPRenderPreviewJob>(job) != nullptr, !c.previewJobAvailable);
        // Each poll waits 5.0 s on the clock.
        for (int poll = 0;; ++poll) {
            // The wait succeeds either when the listener has finished or when something waits on
            // the clock, so finished must be looked at before time is moved on.
            ASSERT_TRUE(runUntilTheClockIsAwaited([&] { return listener.finished; }, std::chrono::seconds(5)));
            // Gives up after the fifth wait, so the clock moves at most four times, 20 s in all,
            // and a job that never completes fails at the check below instead of looping forever.
            if (listener.finished || poll == 4)
                break;
            clock.advance(std::chrono::seconds(5));
        }
        ASSERT_TRUE(listener.finished) << stepsSince(before).join(", ").toStdString();
        EXPECT_EQ(listener.error, nullptr);
        const QStringList steps = stepsSince(before);
        // Fatal, because first() must not be called on an empty list.
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.first(), QStringLiteral("POST ") + c.jobs);
        // Exactly one step may contain /data; a repeated transfer would fail here.
        EXPECT_EQ(steps.filter("/data").size(), 1) << steps.join(", ").toStdString();
        const auto output = processor->outputDocumentInfo();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(output->file(), nullptr);
        EXPECT_EQ(testsupport::readFile(output->file()->path()), testsupport::CloudServiceStandIn::previewPDF());
        if (!c.previewJobAvailable)
            continue;

        // The document's manager hands the finished preview to its printer, which prints the
        // uploaded job through the cloud printer without a second upload.
        KRDocumentManager manager({ document }, info);
        // The manager is given only the document and the print info, yet must return the very job
        // the processor started. A new job would mean the finished preview was not reused.
        const auto ready = manager.previewJob();
        ASSERT_EQ(ready, job);
        EXPECT_TRUE(ready->isCanBePrinted());
        // The queue reads the accounts once the job succeeded: a holder of the test's own.
        testsupport::ScopedAccountManager accounts;
        auto queue = std::make_shared<KRPrintJobQueue>();
        // The shared queue is replaced before printing starts and cleared again at the end of the
        // row, once the queue has no jobs left.
        GBPrintJobQueueBinding::setSharedQueue(queue);
        // A new starting count keeps the preview's own requests out of the comparison below, where
        // an additional upload would show up as an extra step.
        const int printing = requestCount();
        const auto printer = std::dynamic_pointer_cast<GBPrinter>(info->printer());
        ASSERT_NE(printer, nullptr);
        const auto printed = printer->printPreviewJob(ready, info);
        ASSERT_NE(printed, nullptr);
        EXPECT_TRUE(runUntil([&] { return printed->isCompletedSuccessfully(); }));
        const QString base = QStringLiteral("/jobs/printjobs/%1/").arg(standIn().printJobs().last().number);
        // The job's settings again, then the print request.
        EXPECT_EQ(stepsSince(printing),
            QStringList({ "PUT " + base + "documents/1/processingelements/", "POST " + base + "print" }));
        // The clock is moved on by hand before the wait for the queue to empty, which is checked
        // separately from the job's success.
        clock.advance(std::chrono::milliseconds(100));
        EXPECT_TRUE(runUntil([&] { return !queue->hasJobs(); }));
        GBPrintJobQueueBinding::setSharedQueue(nullptr);
    }
}

} // namespace
