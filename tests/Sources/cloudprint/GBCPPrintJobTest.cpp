#include "GBCPPrintJob.h"
#include "CloudPrintJobsTestSupport.h"
#include "GBCPPrintService.h"
#include "KRCloudPrintJobHistoryBinding.h"
#include "MPCPPrintPreviewJob.h"

#include "BackgroundQueueHold.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "foundation/KRFile.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using cloudprinttest::PreviewJobRecorder;

// The states a print job reports, in order, and its end.
class CloudJobStateRecorder : public GBPrintJobDelegate
{
public:
    // Kept in the order of arrival. The tests read last() as the job's outcome, so a state told
    // after the end would be taken for it.
    QList<QVariantMap> states;
    // Counted and not just flagged, so that a second notice shows as 2.
    int started = 0;
    int completed = 0;
    void jobDidStart(GBPrintJob *) override { ++started; }
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override { states << state; }
    void jobDidComplete(GBPrintJob *) override { ++completed; }
};

// One service for printer P100 and one recorder for each test. The recorder starts empty because
// gtest builds a new fixture per test; a test that runs several jobs has to reset it between them.
class GBCPPrintJobTest : public cloudprinttest::CloudPrintJobsFixture
{
protected:
    void SetUp() override
    {
        CloudPrintJobsFixture::SetUp();
        service = GBCPPrintService::createWithIDAndEmail(QStringLiteral("P100"), QStringLiteral("p100@print.example"));
        folder = testsupport::freshFolder(QStringLiteral("cloud-print-jobs"));
    }
    // Undoes SetUp in reverse: the service is let go before the base fixture takes down its own
    // part.
    void TearDown() override
    {
        service.reset();
        CloudPrintJobsFixture::TearDown();
    }

    // US letter in points, 72 to the inch: 8.5 x 72 = 612 and 11 x 72 = 792. The printable area
    // leaves 18 points on each side, so 612 - 36 = 576 and 792 - 36 = 756. Each call makes a new
    // object, so a test can change copies or paper without touching another job's settings.
    std::shared_ptr<GBPrintInfo> printInfo()
    {
        auto info = std::make_shared<GBPrintInfo>();
        info->setPaper(
            GBPaper(QStringLiteral("na_letter_8.5x11in"), QSizeF(612, 792), QRectF(18, 18, 576, 756)), false);
        return info;
    }
    // Writes the bytes to a real file in the test's folder and points the content at it. The title
    // is the file name; a job of several files shows it as the document's name, a job of one file
    // does not.
    std::shared_ptr<GBPrintableContent> fileContent(const QString &name, const QByteArray &bytes, const QString &type)
    {
        const QString path = folder + QLatin1Char('/') + name;
        // EXPECT and not ASSERT: gtest's ASSERT returns without a value, which a function that
        // returns content cannot do. A failed write is recorded and the test goes on.
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        auto content = std::make_shared<GBPrintableContent>();
        content->setContentFile(KRFile::fileWithPath(path));
        content->setContentMIMEType(type);
        content->setContentTitle(name);
        return content;
    }
    // Only the image is set, with no file, type or title, so the PDF that is uploaded has to be
    // made by the job.
    std::shared_ptr<GBPrintableContent> imageContent()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        return content;
    }
    // Submitted through the service as the queue does, then run to its end.
    bool runToEnd(const std::shared_ptr<GBCPPrintJob> &job)
    {
        // Added before the start, so that the start itself is counted.
        job->addDelegate(&states);
        if (!service->startJob(job))
            return false;
        // A failed upload or a lost connection gets past this wait too. True from runToEnd
        // therefore means that the job ended, not that it printed; the caller has to look at the
        // last state.
        if (!runUntil([&] { return job->printJob()->processingStatus() == 16 || job->isCancelled(); }))
            return false;
        // The delegate hears of the end 100 ms after the job reached it, and the clock does not
        // move by itself: without this step completed would still be 0.
        clock.advance(100ms);
        // Exactly one end is accepted. A recorder that still holds the count of an earlier job
        // would make this false.
        return states.completed == 1;
    }

    GBCPPrintService::Ptr service;
    QString folder;
    CloudJobStateRecorder states;
};

