#include "Sources/preview/KRiPadContentPreviewController.h"
#include "Sources/preview/KRPreviewHolderControllerBase.h"
#include "Sources/preview/KRiPadContentPreviewPrinterInfoButton.h"
#include "Sources/preview/KRiPadContentPreviewToolbarController.h"

#include "PreviewHolderTestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "FakePreviewNeighbours.h"
#include "RecordingAnalytics.h"
#include "ui/InputSynthesis.h"

#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationRootController.h"
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printers/KRiPadPrintersViewController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRCoachMarkHintViewController.h"
#include "Sources/ui/KRCoachMarkViewController.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterStateSaver.h"
#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A holder whose page swiping the test sets.
class TabletPreviewStandInHolder : public KRPreviewHolderControllerBase
{
public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
    // show() sets this before the preview gets the holder, so the first question about swiping
    // already sees the test's value.
    bool swipes = false;
    QTransform placement;
    // Log of edit sessions in call order: "start" when one opens, then "applied" or "reverted"
    // when it ends. Comparing the whole list also catches a callback that came twice.
    QStringList edits;
    bool canSwipePages() const override { return swipes; }
    QTransform transform() const override { return placement; }
    void willStartEditing() override
    {
        edits << "start";
        KRPreviewHolderControllerBase::willStartEditing();
    }
    void didFinishEditingSuccessfully(bool applied) override
    {
        edits << (applied ? "applied" : "reverted");
        KRPreviewHolderControllerBase::didFinishEditingSuccessfully(applied);
    }
};

// A photo of the library that can go away.
class TabletPreviewVanishingAsset : public KRAssetDocumentInfo
{
public:
    // Flipped after the preview is up, which plays a photo deleted while the user is looking at
    // it.
    bool valid = true;
    bool isValid() const override { return valid; }
};

