#include "CloudPrintJobsTestSupport.h"
#include "CloudPrintTestSupport.h"
#include "MPCPRenderPreviewJob.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
using cloudprinttest::PreviewJobRecorder;

const QString renderTestDocxType
    = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");

class GBCPProcessingRenderJobTest : public cloudprinttest::CloudPrintJobsFixture
{
protected:
    std::shared_ptr<GBPrintInfo> printInfo(quint64 orientation = 1)
    {
        auto info = std::make_shared<GBPrintInfo>();
        // The paper given here comes back in the request as the media size name "IsoA4_210x297mm",
        // which the first test reads from the XML.
        info->setPaper(GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(18, 18, 559, 806)), false);
        info->setPrintOrientation(orientation);
        info->setJobName(QStringLiteral("Quarterly.docx"));
        return info;
    }
    std::shared_ptr<MPCPRenderPreviewJob> previewJob()
    {
        auto job = std::make_shared<MPCPRenderPreviewJob>(renderTestDocxType, nullptr);
        // The job gets the plain address of the recorder. That holds because the recorder is a
        // fixture member, while the jobs are locals of the test body and are destroyed before it.
        job->setDelegate(&recorder);
        job->setDataSource(&recorder);
        return job;
    }
    // Created and uploaded: the render job waits for its first status read.
    bool uploaded(const MPCPRenderPreviewJob &job)
    {
        // The null check lets the loop run on while the preview job has no render job yet.
        return runUntil([&] { return job.renderJob() && job.renderJob()->processingStatus() == 5; });
    }

    PreviewJobRecorder recorder;
};