TEST_F(GBCPPrintJobTest, APDFIsCreatedUploadedAndPrinted)
{
    QByteArray pdf = testsupport::CloudServiceStandIn::previewPDF();
    // The newlines make the file longer than the PDF in it. Length and hash are compared with the
    // whole file below, so an upload that was cut short or written anew would show.
    pdf += QByteArray(4000, '\n');
    const auto info = printInfo();
    info->setNumberOfCopies(2);
    auto job = std::dynamic_pointer_cast<GBCPPrintJob>(
        service->submitJobWithPrintableContent(fileContent("report.pdf", pdf, "application/pdf"), info));
    ASSERT_NE(job, nullptr);
    // The name is built from the kind of content: the file and its title are both "report.pdf",
    // yet the job takes the localized word for a document plus ".pdf".
    EXPECT_EQ(job->name(), platform::localizedString("cDocument") + ".pdf");
    EXPECT_EQ(job->totalDataSize(), quint64(pdf.size()));
    EXPECT_TRUE(job->isPending());
    // The job has an ID of its own before the service knows it. It is kept to show that the
    // service's number takes its place later.
    const QString generated = job->jobID();
    const int before = requestCount();
    ASSERT_TRUE(runToEnd(job));

    const auto record = standIn().printJobs().last();
    const QString base = QStringLiteral("/jobs/printjobs/%1/").arg(record.number);
    EXPECT_EQ(stepsSince(before),
        QStringList({ "POST /jobs/printjobs/", "PUT " + base + "documents/1/data", "POST " + base + "print" }));
    // value() gives an empty request where one is missing, so the checks below fail instead of
    // reading past the end of the list.
    const auto requests = requestsSince(before);
    const QByteArray created = requests.value(0).body;
    EXPECT_TRUE(created.contains("<ns1:Name>" + job->name().toUtf8() + "</ns1:Name>")) << created.constData();
    EXPECT_TRUE(created.contains("<ns1:DeviceId>P100</ns1:DeviceId>")) << created.constData();
    EXPECT_TRUE(created.contains("<ns1:DocumentFormat>pdf</ns1:DocumentFormat>")) << created.constData();
    EXPECT_TRUE(created.contains("<ns1:Copies>2</ns1:Copies>")) << created.constData();
    EXPECT_EQ(requests.value(1).header("Content-Length"), QByteArray::number(pdf.size()));
    // Comparing hashes keeps the output of a failure to 32 bytes a side instead of the whole file.
    EXPECT_EQ(QCryptographicHash::hash(record.uploads.value(0), QCryptographicHash::Sha256),
        QCryptographicHash::hash(pdf, QCryptographicHash::Sha256));
    EXPECT_TRUE(record.printed);

    // Printed once the service took it: no status is polled.
    ASSERT_FALSE(states.states.isEmpty());
    const QVariantMap last = states.states.last();
    // Completed alone does not mean printed, since a failed upload ends with this key true as
    // well. The missing error and the false cancelled key make the difference.
    EXPECT_TRUE(last.value(GBPrintJobState::IsCompletedKey).toBool());
    EXPECT_FALSE(last.value(GBPrintJobState::IsCancelledKey).toBool());
    EXPECT_FALSE(last.contains(GBPrintJobState::ErrorInfoKey));
    EXPECT_FALSE(job->isAborted());
    EXPECT_TRUE(job->isCompletedSuccessfully());
    EXPECT_EQ(states.started, 1);
    EXPECT_NE(job->jobID(), generated);
    EXPECT_EQ(job->jobID(), QString::number(record.number));
    EXPECT_EQ(job->historyJobID(), job->jobID());
    EXPECT_EQ(job->cloudPrintJob(), job->printJob());
    // Far longer than the 5 seconds between two polls of a preview. The count stays at 3: create,
    // upload, print.
    clock.advance(30s);
    settle();
    EXPECT_EQ(stepsSince(before).size(), 3);
}

