/*
 * Puts the phone and tablet printers screens on a test window and checks when they close, which
 * list is active, when coach marks are recorded and which screens and builders each device gets.
 * The tests act through the fixture's manager or through taps on the segments, call settle() so
 * that pending work runs, and then read the screen's state. Screen factories, user defaults,
 * device settings and UI builders are reached through shared objects, so the fixture or the test
 * itself has to put changed values back. The show helpers also replace the window's content, and
 * stillShown() reads the navigation controller which the phone helper made last.
 */
#include "PrintersFixture.h"

#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRCurrentPrinterContentSource.h"
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRGuidanceAdviceViewController.h"
#include "Sources/printers/KRGuidanceFinalAdviceViewController.h"
#include "Sources/printers/KRPrintersListScreenFactories.h"
#include "Sources/printers/KRPrintersListSearchHistoryViewController.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Sources/printers/KRiPadPrintersListUIBuilder.h"
#include "Sources/printers/KRiPadPrintersViewController.h"
#include "Sources/printers/KRiPhonePrintersViewController.h"
#include "Sources/shell/KRPrintersUIBinding.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRPrintersListUIBuilder.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRSuggestionViewController.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrinterManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"

#include "ui/InputSynthesis.h"

using namespace printerstest;

namespace {

// A print-locations list as the printers screens get it from the screen factories.
class PrintLocationsStandInList : public KRPrintersListViewController
{
public:
    using KRPrintersListViewController::KRPrintersListViewController;
    // The id is distinct from that of the printers list, so dismissing the marks of one list
    // leaves the other's still due.
    QString coachMarkID() override { return QStringLiteral("KRPrintLocationsCoachMarkID"); }
};

class KRPrintersViewControllerTest : public PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        savedFactories = KRPrintersListScreenFactories::shared();
        auto &factories = KRPrintersListScreenFactories::shared();
        factories.makePrintLocationsList
            = [](GBPrintersManager *manager) { return std::make_unique<PrintLocationsStandInList>(manager); };
        factories.makeiPadPrintLocationsList = factories.makePrintLocationsList;
        // Coach marks are due on every list.
        platform::UserDefaults::standard().setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
    }
    void TearDown() override
    {
        // Dismissals made by the test were written to the shared defaults; cleared here, they
        // cannot keep coach marks from a later test.
        platform::UserDefaults::standard().setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
        // The presented sheet is held behind static functions, not in a member, so one still up
        // after a failed assertion has to be taken down explicitly. No animation is used, so
        // nothing is left to wait for.
        KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
        KRPrintersListScreenFactories::shared() = savedFactories;
        PrintersUITest::TearDown();
    }

    // The phone screen pushed over a root screen, or as the root of its navigation controller.
    std::shared_ptr<KRiPhonePrintersViewController> showPhoneScreen(bool pushed)
    {
        // The screen gets the address of the fixture's manager, so changes a test makes on that
        // manager are the ones the screen sees.
        auto screen = std::make_shared<KRiPhonePrintersViewController>(&manager);
        root = std::make_shared<KRViewController>();
        // With pushed false the screen is the bottom of the stack and there is nothing to pop to;
        // the plain root is then made but not put on the window.
        navigation = std::make_shared<KRNavigationController>(pushed ? root : screen);
        window->setRootViewController(navigation);
        settle();
        // The root is settled first, so the push happens on a navigation controller that is
        // already on the window.
        if (pushed) {
            navigation->pushViewController(screen, false);
            settle();
        }
        return screen;
    }

    // The tablet sheet over a plain root screen.
    std::shared_ptr<KRiPadPrintersViewController> showTabletSheet()
    {
        // Idiom and screen size are set before the window, root and sheet are made, so that all
        // three are created under tablet settings. The base fixture's window is replaced for that
        // reason.
        setTablet();
        platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        root = std::make_shared<KRViewController>();
        window->setRootViewController(root);
        settle();
        auto sheet = std::make_shared<KRiPadPrintersViewController>(&manager);
        KRPseudoModalViewControllerAdditions::presentPseudoModalViewController(
            root.get(), sheet, KRPseudoModalPresentAtOnce);
        // Settling and then laying out gives the sheet its frames before a test taps a segment or
        // compares positions.
        settle();
        window->layoutIfNeeded();
        return sheet;
    }

    void tapSegment(KRSegmentedControl *segments, int index)
    {
        // The item's frame is in the segmented control's own coordinates. Converting its centre to
        // a null view gives window coordinates, which the tap on the window needs.
        const QRectF item = segments->frameForItemAtIndex(quint64(index));
        testsupport::tap(*window, segments->convertPointToView(item.center(), nullptr));
        settle();
    }

    // Searches the whole stack and not just its top, so a screen covered by another still counts
    // as shown. It needs an earlier showPhoneScreen() call, which sets the navigation controller.
    bool stillShown(const std::shared_ptr<KRiPhonePrintersViewController> &screen)
    {
        const auto stack = navigation->viewControllers();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }

    // Declared before root and navigation and therefore destroyed after them, because the screens
    // they may hold were given its address.
    GBPrintersManager manager;
    std::shared_ptr<KRViewController> root;
    std::shared_ptr<KRNavigationController> navigation;
    KRPrintersListScreenFactories savedFactories;
};

