/*
 * Follows a print job from its parameters through creation, upload, printing or preview to its
 * end, and through cancels at different moments. A recorder serves as the job's data source and
 * delegate, so it supplies the documents and notes statuses, events and errors. The server's
 * answers can be held back and the clock is moved by hand, which lets a test stop at an exact
 * point between two requests. The requests seen are then compared with the expected sequence.
 */
#include "CloudPrintJobsTestSupport.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;
using cloudprinttest::ProcessingJobRecorder;

class GBCPProcessingPrintJobTest : public cloudprinttest::CloudPrintJobsFixture
{
protected:
    // The data source is set before the parameters, so the job can ask it for its documents from
    // the start. The job comes back unsubmitted, with the recorder listening.
    std::shared_ptr<GBCPProcessingPrintJob> makeJob(const QVariantMap &parameters)
    {
        auto job = GBCPProcessingPrintJob::processingPrintJob();
        job->setDataSource(&recorder);
        job->addDelegate(&recorder);
        job->setParameters(parameters);
        job->resetParameters();
        return job;
    }

    ProcessingJobRecorder recorder;
};

TEST_F(GBCPProcessingPrintJobTest, ParametersGoIntoTheResourceTree)
{
    // Without a name the job is called "File" plus the format as given, so "PDF" gives "File.PDF"
    // while the stored format becomes "pdf". A given name is used unchanged, without an extension.
    // The orientation is kept for jpg and PDF here but dropped for docx.
    const struct
    {
        const char *label;
        QVariantMap parameters;
        const char *jobName;
        const char *documentFormat;
        const char *orientation;
    } cases[] = {
        { "nothing", {}, "File", "", "" },
        { "jpg", { { "format", "jpg" }, { "orientation", "Landscape" } }, "File.jpg", "jpg", "Landscape" },
        // Compared before lowering: a PDF in capitals keeps the orientation.
        { "PDF", { { "format", "PDF" }, { "orientation", "Landscape" } }, "File.PDF", "pdf", "Landscape" },
        { "docx", { { "format", "docx" }, { "orientation", "Landscape" } }, "File.docx", "docx", "" },
        { "named", { { "name", "Report" }, { "format", "pdf" } }, "Report", "pdf", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        auto job = GBCPProcessingPrintJob::printJobWithParameters(c.parameters);
        EXPECT_EQ(job->jobDescription()->name(), c.jobName);
        // value(0) gives null on an empty list where at(0) would be out of range, so the check
        // below is enough.
        const auto document = job->documents()->elements().value(0);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->documentDescription()->name(), c.jobName);
        EXPECT_EQ(document->documentDescription()->format(), c.documentFormat);
        EXPECT_EQ(document->processingElements()->orientation(), c.orientation);
        EXPECT_EQ(document->processingElements()->numberOfCopies(), 1);
        EXPECT_EQ(job->processingElements()->startImmediately(), false);
    }

    // The printer ID wins over the e-mail address.
    auto both = GBCPProcessingPrintJob::printJobWithParameters(
        { { "printerID", "P100" }, { "printeremail", "p100@print.example" }, { "numberOfCopies", 3 } });
    EXPECT_EQ(both->processingElements()->deviceID(), "P100");
    EXPECT_TRUE(both->processingElements()->deviceEmailID().isEmpty());
    // The 3 copies go to the document and the job itself stays at 1. Setting both would ask for
    // the copies at two levels.
    EXPECT_EQ(both->processingElements()->numberOfCopies(), 1);
    EXPECT_EQ(both->documents()->elements().value(0)->processingElements()->numberOfCopies(), 3);

    // A merge keeps what the new parameters do not name.
    auto merged = GBCPProcessingPrintJob::printJobWithParameters({ { "plex", "TwoSidedLongEdge" } });
    merged->setParameters({ { "quality", "Best" } });
    const auto elements = merged->documents()->elements().value(0)->processingElements();
    EXPECT_EQ(elements->plex(), "TwoSidedLongEdge");
    EXPECT_EQ(elements->printQuality(), "Best");
}