TEST_F(GBCPPrintJobTest, APhotoIsUploadedAsAOnePagePDF)
{
    auto job
        = std::dynamic_pointer_cast<GBCPPrintJob>(service->submitJobWithPrintableContent(imageContent(), printInfo()));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->name(), platform::localizedString("cImage") + ".pdf");
    ASSERT_TRUE(runToEnd(job));
    const auto record = standIn().printJobs().last();
    EXPECT_EQ(record.documentNames, QStringList({ job->name() }));
    const QString path = folder + QStringLiteral("/uploaded.pdf");
    // pdfinfo reads from a path, so the bytes the service received are written out first.
    ASSERT_TRUE(testsupport::writeFile(path, record.uploads.value(0)));
    const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
    ASSERT_TRUE(info.ok) << info.err.constData();
    EXPECT_TRUE(info.out.simplified().contains("Pages: 1"));
    // The page has the size of the paper, not the 120 x 80 of the image. simplified() folds the
    // runs of spaces with which pdfinfo lines up its columns.
    EXPECT_TRUE(info.out.simplified().contains("Page size: 612 x 792 pts")) << info.out.constData();
    EXPECT_TRUE(states.states.last().value(GBPrintJobState::IsCompletedKey).toBool());
    // Its documents are given up once it ended.
    EXPECT_TRUE(job->cloudDocuments().isEmpty());
}

// The photo's PDF is drawn, compressed and written on the background queue: while the queue is
// held the job is made and submitted and nothing is written or sent; once the file is there it goes
// up as before. Cancelled while the file is written, the job ends at once and sends nothing.
TEST_F(GBCPPrintJobTest, APhotosPDFIsWrittenOnTheBackgroundQueueAndACancelMeanwhileSendsNothing)
{
    const QDir temporary(GBPrintingEnvironment::environment().temporaryFolderPath());
    // Read anew at each call. The folder may hold files from elsewhere, so the lists are compared
    // with the one taken before the job and not with an empty one.
    const auto imageFiles = [&] { return temporary.entryList({ QStringLiteral("Image*.pdf") }, QDir::Files); };
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel ? "cancelled while written" : "printed");
        states = {};
        const QStringList filesBefore = imageFiles();
        // Has to be in place before the job is submitted, or the PDF could be written before the
        // checks below look for it.
        testsupport::BackgroundQueueHold hold;
        auto job = std::dynamic_pointer_cast<GBCPPrintJob>(
            service->submitJobWithPrintableContent(imageContent(), printInfo()));
        ASSERT_NE(job, nullptr);
        job->addDelegate(&states);
        const int before = requestCount();
        ASSERT_TRUE(service->startJob(job));
        // Started counts as no longer pending, although the job still waits for its file and has
        // sent nothing.
        EXPECT_FALSE(job->isPending());
        settle();
        EXPECT_EQ(requestCount(), before);
        // The size is unknown, and told as 0, until the PDF is there.
        EXPECT_EQ(job->totalDataSize(), 0u);
        EXPECT_EQ(imageFiles(), filesBefore);

        if (cancel) {
            job->cancel();
            clock.advance(100ms);
            // The queue is still held here, so the end did not wait for the file to be written.
            EXPECT_EQ(states.completed, 1);
            EXPECT_TRUE(job->isCancelled());
            // Released only after the job ended, so that the PDF is written for a job that is
            // already cancelled.
            hold.release();
            // First the background work has to finish, then settle() runs what it left for the
            // loop. Only after both do an unchanged request count and file list prove anything.
            platform::Dispatch::waitForGlobalQueue();
            settle();
            EXPECT_EQ(requestCount(), before);
            // The file written for nobody is not left behind.
            EXPECT_EQ(imageFiles(), filesBefore);
            continue;
        }

        hold.release();
        ASSERT_TRUE(runUntil([&] { return job->printJob()->processingStatus() == 16; }));
        clock.advance(100ms);
        EXPECT_EQ(states.completed, 1);
        EXPECT_TRUE(job->isCompletedSuccessfully());
        EXPECT_EQ(stepsSince(before).size(), 3) << stepsSince(before).join(", ").toStdString();
        const QByteArray uploaded = standIn().printJobs().last().uploads.value(0);
        EXPECT_EQ(job->totalDataSize(), quint64(uploaded.size()));
        // The file counted holds what went up, a page of the paper's size.
        QStringList made = imageFiles();
        // Takes out the names that were there before, which leaves the one file this job wrote.
        for (const QString &name : filesBefore)
            made.removeOne(name);
        ASSERT_EQ(made.size(), 1);
        const QString path = temporary.filePath(made.first());
        EXPECT_EQ(testsupport::readFile(path), uploaded);
        const auto info = testsupport::runProcess(QStringLiteral("pdfinfo"), { path });
        ASSERT_TRUE(info.ok) << info.err.constData();
        EXPECT_TRUE(info.out.simplified().contains("Pages: 1"));
        EXPECT_TRUE(info.out.simplified().contains("Page size: 612 x 792 pts")) << info.out.constData();
        // After a print the file is still in the temporary folder, unlike after the cancel above,
        // so the test removes it.
        QFile::remove(path);
    }
}