// SetUp() leaves a current printer behind, so show() opens with the settings bar. A test of the
// state without a printer has to clear the manager's current printer before it calls show().
class KRiPadContentPreviewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The idiom and screen are properties of one shared device object, so they are set before
        // any controller or view is built.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        // Same size as the window below, at scale 1: one point is one pixel, and the frames
        // expected in the tests are plain point values.
        platform::Device::current().setMainScreen(QSizeF(1024, 768), 1);
        // Saved printer state and the printers' static data outlive a test, so both are emptied
        // before this test's printer is made.
        KRPrinterStateSaver::defaultPrinterStateSaver().reset();
        GBPrinter::resetData();
        KRGATracker::setBackend(analytics);
        // No Wi-Fi suggestion over the screen.
        platform::UserDefaults::standard().setInteger(7, KRContentPreviewControllerBase::PreviewSuggestionCounterKey);
        forgetCoachMarks();
        service = rasterService(QStringLiteral("TABLET-PREVIEW"));
        service->readableName = QStringLiteral("Tablet Printer");
        service->changeable = QStringList { "numberOfCopies", "colorMode", "paper-option", "media", "quality" };
        // Sizes are in points with an 18 point margin on each side: Letter leaves 612 - 36 = 576
        // by 792 - 36 = 756 printable, A4 leaves 559 by 806.
        service->papers = QList<GBPaper> {
            GBPaper::paperNamed("na-letter", QSizeF(612, 792), QRectF(18, 18, 576, 756)),
            GBPaper::paperNamed("iso-a4", QSizeF(595, 842), QRectF(18, 18, 559, 806)),
        };
        // The service is filled in before the printer is built from it, and the printer is current
        // before any preview exists.
        printer = GBPrinter::printerWithPrintService(service);
        GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    }
    void TearDown() override
    {
        // The sheet goes first and without animation, while the preview that presents it is still
        // alive. Then the window gives up its root and the fixture its own reference; flush() runs
        // what this left queued while the clock still exists.
        KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
        window.setRootViewController(nullptr);
        preview.reset();
        flush();
        // From here on only shared state is put back, so that the next test, in whatever order,
        // does not inherit this printer, analytics backend, hint record or screen size.
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
        KRGATracker::setBackend(nullptr);
        KRContentPreviewControllerBase::setSuggestionHintCounter(0);
        forgetCoachMarks();
        KRPrintProgressController::setIsActive(false);
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }
    // Removes both the record of shown coach marks and that of seen hints. User defaults outlive a
    // preview, so a test that opens several previews calls this between them too.
    static void forgetCoachMarks()
    {
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::CoachmarksListKey);
        platform::UserDefaults::standard().removeObjectForKey(KRCoachMarkViewController::ShownHintsKey);
    }

    // Animations to their end and the work queued on the main loop.
    void flush()
    {
        // The first tick runs work that is due, which may post to the Qt event loop;
        // processEvents() delivers that, and the second tick runs what those events scheduled. It
        // is one round of 2 ms in all, so longer timers stay pending and a longer chain needs
        // another call.
        clock.advance(1ms);
        QCoreApplication::processEvents();
        clock.advance(1ms);
    }

    // The preview as the root of a landscape tablet window, holding a stand-in holder.
    void show(const QList<KRDocumentInfoPtr> &documents, bool swipes = false, bool coachMarksSeen = true)
    {
        // The order below matters: the holder must know whether it swipes and the seen hints must
        // be stored before the preview gets the holder and appears, because the hints are decided
        // from both.
        preview = std::make_shared<KRiPadContentPreviewController>(documents, nullptr);
        preview->setSource(QStringLiteral("Photos"));
        auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QStringLiteral("everyday"));
        // The holder's info gets the fixture's printer even when a test has cleared the manager's
        // current one; the settings bar follows the manager's printer, not this one.
        info->setPrinter(printer);
        holder = std::make_shared<TabletPreviewStandInHolder>(documents, info);
        holder->swipes = swipes;
        // An open coach mark lies over the window and takes the next tap, so tests that are not
        // about hints store all three names as seen. They are stored under the holder's own ID; a
        // name left out would count as new and bring the layer up.
        if (coachMarksSeen) {
            KRCoachMarkViewController::setWasShown(true, holder->coachMarkID());
            KRCoachMarkViewController::setShownHints({ KRiPadContentPreviewController::PrinterSelectionHintName,
                                                         KRiPadContentPreviewController::SwipePagesHintName,
                                                         KRiPadContentPreviewController::PrintSettingsHintName },
                holder->coachMarkID());
        }
        preview->showPreviewHolder(holder);
        window.setRootViewController(preview);
        window.makeKeyAndVisible();
        flush();
        // A loaded holder: the settings get its print info.
        preview->previewHolderControllerWillLoadContent(holder.get());
        preview->previewHolderControllerDidLoadContent(holder.get());
        flush();
    }

    platform::ui::View *toolbarView() const { return preview->iPadToolbarController()->view(); }
    // Null when the toolbar holds a button of another class. The layout test asserts on it once
    // before relying on the frames.
    KRiPadContentPreviewPrinterInfoButton *printerButton() const
    {
        return dynamic_cast<KRiPadContentPreviewPrinterInfoButton *>(preview->iPadToolbarController()->printerButton());
    }
    // A null target view means window coordinates, which are the ones the synthesized touches
    // take.
    QRectF inWindow(platform::ui::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    // Sends a touch to the window at the view's centre instead of calling the view, so it works
    // only while nothing else lies over that point.
    void tapView(platform::ui::View *view)
    {
        testsupport::tap(window, inWindow(view).center());
        flush();
    }
    // The item of the settings' main bar with the title of the key.
    platform::ui::View *settingsItem(const char *titleKey) const
    {
        // There is no bar while no printer is current, hence the null check.
        KRPrintConfigurationTabBar *bar = preview->configurationController()->tabBar();
        if (!bar)
            return nullptr;
        // Items are found by their localized title; other kinds of bar items fail the cast and are
        // skipped. Null means no item has that title, and tapView() does not check for it, so ask
        // only for titles the fake printer's settings offer.
        for (KRTabBarItem *item : bar->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                if (setting->titleLabel()->text() == platform::localizedString(QString::fromLatin1(titleKey)))
                    return setting;
        return nullptr;
    }

    // Declared first so that it is destroyed last: the preview, the window and anything they
    // scheduled are gone before the clock is.
    platform::ScopedManualScheduler clock;
    // Animations jump to their end, so final frames can be read right after flush(). Tests of a
    // movement itself put a Clocked mode over this one for their scope.
    platform::ui::ScopedAnimationMode animations { platform::ui::Animation::Mode::Immediate };
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
    testsupport::FakeSignInCenter signIn { true };
    std::shared_ptr<FakePrintService> service;
    GBPrinter::Ptr printer;
    // Outlives preview and holder, which are declared after it and so destroyed earlier.
    platform::ui::Window window { QRectF(0, 0, 1024, 768) };
    std::shared_ptr<KRiPadContentPreviewController> preview;
    std::shared_ptr<TabletPreviewStandInHolder> holder;
};

} // namespace

TEST(KRiPadContentPreviewEditModes, SettingsToolsMapToHolderEditModes)
{
    // Each pair is the settings' value and the holder's. The numbers can't be passed straight
    // through: 2 becomes 8 and 3 becomes 2, while 1 and 4 stay. Other values give 0, including 8,
    // which is valid only as a result.
    const QList<std::pair<qint64, int>> cases = { { 1, 1 }, { 2, 8 }, { 3, 2 }, { 4, 4 }, { 0, 0 }, { 5, 0 }, { -1, 0 },
        { 8, 0 } };
    for (const auto &[settings, holderMode] : cases) {
        SCOPED_TRACE(settings);
        EXPECT_EQ(KRiPadContentPreviewController::holderEditModeForSettingsEditMode(settings), holderMode);
    }
}