// The printers screens with the lists the application registers, not the stand-in.
class KRPrintersScreensOwnListsTest : public KRPrintersViewControllerTest
{
protected:
    void SetUp() override
    {
        KRPrintersViewControllerTest::SetUp();
        KRPrintersListScreenFactories::shared() = savedFactories;
    }
};

// One change of the current printer, starting from printer A. If toNoPrinter is set the target is
// null, otherwise toSamePrinter selects A, and with both false the target is B. The closes field
// also decides which printer the phone screen should report afterwards.
struct PrinterChangeCase
{
    const char *name;
    qint32 reason;
    bool toSamePrinter;
    bool toNoPrinter;
    bool closes;
};

// Shared by the phone and the tablet test. Closing takes three things together: the user's reason,
// a printer, and one other than the current. The remaining rows each break one of them: rows two
// and three the reason, row four the difference, row five the printer.
const PrinterChangeCase printerChangeCases[] = {
    { "user picks another printer", GBPrintersManager::ReasonUser, false, false, true },
    { "automatic choice", GBPrintersManager::ReasonAutomatic, false, false, false },
    { "cleared", GBPrintersManager::ReasonCleared, false, false, false },
    { "user picks the same printer", GBPrintersManager::ReasonUser, true, false, false },
    { "reset clears the printer by the user", GBPrintersManager::ReasonUser, false, true, false },
};

} // namespace

// Runs each row twice, pushed and as root. For the first row the pushed screen must leave the
// stack, while the root screen stays, since !(true && false) is true; in both runs the selected
// printer becomes B.
TEST_F(KRPrintersViewControllerTest, PhoneScreenPopsOnlyForAnotherPrinterPickedByTheUserAndNeverAtTheRoot)
{
    for (const bool pushed : { true, false }) {
        for (const auto &c : printerChangeCases) {
            SCOPED_TRACE(std::string(c.name) + (pushed ? ", pushed" : ", root"));
            const auto a = printer("A"), b = printer("B");
            // A is made current before the screen exists, so the screen starts with A selected and
            // the later change is the only one it sees.
            manager.setCurrentPrinter(a, GBPrintersManager::ReasonAutomatic);
            const auto screen = showPhoneScreen(pushed);
            EXPECT_EQ(screen->selectedPrinter(), a);

            manager.setCurrentPrinter(c.toNoPrinter ? nullptr : c.toSamePrinter ? a : b, c.reason);
            settle();
            EXPECT_EQ(stillShown(screen), !(c.closes && pushed));
            // The screen's selection is not simply the manager's current printer: after the
            // automatic change the manager was given B, yet the screen must still report A.
            EXPECT_EQ(screen->selectedPrinter(), c.closes ? b : a);
            // The manager is reused by the next case, so the old screen is taken off the window
            // before that case sets its first printer.
            window->setRootViewController(nullptr);
            settle();
        }
    }
}

TEST_F(KRPrintersViewControllerTest, TabletSheetClosesOnlyForAnotherPrinterPickedByTheUser)
{
    for (const auto &c : printerChangeCases) {
        SCOPED_TRACE(c.name);
        const auto a = printer("A"), b = printer("B");
        manager.setCurrentPrinter(a, GBPrintersManager::ReasonAutomatic);
        const auto sheet = showTabletSheet();
        // Without this check a sheet that had not come up at all would pass the first row, because
        // it looks the same afterwards as one that closed.
        ASSERT_TRUE(KRPseudoModalViewControllerAdditions::presentingPseudoViewController());

        manager.setCurrentPrinter(c.toNoPrinter ? nullptr : c.toSamePrinter ? a : b, c.reason);
        settle();
        EXPECT_EQ(KRPseudoModalViewControllerAdditions::presentingPseudoViewController() == nullptr, c.closes);
        // The rows that do not close leave the sheet up, and it must be gone before the next row
        // presents its own.
        KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
        settle();
    }
}