TEST_F(GBCPProcessingPrintJobTest, TwoDocumentsAreUploadedInOrderThenPrintedAndPolledUntilTheEnd)
{
    // The sizes differ so that the total tells whether both were counted: 1000 and 600 bytes make
    // 1600. The different letters show that they were not swapped.
    recorder.documents = { QByteArray(1000, 'a'), QByteArray(600, 'b') };
    // One state is used up by each poll, so the third poll is the one that ends the job.
    standIn().setPrintJobStates({ "Processing", "Processing", "CompletedWithError" });
    auto job = makeJob({ { "printerID", "P100" } });
    ASSERT_EQ(job->numberOfDocuments(), 2u);
    const int before = requestCount();
    job->submitJob();
    ASSERT_TRUE(runUntil([&] { return recorder.statuses.contains(12); }));
    EXPECT_EQ(recorder.dataAsked, QList<quint64>({ 0, 1 }));
    EXPECT_EQ(recorder.statuses, QList<quint64>({ 1, 2, 3, 4, 11, 12 }));
    EXPECT_EQ(job->uploadedBytesCount(), 1600u);
    const auto record = standIn().printJobs().last();
    EXPECT_EQ(record.uploads, QList<QByteArray>({ recorder.documents.at(0), recorder.documents.at(1) }));
    EXPECT_TRUE(record.printed);
    EXPECT_EQ(job->jobID(), QString::number(record.number));

    // "Processing" keeps it polling, 5.0 s apart; "CompletedWithError" ends it at 16, no error.
    for (int poll = 1; poll <= 3; ++poll) {
        SCOPED_TRACE(poll);
        const int polled = requestCount();
        // Stops one millisecond short of the interval: 4999 ms must bring no request, and the 1 ms
        // after it brings exactly one.
        clock.advance(4999ms);
        settle();
        EXPECT_EQ(requestCount(), polled);
        clock.advance(1ms);
        ASSERT_TRUE(runUntil([&] { return requestCount() == polled + 1 && !standIn().server().heldCount(); }));
        // Waits until the job has set its next timer, or has finished. If the clock moved earlier,
        // the next 4999 ms would not count towards that timer and the round would fail.
        ASSERT_TRUE(runUntilTheClockIsAwaited([&] { return recorder.events.contains("finish"); }, 5s));
    }
    ASSERT_TRUE(runUntil([&] { return recorder.events.contains("finish"); }));
    EXPECT_EQ(job->processingStatus(), 16u);
    EXPECT_TRUE(recorder.errors.isEmpty());
    EXPECT_EQ(recorder.events, QStringList({ "start", "finish" }));
    // Long enough for four more intervals. The list of steps below still holds only three status
    // requests, so polling has really stopped.
    clock.advance(20s);
    settle();
    const QStringList steps = stepsSince(before);
    // Documents are numbered from 1 in the paths, whereas the data source was asked for 0 and 1.
    const QString base = QStringLiteral("/jobs/printjobs/%1/").arg(record.number);
    EXPECT_EQ(steps,
        QStringList({ "POST /jobs/printjobs/", "PUT " + base + "documents/1/data", "PUT " + base + "documents/2/data",
            "POST " + base + "print", "GET " + base + "status/", "GET " + base + "status/", "GET " + base + "status/" }));
}

