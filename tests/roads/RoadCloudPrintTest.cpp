// Road 5: cloud print as a new user meets it. Sign-in through the screens (the e-mail address,
// then the code the service "mails"), a cloud printer chosen under a photo's preview, Print, what
// the service received, the job followed in the history until the service reports it completed;
// then the service's token expires and the "sign in again" prompt appears. A word-processing letter
// handed over while signed in, for a network printer: the service renders its preview, which the
// preview shows and the printer prints.
#include "CloudPrintRoad.h"
#include "FakeNetworkPrinter.h"

#include "Sources/jobs/KRPrintJobHistoryJobFinder.h"
#include "platform/ui/Button.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

namespace {

const QString Address = QStringLiteral("jane.doe@example.com");

// The job history's rescan interval for the finders started while it lives.
class RescanIntervalForTheRoad
{
public:
    explicit RescanIntervalForTheRoad(std::chrono::milliseconds interval)
    {
        KRPrintJobHistoryJobFinderBase::setRescanInterval(interval);
    }
    ~RescanIntervalForTheRoad()
    {
        KRPrintJobHistoryJobFinderBase::setRescanInterval(KRPrintJobHistoryJobFinderBase::RescanInterval);
    }
    RescanIntervalForTheRoad(const RescanIntervalForTheRoad &) = delete;
    RescanIntervalForTheRoad &operator=(const RescanIntervalForTheRoad &) = delete;
};

class RoadCloudPrintTest : public cloudprintroad::CloudPrintRoad
{
protected:
    // A letter as the word processor saves it (by the office suite itself); empty when it fails.
    QString writeLetter()
    {
        const QString html = pictures.filePath(QStringLiteral("letter.html"));
        QFile file(html);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("<html><body><h1>Dear reader</h1><p>The berth is yours from Monday.</p></body></html>");
        file.close();
        const auto converted = testsupport::runProcess(QStringLiteral("soffice"),
            { QStringLiteral("-env:UserInstallation=file://") + pictures.filePath(QStringLiteral("office-profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                QStringLiteral("--outdir"), pictures.path(), html });
        EXPECT_TRUE(converted.ok) << "LibreOffice (see .ci/packages.txt): " << converted.err.constData();
        const QString letter = pictures.filePath(QStringLiteral("letter.docx"));
        return QFile::exists(letter) ? letter : QString();
    }

    // The shown button with the title.
    platform::ui::Button *findButton(const QString &title)
    {
        for (auto *button : window().findChildren<platform::ui::Button *>())
            if (button->currentTitle() == title && isTappable(button))
                return button;
        return nullptr;
    }

    // The share of the picture in the service preview's green.
    static double greenShare(const QImage &picture)
    {
        const testsupport::StallWatchdog::Pause reading;
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        qint64 green = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                green += qGreen(pixel) > 110 && qRed(pixel) < 60 && qBlue(pixel) < 110 ? 1 : 0;
            }
        return double(green) / std::max<qint64>(1, qint64(image.width()) * image.height());
    }
    double greenOnShow()
    {
        const testsupport::StallWatchdog::Pause reading;
        return greenShare(window().grab().toImage());
    }

    // The service's render jobs the application asked for.
    int renderJobsAsked() const
    {
        int asked = 0;
        for (const auto &request : cloud->server().requests())
            asked += request.method == "POST" && request.path() == testsupport::CloudServiceStandIn::RenderJobsPath ? 1 : 0;
        return asked;
    }

    // The service's previews the application asked for.
    int previewsAsked() const
    {
        int asked = 0;
        for (const auto &request : cloud->server().requests())
            asked += request.path().startsWith(testsupport::CloudServiceStandIn::PreviewsPath) ? 1 : 0;
        return asked;
    }
};

TEST_F(RoadCloudPrintTest, SignInPrintFollowTheJobThenTheTokenExpires)
{
    prefix = QStringLiteral("ROAD-05");
    setDevice(false);
    // The history's cloud list is read again every few seconds instead of every minute: the expired
    // token is met at the next read, which the road would otherwise wait for.
    const RescanIntervalForTheRoad rescan(std::chrono::seconds(3));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("Photos"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;

    // Sign-in from the settings: the e-mail address, then the mailed code.
    ASSERT_NO_FATAL_FAILURE(signInToCloudPrint(Address, QStringLiteral("02-email"), QStringLiteral("03-code"),
        QStringLiteral("04-signed-in")));

    // A photo, its preview, and a cloud printer chosen in the printer list.
    ASSERT_NO_FATAL_FAILURE(openPhotoPreview());
    // The photo is shot once it is drawn, not while it is prepared.
    ASSERT_TRUE(waitForPhotoDrawn()) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("05-preview"));
    // The printer under the preview (none yet, or the first cloud printer found) opens the list.
    QString under;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const QString &text : { QStringLiteral("No Printer Selected"), QStringLiteral("Orvio InkStudio 7500"),
                 QStringLiteral("Studio inkjet") })
            if (findText(text))
                under = text;
        return !under.isEmpty();
    }, 30000)) << qPrintable(shownTextsJoined());
    tapText(under);
    if (waitForPrintersHint(QStringLiteral("Swipe left to rename or remove a printer")))
        tapText(QStringLiteral("Swipe left to rename or remove a printer"));
    // The account's cloud printers, by their model.
    ASSERT_TRUE(waitForText(QStringLiteral("Orvio InkStudio 7500"), 30000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    ASSERT_TRUE(waitForText(QStringLiteral("Corin Pro M402dn"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("06-printers"));
    tapText(QStringLiteral("Orvio InkStudio 7500"));
    // Choosing the printer goes back to the preview; the list left open is closed by hand.
    if (!waitForText(QStringLiteral("Print"), 3000)) {
        ASSERT_NO_FATAL_FAILURE(tapBack());
    }
    ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-preview-cloud-printer"));

    tapText(QStringLiteral("Print"));
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(QString()));
    shot(QStringLiteral("08-printed"));
    tapText(QStringLiteral("Done"));

    // The service got the photo for the printer chosen, from the signed-in account, and printed it.
    {
        const auto jobs = cloud->printJobs();
        ASSERT_EQ(jobs.size(), 1);
        const auto &job = jobs.first();
        EXPECT_TRUE(job.printed);
        EXPECT_TRUE(job.xml.contains("<ns1:DeviceId>P100</ns1:DeviceId>")) << job.xml.constData();
        EXPECT_TRUE(job.xml.contains("<ns1:JobOriginatingUserName>" + Address.toUtf8() + "<")) << job.xml.constData();
        EXPECT_TRUE(job.xml.contains("<ns1:Copies>1</ns1:Copies>")) << job.xml.constData();
        // A paper of the printer's own.
        static const QRegularExpression mediaSize(QStringLiteral("<ns1:MediaSizeName>([^<]*)</ns1:MediaSizeName>"));
        const QString media = mediaSize.match(QString::fromUtf8(job.xml)).captured(1);
        EXPECT_TRUE(QStringList({ QStringLiteral("IsoA4_210x297mm"), QStringLiteral("NaLetter_8.5x11in"),
                        QStringLiteral("NaLegal_8.5x14in"), QStringLiteral("NaIndex_4x6_4x6in"), QStringLiteral("Na_5x7_5x7in") })
                        .contains(media))
            << qPrintable(media);
        ASSERT_EQ(job.uploads.size(), 1);
        const QByteArray upload = job.uploads.first();
        const QImage sent = uploadedPicture(upload);
        ASSERT_FALSE(sent.isNull()) << upload.left(16).toHex().constData();
        EXPECT_TRUE(hasPicture(sent)) << sent.width() << "x" << sent.height();
    }

    // The job in the history, completed.
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(waitForText(QStringLiteral("Harbour.jpg"), 30000)) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Harbour.jpg"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Current state: Completed"), 60000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("09-job-completed"));

    watchdog.report("ROAD-05");

    // The token expires: the next call of the service brings the prompt to sign in again.
    cloud->setTokensExpired(true);
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_NO_FATAL_FAILURE(tapBack());
    const QString prompt = QStringLiteral(
        "Your sign-in to the cloud printing service has expired. Sign in again to keep printing to cloud printers.");
    ASSERT_TRUE(waitForShown(prompt, 60000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("10-sign-in-again"));
}

// A letter handed over while signed in, for a network printer: the device does not render it; the
// preview asks first, then shows the service's rendering, and the printer prints that rendering.
TEST_F(RoadCloudPrintTest, ALetterForANetworkPrinterIsPreviewedByTheServiceAndPrinted)
{
    prefix = QStringLiteral("ROAD-05-letter");
    testsupport::FakeNetworkPrinter::Options options;
    options.announceName = QStringLiteral("Office Printer");
    testsupport::FakeNetworkPrinter printer(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(printer));
    // Made before the application starts: the office suite's first start is slow.
    const QString letter = writeLetter();
    ASSERT_FALSE(letter.isEmpty());

    setDevice(false);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(listenForOpenedURLs());
    ASSERT_TRUE(waitForText(QStringLiteral("Office Printer"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;
    ASSERT_NO_FATAL_FAILURE(
        signInToCloudPrint(Address, QStringLiteral("02-email"), QStringLiteral("03-code"), QStringLiteral("04-signed-in")));
    ASSERT_NO_FATAL_FAILURE(goHome());

    QString output;
    ASSERT_EQ(runOrvio({ letter }, &output), 0) << qPrintable(output);
    ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 120000)) << qPrintable(shownTextsJoined());
    ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(QStringLiteral("05-preview-hints")));
    ASSERT_TRUE(waitForText(QStringLiteral("Office Printer"), 30000)) << qPrintable(shownTextsJoined());
    // Rendered only online: the preview says so and waits for the person's word.
    const QString online
        = QStringLiteral("This document is prepared for preview online. Depending on its size this can take a while.");
    ASSERT_TRUE(waitForShown(online, 30000)) << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return findButton(QStringLiteral("Preview")) != nullptr; }))
        << qPrintable(shownTextsJoined());
    EXPECT_EQ(renderJobsAsked(), 0);
    shot(QStringLiteral("06-preview-online"));
    tapView(findButton(QStringLiteral("Preview")));
    // The service's rendering on show; each step on the service is asked after 5 s.
    ASSERT_TRUE(testsupport::waitUntil([&] { return greenOnShow() > 0.05; }, 120000))
        << "the service's preview is not on show: " << greenOnShow() << "; " << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-service-preview"));
    {
        const auto jobs = cloud->renderJobs();
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().upload, testsupport::readFile(letter));
        EXPECT_TRUE(jobs.first().xml.contains("docx")) << jobs.first().xml.constData();
        EXPECT_EQ(previewsAsked(), 0);
    }

    tapText(QStringLiteral("Print"));
    ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
    shot(QStringLiteral("08-printed"));
    watchdog.report("ROAD-05-letter");
    tapText(QStringLiteral("Done"));
    // The page printed is the service's rendering, made once.
    const QByteArray stream = printer.sink().data();
    const testsupport::StallWatchdog::Pause reading;
    ASSERT_TRUE(stream.startsWith("%PDF")) << stream.left(16).toHex().constData();
    EXPECT_EQ(testsupport::pdfPageCount(stream), 1);
    EXPECT_GT(greenShare(testsupport::pdfPage(stream, 1, 30)), 0.2);
    EXPECT_EQ(cloud->renderJobs().size(), 1);
    EXPECT_TRUE(cloud->printJobs().isEmpty());
}

} // namespace