// Closing after an add depends on two facts that arrive separately: the reported success, kept in
// a flag, and a current printer other than the one before. In the second row the flag is set but A
// is still current, in the third B is current but the flag is not set, so both stay.
TEST_F(KRPrintersViewControllerTest, PhoneScreenClosesOnReturnFromASuccessfulAddOnlyWhenThePrinterChanged)
{
    struct Case
    {
        const char *name;
        bool success;
        bool printerChanged;
        bool closes;
    };
    const Case cases[] = {
        { "added, printer changed", true, true, true },
        { "added, same printer", true, false, false },
        { "cancelled, printer changed", false, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = printer("A"), b = printer("B");
        manager.setCurrentPrinter(a, GBPrintersManager::ReasonAutomatic);
        const auto screen = showPhoneScreen(true);

        screen->showAddPrinterController();
        settle();
        KRAddPrinterController *addPrinter = screen->addPrinterController();
        ASSERT_TRUE(addPrinter);
        EXPECT_EQ(addPrinter->delegate(), screen.get());
        // Presented from the navigation controller, in one of its own.
        auto *presented = dynamic_cast<KRNavigationController *>(navigation->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->topViewController(), addPrinter);

        // The test makes the delegate call itself in place of going through the add flow. The
        // screen must detach itself as delegate at this point, while the presented controller is
        // still up.
        screen->addPrinterControllerDidFinishSuccessfully(addPrinter, c.success);
        EXPECT_EQ(addPrinter->delegate(), nullptr);
        // The flag follows the reported success alone; the printer has not changed yet in any row.
        EXPECT_EQ(screen->shouldPopToParentViewController(), c.success);
        // The added printer becomes current without the user picking it in the list.
        if (c.printerChanged)
            manager.setCurrentPrinter(b, GBPrintersManager::ReasonAutomatic);
        // An automatic change does not close a pushed screen by itself, as the shared case table
        // shows. The pop in the first row is therefore due to the return to the screen, which this
        // dismissal brings about.
        navigation->dismissViewControllerAnimated(false);
        settle();
        EXPECT_EQ(stillShown(screen), !c.closes);
        window->setRootViewController(nullptr);
        settle();
    }
}

// Follows one set of defaults through several screens: a screen that is popped, a second one whose
// marks the user dismisses list by list, and a third that is not put on the window.
TEST_F(KRPrintersViewControllerTest, CoachMarksShowOncePerListAndAreRecordedOnlyWhenTheUserDismissesThem)
{
    auto screen = showPhoneScreen(true);
    ASSERT_TRUE(screen->isVisible());
    ASSERT_TRUE(screen->coachMarkController());
    EXPECT_TRUE(screen->coachMarkController()->isShown());
    // The list's own hints, then one for each segment.
    const auto hints = screen->coachMarkController()->hints();
    // The next lines index from the end with size() - 2, which would wrap around for fewer than
    // two hints.
    ASSERT_GE(hints.size(), 2u);
    EXPECT_EQ(hints[hints.size() - 2]->relatedView(), screen->segmentedControl());
    // Anchor points are fractions of the related view. With two segments of equal width, 0.25 and
    // 0.75 are the middles of the left and right halves, and a y of 1 is the bottom edge.
    EXPECT_EQ(hints[hints.size() - 2]->relatedViewAnchorPoint(), QPointF(0.25, 1));
    EXPECT_EQ(hints.back()->relatedViewAnchorPoint(), QPointF(0.75, 1));

    // Taken away by the program (the screen leaves): not recorded, shown again next time.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(screen->coachMarkController());
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("KRPrinterSelectionCoachMarkID")));

    screen = showPhoneScreen(true);
    ASSERT_TRUE(screen->coachMarkController());
    // In contrast to the pop above, this dismissal counts as the user's, so the id of the printers
    // list is recorded.
    screen->coachMarkController()->dismissByUser(true);
    EXPECT_FALSE(screen->coachMarkController());
    EXPECT_TRUE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("KRPrinterSelectionCoachMarkID")));
    screen->info();
    EXPECT_FALSE(screen->coachMarkController());

    // The print-locations list still has its own, once.
    tapSegment(screen->segmentedControl(), 1);
    EXPECT_EQ(screen->currentPrintersListViewController(), screen->printersListViewControllers()[1].get());
    ASSERT_TRUE(screen->coachMarkController());
    screen->coachMarkController()->dismissByUser(true);
    EXPECT_TRUE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("KRPrintLocationsCoachMarkID")));
    // Going away and back activates the second list again; its mark is now recorded, so none may
    // come up.
    tapSegment(screen->segmentedControl(), 0);
    tapSegment(screen->segmentedControl(), 1);
    EXPECT_FALSE(screen->coachMarkController());

    // Never while the screen is not visible.
    platform::UserDefaults::standard().setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
    // The defaults were cleared just before, so marks are due again and their absence can only
    // come from the screen not being visible. Calling viewWillAppear() by hand without a window
    // gives that state.
    auto hidden = std::make_shared<KRiPhonePrintersViewController>(&manager);
    hidden->viewWillAppear(false);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(hidden->coachMarkController());
}

