// A photo printed from the tablet preview to a fake network printer on loopback: the progress
// bar slides in over the window, shows the result, slides away, and the preview is ready for the
// next print on a new copy of its settings.
#include "Sources/preview/KRiPadContentPreviewController.h"

#include "PreviewHolderTestSupport.h"

#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "FakePreviewNeighbours.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"
#include "ui/RecordingInterface.h"

#include "Sources/jobs/KRPrintProgressView.h"
#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "Sources/preview/KRPreviewHolderImageController.h"
#include "Sources/preview/KRiPadContentPreviewPrinterInfoButton.h"
#include "Sources/preview/KRiPadContentPreviewToolbarController.h"
#include "Sources/settings/KRRateApplicationManager.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "foundation/KRFile.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

// Never asks for a rating: the print's own alerts are the ones on screen.
class TabletPrintQuietRating : public KRRateApplicationManager
{
public:
    // The print test stops waiting when any alert is visible and then fails on it, so a rating
    // dialog after a successful print would break it.
    bool showRateApplicationDialogIfRequired(KRRateApplicationManagerDelegate *, const QVariantMap &) override
    {
        return false;
    }
};

// Real network traffic runs on the run loop while timers and animations run on the manual clock.
// Tests therefore wait for the printer with waitFor() and move the screen with clock.advance().
class KRiPadContentPreviewPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp() here, but TearDown() still runs, which is why the window is
        // created later and checked for null there.
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 1);
        // The service's answers arrive through this run loop; TearDown() takes it out again
        // because the service is shared by the process.
        snmp->scheduleInRunLoop(platform::RunLoop::current());
        KRGATracker::setBackend(analytics);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        // The factory is process-wide and makes thumbnails from the document itself; it is reset
        // after the test.
        MPImageProcessingManager::setThumbnailOperationFactory(
            [](const KRDocumentInfoPtr &document) -> std::shared_ptr<GBImagePrepareOperation> {
                return std::make_shared<DocumentThumbnailOperation>(document);
            });
        // The manager keeps a plain pointer to a fixture member, so TearDown() has to clear it
        // before the fixture is destroyed.
        KRRateApplicationManager::setSharedRateAppManager(&quietRating);
        window = std::make_unique<platform::ui::Window>(QRectF(0, 0, 1024, 768));
        // No coach marks or Wi-Fi suggestion over the screens.
        platform::UserDefaults::standard().setInteger(7, KRContentPreviewControllerBase::PreviewSuggestionCounterKey);
        // The swipe hint is left out because photos never get it. The names are stored under the
        // ID for images, the kind of document this test shows.
        KRCoachMarkViewController::setShownHints({ KRiPadContentPreviewController::PrinterSelectionHintName,
                                                     KRiPadContentPreviewController::PrintSettingsHintName },
            KRContentPreviewControllerBase::ImageCoachMarkID);
    }
    void TearDown() override
    {
        // Fixture and window both hold the preview; it goes once the second of them lets go, and
        // only then is the window destroyed.
        preview.reset();
        if (window)
            window->setRootViewController(nullptr);
        window.reset();
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        KRRateApplicationManager::setSharedRateAppManager(nullptr);
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
        // Animations still in progress are ended here, so that none carries over into the next
        // test.
        platform::ui::Animation::finishAll();
        MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
        GBModelInfoManager::defaultManager().clearCaches();
        snmp->removeFromRunLoop(platform::RunLoop::current());
        // 161 is the standard SNMP port. The service is a shared default, so its port is put back
        // for later tests.
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        KRPrintProgressController::setIsActive(false);
        KRGATracker::setBackend(nullptr);
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }

    // Writes a plain 300 by 200 picture, landscape 3:2, into the test's own folder. Returns null
    // if it can't be saved, so callers have to check.
    KRDocumentInfoPtr photoFile()
    {
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(QColor(30, 120, 200));
        const QString path = QDir(folder).filePath(QStringLiteral("harbour.png"));
        if (!photo.save(path))
            return nullptr;
        return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
    }

    // Waits on events with the clock standing still: the printer's answers move the print on.
    bool waitFor(const std::function<bool()> &condition) { return testsupport::waitUntil(condition, 120000); }
    // Runs work due on the clock with the clock never ahead of real time.
    bool runUntil(const std::function<bool()> &condition)
    {
        // Each poll advances the clock by the real time not yet passed on: with 30 ms elapsed and
        // 10 already moved, it adds 20. The condition is tested first, so the clock stops moving
        // once it holds.
        QElapsedTimer real;
        real.start();
        qint64 moved = 0;
        return waitFor([&] {
            if (condition())
                return true;
            const qint64 due = real.elapsed() - moved;
            moved += due;
            clock.advance(std::chrono::milliseconds(due));
            return false;
        });
    }

    QString folder = testsupport::freshFolder(QStringLiteral("tablet-preview-print"));
    // Declared before the window and the preview, so timers they still hold at destruction find a
    // living clock.
    platform::ScopedManualScheduler clock;
    testsupport::RecordingInterface interface;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::unique_ptr<platform::ui::Window> window;
    testsupport::FakeSignInCenter signIn { true };
    TabletPrintQuietRating quietRating;
    // The last member, so the first to be destroyed, ahead of the window and the fakes it uses.
    std::shared_ptr<KRiPadContentPreviewController> preview;
};

} // namespace