TEST_F(GBCPProcessingPrintJobTest, ACancelBeforeSubmittingEndsAfterATenthOfASecondWithoutARequest)
{
    auto job = makeJob({});
    const int before = requestCount();
    job->cancelJob();
    // The status changes at once, but the delegate hears of the end only 100 ms later, as the 99
    // ms and 1 ms steps show. Callers must not expect "finish" from within cancelJob().
    EXPECT_EQ(job->processingStatus(), 15u);
    clock.advance(99ms);
    EXPECT_TRUE(recorder.events.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(recorder.events, QStringList({ "finish" }));
    settle();
    EXPECT_EQ(requestCount(), before);
}

TEST_F(GBCPProcessingPrintJobTest, ACancelDuringCreationIsSentOnceTheJobExists)
{
    auto job = makeJob({});
    std::weak_ptr<GBCPProcessingPrintJob> weak = job;
    const int before = requestCount();
    // Holds the answer to the creation, so that the cancel arrives while the job has no number
    // yet.
    standIn().server().setHoldResponses(true);
    job->submitJob();
    ASSERT_TRUE(runUntil([&] { return standIn().server().heldCount() == 1; }));
    ASSERT_EQ(job->processingStatus(), 1u);
    job->cancelJob();
    // The job keeps itself alive until its cancel is through.
    job.reset();
    ASSERT_FALSE(weak.expired());
    // Holding is switched off before the release, or the answer to the cancel request that follows
    // would be held in turn and the job would not finish.
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    ASSERT_TRUE(runUntil([&] { return recorder.events.contains("finish"); }));
    const auto record = standIn().printJobs().last();
    EXPECT_TRUE(record.cancelled);
    EXPECT_FALSE(record.printed);
    // The cancel path contains the job's number, which only the creation's answer provides. That
    // is why the cancel waits, and why nothing is uploaded in between.
    EXPECT_EQ(stepsSince(before),
        QStringList({ "POST /jobs/printjobs/", QStringLiteral("PUT /jobs/printjobs/%1/cancel").arg(record.number) }));
    EXPECT_EQ(recorder.statuses, QList<quint64>({ 1, 2, 14, 15 }));
    // The job lets go of itself in a later turn of the clock, not while it is telling its
    // delegate.
    clock.advance(0ms);
    EXPECT_TRUE(weak.expired());
}

TEST_F(GBCPProcessingPrintJobTest, AFailedCreationWithACancelPendingSendsNoCancel)
{
    auto job = makeJob({});
    const int before = requestCount();
    standIn().failNext(testsupport::CloudServiceStandIn::PrintJobsPath, { 500, "Server error" });
    standIn().server().setHoldResponses(true);
    job->submitJob();
    ASSERT_TRUE(runUntil([&] { return standIn().server().heldCount() == 1; }));
    job->cancelJob();
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    ASSERT_TRUE(runUntil([&] { return recorder.events.contains("finish"); }));
    settle();
    // No job was created, so there is no number to cancel. The pending cancel is dropped and the
    // error is told before the end.
    EXPECT_EQ(stepsSince(before), QStringList({ "POST /jobs/printjobs/" }));
    EXPECT_EQ(recorder.events, QStringList({ "start", "error", "finish" }));
    // The same status also ends a job that the printer "CompletedWithError", where no error is
    // reported. The status alone does not tell the two apart; the error event does.
    EXPECT_EQ(job->processingStatus(), 16u);
    EXPECT_EQ(recorder.errors.value(0)->domain(), "CloudPrintDomain");
}

TEST_F(GBCPProcessingPrintJobTest, APreviewCancelledAfterTheUploadLeavesTheJobToBeUpdated)
{
    auto job = makeJob({ { "format", "pdf" }, { "mediasize", "A4" } });
    job->setShouldPreview(true);
    // A preview that stays in this state cannot finish by itself, which leaves time to cancel it.
    standIn().setPreviewStates({ "Processing" });
    const int before = requestCount();
    job->submitJob();
    ASSERT_TRUE(runUntil([&] { return recorder.statuses.contains(7); }));
    // Stopped while the preview is being created: a later preview makes it again.
    job->cancelPreview();
    // Back to the status that the upload had reached, not to a cancelled one. The uploaded
    // document stays usable, and isCanUpdate() below confirms it.
    EXPECT_EQ(job->processingStatus(), 4u);
    clock.advance(100ms);
    EXPECT_TRUE(recorder.events.contains("finish"));
    EXPECT_TRUE(job->isCanUpdate());

    // Another paper: the settings are sent and a preview made, the document is not uploaded again.
    standIn().setPreviewStates({ "Completed" });
    recorder.events.clear();
    // Emptied so that any data asked for from here on would show up as a second upload.
    recorder.dataAsked.clear();
    settle();
    const int again = requestCount();
    // Only the paper is named. The merge keeps the format, and the job sends the changed settings
    // for the document it already has.
    job->setParameters({ { "mediasize", "Letter" } });
    job->submitJob();
    // Polled from the moment the service made the preview.
    ASSERT_TRUE(runUntil([&] {
        const auto made = job->documents()->elements().value(0)->documentPreview();
        return recorder.statuses.contains(6) && made && made->statusURI() && !made->statusURI()->URI().isEmpty();
    }));
    // The clock may move only once the preview's poll is waiting on it; otherwise the 5 s below
    // would pass before the timer is set.
    ASSERT_TRUE(runUntilTheClockIsAwaited([&] { return recorder.events.contains("finish"); }, 5s));
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return recorder.events.contains("finish"); }));
    EXPECT_TRUE(recorder.dataAsked.isEmpty());
    const auto record = standIn().printJobs().last();
    const QStringList steps = stepsSince(again);
    // Only the first two steps are compared, as the settings have to arrive before the preview is
    // made from them.
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.first(), QStringLiteral("PUT /jobs/printjobs/%1/documents/1/processingelements/").arg(record.number));
    EXPECT_EQ(steps.value(1), QStringLiteral("POST /jobs/printjobs/%1/documents/1/preview").arg(record.number));
    EXPECT_TRUE(record.documentSettings.value(0).contains("<ns1:MediaSizeName>Letter</ns1:MediaSizeName>"))
        << record.documentSettings.value(0).constData();
    EXPECT_EQ(recorder.events, QStringList({ "start", "preview", "finish" }));
    EXPECT_EQ(job->processingStatus(), 10u);
    EXPECT_EQ(testsupport::readFile(recorder.previewPath), testsupport::CloudServiceStandIn::previewPDF());
    // The preview is a file on disk that outlives the job's work, so the test deletes it.
    QFile::remove(recorder.previewPath);
    // Looks back over both rounds: cancelling a preview is a local matter and must not cancel the
    // job on the server, or the second round would have nothing to update.
    EXPECT_FALSE(stepsSince(before).contains(QStringLiteral("PUT /jobs/printjobs/%1/cancel").arg(record.number)));
}

} // namespace