TEST_F(GBCPPrintJobTest, AFailedUploadStopsTheJobWithItsError)
{
    auto job = std::dynamic_pointer_cast<GBCPPrintJob>(
        service->submitJobWithPrintableContent(fileContent("notes.txt", "some text", "text/plain"), printInfo()));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->name(), platform::localizedString("cDocument"));
    const int number = standIn().printJobs().size() + 1;
    standIn().failNext(QStringLiteral("/jobs/printjobs/%1/documents/1/data").arg(number).toUtf8(), { 500, "Broken" });
    ASSERT_TRUE(runToEnd(job));
    const QVariantMap last = states.states.last();
    // A state without this key would give a null pointer, which the next check catches.
    const auto error = last.value(GBPrintJobState::ErrorInfoKey).value<platform::ErrorPtr>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "CloudPrintDomain");
    EXPECT_TRUE(last.value(GBPrintJobState::IsCompletedKey).toBool());
    EXPECT_TRUE(job->isStopped());
    EXPECT_TRUE(job->isAborted());
    // The service holds the job, but no print request followed the failed upload.
    EXPECT_FALSE(standIn().printJobs().last().printed);
}

// The service acts on the request that creates the job, or on the one that starts it, and loses
// the connection before it answers: the request went out once (the service holds one job, printed
// at most once) and the job ends with the lost connection.
TEST_F(GBCPPrintJobTest, ADroppedCreateOrStartIsSentOnceAndFailsTheJob)
{
    struct Case
    {
        // Names the round in the output of a failure.
        const char *step;
        bool create;
    };
    for (const Case &row : { Case { "create", true }, Case { "start", false } }) {
        SCOPED_TRACE(row.step);
        // Both rounds share the recorder, and runToEnd accepts a single end only.
        states = {};
        auto job = std::dynamic_pointer_cast<GBCPPrintJob>(service->submitJobWithPrintableContent(
            fileContent("report.pdf", testsupport::CloudServiceStandIn::previewPDF(), "application/pdf"), printInfo()));
        ASSERT_NE(job, nullptr);
        const int jobsBefore = int(standIn().printJobs().size());
        const QByteArray path = row.create ? testsupport::CloudServiceStandIn::PrintJobsPath
                                           : QStringLiteral("/jobs/printjobs/%1/print").arg(jobsBefore + 1).toUtf8();
        standIn().dropAnswerNext(path);
        const int before = requestCount();
        ASSERT_TRUE(runToEnd(job));
        settle();

        const QStringList steps = stepsSince(before);
        EXPECT_EQ(steps.count(QStringLiteral("POST ") + QString::fromLatin1(path)), 1)
            << steps.join(", ").toStdString();
        EXPECT_EQ(standIn().server().resentCount(), 0);
        ASSERT_EQ(standIn().printJobs().size(), jobsBefore + 1);
        // A lost answer to the create request means that printing was never asked for. A lost
        // answer to the print request leaves the job printed at the service, although it is
        // reported here as failed.
        EXPECT_EQ(standIn().printJobs().last().printed, !row.create);
        if (row.create) {
            // Without an answer the job has no number to upload to, so nothing follows the create
            // request.
            EXPECT_EQ(steps, QStringList { QStringLiteral("POST ") + QString::fromLatin1(path) });
        }

        ASSERT_FALSE(states.states.isEmpty());
        const QVariantMap last = states.states.last();
        const auto error = last.value(GBPrintJobState::ErrorInfoKey).value<platform::ErrorPtr>();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), GBCloudPrintServiceManager::ErrorDomain);
        EXPECT_EQ(error->code(), platform::URLError::NetworkConnectionLost);
        EXPECT_TRUE(job->isAborted());
        // The next round uses the same recorder, and a late notice from this job must not be
        // counted there.
        job->removeDelegate(&states);
    }
}

