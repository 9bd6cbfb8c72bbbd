// Road 5: cloud print as a new user meets it. Sign-in through the screens (the e-mail address,
// then the code the service "mails"), a cloud printer chosen under a photo's preview, Print, what
// the service received, the job followed in the history until the service reports it completed;
// then the service's token expires and the "sign in again" prompt appears.
#include "CloudPrintRoad.h"

#include <QtCore/QRegularExpression>

namespace {

const QString Address = QStringLiteral("jane.doe@example.com");

class RoadCloudPrintTest : public cloudprintroad::CloudPrintRoad
{
protected:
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
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(waitForText(QStringLiteral("Photos"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;

    // Sign-in from the settings: the e-mail address, then the mailed code.
    ASSERT_NO_FATAL_FAILURE(signInToCloudPrint(Address, QStringLiteral("02-email"), QStringLiteral("03-code"),
        QStringLiteral("04-signed-in")));

    // A photo, its preview, and a cloud printer chosen in the printer list.
    ASSERT_NO_FATAL_FAILURE(openPhotoPreview());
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
    if (waitForText(QStringLiteral("Swipe left to rename or remove a printer"), 5000))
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

} // namespace