// Checks the static rule alone, without a window: the printer hint is in each set, the swipe hint
// needs a swiping holder whose content is not photos, and the settings hint needs the settings
// bar.
TEST(KRiPadContentPreviewHints, NamesFollowTheContentAndTheSettingsBar)
{
    using P = KRiPadContentPreviewController;
    struct Case
    {
        bool photos, swipes, tabBar;
        QSet<QString> names;
    };
    const QList<Case> cases = {
        { false, false, false, { P::PrinterSelectionHintName } },
        { false, true, false, { P::PrinterSelectionHintName, P::SwipePagesHintName } },
        // Photos never get the swipe hint, even from a holder that swipes.
        { true, true, false, { P::PrinterSelectionHintName } },
        { true, false, true, { P::PrinterSelectionHintName, P::PrintSettingsHintName } },
        { false, true, true, { P::PrinterSelectionHintName, P::SwipePagesHintName, P::PrintSettingsHintName } },
    };
    // For instance false, true, true gives all three names, while true, true, false leaves just
    // the printer hint because photos rule out the swipe hint.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.photos << c.swipes << c.tabBar);
        EXPECT_EQ(P::hintNamesFor(c.photos, c.swipes, c.tabBar), c.names);
    }
}

TEST_F(KRiPadContentPreviewControllerTest, TheFactoryGivesItForSeveralDocumentsOnATablet)
{
    // No type is passed here: two images on the tablet idiom are enough for the factory to choose
    // this class.
    const auto made = KRContentPreviewController::contentPreviewWithDocumentInfos({ standInImage(), standInImage() });
    EXPECT_TRUE(std::dynamic_pointer_cast<KRiPadContentPreviewController>(made));
    // An empty document list gives a null pointer rather than an empty preview, so callers have to
    // check the result.
    EXPECT_FALSE(KRContentPreviewController::printPreviewWithDocumentInfos({}, 0, nullptr));
}

TEST_F(KRiPadContentPreviewControllerTest, TheDetailsBarHidesTheToolbarAndGivesTheHolderTheWholeArea)
{
    show({ standInImage() });
    // The printers screens' info button, not a stand-in an earlier test left behind.
    ASSERT_TRUE(printerButton());
    // The settings controller sits directly in the preview and owns the area in which both the
    // holder's view and the toolbar are laid out. When its bars take or free space, that area
    // changes and both views have to follow.
    auto settings = preview->configurationController();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->isTabBarPresented());
    EXPECT_EQ(settings->view()->superview(), preview->view());
    platform::ui::View *area = settings->holderView();
    EXPECT_EQ(holder->view()->superview(), area);
    EXPECT_EQ(toolbarView()->superview(), area);
    const QRectF b = area->bounds();
    ASSERT_FALSE(b.isEmpty());

    // The toolbar takes the lowest 92 points and the holder the rest. The button starts 16 points
    // down and is 76 high, so it ends at 92, the toolbar's bottom edge; in a 1024 wide area its
    // left edge is (1024 - 476) / 2 = 274. The bounds are read anew on each call, because the area
    // changes size during the test.
    const auto expectToolbarShown = [&] {
        const QRectF bounds = area->bounds();
        EXPECT_EQ(toolbarView()->alpha(), 1);
        EXPECT_EQ(toolbarView()->frame(), QRectF(0, bounds.height() - 92, bounds.width(), 92));
        EXPECT_EQ(holder->view()->frame(), QRectF(0, 0, bounds.width(), bounds.height() - 92));
        // The printer button stands centred at the toolbar's bottom.
        EXPECT_EQ(printerButton()->frame(), QRectF(std::round((bounds.width() - 476) / 2), 16, 476, 76));
    };
    expectToolbarShown();

    // Opening a settings group adds the details bar and also starts an edit session on the holder.
    tapView(settingsItem("cPaper"));
    ASSERT_TRUE(settings->isDetailsTabBarPresented());
    const QRectF smaller = area->bounds();
    // The details bar takes its height from the area. The toolbar is made transparent and parked
    // just below the new bottom edge, so the holder gains its 92 points while losing the height of
    // one bar.
    EXPECT_EQ(smaller.height(), b.height() - KRiPadPrintConfigurationViewController::TabBarHeight);
    EXPECT_EQ(toolbarView()->alpha(), 0);
    EXPECT_EQ(toolbarView()->frame(), QRectF(0, smaller.height(), smaller.width(), 92));
    EXPECT_EQ(holder->view()->frame(), QRectF(QPointF(), smaller.size()));
    EXPECT_EQ(holder->edits, QStringList { "start" });

    // Done closes the group and brings the toolbar back.
    tapView(settings->rootController()->doneItem()->button());
    EXPECT_FALSE(settings->isDetailsTabBarPresented());
    EXPECT_EQ(area->bounds(), b);
    expectToolbarShown();
    // Done closes the session with true, so the log gains "applied" and no second "start".
    EXPECT_EQ(holder->edits, QStringList({ "start", "applied" }));
}

