// A photo placed in the phone photo edit screen by touches and printed to a fake network printer on
// loopback: the printed page shows the photo where the preview drew it.
#include "Sources/preview/KRPreviewHolderImageController.h"

#include "PreviewHolderTestSupport.h"

#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "PreviewTestSupport.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include "FakePreviewNeighbours.h"
#include "Sources/jobs/KRPrintProgressController.h"
#include "Sources/jobs/KRiPhonePrintProgressBars.h"
#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/preview/KRiPhoneContentPreviewToolbarController.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "Sources/settings/KRRateApplicationManager.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::FakeNetworkPrinter;

// Never asks for a rating: the print's own alerts are the ones on screen.
class HolderPrintQuietRating : public KRRateApplicationManager
{
public:
    bool showRateApplicationDialogIfRequired(KRRateApplicationManagerDelegate *, const QVariantMap &) override
    {
        return false;
    }
};

// The photo's red is (230, 20, 20), which leaves a wide margin on both sides for scaling and
// colour conversion. White paper fails because its green is 255, and a half-and-half mix along the
// seam, about (125, 20, 125), is neither red nor blue.
bool isHolderPrintRed(const QColor &c)
{
    return c.red() > 170 && c.green() < 100 && c.blue() < 100;
}

// The mirror of the red test, for the quarter painted (20, 20, 230). No colour can pass both,
// since each one needs its own channel above 170 and the other's below 100.
bool isHolderPrintBlue(const QColor &c)
{
    return c.blue() > 170 && c.red() < 100 && c.green() < 100;
}

