#include "Sources/preview/KRiPhoneComplexContentPreviewController.h"
#include "Sources/preview/KRiPhoneContentPreviewController.h"
#include "Sources/preview/KRPreviewHolderControllerBase.h"
#include "Sources/preview/KRPreviewSpoolCacheKeeper.h"

#include "PreviewHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "FakePreviewNeighbours.h"
#include "RecordingAnalytics.h"

#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/printconfig/KRiPhonePrintConfigurationViewController.h"
#include "Sources/shell/KRPrintJobProgressNotifications.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Spoolcraft/PrintService/core/KRDocumentManagerBinding.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/Processors/KRProcessorsCache.h"
#include "foundation/KRGATracker.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

// A photo holder with a placement and photo editing.
class PhonePreviewPhotoHolder : public KRPreviewHolderControllerBase
{
public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
    // Identity until a test changes it; a print takes it over as the transform of its settings.
    QTransform placement;
    // Counted apart from the last value, so a test can tell that no call came at all from a switch
    // on followed by a switch off.
    int fullScreenCalls = 0;
    bool fullScreen = false;
    bool overlappable = false;
    QTransform transform() const override { return placement; }
    bool canBeOverlapped() const override { return overlappable; }
    bool isEditingSupported() const override { return true; }
    void goToFullScreenMode(bool on) override
    {
        ++fullScreenCalls;
        fullScreen = on;
    }
};

// A progress screen that shows nothing and answers at once.
class StandInPhoneProgress : public KRPrintProgressController
{
public:
    using KRPrintProgressController::KRPrintProgressController;
    // Not owned. Presenting and dismissing both write through it without a check, so set it before
    // handing the controller to the preview, and keep the list alive as long.
    QStringList *log = nullptr;
    void presentAnimated(bool, platform::ui::ViewController *, std::function<void()> completion) override
    {
        *log << "present";
        // The completion runs inside the call, so what the preview does after presenting or
        // dismissing is already in the log when the call returns.
        if (completion)
            completion();
    }
    void dismissAnimated(bool, std::function<void()> completion) override
    {
        *log << "dismiss";
        if (completion)
            completion();
    }
};

// A document loading that never ends: the progress screen waits on it.
class WaitingDocumentManager : public KRDocumentManagerBinding
{
public:
    explicit WaitingDocumentManager(QList<KRDocumentInfoBindingPtr> infos)
        : m_infos(std::move(infos))
    {
    }
    // The delegate is dropped and load() does nothing, so neither an end nor a failure of the
    // loading is ever reported.
    void setDelegate(KRDocumentManagerBindingDelegate *) override { }
    void cancel() override { }
    void load() override { }
    quint64 numberOfDocumentInfos() const override { return quint64(m_infos.size()); }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override { return m_infos; }
    // An index past the end gives a null pointer, as value() returns a default instead of
    // asserting.
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64 index) const override { return m_infos.value(qsizetype(index)); }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &) override { }
    GBPrintService::PreviewJobPtr previewJob() const override { return nullptr; }
    bool isPreviewJobCanBePrinted() const override { return false; }

private:
    QList<KRDocumentInfoBindingPtr> m_infos;
};

class KRiPhoneContentPreviewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Animated changes land at once, so frames and alphas can be checked straight after a
        // switch without moving the clock.
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        KRGATracker::setBackend(analytics);
        // No coach marks or suggestion over the screens under test.
        platform::UserDefaults::standard().setInteger(7, KRContentPreviewControllerBase::PreviewSuggestionCounterKey);
        auto service = rasterService("PHONE-PREVIEW");
        service->readableName = QStringLiteral("Phone Printer");
        printer = GBPrinter::printerWithPrintService(service);
        GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    }
    void TearDown() override
    {
        // The screens go while the printer and analytics are still in place. There is nothing to
        // take down when a test never called show() or has already dropped the navigation
        // controller.
        if (navigation)
            window.setRootViewController(nullptr);
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        KRGATracker::setBackend(nullptr);
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        // A flag for the whole process: left raised by one test, it would hold back the spool
        // clean-up in another.
        KRPrintProgressController::setIsActive(false);
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
        // Filled only by a test that replaced the factory; otherwise the factory in use is left
        // alone.
        if (replacedDocumentManagers)
            KRDocumentManagerBinding::setFactory(*replacedDocumentManagers);
    }

    // The preview of one photo, shown in a navigation controller of a phone-sized window.
    void show(const QList<KRDocumentInfoPtr> &documents = { standInImage() })
    {
        preview = std::make_shared<KRiPhoneContentPreviewController>(documents, nullptr);
        preview->setSource(QStringLiteral("Photos"));
        holder = std::make_shared<PhonePreviewPhotoHolder>(documents, GBPrintInfo::defaultPhotoProfilePrintInfo());
        // The holder goes in before anything loads the preview's view, so the preview has to
        // install it when the view loads.
        preview->showPreviewHolder(holder);
        // Marked before the window shows the screen, so that this holder's coach mark does not
        // come up over it. TearDown removes the stored list.
        KRCoachMarkViewController::setWasShown(true, holder->coachMarkID());
        navigation = std::make_shared<KRNavigationController>(preview);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        // Nothing scheduled runs until the clock moves; this lets the work queued while showing
        // finish before the test looks.
        clock.advance(1ms);
    }

    void tapAt(const QPointF &point)
    {
        window.sendTouch(platform::ui::Touch::Phase::Began, point);
        // Each tap takes 16 ms of the manual clock between press and release, which counts when
        // adding up the time between two taps.
        clock.advance(16ms);
        window.sendTouch(platform::ui::Touch::Phase::Ended, point);
    }
    // In window coordinates, which is what tapAt() needs.
    QPointF holderCenter() const { return holder->view()->convertRectToView(holder->view()->bounds(), &window).center(); }

    // Declared first, so it is constructed before the other members and destroyed after them:
    // whatever they schedule while being made or torn down meets the manual clock.
    platform::ScopedManualScheduler clock;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    testsupport::FakeSignInCenter signIn { true };
    GBPrinter::Ptr printer;
    platform::ui::Window window { QRectF(0, 0, 320, 568) };
    std::shared_ptr<KRiPhoneContentPreviewController> preview;
    // The documents library's loading, put back after a test that replaces it.
    std::optional<KRDocumentManagerBinding::Factory> replacedDocumentManagers;
    std::shared_ptr<PhonePreviewPhotoHolder> holder;
    std::shared_ptr<KRNavigationController> navigation;
};

} // namespace

TEST_F(KRiPhoneContentPreviewControllerTest, TheFactoryGivesItForPhotosOnAPhone)
{
    // The factory's choice depends on the idiom, so it is set here and not taken from whatever ran
    // before.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    for (const int count : { 1, 3 }) {
        SCOPED_TRACE(count);
        QList<KRDocumentInfoPtr> documents;
        for (int i = 0; i < count; ++i)
            documents << standInImage();
        const auto made = KRContentPreviewController::contentPreviewWithDocumentInfos(documents);
        if (count == 1) {
            // One document gets the single-document preview, which shows this one inside.
            EXPECT_TRUE(std::dynamic_pointer_cast<KRiPhoneComplexContentPreviewController>(made));
            EXPECT_TRUE(std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(
                KRContentPreviewController::printPreviewWithDocumentInfos(documents, 0, nullptr)));
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<KRiPhoneContentPreviewController>(made));
        }
    }
}