TEST_F(GBCPPrintJobTest, WhichContentsMakeAJob)
{
    const auto text = fileContent("a.txt", "a", "text/plain");
    const auto second = fileContent("b.txt", "bb", "text/plain");
    // Several files: one document each, titled by their content.
    auto several = std::dynamic_pointer_cast<GBCPPrintJob>(
        service->submitJobWithPrintableContents({ text, second }, printInfo()));
    ASSERT_NE(several, nullptr);
    ASSERT_EQ(several->cloudDocuments().size(), 2);
    EXPECT_EQ(several->cloudDocuments().at(1)->title(), "b.txt");
    // With several files the format belongs to each document. A job with one document, such as the
    // one made from a preview below, carries it in its own parameters.
    EXPECT_FALSE(several->printJob()->parameters().contains("format"));
    EXPECT_EQ(several->printJob()->documents()->elements().value(1)->documentDescription()->format(), "txt");
    EXPECT_EQ(several->printJob()->documents()->elements().value(1)->documentDescription()->name(), "b.txt");
    // Images only: no document, so no job (it would count as printed having sent nothing).
    EXPECT_EQ(service->submitJobWithPrintableContents({ imageContent(), imageContent() }, printInfo()), nullptr);

    // Without the printer's e-mail address a single content makes no job; several files do.
    auto unnamed = GBCPPrintService::createWithID(QStringLiteral("P200"));
    EXPECT_EQ(unnamed->submitJobWithPrintableContent(imageContent(), printInfo()), nullptr);
    EXPECT_EQ(unnamed->submitJobWithPrintableContent(text, printInfo()), nullptr);
    EXPECT_NE(unnamed->submitJobWithPrintableContents({ text, second }, printInfo()), nullptr);
    // The job of two files was made but never started, so it is taken off its service here.
    unnamed->removeAllJobs();

    // Cancelled before it was submitted: it ends at once, cancelled, with nothing sent.
    const int before = requestCount();
    several->addDelegate(&states);
    // This job was never handed to startJob(), so its end has to come from cancel() alone.
    several->cancel();
    clock.advance(100ms);
    EXPECT_TRUE(several->isCancelled());
    EXPECT_TRUE(several->isCompleted());
    EXPECT_EQ(states.completed, 1);
    settle();
    EXPECT_EQ(requestCount(), before);
}