TEST_F(KRPrintersViewControllerTest, SegmentsSwitchTheListsOneActiveAtATime)
{
    const auto screen = showPhoneScreen(true);
    // A reference into the screen, still valid after the pop below because the test itself holds
    // the screen.
    const auto &lists = screen->printersListViewControllers();
    ASSERT_TRUE(lists[0] && lists[1]);
    EXPECT_TRUE(dynamic_cast<KRAllPrintersListViewController *>(lists[0].get()));
    EXPECT_EQ(lists[0]->owner(), screen.get());
    EXPECT_EQ(lists[1]->owner(), screen.get());
    // Coach marks come up with the first show and are taken down before the segments are tapped.
    screen->coachMarkController()->dismiss();

    tapSegment(screen->segmentedControl(), 1);
    EXPECT_FALSE(lists[0]->isActive());
    EXPECT_TRUE(lists[1]->isActive());
    EXPECT_TRUE(lists[1]->view()->isDescendantOfView(screen->contentHolder()));
    // The list that was left is not merely hidden: its view is out of the hierarchy, so only the
    // active list has a superview.
    EXPECT_FALSE(lists[0]->view()->superview());
    // The frame is relative to the content holder, so filling it means origin zero and the
    // holder's size.
    EXPECT_EQ(lists[1]->view()->frame(), QRectF(QPointF(), screen->contentHolder()->frame().size()));

    // Popped, the screen lets its list go.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(screen->currentPrintersListViewController());
    EXPECT_FALSE(lists[1]->isActive());
}

TEST_F(KRPrintersViewControllerTest, HiddenPhoneBarMovesTheListsBelowTheStatusBarFromVersionSeven)
{
    struct Case
    {
        const char *version;
        bool barHidden;
        qreal listsTop;
        bool segmentsHidden;
    };
    // With the bar shown the lists start at 44 on either system. With it hidden they start at 0 on
    // 6.1 but at 20 from 7.0 on, and the segments are hidden together with the bar.
    const Case cases[] = {
        { "6.1", false, 44, false },
        { "6.1", true, 0, true },
        { "7.0", false, 44, false },
        { "7.0", true, 20, true },
        { "8.2", true, 20, true },
    };
    // The device object is shared, so the version is put back at the end. The loop uses EXPECT
    // checks, which do not return from the test, so a failed one still reaches that line.
    const QString savedVersion = platform::Device::current().systemVersion();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.barHidden ? " hidden" : " shown"));
        // Set before the screen is made, so that the screen is created and laid out under the
        // version of the case.
        platform::Device::current().setSystemVersion(QString::fromLatin1(c.version));
        const auto screen = showPhoneScreen(true);
        screen->setNavigationBarHidden(c.barHidden, false);
        const qreal height = screen->view()->bounds().height();
        EXPECT_EQ(navigation->isNavigationBarHidden(), c.barHidden);
        EXPECT_EQ(screen->contentHolder()->frame().top(), c.listsTop);
        // Only the top edge may move; the bottom stays at the view's height, so hiding the bar
        // makes the lists taller.
        EXPECT_EQ(screen->contentHolder()->frame().bottom(), height);
        EXPECT_EQ(screen->segmentedControl()->isHidden(), c.segmentsHidden);
        // Removing the root controller makes the screen leave. The fixture still holds the
        // navigation controller, so its bar can be read afterwards.
        window->setRootViewController(nullptr);
        settle();
        // Leaving shows the bar again.
        EXPECT_FALSE(navigation->isNavigationBarHidden());
    }
    platform::Device::current().setSystemVersion(savedVersion);
}

