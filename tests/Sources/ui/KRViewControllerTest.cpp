/*
 * Checks the base view controllers: how they load and style a root view, track appearance phases,
 * answer for orientations, follow forced rotation, hear the keyboard and size themselves in
 * popovers. A test makes a controller, usually loads it through view(), then calls lifecycle
 * methods, turns the device or posts notifications, and reads back frames, flags or logs. Builders
 * that record calls take the place of real styling. The idiom, the status bar orientation and the
 * default builder are process-wide, so a test sets them before the code that reads them runs, and
 * they are put back afterwards.
 */
#include "UIFixture.h"

#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRCollectionViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRPopoverBackgroundView.h"
#include "Sources/ui/KRTableView.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

using Idiom = platform::Device::UserInterfaceIdiom;

namespace {

// Counts layoutViews() calls, so a test can tell how many layout passes reached the controller
// from its root view.
class CountingController : public KRViewController
{
public:
    void layoutViews() override { ++layouts; }
    int layouts = 0;
};

// Keeps the views handed over for styling in call order and does not call the base builder, so the
// vector shows both which view was styled and how often. The raw pointers are compared, not
// dereferenced.
class ViewControllerRecordingBuilder : public KRUIBuilder
{
public:
    void setupHolderView(platform::ui::View *view) override { holders.push_back(view); }
    std::vector<platform::ui::View *> holders;
};

// A count is enough here: the test needs to know that loading the controller styles exactly one
// collection view.
class RecordingCollectionBuilder : public KRUIBuilder
{
public:
    void setupCollectionView(platform::ui::CollectionView *) override { ++collections; }
    int collections = 0;
};

// Restores the device idiom a test changes.
class KRViewControllerTest : public ::testing::Test
{
protected:
    // The device and the manager outlive the test, so a tablet idiom or a recording builder left
    // behind would change what later tests see.
    void TearDown() override
    {
        platform::Device::current().setUserInterfaceIdiom(saved);
        MPUIManager::sharedManager().reset();
    }
    // The initializer runs when gtest constructs the fixture, ahead of the test body, so it
    // captures the idiom before the test can change it.
    Idiom saved = platform::Device::current().userInterfaceIdiom();
};

} // namespace

TEST_F(KRViewControllerTest, CodeMadeControllerGetsAScreenSizedKRViewStyledByItsBuilder)
{
    auto builder = std::make_shared<ViewControllerRecordingBuilder>();
    // Registered before view() is called, because the root is expected to be styled by the time
    // that call returns.
    MPUIManager::sharedManager().setDefaultUIBuilder(builder);
    auto controller = std::make_shared<CountingController>();
    // The cast gives null if the root is some other view class, so the ASSERT has to end the test
    // before the pointer is used.
    auto *root = qobject_cast<KRView *>(controller->view());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->frame().size(), platform::Device::current().mainScreenSize());
    EXPECT_EQ(root->delegate(), controller.get());
    EXPECT_EQ(builder->holders, std::vector<platform::ui::View *> { root });

    // Loading may already have caused a layout, so the count is taken relative to this point. The
    // direct layoutSubviews() adds one, and the resize with its layoutIfNeeded() adds another,
    // giving before + 2.
    const int before = controller->layouts;
    root->layoutSubviews();
    root->setFrame(QRectF(0, 0, 100, 100));
    root->layoutIfNeeded();
    EXPECT_EQ(controller->layouts, before + 2);
}

TEST_F(KRViewControllerTest, PhasesAndOneShotHandlers)
{
    auto controller = std::make_shared<KRViewController>();
    int appeared = 0, disappeared = 0;
    controller->setCompletionBlockOnDidAppear([&] { ++appeared; });
    controller->setCompletionBlockOnDidDisappear([&] { ++disappeared; });
    EXPECT_TRUE(controller->viewAppearanceState().isEmpty());

    // The handlers are set once but the phases run twice. A handler that survived its first call
    // would bring its counter to 2, so a count of 1 shows that it is dropped after firing.
    for (int round = 0; round < 2; ++round) {
        controller->viewWillAppear(false);
        EXPECT_TRUE(controller->viewAppearanceState().value(KRViewWillAppear));
        controller->viewDidAppear(false);
        controller->viewWillDisappear(false);
        controller->viewDidDisappear(false);
    }
    EXPECT_EQ(appeared, 1);
    EXPECT_EQ(disappeared, 1);
    // After a full round the two appear flags are off and the two disappear flags are on. value()
    // also gives false for an absent key, so the first two checks hold whether a flag is cleared
    // or removed.
    const auto &phases = controller->viewAppearanceState();
    EXPECT_FALSE(phases.value(KRViewWillAppear));
    EXPECT_FALSE(phases.value(KRViewDidAppear));
    EXPECT_TRUE(phases.value(KRViewWillDisappear));
    EXPECT_TRUE(phases.value(KRViewDidDisappear));
}