TEST_F(KRiPhoneContentPreviewControllerTest, HolderSitsBetweenTheBarsUnlessItMayLieUnderThem)
{
    show();
    // The holder was given before the view loaded.
    EXPECT_EQ(holder->view()->superview(), preview->view());
    ASSERT_TRUE(preview->toolbar());
    const QRectF bounds = preview->view()->bounds();
    // Measured from the view's own bounds and not the window's, since the view starts below the
    // navigation bar and is shorter than 568.
    EXPECT_EQ(preview->toolbar()->frame(), QRectF(0, bounds.height() - 132, 320, 132));
    // The navigation controller lays the screen out below its bar.
    const qreal top = navigation->navigationBar()->convertRectToView(
        navigation->navigationBar()->bounds(), preview->view()).bottom();
    // The bar's bottom edge in the view's coordinates. Zero means the view begins where the bar
    // ends, which is why the holder's top is also 0 when it stays between the bars.
    EXPECT_EQ(top, 0);
    EXPECT_EQ(holder->view()->frame(), QRectF(0, 0, 320, bounds.height() - 132));
    // A holder that may lie under the bars (a photo) fills the whole view, under the toolbar.
    holder->overlappable = true;
    // Changing the flag moves nothing by itself; the holder's frame follows on the next layout,
    // here and again on the way back.
    preview->layoutPreviewHolder();
    EXPECT_EQ(holder->view()->frame(), bounds);
    holder->overlappable = false;
    preview->layoutPreviewHolder();
    EXPECT_EQ(holder->view()->frame(), QRectF(0, 0, 320, bounds.height() - 132));
    EXPECT_EQ(preview->title(), platform::localizedString("cPreview"));
    ASSERT_EQ(preview->navigationItem()->rightBarButtonItems().size(), 2u);
    EXPECT_TRUE(preview->settingsItem());
    EXPECT_TRUE(preview->editItem());
}

TEST_F(KRiPhoneContentPreviewControllerTest, OneTapGoesFullScreenAfterHalfASecond)
{
    show();
    // Drops what showing the screen logged, so the zoom line found later can only come from the
    // switch.
    analytics->clear();
    // Taken before the tap, because full-screen view paints the navigation view in the preview's
    // colour and has to bring this one back.
    const QColor navigationBackground = navigation->view()->backgroundColor();

    tapAt(holderCenter());
    EXPECT_TRUE(preview->isFullScreenToggleScheduled());
    // The wait runs from the release: at 400 ms the switch is still pending, and the next 100 ms
    // complete the half second.
    clock.advance(400ms);
    EXPECT_FALSE(preview->isFullScreenMode());
    clock.advance(100ms);
    EXPECT_TRUE(preview->isFullScreenMode());
    EXPECT_TRUE(holder->fullScreen);
    EXPECT_TRUE(analytics->lines().contains("screen /preview/zoom"));
    EXPECT_EQ(navigation->navigationBar()->alpha(), 0);
    ASSERT_TRUE(preview->fullScreenEditButton());
    const QRectF bounds = preview->view()->bounds();
    // Sixteen points are kept free at the sides and below, so the button is 320 - 32 = 288 wide
    // and its top lies 16 + 42 = 58 above the bottom of the view.
    EXPECT_EQ(preview->fullScreenEditButton()->frame(), QRectF(16, bounds.height() - 16 - 42, 320 - 32, 42));
    // The holder takes the whole screen, under the faded navigation bar.
    EXPECT_EQ(holder->view()->frame(), preview->view()->convertRectFromView(window.bounds(), &window));
    // The frame above is in the view's coordinates, whose origin need not be the window's top; the
    // height shows that the full 568 is covered.
    EXPECT_EQ(holder->view()->frame().height(), 568);
    EXPECT_EQ(navigation->view()->backgroundColor(), preview->view()->backgroundColor());

    // Going to the background leaves full-screen view.
    emit platform::Application::shared()->didEnterBackground();
    // Checked without moving the clock: leaving for the background is immediate, unlike the switch
    // made by a tap.
    EXPECT_FALSE(preview->isFullScreenMode());
    EXPECT_FALSE(holder->fullScreen);
    EXPECT_FALSE(preview->fullScreenEditButton());
    EXPECT_EQ(navigation->navigationBar()->alpha(), 1);
    EXPECT_EQ(navigation->view()->backgroundColor(), navigationBackground);
}

TEST_F(KRiPhoneContentPreviewControllerTest, DoubleTapsAndToolbarTapsChangeNothing)
{
    show();
    analytics->clear();

    // A second tap within the half second cancels the switch.
    tapAt(holderCenter());
    // The second tap ends 216 ms after the first, 200 of waiting and 16 of its own touch, well
    // inside the 500.
    clock.advance(200ms);
    tapAt(holderCenter());
    EXPECT_FALSE(preview->isFullScreenToggleScheduled());
    // Twice the half second, so a switch that was merely put off instead of cancelled would show
    // up here.
    clock.advance(1000ms);
    EXPECT_FALSE(preview->isFullScreenMode());

    // A tap on the toolbar, away from its buttons.
    tapAt(QPointF(5, 568 - 66));
    EXPECT_FALSE(preview->isFullScreenToggleScheduled());
    clock.advance(1000ms);
    EXPECT_FALSE(preview->isFullScreenMode());
    // Not even a switch on and back off is allowed, which checking the final state alone would
    // miss.
    EXPECT_EQ(holder->fullScreenCalls, 0);
    EXPECT_FALSE(analytics->lines().contains("screen /preview/zoom"));
}

