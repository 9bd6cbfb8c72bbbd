// Cloud print jobs as the application runs them: printed on a printer whose current service is
// the cloud printer, through the print job queue, against the stand-in.
#include "CloudPrintJobsTestSupport.h"
#include "CloudPrintTestSupport.h"
#include "FakeCloudPrintClient.h"
#include "GBCPPrintJob.h"
#include "GBCPPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"
#include "foundation/KRFile.h"
#include "foundation/NumberExtension.h"
#include "platform/Bundle.h"

#include <QtCore/QCryptographicHash>
#include <QtGui/QImage>

namespace {

// The job states the printer relays from the queue, in order, and the job's end.
class QueuedCloudJobPrinterRecorder : public GBPrinterDelegate
{
public:
    QList<QVariantMap> states;
    int started = 0;
    int completed = 0;
    void printerJobDidStart(GBPrinter *, GBPrintJob *) override { ++started; }
    void printerJobStateDidChange(GBPrinter *, GBPrintJob *, const QVariantMap &state) override { states << state; }
    void printerJobDidComplete(GBPrinter *, GBPrintJob *) override { ++completed; }
};

class GBCPPrintJobQueueTest : public cloudprinttest::CloudPrintJobsFixture
{
protected:
    void SetUp() override
    {
        CloudPrintJobsFixture::SetUp();
        GBPrintJobQueueBinding::setSharedQueue(queue);
        service = GBCPPrintService::createWithIDAndEmail(QStringLiteral("P300"), QStringLiteral("p300@print.example"));
        printer = GBPrinter::printerWithPrintService(service);
        printer->addDelegate(&recorder);
        folder = testsupport::freshFolder(QStringLiteral("cloud-print-queue"));
    }
    void TearDown() override
    {
        printer->removeDelegate(&recorder);
        GBPrintJobQueueBinding::setSharedQueue(nullptr);
        printer.reset();
        service.reset();
        CloudPrintJobsFixture::TearDown();
    }