TEST_F(KRiPadContentPreviewControllerTest, APullOpensTheSheetUnderTheFingerAndATapOpensItAnimated)
{
    show({ standInImage() });
    // The sheet's stages run on the clock, as on the device.
    platform::ui::ScopedAnimationMode clocked { platform::ui::Animation::Mode::Clocked };
    // Covers 1.5 seconds in 30 steps instead of one jump, so that a stage started by the end of
    // the one before it also gets time to run.
    const auto settle = [this] {
        for (int i = 0; i < 30; ++i)
            clock.advance(50ms);
        QCoreApplication::processEvents();
    };
    struct Case
    {
        const char *name;
        bool pull;
    };
    for (const Case &c : { Case { "pull", true }, Case { "tap", false } }) {
        SCOPED_TRACE(c.name);
        const QRectF band = inWindow(toolbarView());
        // Sixty points in from the left is bare toolbar, since the centred button begins much
        // further right, so the pull starts beside the button.
        const QPointF start(band.left() + 60, band.bottom() - 20);
        if (c.pull) {
            // From the toolbar's left margin, upwards.
            testsupport::press(window, start);
            // Four moves of 8 points, 16 ms apart, about one per display frame: the finger ends 32
            // points up, which is also where it is released later.
            for (int step = 1; step <= 4; ++step) {
                clock.advance(16ms);
                testsupport::move(window, start - QPointF(0, step * 8));
            }
        } else {
            // The button is 476 wide, so 150 points left of its centre is still on it (238 to each
            // side). The tap there opens the printers sheet and does not print.
            testsupport::tap(window, inWindow(printerButton()).center() - QPointF(150, 0));
        }
        // The sheet is up before the finger lifts: in the pull case the checks down to the
        // highlight run in the middle of the gesture.
        auto *sheet = KRPseudoModalViewControllerAdditions::presentingPseudoViewController();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(std::dynamic_pointer_cast<KRiPadPrintersViewController>(sheet->contentViewController()));
        // A pulled sheet follows the finger and so must not run its own opening animation; a
        // tapped one has no finger to follow and must. Size, presenting view and highlight are the
        // same for both.
        EXPECT_EQ(sheet->isContentPresentingByGesture(), c.pull);
        EXPECT_EQ(sheet->isShouldAnimate(), !c.pull);
        EXPECT_EQ(sheet->contentViewSize(), QSizeF(474, 528));
        EXPECT_EQ(sheet->presentingView(), preview->iPadToolbarController()->printerButton());
        EXPECT_TRUE(preview->iPadToolbarController()->isHighlighted());
        // Lifting the finger where the last move left it adds no extra movement; settle() then
        // lets the sheet finish opening by itself.
        if (c.pull)
            testsupport::release(window, start - QPointF(0, 32));
        settle();
        EXPECT_TRUE(sheet->isPresented());
        EXPECT_TRUE(preview->iPadToolbarController()->isHighlighted());

        // A tap outside the card sends it away; the highlight lasts until it has gone.
        testsupport::tap(window, QPointF(10, 10));
        // Only 50 ms into the closing animation the sheet still counts as presented. Clearing the
        // highlight at the tap instead of at the end would fail here.
        clock.advance(50ms);
        EXPECT_TRUE(KRPseudoModalViewControllerAdditions::presentingPseudoViewController());
        EXPECT_TRUE(preview->iPadToolbarController()->isHighlighted());
        settle();
        EXPECT_FALSE(KRPseudoModalViewControllerAdditions::presentingPseudoViewController());
        EXPECT_FALSE(preview->iPadToolbarController()->isHighlighted());
    }

    // A sheet still up when the preview goes is taken away at once.
    preview->contentPreviewToolbarControllerRequiresPrinterSelection(preview->toolbarController());
    ASSERT_TRUE(KRPseudoModalViewControllerAdditions::presentingPseudoViewController());
    // Lets the sheet finish opening, so that what is tested is the removal of a sheet at rest.
    settle();
    // The clock is not advanced after this call: the sheet and the highlight both have to be gone
    // when it returns, although animations are running on the clock.
    preview->viewWillDisappear(false);
    EXPECT_FALSE(KRPseudoModalViewControllerAdditions::presentingPseudoViewController());
    EXPECT_FALSE(preview->iPadToolbarController()->isHighlighted());
}