TEST_F(KRiPadContentPreviewPrintTest, APhotoPrintsUnderTheSlidingBarAndThePreviewStaysForTheNextPrint)
{
    // Letter in the printer's only tray.
    FakeNetworkPrinter::Options options;
    // Size and type of this tray match the Letter and plain paper chosen for the job below, so the
    // printer has no reason to report a mismatch.
    options.trays = { { "Tray1", "plain", "na_letter_8.5x11in" } };
    FakeNetworkPrinter fake(options);
    ASSERT_TRUE(fake.start()) << fake.snmp().log().toStdString();
    const auto service = testsupport::resolvedServiceOf(fake, *snmp);
    ASSERT_TRUE(service);
    const auto printer = GBPrinter::printerWithPrintService(service);
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    const auto photo = photoFile();
    ASSERT_TRUE(photo);
    // The settings are fixed by hand so that the job does not depend on the profile's defaults for
    // paper, quality, colour and media.
    auto info = GBPrintInfo::defaultPhotoProfilePrintInfo();
    info->setPrinter(printer);
    // value_or() turns a service without a paper list into an empty loop; the profile's own paper
    // then stays.
    for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>()))
        if (paper.name() == QLatin1String("na-letter"))
            info->setPaper(paper, false);
    info->setQuality(QStringLiteral("normal"));
    info->setColorMode(QStringLiteral("color"));
    info->setMediaType(QStringLiteral("plain-paper"));

    // One photo from the photos source, in the tablet preview.
    {
        // Immediate only while the preview opens. The mode ends with this block, because the
        // sliding bar below has to be seen in the middle of its movement.
        platform::ui::ScopedAnimationMode immediate { platform::ui::Animation::Mode::Immediate };
        auto made = KRContentPreviewController::printPreviewWithDocumentInfos({ photo }, 0, info);
        preview = std::dynamic_pointer_cast<KRiPadContentPreviewController>(made);
        ASSERT_TRUE(preview);
        preview->setSource(QStringLiteral("Photos"));
        window->setRootViewController(preview);
        window->makeKeyAndVisible();
        // Four things have to hold before the print button can be used: the real image holder is
        // in place, it has its view, its loading indicator is gone and printing is enabled.
        ASSERT_TRUE(runUntil([this] {
            auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(preview->previewHolderController());
            return holder && holder->previewView() && !holder->isProgressInstalled() && preview->isPrintEnabled();
        }));
    }
    auto holder = std::dynamic_pointer_cast<KRPreviewHolderImageController>(preview->previewHolderController());
    // Settings and holder share one print info, so changes in either are seen by both.
    EXPECT_EQ(preview->configurationController()->printInfo(), holder->printInfo());

    // The settings' tools reach the photo as its edit modes.
    preview->iPadPrintConfigurationViewControllerRequiresEditMode(preview->configurationController().get(), 2);
    // The settings' number 2 arrives at the holder as its fit mode, and 0 ends editing, so the
    // photo goes into the print without an open tool.
    EXPECT_EQ(holder->editMode(), int(GBImagePreviewView::EditModeFit));
    preview->iPadPrintConfigurationViewControllerRequiresEditMode(preview->configurationController().get(), 0);
    EXPECT_EQ(holder->editMode(), int(GBImagePreviewView::EditModeNone));

    // The print part of the printer button.
    auto *button = dynamic_cast<KRiPadContentPreviewPrinterInfoButton *>(preview->iPadToolbarController()->printerButton());
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isPrintEnabled());
    // The tap has to land on this inner button; elsewhere on the printer button it would open the
    // printers sheet instead.
    platform::ui::View *printPart = button->infoButton()->printButton();
    testsupport::tap(*window, printPart->convertRectToView(printPart->bounds(), nullptr).center());
    const auto progress
        = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->existingPrintProgressController());
    ASSERT_TRUE(progress);
    EXPECT_TRUE(preview->isPrinting());
    EXPECT_TRUE(progress->isPresented());
    // Over the window: on the root screen, with the bar starting below the bottom edge.
    EXPECT_EQ(progress->view()->superview(), window->rootViewController()->view());
    // Kept until the end of the test, to show that later changes to the settings don't reach a job
    // already made.
    const auto copy = progress->printJobProcessor()->printInfo();
    EXPECT_NE(copy, holder->printInfo());
    EXPECT_EQ(copy->contentSource(), "Photos");
    EXPECT_TRUE(progress->slidingAnimationInProgress());
    const qreal startTop = progress->progressHolderView()->frame().top();
    // At 250 ms the bar must have risen but need not have arrived; after 350 more, 600 ms in all,
    // it has to rest on the window's bottom edge at 768.
    clock.advance(std::chrono::milliseconds(250));
    EXPECT_LT(progress->progressHolderView()->frame().top(), startTop);
    clock.advance(std::chrono::milliseconds(350));
    EXPECT_FALSE(progress->slidingAnimationInProgress());
    EXPECT_DOUBLE_EQ(progress->progressHolderView()->frame().bottom(), 768);
    EXPECT_DOUBLE_EQ(progress->progressHolderView()->frame().height(), KRiPadPrintProgressController::ProgressHolderHeight);

    // The page goes out; the result shows in the bar.
    ASSERT_TRUE(waitFor([&] { return progress->didFinishSuccessfully() || interface.visibleAlert(); }))
        << progress->printProgressView()->statusMessage().toStdString();
    // The alert's title is read only if the check fails, and in that case the pointer is not null.
    ASSERT_EQ(interface.visibleAlert(), nullptr) << interface.visibleAlert()->title().toStdString();
    EXPECT_GT(fake.sink().received(), 0);
    // Either page format is accepted, since which one is sent depends on what was agreed with the
    // printer; both are recognised by their first bytes.
    EXPECT_TRUE(fake.sink().data().startsWith("%PCLm") || fake.sink().data().startsWith("%PDF"));
    EXPECT_EQ(progress->printProgressView()->progressMessage(), platform::localizedString("cPrintingSuccess"));
    // waitFor() does not move the clock, so the three seconds for which the result stays up have
    // not begun and the job still counts as running.
    EXPECT_TRUE(preview->isPrinting());

    // Three seconds later the bar slides away; the preview lets the screen go and stays.
    clock.advance(std::chrono::milliseconds(3000));
    EXPECT_TRUE(progress->slidingAnimationInProgress());
    // The preview lets go of the job when the slide ends, while the progress screen itself may
    // need up to another second before it counts as gone.
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_FALSE(preview->isPrinting());
    EXPECT_FALSE(preview->existingPrintProgressController());
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(progress->isPresented());
    EXPECT_EQ(window->rootViewController(), preview.get());

    // Ready for another print, on a new copy of the settings as they are now.
    holder->printInfo()->setNumberOfCopies(2);
    const auto next = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(next);
    EXPECT_NE(next, progress);
    const auto nextCopy = next->printJobProcessor()->printInfo();
    EXPECT_NE(nextCopy, copy);
    // The second copy has the new count of 2 while the first still has 1: each job keeps the
    // settings from the moment it was made.
    EXPECT_EQ(nextCopy->numberOfCopies(), 2u);
    EXPECT_EQ(copy->numberOfCopies(), 1u);
    EXPECT_EQ(nextCopy->contentSource(), "Photos");
    // This second job was never started, so its controller is dropped here before TearDown()
    // begins.
    preview->setPrintProgressController(nullptr);
}