TEST_F(GBCPPrintJobTest, APreviewIsPrintedWithoutASecondUpload)
{
    const QString pdfType = QStringLiteral("application/pdf");
    // A preview job cannot be made without a service.
    EXPECT_EQ(MPCPPrintPreviewJob::create(pdfType, nullptr), nullptr);
    auto preview = std::dynamic_pointer_cast<MPCPPrintPreviewJob>(service->previewJobWithMIMEType(pdfType));
    ASSERT_NE(preview, nullptr);
    PreviewJobRecorder recorder;
    // One object plays both parts: as data source it supplies the bytes to upload, as delegate it
    // notes the states and events.
    preview->setDelegate(&recorder);
    preview->setDataSource(&recorder);
    // One answer per poll: the first says it is still processing, the second that it is done. That
    // is why the loop below goes round twice.
    standIn().setPreviewStates({ "Processing", "Completed" });
    const auto info = printInfo();
    const int start = requestCount();
    preview->startWithPrintInfo(info);
    EXPECT_FALSE(preview->isCanBePrinted());
    // Polled from the moment the service made the preview.
    const auto previewMade = [&] {
        // Each link of this chain can be missing until the service has answered, so each is tested
        // before it is used.
        const auto document = preview->printJob()->documents()->elements().value(0);
        const auto made = document ? document->documentPreview() : nullptr;
        return made && made->statusURI() && !made->statusURI()->URI().isEmpty();
    };
    ASSERT_TRUE(runUntil(previewMade));
    const auto completed = [&] { return recorder.events.contains("complete"); };
    // Waits until the next poll is due in 5 seconds. If the clock were moved before that wait had
    // begun, the 5 seconds would count from the later time and the checks below would be off.
    ASSERT_TRUE(runUntilTheClockIsAwaited(completed, 5s));
    for (int poll = 1; poll <= 2; ++poll) {
        const int polled = requestCount();
        // Pins the interval to the millisecond: nothing is sent after 4999 ms, and the poll goes
        // out with the one that makes it 5000.
        clock.advance(4999ms);
        settle();
        EXPECT_EQ(requestCount(), polled);
        clock.advance(1ms);
        // At least one request and not exactly one, because the answer to a poll can lead to
        // further requests at once.
        ASSERT_TRUE(runUntil([&] { return requestCount() >= polled + 1; })) << poll;
        ASSERT_TRUE(runUntilTheClockIsAwaited(completed, 5s)) << poll;
    }
    ASSERT_TRUE(runUntil(completed));
    // Each state is told once and in rising order; the extra poll does not repeat one.
    EXPECT_EQ(recorder.states, QList<int>({ 1, 2, 3, 4, 5 }));
    EXPECT_TRUE(preview->isCanBePrinted());
    const auto pdfinfo = testsupport::runProcess(QStringLiteral("pdfinfo"), { preview->previewFilePath() });
    EXPECT_TRUE(pdfinfo.ok && pdfinfo.out.simplified().contains("Pages: 1")) << pdfinfo.err.constData();
    QFile::remove(preview->previewFilePath());
    const auto record = standIn().printJobs().last();
    EXPECT_EQ(record.uploads.value(0), recorder.data);
    // The preview's own document has no media type: it still goes out labelled as XML.
    const QList<testsupport::HttpRequest> previewRequests = requestsSince(start);
    const auto made
        = std::find_if(previewRequests.cbegin(), previewRequests.cend(), [](const testsupport::HttpRequest &request) {
              return request.method == "POST" && request.path().endsWith("/preview");
          });
    ASSERT_NE(made, previewRequests.cend()) << stepsSince(start).join(", ").toStdString();
    EXPECT_EQ(made->header("Content-Type"), "application/xml");
    EXPECT_TRUE(made->body.contains("PreviewProcessingElements")) << made->body.constData();

    // Another paper: its settings and a new preview, no upload.
    recorder.events.clear();
    // Done at the first poll, so a single advance of 5 seconds is enough this time.
    standIn().setPreviewStates({ "Completed" });
    const int again = requestCount();
    info->setPaper(GBPaper(QStringLiteral("iso_a4_210x297mm"), QSizeF(595, 842), QRectF(18, 18, 559, 806)), false);
    preview->startWithPrintInfo(info);
    // The old preview no longer counts as soon as the new one is started, before the service has
    // answered.
    EXPECT_TRUE(preview->previewFilePath().isEmpty());
    EXPECT_FALSE(preview->isCanBePrinted());
    // This is the same service job that made the first preview, so its status is trusted only
    // together with two new requests: the changed settings and the new preview.
    ASSERT_TRUE(
        runUntil([&] { return stepsSince(again).size() >= 2 && preview->printJob()->processingStatus() == 7; }));
    ASSERT_TRUE(runUntilTheClockIsAwaited(completed, 5s));
    clock.advance(5s);
    ASSERT_TRUE(runUntil(completed));
    const QStringList updated = stepsSince(again);
    const QString base = QStringLiteral("/jobs/printjobs/%1/").arg(record.number);
    EXPECT_EQ(updated.count("PUT " + base + "documents/1/processingelements/"), 1) << updated.join(", ").toStdString();
    // Upload paths end in "/data", so an empty filter means that the file was not sent again.
    EXPECT_EQ(updated.filter("/data").size(), 0);
    EXPECT_TRUE(preview->isCanBePrinted());
    QFile::remove(preview->previewFilePath());

    // Printing takes the uploaded job over: nothing is uploaded again.
    const int printing = requestCount();
    auto job = std::dynamic_pointer_cast<GBCPPrintJob>(service->submitJobForPreviewJob(preview, info));
    ASSERT_NE(job, nullptr);
    // The service job has changed hands: the preview job no longer holds it, and the print job
    // runs it from here on.
    EXPECT_EQ(preview->printJob(), nullptr);
    EXPECT_EQ(job->printJob()->parameters().value("format"), "pdf");
    ASSERT_TRUE(runToEnd(job));
    const QStringList printed = stepsSince(printing);
    EXPECT_EQ(printed.filter("/data").size(), 0) << printed.join(", ").toStdString();
    EXPECT_TRUE(printed.contains("POST " + base + "print"));
    EXPECT_TRUE(states.states.last().value(GBPrintJobState::IsCompletedKey).toBool());

    // Releasing the preview job afterwards cancels nothing.
    const int released = requestCount();
    // A preview job that still held its service job would cancel it here, as the next test shows.
    preview.reset();
    clock.advance(1s);
    settle();
    EXPECT_EQ(requestCount(), released);
    EXPECT_FALSE(standIn().printJobs().last().cancelled);
}