TEST_F(KRViewControllerTest, RotationAndCellOffsetFollowTheIdiom)
{
    auto controller = std::make_shared<KRViewController>();
    platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
    // The masks have one bit per orientation number: 2 is the bit for orientation 1 alone, while
    // the tablet's 30 is 2 + 4 + 8 + 16, the bits for 1 to 4.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(controller->shouldAutorotate());
    EXPECT_EQ(KRTableView::defaultCellOffset(), 9);
    // An unspecified idiom falls back to the phone offset, so of these three idioms just Pad
    // widens it.
    platform::Device::current().setUserInterfaceIdiom(Idiom::Unspecified);
    EXPECT_EQ(KRTableView::defaultCellOffset(), 9);
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 30u);
    EXPECT_TRUE(controller->shouldAutorotate());
    // A new table takes its own offset from the default in force, so the idiom has to be set
    // before the table is made.
    EXPECT_EQ(KRTableView().cellOffset(), 30);
}

TEST_F(KRViewControllerTest, CustomNavigationItemTakesTheTitleOfItsFirstRead)
{
    auto controller = std::make_shared<KRViewController>();
    // The title must be set before the first read, because that read creates the item and copies
    // the title into it. The second read returns the same pointer, still titled "Printers" after
    // the controller became "Later".
    controller->setTitle(QStringLiteral("Printers"));
    KRNavigationItem *item = controller->customNavigationItem();
    controller->setTitle(QStringLiteral("Later"));
    EXPECT_EQ(controller->customNavigationItem(), item);
    EXPECT_EQ(item->title(), QStringLiteral("Printers"));
    EXPECT_EQ(controller->popoverContentSize(), QSizeF(320, 420));
}

TEST_F(KRViewControllerTest, GroupedTableSitsInsetByTheCellOffset)
{
    // The table loses the offset on both sides and keeps its full height. On Pad it starts at x =
    // 30 and is 60 narrower than the container; on Phone it starts at 9 and is 18 narrower.
    for (auto [idiom, offset] : { std::pair { Idiom::Pad, 30.0 }, std::pair { Idiom::Phone, 9.0 } }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        auto controller = std::make_shared<KRTableViewController>(1);
        platform::ui::View *container = controller->view();
        ASSERT_NE(controller->internalTableView(), nullptr);
        EXPECT_EQ(controller->tableView(), controller->internalTableView());
        EXPECT_EQ(controller->internalTableView()->superview(), container);
        EXPECT_EQ(controller->internalTableView()->frame(), container->bounds().adjusted(offset, 0, -offset, 0));
    }
    // The loop left the idiom at Phone, yet style 0 gets no 9-point inset: its table has the fixed
    // starting frame.
    auto plain = std::make_shared<KRTableViewController>(0);
    EXPECT_EQ(plain->tableView()->frame(), QRectF(0, 0, 320, 460));
}

TEST_F(KRViewControllerTest, CollectionControllerRecordsEveryPhaseEverEntered)
{
    auto builder = std::make_shared<RecordingCollectionBuilder>();
    MPUIManager::sharedManager().setDefaultUIBuilder(builder);
    auto controller = std::make_shared<KRCollectionViewController>();
    // Called for its side effect: loading the view creates the collection view and passes it to
    // the builder.
    controller->view();
    EXPECT_EQ(builder->collections, 1);
    controller->viewWillAppear(false);
    controller->viewDidAppear(false);
    controller->viewWillDisappear(false);
    controller->viewDidDisappear(false);
    // Unlike KRViewController, which switches the appear flags off again on disappearing, this
    // class leaves them on, so all four are true after one round.
    for (int phase : { KRViewWillAppear, KRViewDidAppear, KRViewWillDisappear, KRViewDidDisappear })
        EXPECT_TRUE(controller->viewAppearanceState().value(phase)) << phase;
    platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(1));
}

