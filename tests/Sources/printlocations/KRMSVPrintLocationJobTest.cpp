#include "KRMSVPrintLocationJob.h"
#include "KRAdjustedMSVDocument.h"
#include "KRMSRPrintService.h"

#include "BackgroundQueueHold.h"
#include "FakeMSVServiceManager.h"
#include "KRMSVImageDocument.h"
#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintJobHistoryManager.h"
#include "MainQueue.h"
#include "Spoolcraft/PrintService/core/GBDocument.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/NumberExtension.h"
#include "platform/Dispatch.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// An upload document that is only a file name and a title.
class UploadDocumentStub : public GBDocument, public KRMSVDocument
{
public:
    UploadDocumentStub(const QString &path, const QString &title)
        : GBDocument(std::make_shared<GBPrintInfo>())
        , m_url(QUrl::fromLocalFile(path))
        , m_title(title)
    { }
    quint64 pageCount() const override { return 1; }
    GBContentRendering *contentRenderer() override { return nullptr; }
    QUrl documentURL() override { return m_url; }
    void setDocumentURL(const QUrl &url) override { m_url = url; }
    QString MIMEType() const override { return QStringLiteral("application/pdf"); }
    void setMIMEType(const QString &) override { }
    QString title() override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }

private:
    QUrl m_url;
    QString m_title;
};

struct JobEvents : GBPrintJobDelegate
{
    void jobDidStart(GBPrintJob *) override { lines << QStringLiteral("started"); }
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override
    {
        lines << QStringLiteral("state %1 %2")
                     .arg(state.value(QStringLiteral("progressLevel")).toDouble())
                     .arg(state.value(QStringLiteral("progressMessage")).toString());
    }
    void jobDidComplete(GBPrintJob *) override { lines << QStringLiteral("completed"); }
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
};

class KRMSVPrintLocationJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk.user = std::make_shared<OVUser>();
        sdk.user->setEmailAddress(QStringLiteral("printing@example.org"));
        sdk.user->setIsActivated(true);
        auto service = std::make_shared<OVService>();
        service->setServiceId(QStringLiteral("77"));
        service->setDirectoryId(QStringLiteral("dir-j"));
        service->setName(QStringLiteral("Corner Shop"));
        service->setUser(sdk.user);
        location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    }
    std::shared_ptr<KRMSVPrintLocationJob> makeJob(const QStringList &titles)
    {
        QList<std::shared_ptr<GBDocument>> documents;
        for (const QString &title : titles)
            documents.append(std::make_shared<UploadDocumentStub>(QStringLiteral("/nowhere/") + title, title));
        auto info = std::make_shared<GBPrintInfo>();
        info->setJobName(QStringLiteral("Flyer"));
        auto job = std::make_shared<KRMSVPrintLocationJob>(info, location, documents);
        job->addDelegate(&events);
        return job;
    }
    std::shared_ptr<KRMSVPrintRequest> printRequest() const
    {
        for (const auto &request : sdk.all)
            if (auto print = std::dynamic_pointer_cast<KRMSVPrintRequest>(request))
                return print;
        return nullptr;
    }
    int fetches() const
    {
        int count = 0;
        for (const auto &request : sdk.all)
            count += std::dynamic_pointer_cast<KRMSVJobFetchRequest>(request) != nullptr;
        return count;
    }
    // The SDK created the job, then (optionally) closed it.
    std::shared_ptr<OVJob> createAndClose(qint32 releaseType, const QString &releaseCode, bool close = true)
    {
        auto sdkJob = std::make_shared<OVJob>();
        sdkJob->setJobId(QStringLiteral("J-1"));
        sdkJob->setDirectoryId(QStringLiteral("dir-j"));
        sdkJob->setReleaseTypeId(releaseType);
        sdkJob->setReleaseCode(releaseCode);
        const auto request = printRequest();
        request->setJob(sdkJob);
        request->notifyDelegateDidUpdateStatus(1);
        if (close) {
            sdkJob->setStatusCode(4);
            request->notifyDelegateDidUpdateStatus(4);
        }
        return sdkJob;
    }
    static std::shared_ptr<KRMSVJobFetchResponse> fetched(const QString &releaseCode)
    {
        auto response = std::make_shared<KRMSVJobFetchResponse>();
        response->job = std::make_shared<OVJob>();
        response->job->setJobId(QStringLiteral("J-1"));
        response->job->setDirectoryId(QStringLiteral("dir-j"));
        response->job->setReleaseTypeId(1);
        response->job->setStatusCode(4);
        response->job->setReleaseCode(releaseCode);
        return response;
    }
    KRPrintJobHistoryJobPtr historyRecord(const QString &id) const
    {
        for (const auto &record : KRPrintJobHistoryManager::defaultManager().jobs())
            if (record && record->jobID() == id)
                return record;
        return nullptr;
    }

    platform::ScopedManualScheduler clock;
    testsupport::FakeMSVServiceManager sdk;
    KRMSVPrintService::Ptr location;
    JobEvents events;
};

} // namespace