// Switches to the second segment and back, because the button has to return as well as disappear.
TEST_F(KRPrintersViewControllerTest, TabletAddButtonOnlyWithThePrintersSegment)
{
    const auto sheet = showTabletSheet();
    ASSERT_TRUE(sheet->addPrinterButton());
    EXPECT_FALSE(sheet->addPrinterButton()->isHidden());
    EXPECT_TRUE(sheet->allPrintersListController()->isActive());
    // The sheet's rounded corners are its card's.
    EXPECT_EQ(
        KRPseudoModalViewControllerAdditions::presentingPseudoViewController()->contentShadowedView()->cornerRadius(),
        8);

    tapSegment(sheet->segmentedControl(), 1);
    EXPECT_TRUE(sheet->addPrinterButton()->isHidden());
    EXPECT_FALSE(sheet->allPrintersListController()->isActive());
    EXPECT_TRUE(sheet->MSRPrintersListController()->isActive());
    // On the tablet the list is placed under the sheet's fixed header, so its top equals the
    // header's height.
    EXPECT_EQ(sheet->MSRPrintersListController()->view()->frame().top(), KRiPadPrintersViewController::HeaderHeight);

    tapSegment(sheet->segmentedControl(), 0);
    EXPECT_FALSE(sheet->addPrinterButton()->isHidden());
    EXPECT_FALSE(sheet->MSRPrintersListController()->view()->superview());
    // The lists put no bar buttons anywhere.
    EXPECT_EQ(sheet->activeNavigationItem(), nullptr);
}

TEST_F(KRPrintersViewControllerTest, ResetDataEmptiesFavouritesAndSearchHistory)
{
    auto &favorites = KRFavoritesPrinterManager::sharedFavoritesPrinterManager();
    // The favourites manager is shared; whether it was running is remembered so that the test
    // stops it only if it started it.
    const bool wasStarted = favorites.isStarted();
    favorites.start();
    favorites.addPrinter(printer("F"));
    ASSERT_FALSE(favorites.printers().isEmpty());
    const auto printersList = std::make_shared<ScriptedPrintersList>();
    KRPrintersListSearchHistoryViewController history(printersList);
    history.addSearchText(QStringLiteral("office"));
    // Both stores must hold something before the reset, or finding them empty afterwards would
    // prove nothing.
    ASSERT_FALSE(history.searchHistory().isEmpty());

    // Checked before the reset, so that a missing registration is reported as such and not as data
    // left behind.
    ASSERT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("KRPrintersViewController")));
    KRResetAppDataHandler::resetAppData();
    EXPECT_TRUE(favorites.printers().isEmpty());
    // A history screen that is alive shows none afterwards.
    EXPECT_TRUE(history.searchHistory().isEmpty());
    // A second history made after the reset on the same list shows that nothing is loaded again,
    // which the emptied live object alone could not show.
    EXPECT_TRUE(KRPrintersListSearchHistoryViewController(printersList).searchHistory().isEmpty());
    if (!wasStarted)
        favorites.stop();
}