TEST_F(KRViewControllerTest, ForcedRotationFollowsTheStatusBarWhileSet)
{
    auto controller = std::make_shared<KRViewController>();
    auto &application = platform::ui::Application::shared();
    // Set before forcing is switched on, to show that the switch applies the current orientation
    // at once rather than waiting for the next change.
    application.setStatusBarOrientation(4);
    controller->setForceInterfaceOrientationRotation(true);
    // Read while the orientation is still 4, since the function answers for the status bar as it
    // is at the time of the call.
    const QTransform left = ViewControllerUIAdditions::transformForStatusBarOrientation();
    EXPECT_EQ(controller->view()->transform(), left);
    application.setStatusBarOrientation(1);
    EXPECT_EQ(controller->view()->transform(), QTransform());
    // With forcing off, the change to 4 must leave the view at the identity transform it got from
    // orientation 1.
    controller->setForceInterfaceOrientationRotation(false);
    application.setStatusBarOrientation(4);
    EXPECT_EQ(controller->view()->transform(), QTransform());
    // The fixture's TearDown does not cover the status bar, so the test puts it back upright
    // itself.
    application.setStatusBarOrientation(1);
}

TEST_F(KRViewControllerTest, KeyboardHandlersHearOnlyWhileSubscribed)
{
    struct Typing : KRViewController
    {
        void keyboardWillShow(const QVariantMap &) override { log << "willShow"; }
        void keyboardDidHide(const QVariantMap &) override { log << "didHide"; }
        QStringList log;
    };
    auto controller = std::make_shared<Typing>();
    auto &center = platform::NotificationCenter::defaultCenter();
    controller->subscribeForKeyboardNotifications();
    controller->subscribeForKeyboardNotifications(); // once, not twice
    // Posted straight to the center by name, without the platform keyboard, so this covers the
    // subscription alone. The third post, after unsubscribing, must add nothing to the log.
    center.postNotificationName(QStringLiteral("UIKeyboardWillShowNotification"));
    center.postNotificationName(QStringLiteral("UIKeyboardDidHideNotification"));
    controller->unsubsribeFromKeyboardNotifications();
    center.postNotificationName(QStringLiteral("UIKeyboardWillShowNotification"));
    EXPECT_EQ(controller->log, (QStringList { "willShow", "didHide" }));
    controller.reset(); // and a destroyed controller is not called
    center.postNotificationName(QStringLiteral("UIKeyboardWillShowNotification"));
}

TEST_F(KRViewControllerTest, KeyboardHandlersHearThePlatformKeyboardWithItsEndFrame)
{
    struct Typing : KRViewController
    {
        void keyboardWillShow(const QVariantMap &info) override { log << "willShow" << frameHeight(info); }
        void keyboardDidShow(const QVariantMap &) override { log << "didShow"; }
        void keyboardWillHide(const QVariantMap &) override { log << "willHide"; }
        void keyboardDidHide(const QVariantMap &) override { log << "didHide"; }
        // Takes the rectangle the keyboard will end at and formats its height. QString::number
        // drops trailing zeros, so 216.0 is logged as "216".
        static QString frameHeight(const QVariantMap &info)
        {
            return QString::number(info.value(platform::ui::KeyboardFrameEndUserInfoKey).toRectF().height());
        }
        QStringList log;
    };
    auto controller = std::make_shared<Typing>();
    controller->subscribeForKeyboardNotifications();
    // Nothing advances a clock between these calls and the check, so the will and did
    // notifications for both moves must have arrived by the time hide() returns.
    platform::ui::Keyboard::show(216);
    platform::ui::Keyboard::hide();
    controller->unsubsribeFromKeyboardNotifications();
    EXPECT_EQ(controller->log, (QStringList { "willShow", "216", "didShow", "willHide", "didHide" }));
}

namespace {

// A screen that turns with the device whatever the idiom, holding base controllers.
class TurningHolder : public platform::ui::ViewController
{
public:
    unsigned supportedInterfaceOrientations() const override { return 30; }
};

// Adds nothing to KRUITest; it gives the turn tests a suite name of their own with the same window
// and manual clock.
class KRBaseControllerTurnTest : public KRUITest
{
};

} // namespace