TEST_F(KRiPadContentPreviewControllerTest, AnUnavailablePrinterDisablesThePrintPart)
{
    show({ standInImage(), standInImage() });
    ASSERT_TRUE(preview->isPrintEnabled());
    EXPECT_TRUE(printerButton()->isPrintEnabled());
    EXPECT_EQ(printerButton()->infoButton()->printButton()->isEnabled(), true);

    // The fake changes only its own flag; the preview takes it over when update() runs.
    service->available = false;
    preview->update();
    // Two states are kept apart: the preview itself can still print its content, while the printer
    // button's print part also needs an available printer.
    EXPECT_TRUE(preview->isPrintEnabled());
    EXPECT_FALSE(printerButton()->isPrintEnabled());

    service->available = true;
    preview->update();
    EXPECT_TRUE(printerButton()->isPrintEnabled());
    // Two documents: the title counts them.
    EXPECT_EQ(preview->toolbarController()->printButtonTitle(), platform::localizedString("cPrintNumber").arg(2));
}

TEST_F(KRiPadContentPreviewControllerTest, AVanishedLibraryPhotoDisablesPrinting)
{
    auto asset = std::make_shared<TabletPreviewVanishingAsset>();
    // The asset gets a JPEG type by hand, so the preview sees it as a photo although no library
    // stands behind it.
    asset->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("image/jpeg")));
    show({ asset });
    EXPECT_FALSE(preview->hasInvalidDocumentInfos());
    EXPECT_TRUE(preview->isPrintEnabled());
    asset->valid = false;
    // Validity is asked of the documents at the call, so the answer changes before update() has
    // run; the print state is checked after it.
    EXPECT_TRUE(preview->hasInvalidDocumentInfos());
    preview->update();
    // Unlike an unavailable printer, an invalid document turns off printing for the preview as a
    // whole and not just for the button.
    EXPECT_FALSE(preview->isPrintEnabled());
    EXPECT_FALSE(printerButton()->isPrintEnabled());
    // A load that finishes late must not switch printing on again while the photo is gone.
    preview->previewHolderControllerDidLoadContent(holder.get());
    EXPECT_FALSE(preview->isPrintEnabled());
}

TEST_F(KRiPadContentPreviewControllerTest, SettingsEditsReachTheHolder)
{
    show({ standInImage() });
    const auto settings = preview->configurationController();
    // The settings' callbacks are called directly, one session given up and one confirmed. The
    // flag of the finish call decides between "reverted" and "applied" in the log.
    preview->printConfigurationViewControllerWillStart(settings.get());
    preview->printConfigurationViewControllerDidFinish(settings.get(), false);
    preview->printConfigurationViewControllerWillStart(settings.get());
    preview->printConfigurationViewControllerDidFinish(settings.get(), true);
    EXPECT_EQ(holder->edits, QStringList({ "start", "reverted", "start", "applied" }));
    // The same object, not an equal one: what the user changes in the settings is at once what the
    // holder shows.
    EXPECT_EQ(settings->printInfo(), holder->printInfo());
    // The settings read the holder's placement through the preview.
    holder->placement = QTransform::fromTranslate(3, 4);
    // The placement was changed after loading, so this passes only if the data source asks the
    // holder on each call instead of keeping an earlier transform.
    EXPECT_EQ(preview->settingsDataSource()->previewTransform(), holder->previewTransform());
    EXPECT_EQ(preview->settingsDataSource()->documentInfos()->size(), 1);
}