    // The queue reads the accounts when a job succeeded; the application's own holder would
    // outlive the test and listen to the sign-in of later ones.
    testsupport::ScopedAccountManager accounts;
    std::shared_ptr<KRPrintJobQueue> queue = std::make_shared<KRPrintJobQueue>();
    GBCPPrintService::Ptr service;
    GBPrinter::Ptr printer;
    QueuedCloudJobPrinterRecorder recorder;
    QString folder;
};

TEST_F(GBCPPrintJobQueueTest, APDFAndAPhotoArePrintedThroughTheQueue)
{
    QByteArray pdf = testsupport::CloudServiceStandIn::previewPDF();
    pdf += QByteArray(300 * 1024, '\n');
    const QString pdfPath = folder + QStringLiteral("/report.pdf");
    ASSERT_TRUE(testsupport::writeFile(pdfPath, pdf));
    auto pdfContent = std::make_shared<GBPrintableContent>();
    pdfContent->setContentFile(KRFile::fileWithPath(pdfPath));
    pdfContent->setContentMIMEType(QStringLiteral("application/pdf"));
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    auto photoContent = std::make_shared<GBPrintableContent>();
    photoContent->setImageContent(photo);

    const struct
    {
        const char *what;
        std::shared_ptr<GBPrintableContent> content;
        QString jobName;
        quint64 orientation;
    } cases[] = {
        { "pdf", pdfContent, platform::localizedString("cDocument") + ".pdf", 0 },
        { "photo", photoContent, QStringLiteral("Image.pdf"), 1 },
    };
    ASSERT_EQ(platform::localizedString("cImage") + ".pdf", QStringLiteral("Image.pdf"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        recorder = QueuedCloudJobPrinterRecorder();
        auto info = std::make_shared<GBPrintInfo>();
        info->setPaper(GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(18, 18, 559, 806)), false);
        info->setPrintOrientation(c.orientation);
        info->setNumberOfCopies(3);
        const int before = requestCount();
        platform::ErrorPtr error;
        const auto job = std::dynamic_pointer_cast<GBCPPrintJob>(printer->printContent(c.content, info, &error));
        ASSERT_NE(job, nullptr) << (error ? error->localizedDescription().toStdString() : std::string());
        ASSERT_NE(queue->queueItemForJob(job), nullptr);
        EXPECT_EQ(job->name(), c.jobName);
        const QString generated = job->jobID();
        // A photo's PDF is written on the background queue: its size is known once it is there.
        ASSERT_TRUE(runUntil([&] { return job->totalDataSize() > 0; }));
        const quint64 total = job->totalDataSize();
        ASSERT_EQ(job->cloudDocuments().size(), 1);
        // The photo's bytes are the one-page PDF made from it.
        const QByteArray bytes = job->cloudDocuments().first()->data();
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        EXPECT_EQ(quint64(bytes.size()), total);

        ASSERT_TRUE(runUntil([&] { return job->isCompletedSuccessfully(); }))
            << stepsSince(before).join(", ").toStdString();
        // Its end is told a tenth of a second after the service took the print request.
        EXPECT_EQ(recorder.completed, 0);
        clock.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(runUntil([&] { return recorder.completed == 1; }));
        EXPECT_EQ(recorder.started, 1);
        EXPECT_FALSE(queue->hasJobs());

        // Create with the job's XML, upload with its length, print; nothing polled after.
        const auto record = standIn().printJobs().last();
        const QString base = QStringLiteral("/jobs/printjobs/%1/").arg(record.number);
        EXPECT_EQ(stepsSince(before),
            QStringList({ "POST /jobs/printjobs/", "PUT " + base + "documents/1/data", "POST " + base + "print" }));
        const auto requests = requestsSince(before);
        const QStringList created = cloudprinttest::xmllintXPath(requests.value(0).body,
            { "string(//ns1:PrintJobDescription/ns1:Name)", "string(//ns1:DeviceId)",
                "string(//ns1:PrintJobDocumentDescription/ns1:Name)", "string(//ns1:DocumentFormat)",
                "string(//ns1:PrintJobDocumentProcessingElements/ns1:Copies)", "string(//ns1:MediaSizeName)",
                "string(//ns1:MarginsType)", "count(//ns1:OrientationRequested)" });
        // Both go as PDF, which the service lays out itself: no orientation is sent.
        EXPECT_EQ(created, QStringList({ c.jobName, "P300", c.jobName, "pdf", "3", "IsoA4_210x297mm", "None", "0" }))
            << requests.value(0).body.constData();
        EXPECT_EQ(requests.value(1).header("Content-Length"), QByteArray::number(total));
        EXPECT_EQ(QCryptographicHash::hash(record.uploads.value(0), QCryptographicHash::Sha256),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        EXPECT_TRUE(record.printed);

        // The states in order: the transfer while uploading, then the end, printed.
        const QString transferred = platform::localizedString(QStringLiteral("cTransferringNumberOfNumber"))
                                        .arg(KRExtension::fileSizeStringRepresentation(total),
                                            KRExtension::fileSizeStringRepresentation(total));
        qsizetype transferring = -1;
        for (qsizetype i = 0; i < recorder.states.size(); ++i) {
            if (recorder.states.at(i).value(GBPrintJobState::ProgressMessageKey).toString() == transferred) {
                transferring = i;
                break;
            }
        }
        ASSERT_GE(transferring, 0);
        for (qsizetype i = 0; i <= transferring; ++i)
            EXPECT_FALSE(recorder.states.at(i).value(GBPrintJobState::IsCompletedKey).toBool()) << i;
        EXPECT_DOUBLE_EQ(recorder.states.at(transferring).value(GBPrintJobState::ProgressLevelKey).toDouble(), 100.0);
        ASSERT_GT(recorder.states.size(), transferring + 1);
        const QVariantMap last = recorder.states.last();
        EXPECT_TRUE(last.value(GBPrintJobState::IsCompletedKey).toBool());
        EXPECT_FALSE(last.value(GBPrintJobState::IsCancelledKey).toBool());
        EXPECT_FALSE(last.contains(GBPrintJobState::ErrorInfoKey));
        EXPECT_FALSE(job->isAborted());
        EXPECT_TRUE(job->isCompletedSuccessfully());

        // The job is known by the service's ID from then on.
        EXPECT_NE(job->jobID(), generated);
        EXPECT_EQ(job->jobID(), QString::number(record.number));
    }
}

} // namespace