TEST_F(KRiPhoneContentPreviewControllerTest, ThePrintTakesACopyOfTheSettings)
{
    show();
    holder->placement = QTransform::fromScale(1.25, 1.25);
    // These are the preview's live settings, not a copy, so the change below is made in the
    // preview itself.
    const auto settings = preview->printInfo();
    settings->setNumberOfCopies(2);

    // The first request makes the progress controller, and the settings are copied at that moment.
    // Anything the print should carry has to be set before it.
    const auto progress = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(progress);
    const auto copy = progress->printJobProcessor()->printInfo();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, settings);
    EXPECT_EQ(copy->transform(), QTransform::fromScale(1.25, 1.25));
    // The source given in show() travels with the copy.
    EXPECT_EQ(copy->contentSource(), "Photos");
    EXPECT_EQ(copy->numberOfCopies(), 2u);

    // Later changes in the preview do not reach the running print.
    settings->setNumberOfCopies(4);
    EXPECT_EQ(copy->numberOfCopies(), 2u);
    // Asking again returns the controller already made, so the copy is not refreshed either.
    EXPECT_EQ(preview->printProgressController(), progress);

    // Once the progress screen is forgotten the next print copies again.
    preview->setPrintProgressController(nullptr);
    const auto next = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(next);
    // The preview's 4 copies, not the 2 of the first print: the new controller copied the settings
    // as they are now.
    EXPECT_EQ(next->printJobProcessor()->printInfo()->numberOfCopies(), 4u);
}