TEST_F(KRiPadContentPreviewControllerTest, PagesAddTheSwipeHintAndPhotosNever)
{
    struct Case
    {
        const char *name;
        QList<KRDocumentInfoPtr> documents;
        bool swipeHint;
    };
    const QList<Case> cases = {
        { "pages", { standInDocument(QStringLiteral("application/pdf")) }, true },
        { "photos", { standInImage() }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the names seen in the first case could keep the second case's coach mark
        // away.
        forgetCoachMarks();
        // The holder swipes in both cases, so the kind of document alone decides about the swipe
        // hint.
        show(c.documents, true, false);
        auto *coachMark = preview->coachMarkController();
        ASSERT_TRUE(coachMark);
        EXPECT_TRUE(coachMark->isShown());
        EXPECT_EQ(preview->currentHintNames().contains(KRiPadContentPreviewController::SwipePagesHintName), c.swipeHint);
        EXPECT_TRUE(preview->currentHintNames().contains(KRiPadContentPreviewController::PrinterSelectionHintName));
        // The computed names and the hints really on screen are compared separately, so a name
        // without its text, or a text without its name, is caught.
        QStringList texts;
        for (const auto &hint : coachMark->hints())
            texts << hint->hintStrings().join(' ');
        EXPECT_EQ(texts.contains(platform::localizedString("cSwipeBetweenPages")), c.swipeHint);
        // value(0) gives an empty string for an empty list, so a coach mark without hints fails
        // the comparison instead of reading past the end.
        EXPECT_EQ(texts.value(0), platform::localizedString("cSelectOtherPrinterNearYou"));
        EXPECT_EQ(coachMark->hints().front()->relatedView(), toolbarView());
        // The window and the fixture both hold the preview, so both let go before the next case
        // builds its own. The coachMark pointer is not to be used after this.
        window.setRootViewController(nullptr);
        preview.reset();
        flush();
    }
}

TEST_F(KRiPadContentPreviewControllerTest, ADismissedCoachMarkReturnsOnlyForANewHint)
{
    // No printer: no settings bar, so only the printer hint applies.
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
    // Third argument false: nothing is stored as seen, so the coach mark comes up on its own
    // during show().
    show({ standInImage() }, false, false);
    ASSERT_FALSE(preview->configurationController()->isTabBarPresented());
    ASSERT_TRUE(preview->coachMarkController());
    EXPECT_EQ(preview->currentHintNames(), QSet<QString> { KRiPadContentPreviewController::PrinterSelectionHintName });

    // The user taps the layer away.
    testsupport::tap(window, QPointF(512, 300));
    flush();
    EXPECT_FALSE(preview->coachMarkController());
    // Closing the layer stores the names it showed. Later a coach mark opens only if the current
    // names contain one that is not in this stored set.
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(holder->coachMarkID()),
        QSet<QString> { KRiPadContentPreviewController::PrinterSelectionHintName });

    // The same names again: nothing shows.
    preview->shouldUpdateCoachMark();
    // Both ways of asking for an update, the preview's own and the holder's callback, have to
    // respect the stored names.
    preview->previewHolderControllerShouldUpdateCoachmark(holder.get());
    EXPECT_FALSE(preview->coachMarkController());

    // A printer brings the settings bar and with it a hint not seen yet: all hints show again.
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    flush();
    ASSERT_TRUE(preview->configurationController()->isTabBarPresented());
    ASSERT_TRUE(preview->coachMarkController());
    EXPECT_TRUE(preview->coachMarkController()->isShown());
    // The seen set held the printer hint; the settings hint is new, so the layer opens with both
    // and not just with the new one. The settings hint comes last and points at the bar.
    EXPECT_EQ(preview->coachMarkController()->hints().size(), 2u);
    EXPECT_EQ(preview->coachMarkController()->hints().back()->relatedView(), preview->configurationController()->tabBar());

    testsupport::tap(window, QPointF(512, 300));
    flush();
    // Now both names are stored. Removing the printer leaves one current name and restoring it
    // gives two again, each time a subset of the stored set, so nothing opens.
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(holder->coachMarkID())->size(), 2);
    // The bar going and coming back is nothing new.
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
    flush();
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    flush();
    EXPECT_FALSE(preview->coachMarkController());
}

// The counterpart of the dismissed case: here the layer is still open when the printer arrives.
TEST_F(KRiPadContentPreviewControllerTest, AnOpenCoachMarkReloadsWhenTheHintsChange)
{
    GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
    show({ standInImage() }, false, false);
    auto *coachMark = preview->coachMarkController();
    ASSERT_TRUE(coachMark);
    EXPECT_EQ(coachMark->hints().size(), 1u);
    GBPrintersManager::defaultManager().setCurrentPrinter(printer);
    flush();
    // The same object goes from one hint to two. Replacing the controller would also give two
    // hints but would fail this comparison.
    EXPECT_EQ(preview->coachMarkController(), coachMark);
    EXPECT_EQ(coachMark->hints().size(), 2u);
}