TEST_F(KRMSVPrintLocationJobTest, UploadsAllDocumentsAsOnePrintAndCompletesWithoutCodeAtClose)
{
    const auto job = makeJob({ QStringLiteral("a/report.pdf"), QStringLiteral("report.pdf") });
    ASSERT_EQ(job->adjustedDocuments().size(), 2);
    EXPECT_EQ(job->adjustedDocuments().at(0)->siblingMSVDocuments(), QList { job->adjustedDocuments().at(1) });
    EXPECT_TRUE(job->isPending());
    EXPECT_EQ(job->jobDocument(), nullptr);

    EXPECT_TRUE(location->startJob(job));
    EXPECT_FALSE(job->isPending());
    const auto request = printRequest();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->disclaimer(), 1);
    EXPECT_EQ(request->service(), location->service());
    ASSERT_EQ(request->printableContent().size(), 2);
    EXPECT_EQ(request->printableContent().at(0)->fileExtension(), QStringLiteral("pdf"));
    EXPECT_TRUE(events.take().isEmpty());
    clock.advance(0ms);
    EXPECT_EQ(events.take(), QStringList { "started" });

    const auto sdkJob = createAndClose(0, QString(), false);
    EXPECT_EQ(events.take(), QStringList { "state 0 Sending the job to Corner Shop…" });
    EXPECT_FALSE(job->isProcessing());
    request->notifyDelegateDidUploadBytes(10, 150);
    EXPECT_EQ(events.take(), QStringList { "state 100 Sending the job to Corner Shop…" });
    auto file = std::make_shared<OVFileInfo>();
    file->setFileSize(QStringLiteral("2048"));
    sdkJob->addFile(file);
    request->notifyDelegateDidUploadBytes(10, 50);
    EXPECT_EQ(job->progressMessage(),
        QStringLiteral("Transferring %1 of %2")
            .arg(KRExtension::fileSizeStringRepresentation(1024), KRExtension::fileSizeStringRepresentation(2048)));
    events.take();

    // Submitting again once the SDK made the job does nothing.
    job->submit();
    EXPECT_EQ(sdk.all.size(), 1);

    sdkJob->setStatusCode(4);
    request->notifyDelegateDidUpdateStatus(4);
    EXPECT_EQ(events.take(), QStringList { "completed" });
    EXPECT_TRUE(job->isCompleted());
    EXPECT_TRUE(job->isCompletedSuccessfully());
    EXPECT_FALSE(job->isStopped());
    EXPECT_EQ(fetches(), 0);
    EXPECT_EQ(job->historyJobID(), KRMSVPrintJobHistoryJob::generateJobIDForJob(sdkJob));
    EXPECT_NE(historyRecord(job->historyJobID()), nullptr);
}