// The bounding box of the pixels that match, in the image's pixels.
QRectF holderPrintBox(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    // The minimums start past the far edge and the maximums at -1, so the first matching pixel
    // sets all four. If nothing matches, right is still -1, and that is what the empty result
    // below is chosen on.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixelColor(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    // The indexes are inclusive, so the size needs one more: matches in columns 10 to 19 give a
    // left of 10, a width of 10 and a right edge of 20.
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

// Puts process-wide services (device, run loop, analytics, rating manager, thumbnail factory,
// current printer) into a known state and puts them back in TearDown. Anything new that SetUp
// installs globally needs its counterpart there, or it reaches the next test.
class KRPreviewHolderImagePrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skips come before anything is installed. GoogleTest still calls TearDown after a
        // skip, so TearDown has to cope with a fixture that is only partly set up.
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        if (!testsupport::haveProgram("pdftoppm"))
            GTEST_SKIP() << "pdftoppm is missing";
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(320, 568), 1);
        snmp->scheduleInRunLoop(platform::RunLoop::current());
        KRGATracker::setBackend(analytics);
        // Printers and their saved state outlive a single test, so both are emptied before this
        // one adds its own printer.
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        MPImageProcessingManager::setThumbnailOperationFactory(
            [](const KRDocumentInfoPtr &document) -> std::shared_ptr<GBImagePrepareOperation> {
                return std::make_shared<DocumentThumbnailOperation>(document);
            });
        // The manager is handed the address of a fixture member, so TearDown must take it back
        // before the fixture is destroyed.
        KRRateApplicationManager::setSharedRateAppManager(&quietRating);
        window = std::make_unique<platform::ui::Window>(QRectF(0, 0, 320, 568));
        // No coach marks or Wi-Fi suggestion over the screens.
        platform::UserDefaults::standard().setInteger(7, KRContentPreviewControllerBase::PreviewSuggestionCounterKey);
        KRCoachMarkViewController::setWasShown(true, QStringLiteral("KRContentPreviewCoachMarkID_image"));
        auto &center = platform::NotificationCenter::defaultCenter();
        // Both observers are registered under the address of notices, so one removeObserver call
        // drops the pair. The list keeps the order in which the notifications came.
        center.addObserver(&notices, KRPrintJobProgressWillStartNotification,
            [this](const platform::Notification &) { notices << "will start"; });
        center.addObserver(
            &notices, KRPrintJobProgressDidFinishNotification, [this](const platform::Notification &note) {
                // The flag is written as a number: a successful print adds "did finish 1", a
                // failed one "did finish 0".
                notices << QStringLiteral("did finish %1")
                               .arg(note.userInfo.value(KRPrintJobProgressDidFinishNotificationSuccessKey).toBool());
            });
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so they go first, before the releases below can post
        // anything to them.
        platform::NotificationCenter::defaultCenter().removeObserver(&notices);
        holder.reset();
        preview.reset();
        // There is no window when SetUp skipped. Otherwise its root is cleared before the last
        // references to the screens are dropped.
        if (window)
            window->setRootViewController(nullptr);
        navigation.reset();
        window.reset();
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        KRRateApplicationManager::setSharedRateAppManager(nullptr);
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        platform::ui::Animation::finishAll();
        MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
        GBModelInfoManager::defaultManager().clearCaches();
        snmp->removeFromRunLoop(platform::RunLoop::current());
        // The SNMP service is shared by the process. This puts it back on the standard port 161,
        // so that later tests do not go on asking the fake printer's port.
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        KRPrintProgressController::setIsActive(false);
        KRGATracker::setBackend(nullptr);
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }

    // A 200 x 200 photo at 96 dots per inch, red with a blue top-left quarter.
    KRDocumentInfoPtr photoFile()
    {
        QImage photo(200, 200, QImage::Format_RGB32);
        photo.fill(QColor(230, 20, 20));
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is changed again and saved.
        QPainter(&photo).fillRect(QRect(0, 0, 100, 100), QColor(20, 20, 230));
        // PNG stores resolution per metre: 96 / 0.0254 is 3779.5, rounded to 3780, which reads
        // back as 96 dots per inch in the success report.
        const int dotsPerMeter = qRound(96 / 0.0254);
        photo.setDotsPerMeterX(dotsPerMeter);
        photo.setDotsPerMeterY(dotsPerMeter);
        const QString path = QDir(folder).filePath(QStringLiteral("beach.png"));
        if (!photo.save(path))
            return nullptr;
        return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
    }

    // Makes print settings for the service's printer, which also becomes the current printer. If
    // the printer's papers are unknown or A4 is not among them, the loop changes nothing and the
    // paper stays as it was, so the caller must check its name.
    GBPrintInfo::Ptr a4PrintInfo(const std::shared_ptr<TRAKIPPrintService> &service)
    {
        auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
        const auto printer = GBPrinter::printerWithPrintService(service);
        info->setPrinter(printer);
        GBPrintersManager::defaultManager().setCurrentPrinter(printer);
        for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>()))
            if (paper.name() == QLatin1String("iso-a4"))
                info->setPaper(paper, false);
        info->setQuality(QStringLiteral("normal"));
        info->setColorMode(QStringLiteral("color"));
        info->setMediaType(QStringLiteral("plain-paper"));
        return info;
    }

    // Waits on events with the clock standing still. The printer's management data, its status
    // and the page's sending run in real time under time-outs of the test clock: moving the clock
    // while they run would let a busy machine's slow answer time out.
    bool waitFor(const std::function<bool()> &condition) { return testsupport::waitUntil(condition, 120000); }

    // Runs work due on the clock (the photo's hand-over, the preview's redraw) with the clock never
    // ahead of real time, so that a time-out that is still running here runs no sooner than it
    // would in the application.
    bool runUntil(const std::function<bool()> &condition)
    {
        // Each round moves the test clock by the real time not yet handed to it: with 40 ms
        // elapsed and 25 already moved, it advances by 15. The condition is tested first, so the
        // clock stays put once it holds. Time spent inside advance is caught up in the next round.
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        return waitFor([&] {
            if (condition())
                return true;
            const qint64 due = real.elapsed() - moved;
            moved += due;
            advance(int(due));
            return false;
        });
    }

    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    QString folder = testsupport::freshFolder(QStringLiteral("holder-print"));
    // Members are destroyed in reverse order, so the manual clock, declared this early, outlives
    // the window and the controllers below.
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode animations { platform::ui::Animation::Mode::Immediate };
    testsupport::RecordingInterface interface;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::unique_ptr<platform::ui::Window> window;
    testsupport::FakeSignInCenter signIn { true };
    HolderPrintQuietRating quietRating;
    QStringList notices;
    std::shared_ptr<KRiPhoneContentPreviewController> preview;
    std::shared_ptr<KRNavigationController> navigation;
    std::shared_ptr<KRPreviewHolderImageController> holder;
};

} // namespace

