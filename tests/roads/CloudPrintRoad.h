#pragma once

// What the cloud-print roads share: the cloud service's stand-in known by the consumer credentials
// the application ships with and pointed at as a person does, a photo in the pictures folder, the
// sign-in through the screens (the e-mail address, then the code the service "mails") and the
// photo's preview opened from the home screen.
#include "ApplicationRoad.h"

#include "CloudServiceStandIn.h"
#include "TestSupport.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "Sources/preview/GBImagePreviewView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace cloudprintroad {

class CloudPrintRoad : public testsupport::ApplicationRoad
{
protected:
    static inline const QString PhotoName = QStringLiteral("Harbour.jpg");

    void SetUp() override
    {
        ApplicationRoad::SetUp();
        // The service knows the application by the consumer credentials it ships with.
        const QString source = qEnvironmentVariable("ORVIO_SOURCE_DIR");
        ASSERT_FALSE(source.isEmpty()) << "ORVIO_SOURCE_DIR names no source tree";
        const auto bundle = platform::PropertyList::readFile(source + QStringLiteral("/Resources/Defaults.plist"));
        ASSERT_TRUE(bundle.has_value());
        const QVariantMap values = bundle->toMap();
        cloud = std::make_unique<testsupport::CloudServiceStandIn>(
            values.value(QStringLiteral("OAuthConsumerKey")).toString(),
            values.value(QStringLiteral("OAuthConsumerSecret")).toString());
        ASSERT_TRUE(cloud->server().isListening());
        // The service's address, as a person points the application at it.
        auto &defaults = platform::UserDefaults::standard();
        const QVariantMap pointing = cloud->defaults();
        for (const QString &name : { QStringLiteral("CloudPrintServiceURL"), QStringLiteral("OAuth") })
            defaults.setObject(pointing.value(name), name);

        // The picture to print, in the pictures folder: an orange upper half, a blue lower half.
        ASSERT_TRUE(pictures.isValid());
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(QColor(220, 120, 40));
        QPainter(&picture).fillRect(0, 450, 1200, 450, QColor(30, 80, 200));
        ASSERT_TRUE(QDir(pictures.path()).mkpath(QStringLiteral("Pictures")));
        ASSERT_TRUE(picture.save(pictures.filePath(QStringLiteral("Pictures/") + PhotoName), "JPEG", 92));
        defaults.setObject(pictures.filePath(QStringLiteral("Pictures")), platform::PhotoLibrary::RootFolderKey);
        defaults.synchronize();
    }
    void TearDown() override
    {
        ApplicationRoad::TearDown();
        cloud.reset();
    }

    // From the home screen: the settings, "Activate", the address, then the mailed code; ends on
    // the settings showing the signed-in address. Each screen is shot under its name.
    void signInToCloudPrint(
        const QString &address, const QString &emailShot, const QString &codeShot, const QString &signedInShot)
    {
        ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
        tapText(QStringLiteral("Activate"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return findField(QStringLiteral("you@example.com")) != nullptr; }))
            << qPrintable(shownTextsJoined());
        shot(emailShot);
        typeInto(QStringLiteral("you@example.com"), address);
        pressReturn();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !cloud->lastCodeFor(address).isNull(); }, 30000))
            << qPrintable(cloud->lastRefusal());
        ASSERT_TRUE(testsupport::waitUntil([&] { return findField(QStringLiteral("Activation code")) != nullptr; }, 30000))
            << qPrintable(shownTextsJoined());
        shot(codeShot);
        typeInto(QStringLiteral("Activation code"), cloud->lastCodeFor(address));
        pressReturn();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !cloud->issuedAccessTokens().isEmpty(); }, 30000))
            << qPrintable(cloud->lastRefusal());
        ASSERT_TRUE(waitForShown(address, 30000)) << qPrintable(shownTextsJoined());
        shot(signedInShot);
    }

    // Back through the screens to the home screen.
    void goHome()
    {
        for (int i = 0; i < 5 && !findText(QStringLiteral("Photos")); ++i) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(true) || findText(QStringLiteral("Photos")); }))
                << qPrintable(shownTextsJoined());
            if (findText(QStringLiteral("Photos")))
                break;
            ASSERT_NO_FATAL_FAILURE(tapBack());
            waitForText(QStringLiteral("Photos"), 1000);
        }
        ASSERT_TRUE(waitForText(QStringLiteral("Photos"))) << qPrintable(shownTextsJoined());
    }

    // Back to the home screen, "Photos", the pictures folder, the photo: its preview, with its
    // hints (if any) put away.
    void openPhotoPreview()
    {
        ASSERT_NO_FATAL_FAILURE(goHome());
        tapText(QStringLiteral("Photos"));
        tapText(QStringLiteral("Pictures"));
        ASSERT_NO_FATAL_FAILURE(tapFirstTile());
        ASSERT_TRUE(waitForText(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
        if (waitForPreviewHint(QStringLiteral("Choose another printer near you"))) {
            tapText(QStringLiteral("Choose another printer near you"));
            ASSERT_TRUE(waitForGone(QStringLiteral("Choose another printer near you")));
        }
    }

    // The photo drawn in the preview: its view has set the picture up and processed it, and the
    // "Processing image…" overlay, which stays until then, is gone.
    bool waitForPhotoDrawn(int limitMs = 60000)
    {
        return testsupport::waitUntil([&] {
            bool drawn = false;
            for (auto *preview : window().findChildren<GBImagePreviewView *>())
                if (isShown(preview) && preview->didSetupImage() && !preview->isProcessingImage())
                    drawn = true;
            return drawn && !shownTexts().contains(QStringLiteral("Processing image…"));
        }, limitMs);
    }

    void tapFirstTile()
    {
        platform::ui::CollectionView *grid = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *view : window().findChildren<platform::ui::CollectionView *>())
                if (isShown(view) && view->numberOfItemsInSection(0) > 0)
                    grid = view;
            return grid != nullptr;
        }, 30000)) << qPrintable(shownTextsJoined());
        const QRectF frame = grid->frameForItemAtIndexPath(platform::ui::IndexPath { 0, 0 });
        tapAt(grid->convertRectToView(frame, nullptr).center().toPoint());
    }

    // The photo as sent: its orange half and its blue half, however the page is turned.
    static bool hasPicture(const QImage &picture)
    {
        const testsupport::StallWatchdog::Pause reading;
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        qint64 orange = 0, blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                orange += qRed(pixel) > 180 && qGreen(pixel) > 80 && qGreen(pixel) < 160 && qBlue(pixel) < 90 ? 1 : 0;
                blue += qBlue(pixel) > 150 && qRed(pixel) < 80 ? 1 : 0;
            }
        const qint64 all = qint64(image.width()) * image.height();
        return orange > all / 10 && blue > all / 10;
    }
    // An upload read back as a picture: a PDF's first page or the image itself.
    static QImage uploadedPicture(const QByteArray &upload)
    {
        const testsupport::StallWatchdog::Pause reading;
        return upload.startsWith("%PDF") ? testsupport::pdfPage(upload, 1, 30) : QImage::fromData(upload);
    }

    std::unique_ptr<testsupport::CloudServiceStandIn> cloud;
    QTemporaryDir pictures;
};

} // namespace cloudprintroad