TEST_F(GBCPPrintJobTest, AReleasedPreviewRemovesItsRecordAndCancelsItsServiceJob)
{
    QStringList removed;
    // Collects the IDs whose history records are to be removed, in place of a real history.
    KRCloudPrintJobHistoryBinding::setRemover([&](const QString &jobID) { removed << jobID; });
    auto preview = service->previewJobWithMIMEType(QStringLiteral("application/pdf"));
    ASSERT_NE(preview, nullptr);
    PreviewJobRecorder recorder;
    preview->setDataSource(&recorder);
    // The preview never gets done, so it is released while the service is still at work on it.
    standIn().setPreviewStates({ "Processing" });
    preview->startWithPrintInfo(printInfo());
    const auto *cloud = static_cast<MPCPPrintPreviewJob *>(preview.get());
    ASSERT_TRUE(runUntil([&] { return cloud->printJob()->processingStatus() == 7; }));
    settle();
    // Read now, because the preview job is gone when the ID is compared.
    const QString jobID = cloud->printJob()->jobID();
    // A weak pointer, since a shared one would itself keep the service job alive and the last wait
    // could not succeed.
    const std::weak_ptr<GBCPProcessingPrintJob> serviceJob = cloud->printJob();
    preview.reset();
    ASSERT_TRUE(runUntil([&] { return standIn().printJobs().last().cancelled; }));
    // One removal, for this job only.
    EXPECT_EQ(removed, QStringList({ jobID }));
    // The service job keeps itself only until its cancel is answered.
    EXPECT_TRUE(runUntil([&] { return serviceJob.expired(); }));
    KRCloudPrintJobHistoryBinding::setRemover(nullptr);
}

} // namespace