TEST_F(GBCPProcessingRenderJobTest, AWordDocumentIsRenderedAndItsOutputDownloaded)
{
    recorder.data = "PK word document bytes";
    // The first status read answers "Processing" and the second "Completed", hence the two turns
    // of the loop below and the two status requests in the expected steps.
    standIn().setRenderJobStates({ "Processing", "Completed" });
    auto job = previewJob();
    const int before = requestCount();
    job->startWithPrintInfo(printInfo());
    ASSERT_TRUE(uploaded(*job));
    const auto completed = [&] { return recorder.events.contains("complete"); };
    // The 5 s wait has to be pending before the clock is turned, or the advance would not count
    // towards it.
    ASSERT_TRUE(runUntilTheClockIsAwaited(completed, 5s));
    const auto record = standIn().renderJobs().last();
    EXPECT_EQ(record.upload, recorder.data);
    const QStringList xml = cloudprinttest::xmllintXPath(record.xml,
        { "string(//ns1:RenderJobDescription/ns1:Name)", "string(//ns1:RenderJobDocumentDescription/ns1:Name)",
            "string(//ns1:DocumentFormat)", "count(//ns1:OrientationRequested)", "string(//ns1:MediaSizeName)",
            "string(//ns1:StartImmediately)", "string(//ns1:OutputDevice)" });
    // The names sent are "File.docx", not the "Quarterly.docx" of the print info, and no
    // orientation is written although the print info carries 1.
    EXPECT_EQ(xml, QStringList({ "File.docx", "File.docx", "docx", "0", "IsoA4_210x297mm", "true", "pdf" }))
        << record.xml.constData();

    // The first status is read 5.0 s after the upload, then every 5.0 s until the job ended.
    const QString base = QStringLiteral("/jobs/renderjobs/%1/").arg(record.number);
    for (int poll = 1; poll <= 2; ++poll) {
        SCOPED_TRACE(poll);
        const int polled = requestCount();
        // The interval is tested from both sides: after 4999 ms there must be no new request, and
        // one more millisecond must bring it.
        clock.advance(4999ms);
        settle();
        EXPECT_EQ(requestCount(), polled);
        clock.advance(1ms);
        ASSERT_TRUE(runUntil([&] { return requestCount() >= polled + 1; }));
        // After the first read another 5 s wait is pending; after the second the job is on its way
        // to "complete", and that ends the wait instead.
        ASSERT_TRUE(runUntilTheClockIsAwaited(completed, 5s));
    }
    ASSERT_TRUE(runUntil(completed));
    EXPECT_EQ(stepsSince(before),
        QStringList({ "POST /jobs/renderjobs/", "PUT " + base + "documents/1/data", "GET " + base + "status/",
            "GET " + base + "status/", "GET " + base + "documents/1/output" }));
    EXPECT_EQ(recorder.states, QList<int>({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(testsupport::readFile(job->previewFilePath()), testsupport::CloudServiceStandIn::previewPDF());
    EXPECT_FALSE(job->isCanBePrinted());
    QFile::remove(job->previewFilePath());

    // A render job runs once.
    const int after = requestCount();
    job->renderJob()->submitJob();
    settle();
    EXPECT_EQ(requestCount(), after);
}

TEST_F(GBCPProcessingRenderJobTest, StartingAgainCancelsTheRunningRenderJob)
{
    auto job = previewJob();
    job->startWithPrintInfo(printInfo());
    ASSERT_TRUE(uploaded(*job));
    // Held weakly, so that the test does not keep the first render job alive itself; the expiry
    // check further down depends on it.
    const std::weak_ptr<GBCPProcessingRenderJob> first = job->renderJob();
    const int number = standIn().renderJobs().last().number;
    job->startWithPrintInfo(printInfo(0));
    // The new render job is in place when the call returns. The cancel of the old one travels as a
    // request of its own, so the next line has to wait for it.
    EXPECT_NE(job->renderJob(), first.lock());
    ASSERT_TRUE(runUntil([&] { return standIn().renderJobs().value(number - 1).cancelled; }));
    ASSERT_TRUE(uploaded(*job));
    EXPECT_EQ(standIn().renderJobs().last().number, number + 1);
    EXPECT_FALSE(standIn().renderJobs().last().cancelled);
    // A render job cancelled by a new start or by its preview going keeps itself only until its
    // cancel is answered.
    EXPECT_TRUE(runUntil([&] { return first.expired(); }));
    const std::weak_ptr<GBCPProcessingRenderJob> second = job->renderJob();
    job.reset();
    EXPECT_TRUE(runUntil([&] { return second.expired(); }));
}

TEST_F(GBCPProcessingRenderJobTest, AJobTheServiceEndsUnsuccessfullyIsAFailureNamingItsState)
{
    for (const char *end : { "Cancelled", "Aborted", "CompletedWithError", "Error" }) {
        SCOPED_TRACE(end);
        // The events are compared as a whole list, so each turn needs an empty recorder.
        recorder = PreviewJobRecorder();
        standIn().setRenderJobStates({ QString::fromLatin1(end) });
        auto job = previewJob();
        const int before = requestCount();
        job->startWithPrintInfo(printInfo());
        ASSERT_TRUE(uploaded(*job));
        // "start" comes first, so any other last event means the run is over, be it "complete" or
        // "failed".
        const auto ended = [&] { return !recorder.events.isEmpty() && recorder.events.last() != "start"; };
        ASSERT_TRUE(runUntilTheClockIsAwaited(ended, 5s));
        clock.advance(5s);
        ASSERT_TRUE(runUntil(ended));
        EXPECT_EQ(recorder.events, QStringList({ "start", "failed" }));
        ASSERT_NE(recorder.error, nullptr);
        EXPECT_EQ(recorder.error->domain(), GBCPProcessingRenderJob::ErrorDomain);
        EXPECT_EQ(recorder.error->userInfo().value(GBCPProcessingRenderJob::JobStateErrorKey).toString(), end);
        EXPECT_EQ(job->state(), 7);
        EXPECT_TRUE(job->previewFilePath().isEmpty());
        // Four more polling intervals go by, to show that the output is not fetched late either.
        clock.advance(20s);
        settle();
        EXPECT_EQ(stepsSince(before).filter("/output").size(), 0);
    }
}

TEST_F(GBCPProcessingRenderJobTest, ACancelDuringCreationWaitsForTheJob)
{
    auto job = GBCPProcessingRenderJob::renderJobWithParameters({ { "format", "pptx" } });
    std::weak_ptr<GBCPProcessingRenderJob> weak = job;
    class RenderEnd : public GBCPProcessingRenderJobDelegate, public GBCPProcessingRenderJobDataSource
    {
    public:
        QList<quint64> statuses;
        int finished = 0;
        QByteArray cloudPrintRenderJobRequiredDataForDocument(
            GBCPProcessingRenderJob *, const std::shared_ptr<GBCloudPrintRenderJobDocument> &) override
        {
            return "slides";
        }
        void cloudPrintRenderJobStateDidChange(GBCPProcessingRenderJob *job) override
        {
            statuses << job->processingStatus();
        }
        void cloudPrintRenderJobDidFinish(GBCPProcessingRenderJob *) override { ++finished; }
    } listener;
    job->addDelegate(&listener);
    job->setDataSource(&listener);

    // Before it was submitted: cancelled at once, without a request.
    auto idle = GBCPProcessingRenderJob::renderJobWithParameters({});
    idle->addDelegate(&listener);
    const int before = requestCount();
    idle->cancelJob();
    EXPECT_EQ(idle->processingStatus(), 10u);
    EXPECT_EQ(listener.finished, 1);
    idle->removeDelegate(&listener);
    // Assigning a fresh value clears the counts and keeps the address, which the other job already
    // holds as delegate and data source.
    listener = RenderEnd();

    // With the answer held back, the service has the job but the client does not know its number
    // yet, so a cancel request could not name it.
    standIn().server().setHoldResponses(true);
    job->submitJob();
    ASSERT_TRUE(runUntil([&] { return standIn().server().heldCount() == 1; }));
    job->cancelJob();
    // The test gives up its reference here. The job has to keep itself alive until the cancel is
    // answered, or the one just created would stay uncancelled at the service.
    job.reset();
    ASSERT_FALSE(weak.expired());
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    ASSERT_TRUE(runUntil([&] { return listener.finished == 1; }));
    const auto record = standIn().renderJobs().last();
    EXPECT_TRUE(record.cancelled);
    // No data request appears: the cancel follows the creation directly, and the slides are not
    // uploaded.
    EXPECT_EQ(stepsSince(before),
        QStringList({ "POST /jobs/renderjobs/", QStringLiteral("PUT /jobs/renderjobs/%1/cancel").arg(record.number) }));
    // 9 and 10 come from the cancel; 10 is the status the idle job above reached at once.
    EXPECT_EQ(listener.statuses, QList<quint64>({ 1, 2, 9, 10 }));
    // An advance of zero runs what is already due without moving time. The job may let go of
    // itself there, after the finish callback that ended the wait above.
    clock.advance(0ms);
    EXPECT_TRUE(weak.expired());
}

} // namespace