// The copy protects a running print: the user can go on changing the preview without changing the
// job.
TEST_F(KRiPadContentPreviewControllerTest, ThePrintRunsOnACopyAndThePreviewStaysForTheNext)
{
    show({ standInImage() });
    // Set after the preview has loaded, so the copy has to read the placement when the progress
    // controller is made.
    holder->placement = QTransform::fromScale(1.5, 1.5);
    holder->printInfo()->setNumberOfCopies(2);
    // printProgressController() creates the controller when there is none, whereas
    // existingPrintProgressController() only looks and may return null.
    const auto progress
        = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(progress);
    const auto copy = progress->printJobProcessor()->printInfo();
    EXPECT_NE(copy, holder->printInfo());
    // Three sources meet in the copy: the transform comes from the holder, the content source from
    // the preview's setSource(), and the copy count from the print info.
    EXPECT_EQ(copy->transform(), QTransform::fromScale(1.5, 1.5));
    EXPECT_EQ(copy->contentSource(), "Photos");
    EXPECT_EQ(copy->numberOfCopies(), 2u);
    EXPECT_EQ(progress->delegate(), preview.get());
    // Raising the original to 3 leaves the copy at 2, which shows that the two objects share no
    // state here.
    holder->printInfo()->setNumberOfCopies(3);
    EXPECT_EQ(copy->numberOfCopies(), 2u);

    // A finished print lets the progress screen go; the next one copies again.
    preview->printProgressControllerDidFinish(progress.get(), {});
    EXPECT_FALSE(preview->existingPrintProgressController());
    EXPECT_FALSE(preview->isPrinting());
    // The test still owns the finished controller, so its delegate has to be cleared; otherwise it
    // would keep pointing at the preview.
    EXPECT_EQ(progress->delegate(), nullptr);
    const auto next = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->printProgressController());
    ASSERT_TRUE(next);
    EXPECT_NE(next, progress);
    // The new copy takes the settings as they are now, so the 3 set during the first job reaches
    // the second.
    EXPECT_EQ(next->printJobProcessor()->printInfo()->numberOfCopies(), 3u);
}

TEST_F(KRiPadContentPreviewControllerTest, ADisclaimerIsAFormSheetAndPrintingGoesOnAtOnce)
{
    testsupport::FakePrintLocations locations;
    locations.add(printer, { true, false, 0, true, false });
    show({ standInImage() });
    preview->contentPreviewToolbarControllerRequiresPrint(preview->toolbarController());
    // The fake keeps only a weak reference. Locking it here keeps the disclaimer alive after the
    // preview has dismissed it and dropped its own reference.
    const auto disclaimer = locations.lastDisclaimer.lock();
    ASSERT_TRUE(disclaimer);
    auto *sheet = dynamic_cast<KRNavigationController *>(preview->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_FALSE(sheet->navigationBar()->isTranslucent());
    EXPECT_EQ(sheet->topViewController(), disclaimer.get());
    // Asking to print is not yet printing: the job waits until the disclaimer is answered.
    EXPECT_FALSE(preview->isPrinting());

    // No flush() follows, so closing the sheet, dropping the disclaimer and starting the print all
    // have to happen inside this call.
    disclaimer->notifyWantsToPrint();
    EXPECT_FALSE(preview->presentedViewController());
    EXPECT_FALSE(preview->disclaimerViewController());
    EXPECT_TRUE(preview->isPrinting());
    const auto progress
        = std::dynamic_pointer_cast<KRiPadPrintProgressController>(preview->existingPrintProgressController());
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isPresented());
    // Takes the progress screen down without animation before TearDown() dismantles the window
    // under it.
    progress->dismissAnimated(false);
}

// Content sources push their previews from a column of the tablet's column container: every
// preview kind asks it for 700 points, and a sheet shown from the tablet preview follows the scroll.
TEST_F(KRiPadContentPreviewControllerTest, PreviewsTakeTheirWidthInTheColumnContainer)
{
    struct Case
    {
        const char *name;
        int type;
    };
    for (const Case &c : { Case { "tablet preview", 0 }, Case { "simple preview", 1 } }) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<KRViewController>();
        auto columns = std::make_shared<KRColumnViewController>(source);
        window.setRootViewController(columns);
        window.makeKeyAndVisible();
        // The container gets the full window size before the push, so the 700 point column is cut
        // from a known width of 1024.
        columns->view()->setFrame(QRectF(0, 0, 1024, 768));
        const auto made
            = KRContentPreviewController::printPreviewWithDocumentInfos({ standInImage(), standInImage() }, c.type, nullptr);
        ASSERT_TRUE(made);
        // Type 0 gives the tablet preview and type 1 another class, even on the tablet idiom and
        // with the same two documents.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<KRiPadContentPreviewController>(made)), c.type == 0);
        // The push is asked of the source, which sits inside the container, and the new column has
        // to end up on top of the container.
        ViewControllerNavigationAdditions::pushViewController(source.get(), made, false);
        flush();
        ASSERT_EQ(columns->topViewController(), made.get());
        EXPECT_EQ(columns->frameForViewController(made.get()).width(), 700);
        EXPECT_EQ(made->view()->frame().width(), 700);

        if (auto tablet = std::dynamic_pointer_cast<KRiPadContentPreviewController>(made)) {
            // A sheet still moving when the columns scroll stands at once where it ends.
            platform::ui::ScopedAnimationMode clocked { platform::ui::Animation::Mode::Clocked };
            tablet->contentPreviewToolbarControllerRequiresPrinterSelection(tablet->toolbarController());
            auto *sheet = KRPseudoModalViewControllerAdditions::presentingPseudoViewController();
            ASSERT_TRUE(sheet);
            // Holds only because the mode is Clocked and time stands still; with immediate
            // animations the sheet would be at rest and the scroll would prove nothing.
            ASSERT_TRUE(sheet->isAnimating());
            // The clock does not move between the scroll and the checks, so the scroll itself has
            // to end the animation with the sheet fully presented.
            columns->scrollView()->setContentOffset(QPointF(40, 0));
            EXPECT_FALSE(sheet->isAnimating());
            EXPECT_TRUE(sheet->isPresented());
            EXPECT_TRUE(tablet->iPadToolbarController()->isHighlighted());
            KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
            // Dismissing without animation still has to run the step that clears the highlight.
            EXPECT_FALSE(tablet->iPadToolbarController()->isHighlighted());
        }
        window.setRootViewController(nullptr);
        flush();
    }
}