TEST_F(KRiPhoneContentPreviewControllerTest, StartAndFinishAreAnnounced)
{
    show();
    QStringList log;
    auto &center = platform::NotificationCenter::defaultCenter();
    // The list's address serves as the observer's key. The handlers write to this local, so they
    // must be removed before it goes out of scope.
    center.addObserver(&log, KRPrintJobProgressWillStartNotification,
        [&log](const platform::Notification &) { log << "will start"; });
    center.addObserver(&log, KRPrintJobProgressDidFinishNotification, [&log](const platform::Notification &note) {
        // The success value goes in as a number, so true reads "did finish 1" and false "did
        // finish 0".
        log << QStringLiteral("did finish %1")
                   .arg(note.userInfo.value(KRPrintJobProgressDidFinishNotificationSuccessKey).toBool());
    });

    struct Case
    {
        const char *name;
        QVariantMap result;
        QStringList log;
    };
    // The close key decides whether the end is announced: the last row reports success as well,
    // yet only the dismissal follows. A failure is still announced, with its own value.
    const QList<Case> cases = {
        { "success", { { KRPrintJobProgressFinishingResultInfo::SuccessKey, true } },
            { "present", "will start", "dismiss", "did finish 1" } },
        { "failure", { { KRPrintJobProgressFinishingResultInfo::SuccessKey, false } },
            { "present", "will start", "dismiss", "did finish 0" } },
        { "closed", { { KRPrintJobProgressFinishingResultInfo::SuccessKey, true },
                        { KRPrintJobProgressFinishingResultInfo::CloseKey, true } },
            { "present", "will start", "dismiss" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The controller is forgotten at the end of each row, so every row needs a new one. It can
        // do without documents because it shows nothing.
        auto progress = std::make_shared<StandInPhoneProgress>(QList<KRDocumentInfoBindingPtr> {}, preview->printInfo());
        progress->log = &log;
        preview->setPrintProgressController(progress);
        // The calls follow a real print: the screen is presented, the job starts, then it
        // finishes. The expected logs depend on this order.
        preview->showPrintProgress();
        preview->printProgressControllerWillStart(progress.get());
        preview->printProgressControllerDidFinish(progress.get(), c.result);
        EXPECT_EQ(log, c.log);
        // Reads the stored controller without making one; printProgressController() would create a
        // new one here and hide the result.
        EXPECT_FALSE(preview->existingPrintProgressController());
    }
    center.removeObserver(&log);
}

// The home screen closes the content screens when a print ends well: the preview is gone before
// its own end of the print has run to its end.
TEST_F(KRiPhoneContentPreviewControllerTest, APreviewClosedByTheEndsAnnouncementIsNotTouchedAfterIt)
{
    show();
    auto progress = std::make_shared<StandInPhoneProgress>(QList<KRDocumentInfoBindingPtr> {}, preview->printInfo());
    QStringList log;
    progress->log = &log;
    preview->setPrintProgressController(progress);
    preview->showPrintProgress();
    preview->printProgressControllerWillStart(progress.get());
    // Watches without owning: it turns null when the preview is destroyed, and it does not keep
    // the preview alive the way a shared pointer would.
    QPointer<KRiPhoneContentPreviewController> watched(preview.get());
    auto &center = platform::NotificationCenter::defaultCenter();
    // The window, the navigation controller and the fixture each keep the preview alive. All three
    // references go, so it is destroyed while its own method is still posting the notification.
    center.addObserver(&log, KRPrintJobProgressDidFinishNotification, [this](const platform::Notification &) {
        window.setRootViewController(nullptr);
        navigation.reset();
        preview.reset();
    });
    // The member is reset during the call, so the call goes through a plain pointer. A shared copy
    // would keep the preview alive and defeat the test.
    KRiPhoneContentPreviewController *finishing = preview.get();
    finishing->printProgressControllerDidFinish(progress.get(), { { KRPrintJobProgressFinishingResultInfo::SuccessKey, true } });
    center.removeObserver(&log);
    EXPECT_FALSE(watched);
    // There is no "will start" because only the finish is observed here, and that observer does
    // not log.
    EXPECT_EQ(log, QStringList({ "present", "dismiss" }));
}

TEST_F(KRiPhoneContentPreviewControllerTest, SpoolsThatWaitedOnlyForTheProgressScreenGoWhenItEnds)
{
    const QString cacheName = QStringLiteral("spool-after-progress");
    // Looks the cache up by name each time, so it sees a reset made by someone else.
    const auto spoolCached = [&] {
        return KRProcessorsCache::processorsCacheWithName(cacheName)->cachedPropertyForKey("spool").isValid();
    };
    KRProcessorsCache::processorsCacheWithName(cacheName)->cacheProperty(QStringLiteral("/spool/file"), "spool");
    // Jobs in the queue would be another reason to keep the spools, and the progress screen has to
    // be the only one.
    ASSERT_FALSE(KRPrintJobQueue::sharedQueue()->hasJobs());
    show();
    QStringList log;
    auto progress = std::make_shared<StandInPhoneProgress>(QList<KRDocumentInfoBindingPtr> {}, preview->printInfo());
    progress->log = &log;
    preview->setPrintProgressController(progress);
    preview->showPrintProgress();
    KRPrintProgressController::setIsActive(true);

    // The preview leaves its container while the progress screen is up and nothing is queued yet.
    preview->didMoveToParentViewController(nullptr);
    EXPECT_TRUE(spoolCached());
    // The clean-up asked for by the leaving preview is put off, not dropped: the spool stays until
    // the progress screen is done.
    EXPECT_TRUE(KRPreviewSpoolCacheKeeper::shared().isResetPending());

    // The print ends before it reached the queue: the spools go with the progress screen.
    KRPrintProgressController::setIsActive(false);
    preview->printProgressControllerDidFinish(
        progress.get(), { { KRPrintJobProgressFinishingResultInfo::CloseKey, true } });
    EXPECT_FALSE(spoolCached());
    EXPECT_FALSE(KRPreviewSpoolCacheKeeper::shared().isResetPending());
}

TEST_F(KRiPhoneContentPreviewControllerTest, NoBackSwipeWhilePrinting)
{
    replacedDocumentManagers = KRDocumentManagerBinding::setFactory(
        [](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
            return std::make_shared<WaitingDocumentManager>(infos);
        });
    show();
    holder->printInfo()->setPrinter(printer);

    // Asking never makes a progress screen.
    EXPECT_TRUE(ViewControllerNavigationAdditions::canSwipeBack(preview.get()));
    EXPECT_FALSE(preview->existingPrintProgressController());

    preview->showPrintProgress();
    const auto progress = std::dynamic_pointer_cast<KRiPhonePrintProgressController>(
        preview->existingPrintProgressController());
    ASSERT_TRUE(progress);
    // Refused from the moment the screen is asked for, though it is up only once its blurred
    // picture is made.
    EXPECT_FALSE(ViewControllerNavigationAdditions::canSwipeBack(preview.get()));
    // The picture is made on a background queue and its result is posted to this thread. Waiting
    // for the queue and then delivering the posted events, in that order, brings the screen up
    // without an event loop.
    platform::Dispatch::waitForGlobalQueue();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(progress->isPresented());
    EXPECT_FALSE(ViewControllerNavigationAdditions::canSwipeBack(preview.get()));

    progress->dismissAnimated(false);
    // Dismissing the screen is enough to allow the swipe again; the controller is let go only
    // afterwards.
    EXPECT_TRUE(ViewControllerNavigationAdditions::canSwipeBack(preview.get()));
    preview->setPrintProgressController(nullptr);
}

TEST_F(KRiPhoneContentPreviewControllerTest, EditingNeedsAPrinterAndOnePhotoASheet)
{
    show();
    preview->setPrintEnabled(true);
    ASSERT_TRUE(preview->editItem());
    EXPECT_TRUE(preview->IsEditingEnabled());
    EXPECT_TRUE(preview->editItem()->isEnabled());

    preview->printInfo()->setInteger(2, GBPrintInfo::NumberOfImagesKey);
    // Writing to the settings does not refresh the item, so the update is asked for after each
    // change.
    preview->updateEditItem();
    EXPECT_FALSE(preview->editItem()->isEnabled());

    // Back to one photo a sheet, so the missing printer is the only reason left for refusing.
    preview->printInfo()->setInteger(1, GBPrintInfo::NumberOfImagesKey);
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
    preview->updateEditItem();
    EXPECT_FALSE(preview->editItem()->isEnabled());
}

namespace {

// Records the screens the preview announces before pushing them.
class PushRecordingPreviewOwner : public KRContentPreviewControllerBaseDelegate
{
public:
    // Plain pointers for comparing identity only; being listed here does not keep a screen alive.
    QList<platform::ui::ViewController *> announced;
    void contentPreviewControllerWillShowController(
        KRContentPreviewController *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        announced << controller.get();
    }
};

} // namespace

TEST_F(KRiPhoneContentPreviewControllerTest, SettingsAndPrinterButtonsPushTheirScreens)
{
    show();
    PushRecordingPreviewOwner owner;
    preview->setDelegate(&owner);

    preview->printSettings();
    // This shared pointer keeps the settings screen alive after it is popped, so comparing its
    // address with the announced one stays meaningful.
    const auto settings = preview->configurationController();
    ASSERT_TRUE(settings);
    EXPECT_EQ(navigation->topViewController(), settings.get());
    EXPECT_EQ(settings->configurationOptions(), 15u);
    // The same object and not a copy, unlike a print's: what is changed on the settings screen is
    // changed in the preview.
    EXPECT_EQ(settings->printInfo(), preview->printInfo());
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(navigation->topViewController(), preview.get());
    EXPECT_FALSE(preview->configurationController()) << "forgotten when the preview shows again";

    preview->contentPreviewToolbarControllerRequiresPrinterSelection(preview->toolbarController());
    EXPECT_NE(navigation->topViewController(), preview.get());
    // Stops here on a wrong number, since the entries are read by index below. The pop in between
    // announces nothing.
    ASSERT_EQ(owner.announced.size(), 2);
    EXPECT_EQ(owner.announced[0], settings.get());
    EXPECT_EQ(owner.announced[1], navigation->topViewController());
    // The preview belongs to the fixture and outlives this local owner, so it must not keep
    // pointing at it.
    preview->setDelegate(nullptr);
}

TEST_F(KRiPhoneContentPreviewControllerTest, ATapWhileTheSuggestionIsShownChangesNothing)
{
    show();
    preview->showSugestionHintController();
    ASSERT_TRUE(preview->isSuggestionHintVisible());
    // The answer has to be a definite no; an empty optional, which gives no answer, would fail the
    // comparison.
    EXPECT_EQ(preview->gestureRecognizerShouldBegin(preview->tapRecognizer()), std::optional<bool>(false));

    preview->previewSuggestionViewControllerShouldDismiss(nullptr);
    // Gives the hint time to go on the manual clock before its absence is checked and the tap is
    // allowed again.
    clock.advance(1000ms);
    EXPECT_FALSE(preview->isSuggestionHintVisible());
    EXPECT_EQ(preview->gestureRecognizerShouldBegin(preview->tapRecognizer()), std::optional<bool>(true));
}

namespace {

// A holder whose coach mark and error message the test chooses.
class HintsPhotoHolder : public PhonePreviewPhotoHolder
{
public:
    using PhonePreviewPhotoHolder::PhonePreviewPhotoHolder;
    // Decides which set of hints the preview offers; the test changes it between calls on the same
    // holder.
    QString mark;
    bool failed = false;
    QString coachMarkID() const override { return mark; }
    bool isErrorViewInstalled() const override { return failed; }
};

// A hint keeps its text as several strings. Joining them with spaces gives one line that can be
// compared with the localized text.
QStringList hintTexts(const std::vector<std::shared_ptr<KRCoachMarkHint>> &hints)
{
    QStringList texts;
    for (const auto &hint : hints)
        texts << hint->hintStrings().join(QLatin1Char(' '));
    return texts;
}

} // namespace

TEST_F(KRiPhoneContentPreviewControllerTest, HintsFitTheBarAndLeaveAnErrorMessageUncovered)
{
    show();
    auto hinted = std::make_shared<HintsPhotoHolder>(QList<KRDocumentInfoPtr> { standInImage() },
        GBPrintInfo::defaultPhotoProfilePrintInfo());
    // Takes the place of the holder from show(). The fixture's own holder member still points to
    // the earlier one, so the test works through this variable.
    preview->showPreviewHolder(hinted);
    const QString zoom = platform::localizedString("cDoubleTapToZoom");
    const QString edit = platform::localizedString("cEditYourPhotos");
    const QString settings = platform::localizedString("cChangePrintSettingsOnly");

    // A document that draws gets the zoom hint; one showing its error message does not.
    hinted->mark = KRContentPreviewControllerBase::DocumentCoachMarkID;
    EXPECT_TRUE(hintTexts(preview->hintsForCoachMarkViewController(nullptr)).contains(zoom));
    // Only the error flag changes between the two checks, so it alone accounts for the missing
    // zoom hint.
    hinted->failed = true;
    EXPECT_FALSE(hintTexts(preview->hintsForCoachMarkViewController(nullptr)).contains(zoom));

    // A photo's edit hint ends left of its item with the back button's room to spare, and the
    // settings hint starts lower than without it.
    hinted->failed = false;
    hinted->mark = KRContentPreviewControllerBase::ImageCoachMarkID;
    const auto hints = preview->hintsForCoachMarkViewController(nullptr);
    // Gives a null pointer when no hint has the text, so the assertion below stops the test before
    // either hint is used.
    const auto find = [&hints](const QString &text) {
        for (const auto &hint : hints)
            if (hint->hintStrings().join(QLatin1Char(' ')) == text)
                return hint;
        return std::shared_ptr<KRCoachMarkHint>();
    };
    const auto editHint = find(edit);
    const auto settingsHint = find(settings);
    ASSERT_TRUE(editHint && settingsHint);
    const double barWidth = navigation->navigationBar()->bounds().width();
    // On a bar 320 wide this allows 320 * 0.75 - 40 - 44 = 156 points at most.
    EXPECT_LE(editHint->preferredWidth(), barWidth * 0.75 - 40 - 44);
    EXPECT_GT(settingsHint->textOffset().y(), 39);
}