TEST_F(KRMSVPrintLocationJobTest, ReleaseByCodeFetchesEveryThreeSecondsUntilTheCodeArrives)
{
    const auto job = makeJob({ QStringLiteral("one.pdf") });
    EXPECT_NE(job->jobDocument(), nullptr);
    job->submit();
    createAndClose(1, QString());
    EXPECT_TRUE(job->hasReleaseCode());
    EXPECT_EQ(fetches(), 1);
    sdk.answer(nullptr); // the print itself ends
    EXPECT_FALSE(job->isCompletedSuccessfully());

    sdk.answer(fetched(QString()));
    clock.advance(2999ms);
    EXPECT_EQ(fetches(), 1);
    clock.advance(1ms);
    EXPECT_EQ(fetches(), 2);
    events.take();
    sdk.answer(fetched(QStringLiteral("4711")));
    EXPECT_EQ(events.take(), QStringList { "completed" });
    EXPECT_TRUE(job->isCompletedSuccessfully());
    const auto record = std::dynamic_pointer_cast<KRMSVPrintJobHistoryJob>(historyRecord(job->historyJobID()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->MSVJob()->releaseCode(), QStringLiteral("4711"));
    clock.advance(10s);
    EXPECT_EQ(fetches(), 2);
}

TEST_F(KRMSVPrintLocationJobTest, ClosedJobThatAlreadyCarriesItsCodeCompletesAtOnce)
{
    const auto job = makeJob({ QStringLiteral("one.pdf") });
    job->submit();
    createAndClose(1, QStringLiteral("1234"));
    EXPECT_TRUE(job->isCompletedSuccessfully());
    EXPECT_EQ(fetches(), 0);
}

TEST_F(KRMSVPrintLocationJobTest, SigningOutWhileWaitingForTheCodeEndsTheJobWithAnErrorAndKeepsTheRecord)
{
    const auto job = makeJob({ QStringLiteral("one.pdf") });
    job->submit();
    clock.advance(0ms);
    const auto sdkJob = createAndClose(1, QString());
    sdk.answer(nullptr);
    sdk.answer(fetched(QString()));
    sdk.user = nullptr;
    events.take();
    clock.advance(3s);
    EXPECT_EQ(events.take(), QStringList { "completed" });
    EXPECT_EQ(fetches(), 1);
    EXPECT_TRUE(job->isStopped());
    EXPECT_TRUE(job->isCompleted());
    EXPECT_FALSE(job->isCompletedSuccessfully());
    ASSERT_NE(job->jobError(), nullptr);
    EXPECT_EQ(job->jobError()->domain(), QStringLiteral("MSVSDKErrorDomain"));
    EXPECT_NE(historyRecord(job->historyJobID()), nullptr);
    EXPECT_EQ(job->historyJobID(), KRMSVPrintJobHistoryJob::generateJobIDForJob(sdkJob));
}

TEST_F(KRMSVPrintLocationJobTest, FailureOrCancelEndTheJobAndLaterEventsChangeNothing)
{
    for (const bool cancel : { true, false }) {
        const auto job = makeJob({ QStringLiteral("one.pdf") });
        job->submit();
        clock.advance(0ms);
        events.take();
        if (cancel) {
            createAndClose(0, QString(), false);
            events.take();
            job->cancel();
        } else {
            sdk.fail();
        }
        EXPECT_EQ(events.take(), QStringList { "completed" }) << cancel;
        EXPECT_TRUE(job->isCompleted());
        EXPECT_EQ(job->isCancelled(), cancel);
        EXPECT_EQ(job->isStopped(), !cancel);
        EXPECT_FALSE(job->isCompletedSuccessfully());
        EXPECT_TRUE(job->adjustedDocuments().isEmpty());
        printRequest()->notifyDelegateDidUpdateStatus(4);
        printRequest()->notifyDelegateDidUploadBytes(5, 50);
        EXPECT_TRUE(events.take().isEmpty());
        EXPECT_EQ(job->progressLevel(), 0);
        sdk.all.clear();
        sdk.pending.clear();
    }
}

TEST_F(KRMSVPrintLocationJobTest, ARefusedPrintEndsTheJobInsteadOfWaitingForEver)
{
    sdk.refuse = true;
    const auto job = makeJob({ QStringLiteral("one.pdf") });
    job->submit();
    clock.advance(0ms);
    EXPECT_EQ(events.take(), (QStringList { "started", "completed" }));
    EXPECT_TRUE(job->isStopped());
}

// An image's PDF is drawn, compressed and written on the background queue: while the queue is held
// the job is submitted and nothing is written, started or sent; once the file is there the print
// goes up with it, a page of the paper with the image. Cancelled while the file is written, the
// job ends at once and sends nothing.
TEST_F(KRMSVPrintLocationJobTest, AnImagesPDFIsWrittenOnTheBackgroundQueueAndACancelMeanwhileSendsNothing)
{
    const QDir temporary(platform::StandardPaths::temporaryDirectory());
    const auto imageFiles = [&] { return temporary.entryList({ QStringLiteral("MSVImage*.pdf") }, QDir::Files); };
    const auto removeMade = [&](const QStringList &before) {
        for (const QString &name : imageFiles())
            if (!before.contains(name))
                QFile::remove(temporary.filePath(name));
    };
    for (const bool cancel : { false, true }) {
        SCOPED_TRACE(cancel ? "cancelled while written" : "printed");
        sdk.all.clear();
        sdk.pending.clear();
        events.take();
        const QStringList filesBefore = imageFiles();
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        auto info = std::make_shared<GBPrintInfo>();
        info->setPaper(
            GBPaper(QStringLiteral("na_letter_8.5x11in"), QSizeF(612, 792), QRectF(18, 18, 576, 756)), false);
        info->setJobName(QStringLiteral("Harbour.pdf"));
        const auto document = KRMSVImageDocument::documentWithImagePrintableContent(content, info);
        ASSERT_NE(document, nullptr);
        document->setTitle(info->jobName());

        testsupport::BackgroundQueueHold hold;
        const auto job
            = std::make_shared<KRMSVPrintLocationJob>(info, location, QList<std::shared_ptr<GBDocument>> { document });
        job->addDelegate(&events);
        EXPECT_TRUE(location->startJob(job));
        EXPECT_FALSE(job->isPending());
        ASSERT_TRUE(testsupport::flushMainQueue());
        clock.advance(0ms);
        EXPECT_TRUE(sdk.all.isEmpty());
        EXPECT_TRUE(events.take().isEmpty());
        EXPECT_TRUE(document->filePath().isEmpty());
        EXPECT_EQ(imageFiles(), filesBefore);

        if (cancel) {
            job->cancel();
            EXPECT_EQ(events.take(), QStringList { "completed" });
            EXPECT_TRUE(job->isCancelled());
            hold.release();
            platform::Dispatch::waitForGlobalQueue();
            ASSERT_TRUE(testsupport::flushMainQueue());
            clock.advance(0ms);
            EXPECT_TRUE(sdk.all.isEmpty());
            EXPECT_TRUE(events.take().isEmpty());
            removeMade(filesBefore);
            continue;
        }

        hold.release();
        ASSERT_TRUE(testsupport::waitUntil([&] { return printRequest() != nullptr; }));
        clock.advance(0ms);
        EXPECT_EQ(events.take(), QStringList { "started" });
        const auto contents = printRequest()->printableContent();
        ASSERT_EQ(contents.size(), 1);
        EXPECT_EQ(contents.first()->fileName(), QStringLiteral("Harbour.pdf"));
        EXPECT_EQ(contents.first()->fileExtension(), QStringLiteral("pdf"));
        const QString uploaded = contents.first()->filePath();
        ASSERT_FALSE(document->filePath().isEmpty());
        EXPECT_EQ(testsupport::readFile(uploaded), testsupport::readFile(document->filePath().toLocalFile()));
        const auto pdf = testsupport::runProcess(QStringLiteral("pdfinfo"), { uploaded });
        ASSERT_TRUE(pdf.ok) << pdf.err.constData();
        EXPECT_TRUE(pdf.out.simplified().contains("Pages: 1"));
        EXPECT_TRUE(pdf.out.simplified().contains("Page size: 612 x 792 pts")) << pdf.out.constData();
        const QString raster = testsupport::freshFolder(QStringLiteral("msv-image-job")) + QStringLiteral("/page");
        const auto drawn = testsupport::runProcess(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("18"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                uploaded, raster });
        ASSERT_TRUE(drawn.ok) << drawn.err.constData();
        // Placed as it stands from the printable area's corner: 120 x 80 points from (18, 18).
        const QImage page(raster + QStringLiteral(".png"));
        const QColor inside = page.pixelColor(19, 14);
        const QColor outside = page.pixelColor(76, 99);
        EXPECT_TRUE(inside.red() > 200 && inside.green() < 60 && inside.blue() < 60) << qPrintable(inside.name());
        EXPECT_EQ(outside, QColor(Qt::white)) << qPrintable(outside.name());
        job->cancel();
        removeMade(filesBefore);
    }
}