TEST_F(KRBaseControllerTurnTest, PhonesRefuseATurnTabletsTurnAndPhoneBarButtonsFollowATurnTheyAreIn)
{
    // On a phone a base controller on top keeps the interface upright.
    window->setRootViewController(std::make_shared<KRViewController>());
    // Animations run on the manual clock, so settle() is needed to carry a turn to its end. The
    // window must still measure 375 by 667, as the fixture made it.
    turnDevice(3);
    settle();
    EXPECT_EQ(platform::ui::Application::shared().statusBarOrientation(), 1);
    EXPECT_EQ(window->bounds().size(), QSizeF(375, 667));

    // Inside a screen that turns, their bar buttons take the landscape metrics.
    turnDevice(1);
    MPUIManager::sharedManager().setDefaultUIBuilder(std::make_shared<KRUIBuilder>());
    auto holder = std::make_shared<TurningHolder>();
    const std::vector<std::shared_ptr<platform::ui::ViewController>> screens { std::make_shared<KRViewController>(),
        std::make_shared<KRTableViewController>(0), std::make_shared<KRCollectionViewController>() };
    std::vector<std::shared_ptr<KRBarButtonItem>> buttons;
    // A screen needs both steps to take part in a turn: becoming a child of the holder and having
    // its view in the holder's view. Its button goes on its own navigation item, and the vector
    // keeps a handle for reading the metrics later.
    for (const auto &screen : screens) {
        holder->addChildViewController(screen);
        holder->view()->addSubview(screen->view());
        buttons.push_back(std::make_shared<KRBarButtonItem>());
        screen->navigationItem()->setRightBarButtonItem(buttons.back());
    }
    window->setRootViewController(holder);
    for (const auto &button : buttons)
        EXPECT_EQ(button->barMetrics(), 0);
    // The metrics are read before settle(), so they have to switch as the turn starts and not when
    // its animation ends.
    turnDevice(3);
    for (const auto &button : buttons)
        EXPECT_EQ(button->barMetrics(), 1);
    settle();

    // On a tablet the base controller turns with the device and fills the turned window.
    turnDevice(1);
    settle();
    // Changed once the device is upright again and before the tablet controller exists. The screen
    // size stays as it was, so a turn to 4 swaps 375 by 667 into 667 by 375.
    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    auto tablet = std::make_shared<KRViewController>();
    window->setRootViewController(tablet);
    turnDevice(4);
    settle();
    EXPECT_EQ(platform::ui::Application::shared().statusBarOrientation(), 4);
    EXPECT_EQ(tablet->view()->frame(), QRectF(0, 0, 667, 375));
}

namespace {

class KRBaseControllerPopoverTest : public KRUITest
{
protected:
    void SetUp() override
    {
        // The base SetUp comes first because it creates the window and sets the Phone idiom, which
        // the next lines override.
        KRUITest::SetUp();
        platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
        window->setFrame(QRectF(0, 0, 1024, 768));
    }
    // The size the content's view gets in the application's popover.
    QSizeF shownSize(
        const std::shared_ptr<platform::ui::ViewController> &content, platform::ui::ViewController *measured = nullptr)
    {
        KRPopoverController popover(content);
        popover.presentPopoverFromRect(QRectF(500, 40, 40, 40), window.get(), platform::ui::PopoverArrowAny, false);
        // Flushes pending layout, so the frame read next is the one the popover settled on. A
        // caller passes measured to read a controller nested inside the content; null means the
        // content itself.
        window->layoutIfNeeded();
        const QSizeF size = (measured ? measured : content.get())->view()->frame().size();
        // The popover is local to this call, so it is dismissed before going out of scope and the
        // next call starts without one on screen.
        popover.dismissPopoverAnimated(false);
        return size;
    }
};

} // namespace

TEST_F(KRBaseControllerPopoverTest, PopoversShowBaseControllersAt320By420AndFormSheetsKeepTheirSize)
{
    EXPECT_EQ(shownSize(std::make_shared<KRViewController>()), QSizeF(320, 420));
    EXPECT_EQ(shownSize(std::make_shared<KRTableViewController>(1)), QSizeF(320, 420));
    // In a navigation stack the top screen keeps its size under the bar.
    auto table = std::make_shared<KRTableViewController>(0);
    auto stack = std::make_shared<KRNavigationController>(table);
    EXPECT_EQ(shownSize(stack, table.get()), QSizeF(320, 420));
    // The bar's height is added on top of the screen's 420 rather than taken from it. The stack's
    // view keeps its size after the popover is dismissed, so it can still be read here.
    EXPECT_EQ(stack->view()->frame().size(), QSizeF(320, 420 + stack->navigationBar()->frame().height()));
    // A size the screen prefers wins.
    auto preferring = std::make_shared<KRViewController>();
    preferring->setPreferredContentSize(QSizeF(300, 200));
    EXPECT_EQ(shownSize(preferring), QSizeF(300, 200));

    auto root = std::make_shared<KRViewController>();
    window->setRootViewController(root);
    auto sheet = std::make_shared<KRViewController>();
    sheet->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    root->presentViewController(sheet, false);
    // The 320 by 420 popover size must not leak into other presentation styles: a form sheet keeps
    // its own 540 by 620.
    EXPECT_EQ(sheet->view()->frame().size(), QSizeF(540, 620));
    root->dismissViewControllerAnimated(false);
}