// Measures two boxes, the whole photo and its blue quarter, once in a snapshot of the preview and
// once in the printed page, and compares them in page points. The quarter is needed because a
// square photo printed mirrored or turned would have the same outer box.
TEST_F(KRPreviewHolderImagePrintTest, APhotoMovedAndEnlargedPrintsWhereThePreviewDrewIt)
{
    // Letter in the printer's only tray.
    FakeNetworkPrinter::Options options;
    // The job will be set to A4, so this tray is what brings up the paper mismatch alert later on.
    options.trays = { { "Tray1", "plain", "na_letter_8.5x11in" } };
    FakeNetworkPrinter fake(options);
    ASSERT_TRUE(fake.start()) << fake.snmp().log().toStdString();
    const auto service = testsupport::resolvedServiceOf(fake, *snmp);
    ASSERT_TRUE(service);
    const auto photo = photoFile();
    ASSERT_TRUE(photo);
    const auto info = a4PrintInfo(service);
    ASSERT_TRUE(info->paper());
    ASSERT_EQ(info->paper()->name(), QStringLiteral("iso-a4"));

    // The photo in the phone preview.
    preview = std::make_shared<KRiPhoneContentPreviewController>(QList<KRDocumentInfoPtr> { photo }, info);
    preview->setSource(QStringLiteral("Photos"));
    navigation = std::make_shared<KRNavigationController>(preview);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(preview->previewHolderController());
    ASSERT_TRUE(holder);
    // The preview view has to exist and the progress display has to be gone before the edit screen
    // is opened.
    ASSERT_TRUE(runUntil([this] { return holder->previewView() && !holder->isProgressInstalled(); }));

    // Its own size, enlarged by a pinch and moved by a finger in the phone edit screen.
    preview->edit();
    // The navigation controller gives a plain pointer. Turning it into a shared one keeps the edit
    // screen alive for the test even when done() takes it off the stack.
    const auto edit = std::dynamic_pointer_cast<KRiPhonePhotoEditViewController>(
        navigation->topViewController() ? navigation->topViewController()->shared_from_this() : nullptr);
    ASSERT_TRUE(edit);
    ASSERT_TRUE(runUntil([&] { return edit->didLoadImage(); }));
    auto *editPreview = edit->previewView()->view();
    edit->printConfigurationControllerRequiresEditMode(nullptr, 4);
    // Read before any touch, as the base that the pinch's result is compared with below.
    const double ownSize = edit->previewView()->viewTransform().m11();
    edit->printConfigurationControllerRequiresEditMode(nullptr, 3);
    // Converting to a null view gives window coordinates, which the synthetic touches are sent in.
    const QPointF centre = editPreview->convertPointToView(editPreview->bounds().center(), nullptr);
    testsupport::touchPress(*window, 1, centre - QPointF(20, 0));
    testsupport::touchPress(*window, 2, centre + QPointF(20, 0));
    advance(500);
    // The fingers go from 40 points apart to 60, a scale of 60 / 40 = 1.5. They move evenly about
    // the centre, so the pinch by itself does not shift the photo.
    testsupport::touchMoveTwo(*window, 1, centre - QPointF(30, 0), 2, centre + QPointF(30, 0));
    testsupport::touchRelease(*window, 1, centre - QPointF(30, 0));
    testsupport::touchRelease(*window, 2, centre + QPointF(30, 0));
    advance(1500);
    edit->printConfigurationControllerRequiresEditMode(nullptr, 1);
    testsupport::touchPress(*window, 3, centre);
    advance(500);
    // The drag goes 25 points left and 40 down. With unequal, non-zero offsets, a page that merely
    // centred the photo or swapped the axes would not match.
    testsupport::touchMove(*window, 3, centre + QPointF(-25, 40));
    testsupport::touchRelease(*window, 3, centre + QPointF(-25, 40));
    advance(1500);
    // Checked after the drag as well as the pinch, so it also shows that moving the photo left its
    // scale alone.
    EXPECT_NEAR(edit->previewView()->viewTransform().m11(), 1.5 * ownSize, 1e-6);
    edit->done();
    // The hand-over to the preview is work due on the clock, so this wait has to move the clock
    // along.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == preview.get(); }));
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));

    // Where the preview draws the photo, in page points from the paper's corner.
    auto *photoView = holder->previewView();
    photoView->setAnimationEnabled(false);
    const QImage shot = photoView->snapshotImage();
    // The snapshot may have more pixels than the view has points, so boxes found in it are divided
    // by this ratio first.
    const double pixelsPerPoint = shot.width() / photoView->bounds().width();
    const QRectF screenPage = photoView->paperView().pageRect();
    const double f = photoView->viewScaleFactor();
    const QRectF pageRect = info->pageRect();
    // Goes from snapshot pixels to view points to page points. With one pixel per point, the page
    // drawn at (40, 30) and f at 2, a 60-pixel-wide box at (90, 80) lies 50 points in from the
    // page's corner on screen, which makes 100 page points in and 120 wide.
    const auto toPaper = [&](const QRectF &pixels) {
        const QRectF points(pixels.topLeft() / pixelsPerPoint, pixels.size() / pixelsPerPoint);
        return QRectF(pageRect.topLeft() + (points.topLeft() - screenPage.topLeft()) * f, points.size() * f);
    };
    const QRectF drawnPhoto
        = toPaper(holderPrintBox(shot, [](const QColor &c) { return isHolderPrintRed(c) || isHolderPrintBlue(c); }));
    const QRectF drawnQuarter = toPaper(holderPrintBox(shot, isHolderPrintBlue));
    // An empty box would mean the snapshot shows no photo. For the width check that follows, 200
    // pixels at 96 per inch are 150 points, and 1.5 times that is 225, so a photo left at its own
    // size would stay below the limit.
    ASSERT_FALSE(drawnPhoto.isEmpty());
    // Enlarged, and wholly on the page.
    EXPECT_GT(drawnPhoto.width(), 200);
    // A photo running over the page's edge would be cut off in print, and its box would then
    // measure the cut instead of the placement.
    EXPECT_TRUE(pageRect.contains(drawnPhoto)) << drawnPhoto.x() << "," << drawnPhoto.y();

    // Printed from the preview's print button.
    auto *toolbar = dynamic_cast<KRiPhoneContentPreviewToolbarController *>(preview->toolbarController());
    ASSERT_TRUE(toolbar && toolbar->printButton());
    auto *button = toolbar->printButton();
    testsupport::tap(*window, button->convertPointToView(button->bounds().center(), nullptr));
    const auto progress
        = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(preview->existingPrintProgressController());
    ASSERT_TRUE(progress);
    // Up once the blurred picture of the preview is made.
    EXPECT_TRUE(waitFor([&] { return progress->isPresented(); }));

    // A4 chosen, Letter loaded: the paper mismatch is answered with Print Anyway.
    ASSERT_TRUE(waitFor([&] { return interface.visibleAlert() != nullptr; }));
    auto *alert = interface.visibleAlert();
    EXPECT_EQ(alert->title(), platform::localizedString("cPaperMismatch"));
    // The title is asserted before the tap, so a changed button order stops the test here instead
    // of answering the alert some other way.
    ASSERT_EQ(alert->buttonTitleAtIndex(1), platform::localizedString("cPrintAnyway"));
    ASSERT_TRUE(interface.tapAlertButton(1));
    // The page goes out and its sending ends without the clock: no time-out can run out meanwhile.
    ASSERT_TRUE(waitFor(
        [&] { return dynamic_cast<KRiPhonePrintFinishedBarController *>(progress->printProgressBar()) != nullptr; }));
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    // waitFor leaves the clock still, so the time the finished bar stays up has to be passed by
    // hand before the finish notification is awaited.
    advance(3000);
    ASSERT_TRUE(waitFor([&] { return notices.contains("did finish 1"); })) << notices.join(',').toStdString();
    // Comparing the whole list also catches a repeated or failed notification, which the wait
    // above would let through.
    EXPECT_EQ(notices, QStringList({ "will start", "did finish 1" }));
    EXPECT_FALSE(preview->existingPrintProgressController());

    // The page as the printer got it.
    const QString stream = QDir(folder).filePath(QStringLiteral("job.pdf"));
    ASSERT_TRUE(testsupport::writeFile(stream, fake.sink().data()));
    ASSERT_TRUE(fake.sink().data().startsWith("%PDF"));
    // At 72 dots per inch one pixel is one point, so boxes in this image compare directly with the
    // drawn ones. The -singlefile option writes the first page only, and as page.png without a
    // page number.
    const auto decoded = testsupport::runProcess(
        "pdftoppm", { "-r", "72", "-png", "-singlefile", stream, QDir(folder).filePath(QStringLiteral("page")) });
    ASSERT_TRUE(decoded.ok) << decoded.err.constData();
    const QImage page = QImage(QDir(folder).filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const QRectF printedPhoto
        = holderPrintBox(page, [](const QColor &c) { return isHolderPrintRed(c) || isHolderPrintBlue(c); });
    const QRectF printedQuarter = holderPrintBox(page, isHolderPrintBlue);
    // Allows 3 points for rounding and soft edges, plus one snapshot pixel expressed in page
    // points. With f at 2 and one pixel per point that makes 5.
    const double tolerance = 3 + f / pixelsPerPoint;
    for (const auto &[drawn, printed, name] :
        { std::tuple { drawnPhoto, printedPhoto, "photo" }, std::tuple { drawnQuarter, printedQuarter, "quarter" } }) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(printed.left(), drawn.left(), tolerance);
        EXPECT_NEAR(printed.top(), drawn.top(), tolerance);
        EXPECT_NEAR(printed.right(), drawn.right(), tolerance);
        EXPECT_NEAR(printed.bottom(), drawn.bottom(), tolerance);
    }

    // The success report names the photo.
    const QStringList lines = analytics->lines();
    // The report gives the file's own size and resolution, not those of the enlarged print.
    EXPECT_TRUE(lines.contains("event Printing/Photo size/{200, 200}")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("event Printing/Photo resolution/96")) << lines.join('\n').toStdString();
    // The pattern is anchored at both ends and counted, so a photo reported twice fails too.
    EXPECT_EQ(lines.filter(QRegularExpression("^item .*/png/COLOR$")).size(), 1) << lines.join('\n').toStdString();
}