TEST_F(KRiPadContentPreviewControllerTest, HintsFollowThePreviewWhileItsColumnsScroll)
{
    // Deliberate: hints follow moves of the preview's superviews too, so a scrolling column leaves none off screen.
    // The home's pages and the columns scroll the preview into view while its hints appear.
    auto source = std::make_shared<KRViewController>();
    auto columns = std::make_shared<KRColumnViewController>(source);
    window.setRootViewController(columns);
    window.makeKeyAndVisible();
    columns->view()->setFrame(QRectF(0, 0, 1024, 768));
    // Built by hand instead of with show(), which makes the preview the window's root; here it has
    // to be a column that can scroll. No hint is stored as seen, so the coach mark will open.
    preview = std::make_shared<KRiPadContentPreviewController>(
        QList<KRDocumentInfoPtr> { standInDocument(QStringLiteral("application/pdf")) }, nullptr);
    preview->setSource(QStringLiteral("Documents"));
    auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QStringLiteral("everyday"));
    info->setPrinter(printer);
    holder = std::make_shared<TabletPreviewStandInHolder>(preview->documentInfos(), info);
    holder->swipes = true;
    preview->showPreviewHolder(holder);
    ViewControllerNavigationAdditions::pushViewController(source.get(), preview, false);
    flush();
    platform::ui::ScrollView *scroll = columns->scrollView();
    // The push scrolls the new column into view; this offset is kept as the place to return to.
    const QPointF settled = scroll->contentOffset();
    ASSERT_GT(settled.x(), 0) << "the preview's column is scrolled into view";
    // Scrolling back first means that the hints get their first layout with the preview away from
    // its final place. They could not be wrong later otherwise.
    scroll->setContentOffset(QPointF(0, 0));
    preview->previewHolderControllerWillLoadContent(holder.get());
    preview->previewHolderControllerDidLoadContent(holder.get());
    flush();
    auto *coachMark = preview->coachMarkController();
    ASSERT_TRUE(coachMark);
    ASSERT_TRUE(preview->currentHintNames().contains(KRiPadContentPreviewController::SwipePagesHintName));
    // Pages in a swiping holder plus a current printer give all three hints, so each kind of
    // related view is covered.
    ASSERT_EQ(coachMark->hintViewControllers().size(), 3u);

    scroll->setContentOffset(settled);
    flush();
    const QRectF shownPreview = inWindow(preview->view());
    // The 700 point wide preview now ends at the window's right edge, so it covers x from 324 to
    // 1024.
    EXPECT_EQ(shownPreview.right(), 1024);
    for (KRCoachMarkHintViewController *hint : coachMark->hintViewControllers()) {
        SCOPED_TRACE(hint->hint()->hintStrings().join(' ').toStdString());
        // Bubble and anchor are given in the hints' holder view and converted to window
        // coordinates before they are compared with the window and the preview.
        const QRectF bubble = coachMark->hintsHolderView()->convertRectToView(hint->textBlockFrame(), nullptr);
        EXPECT_TRUE(QRectF(0, 0, 1024, 768).contains(bubble))
            << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height();
        const QPointF anchor
            = coachMark->hintsHolderView()->convertPointToView(hint->anchorPointOfRelatedView(), nullptr);
        EXPECT_TRUE(shownPreview.contains(anchor)) << anchor.x() << "," << anchor.y();
        // Where a fresh layout puts it now.
        const QRectF placed = hint->textBlockFrame();
        // A new layout must not move the bubble: if it did, the position taken during the scroll
        // would have been out of date. The old frame is copied first because this call overwrites
        // it.
        hint->layoutHint();
        EXPECT_EQ(placed.x(), hint->textBlockFrame().x());
        EXPECT_EQ(placed.y(), hint->textBlockFrame().y());
    }
}