// Runs the phone half first, then changes the idiom and asks again. The same content source serves
// both halves, so it has to choose the screen on each request and not when it is made.
TEST_F(KRPrintersViewControllerTest, FactoriesGiveTheDevicesScreen)
{
    // The home screen's printer row and the content source open the device's screen.
    auto phone = KRPrintersUIBinding::printersViewController();
    EXPECT_TRUE(dynamic_cast<KRiPhonePrintersViewController *>(phone.get()));
    KRCurrentPrinterContentSource source;
    EXPECT_TRUE(source.isContentViewControllerModal());
    auto sheet = std::dynamic_pointer_cast<KRNavigationController>(source.contentViewController());
    ASSERT_TRUE(sheet);
    // The source wraps the screen in a navigation controller shown as a form sheet, so the
    // device's screen is found as that controller's top.
    EXPECT_EQ(sheet->modalPresentationStyle(), platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(dynamic_cast<KRiPhonePrintersViewController *>(sheet->topViewController()));

    setTablet();
    EXPECT_TRUE(dynamic_cast<KRiPadPrintersViewController *>(KRPrintersUIBinding::printersViewController().get()));
    auto tablet = std::dynamic_pointer_cast<KRNavigationController>(source.contentViewController());
    EXPECT_TRUE(dynamic_cast<KRiPadPrintersViewController *>(tablet->topViewController()));
}

TEST_F(KRPrintersViewControllerTest, EachDeviceStylesItsScreenAndListsWithItsOwnBuilder)
{
    auto &builders = MPUIManager::sharedManager();
    // The screen is constructed but not shown; the builders are then looked up by class in the
    // shared manager.
    KRiPhonePrintersViewController phone(&manager);
    for (const QMetaObject *cls :
        { &KRiPhonePrintersViewController::staticMetaObject, &KRAllPrintersListViewController::staticMetaObject,
            &KRPrintersListSearchViewController::staticMetaObject })
        EXPECT_TRUE(dynamic_cast<KRPrintersListUIBuilder *>(builders.UIBuilderForClass(cls).get())) << cls->className();

    // The builder manager is shared, so it is reset to keep the phone half's state out of the
    // tablet lookups.
    builders.reset();
    setTablet();
    // The print-locations suggestion screen is named by the list that has it.
    KRPrintersListScreenFactories::shared().printLocationsSuggestionClass
        = &KRSuggestionViewController::staticMetaObject;
    // Made after the idiom and the suggestion class are set, so both are in place when the tablet
    // screen is constructed.
    KRiPadPrintersViewController tablet(&manager);
    for (const QMetaObject *cls :
        { &KRiPadPrintersViewController::staticMetaObject, &KRiPadAllPrintersListViewController::staticMetaObject,
            &KRPrintersListSearchViewController::staticMetaObject, &KRSuggestionViewController::staticMetaObject,
            &KRAllPrintersListGuidanceViewController::staticMetaObject,
            &KRGuidanceAdviceViewController::staticMetaObject,
            &KRGuidanceFinalAdviceViewController::staticMetaObject }) {
        auto *builder = dynamic_cast<KRiPadPrintersListUIBuilder *>(builders.UIBuilderForClass(cls).get());
        // The builder is dereferenced next, so a failed cast has to end the test; the class name
        // tells which entry of the loop it was.
        ASSERT_TRUE(builder) << cls->className();
        EXPECT_TRUE(builder->shouldHideTopSeparator());
        EXPECT_EQ(builder->borderColor(), QColor(187, 187, 187));
    }
}

TEST_F(KRPrintersScreensOwnListsTest, LocationsSegmentShowsThePrintLocationsList)
{
    const auto screen = showPhoneScreen(true);
    if (screen->coachMarkController())
        screen->coachMarkController()->dismiss();
    tapSegment(screen->segmentedControl(), 1);
    auto *phoneList = dynamic_cast<KRiPhoneMSRPrintersListViewController *>(screen->currentPrintersListViewController());
    ASSERT_TRUE(phoneList);
    EXPECT_EQ(phoneList->printersManager(), &manager);
    EXPECT_EQ(phoneList->owner(), screen.get());
    EXPECT_TRUE(phoneList->isActive());
    EXPECT_TRUE(phoneList->view()->isDescendantOfView(screen->contentHolder()));
    // The phone screen is removed before showTabletSheet() replaces the window it is on.
    window->setRootViewController(nullptr);
    settle();

    const auto sheet = showTabletSheet();
    tapSegment(sheet->segmentedControl(), 1);
    auto *tabletList = dynamic_cast<KRiPadMSRPrintersListViewController *>(sheet->MSRPrintersListController());
    ASSERT_TRUE(tabletList);
    EXPECT_EQ(tabletList->printersManager(), &manager);
    EXPECT_TRUE(tabletList->isActive());
    // The tablet list's view sits directly in the sheet's view, whereas the phone puts it in a
    // content holder.
    EXPECT_EQ(tabletList->view()->superview(), sheet->view());
    EXPECT_EQ(tabletList->view()->frame().top(), KRiPadPrintersViewController::HeaderHeight);
}
