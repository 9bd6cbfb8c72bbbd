/*
 * Works the parental control screen as a user would: turning switches, typing PINs and watching
 * which sections appear. With the lock off the screen opens on its switch, and switching on leads
 * to choosing a PIN; with the lock on it stays empty until the right PIN is typed. The screen acts
 * on the shared restrictions manager, so the tests prepare the lock there and read the results
 * back from it. Screen reports and the detail text of the settings row are checked alongside.
 * Presentations and timers need settle and advance between steps.
 */
#include "SettingsUIFixture.h"

#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/MPSwitchControlCell.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

// Puts the screen into a navigation controller in the fixture's window and restores the window
// afterwards.
class KRRestrictionsViewControllerTest : public SettingsUITest
{
protected:
    // The lock has to be set up before this call, because the screen decides on opening whether to
    // ask for a PIN. Both the fixture and the caller hold references to what is shown.
    std::shared_ptr<KRRestrictionsViewController> showScreen()
    {
        auto screen = std::make_shared<KRRestrictionsViewController>();
        navigation = std::make_shared<KRNavigationController>(screen);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
        return screen;
    }
    // As the user turns a switch.
    static void turn(KRSwitchTableViewSectionElement *element, bool on)
    {
        element->switchControlCell()->setSwitchControlState(on);
        element->switchControlCell()->switchControlView()->sendActionsForControlEvents(
            platform::ui::Control::ValueChanged);
    }
    // Builds a new row section for each call, so the text reflects the lock at that moment and not
    // a cell made earlier.
    static QString rowDetail()
    {
        KRParentalControlTableViewSection row;
        return row.cellForRowIndex(0, nullptr)->detailTextLabel()->text();
    }
    void TearDown() override
    {
        // The window gets its original controller back before the navigation is released, and the
        // base class tears down last, once nothing of this screen is on display.
        window->setRootViewController(host);
        navigation.reset();
        SettingsUITest::TearDown();
    }

    // Kept as a member so that the navigation outlives showScreen; tests that check a screen's
    // removal reset it themselves.
    std::shared_ptr<KRNavigationController> navigation;
};

} // namespace

TEST_F(KRRestrictionsViewControllerTest, LockOffOpensOnTheSwitchAndSetsUpAPin)
{
    // Read before the screen opens, as the counterpart to the "on" text at the end of the test.
    EXPECT_EQ(rowDetail(), platform::localizedString(QStringLiteral("c2SidedOff")));
    auto screen = showScreen();
    EXPECT_EQ(screens(), QStringList { "/settings/parental-control/password" });
    ASSERT_EQ(screen->sections().size(), 1);
    EXPECT_EQ(screen->sections()[0].get(), screen->enableSection());
    EXPECT_FALSE(screen->enableSection()->state());
    EXPECT_FALSE(screen->validatePinViewController()->isPresented());

    turn(screen->enableSection()->switchElement(), true);
    KRSetupPinViewController *setup = screen->setupPinViewController();
    ASSERT_TRUE(setup->isPresented());
    EXPECT_TRUE(screen->enableSection()->isStateLocked());
    EXPECT_EQ(screens().last(), "/settings/parental-control/on/password");
    settle();
    // The manager is still off here, so an update that simply copied its state would flip the
    // switch back. The locked state prevents that until the PIN is settled.
    screen->enableSection()->update();
    EXPECT_TRUE(screen->enableSection()->state()) << "the switch stays on while the PIN is chosen";

    // The PIN is typed twice, to choose and to confirm. Time has to advance in between before the
    // view takes the second entry.
    type(setup->pinView(), QStringLiteral("4321"));
    advance(1);
    settle();
    type(setup->pinView(), QStringLiteral("4321"));
    settle();
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    EXPECT_TRUE(manager.areRestrictionsEnabled());
    EXPECT_TRUE(manager.checkPasscode(QStringLiteral("4321")));
    EXPECT_FALSE(setup->isPresented());
    // One section has become two: the switch and, now that the lock is on, the list of areas.
    ASSERT_EQ(screen->sections().size(), 2);
    EXPECT_EQ(screen->areasSection()->numberOfRows(), 1u);
    EXPECT_EQ(screens().last(), "/settings/parental-control/detail");
    EXPECT_EQ(rowDetail(), platform::localizedString(QStringLiteral("c2SidedOn")));
}

TEST_F(KRRestrictionsViewControllerTest, LeavingDuringSetupLeavesTheLockOff)
{
    auto screen = showScreen();
    turn(screen->enableSection()->switchElement(), true);
    ASSERT_TRUE(screen->setupPinViewController()->isPresented());
    // Two of four digits leave the entry unfinished, so the setup is still open when the switch is
    // turned back.
    type(screen->setupPinViewController()->pinView(), QStringLiteral("12"));

    turn(screen->enableSection()->switchElement(), false);
    settle();
    EXPECT_FALSE(screen->setupPinViewController()->isPresented());
    // The switch must be released too, or it would go on ignoring the real state of the lock.
    EXPECT_FALSE(screen->enableSection()->isStateLocked());
    EXPECT_FALSE(KRRestrictionsManager::sharedRestrictionsManager().areRestrictionsEnabled());

    // Window, navigation and the local pointer each hold on to the screen. All three let go, so
    // the check that follows also covers what happens on its destruction.
    window->setRootViewController(host);
    navigation.reset();
    screen.reset();
    EXPECT_FALSE(KRRestrictionsManager::sharedRestrictionsManager().areRestrictionsEnabled());
    EXPECT_EQ(rowDetail(), platform::localizedString(QStringLiteral("c2SidedOff")));
}

TEST_F(KRRestrictionsViewControllerTest, LockOnOpensEmptyBehindThePin)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("7777")));
    // Set in advance so that the area switch has to show true, which differs from the default for
    // a new area.
    manager.restrictionAreaWithName(QStringLiteral("Web"))->setPasscodeRequired(true);
    auto screen = showScreen();
    EXPECT_EQ(screens(), QStringList { "/settings/parental-control" });
    // Before the PIN is accepted there is neither the switch nor the area list, so nothing can be
    // changed behind the prompt.
    EXPECT_TRUE(screen->sections().isEmpty());
    KRRestrictionsValidatePinViewController *validate = screen->validatePinViewController();
    ASSERT_TRUE(validate->isPresented());

    type(validate->pinView(), QStringLiteral("7778"));
    EXPECT_TRUE(screen->sections().isEmpty()) << "a wrong PIN keeps it closed";
    EXPECT_TRUE(validate->isPresented());

    // Typed straight after the wrong 7778 with no deletion in between, so the refused entry must
    // have been cleared from the PIN view.
    type(validate->pinView(), QStringLiteral("7777"));
    settle();
    EXPECT_FALSE(validate->isPresented());
    ASSERT_EQ(screen->sections().size(), 2);
    EXPECT_TRUE(screen->enableSection()->state());
    auto areas = screen->areasSection()->elements();
    ASSERT_EQ(areas.size(), 1);
    // The cast is unchecked and relies on the areas section holding elements of this type.
    auto *web = static_cast<KRRestrictionAreaTableViewSectionElement *>(areas[0].get());
    EXPECT_EQ(web->title(), platform::localizedString(QStringLiteral("cWeb")));
    EXPECT_TRUE(web->state());
    EXPECT_EQ(screens().last(), "/settings/parental-control/detail");
    // Section 1 is the area list, after the switch in section 0. The cast gives null for another
    // view class, which the next line catches.
    auto *header = qobject_cast<KRViewWithLabel *>(screen->viewForHeaderInSection(screen->tableView(), 1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textLabel()->text(), platform::localizedString(QStringLiteral("cRequestPassword")));
    EXPECT_EQ(header->textLabel()->textAlignment(), platform::ui::TextAlignment::Center);
    // The header was requested directly and not by the table, so the test deletes it itself.
    delete header;

    // The area switch goes to the lock.
    turn(web, false);
    EXPECT_FALSE(manager.restrictionAreaWithName(QStringLiteral("Web"))->isPasscodeRequired());
}

// One visit to the screen goes through on, off and on again with a different PIN, starting from an
// area that required it.
TEST_F(KRRestrictionsViewControllerTest, SwitchingOffAndOnAgainForgetsTheAreas)
{
    auto &manager = KRRestrictionsManager::sharedRestrictionsManager();
    ASSERT_TRUE(manager.enableRestrictionsWithPasscode(QStringLiteral("1357")));
    manager.restrictionAreaWithName(QStringLiteral("Web"))->setPasscodeRequired(true);
    auto screen = showScreen();
    type(screen->validatePinViewController()->pinView(), QStringLiteral("1357"));
    settle();

    turn(screen->enableSection()->switchElement(), false);
    settle();
    EXPECT_FALSE(manager.areRestrictionsEnabled());
    // The area list leaves together with the lock, and only the switch remains.
    ASSERT_EQ(screen->sections().size(), 1);
    EXPECT_EQ(rowDetail(), platform::localizedString(QStringLiteral("c2SidedOff")));

    turn(screen->enableSection()->switchElement(), true);
    // The new PIN differs from 1357, so setup runs from the start instead of asking for the old
    // one.
    type(screen->setupPinViewController()->pinView(), QStringLiteral("2468"));
    advance(1);
    settle();
    type(screen->setupPinViewController()->pinView(), QStringLiteral("2468"));
    settle();
    ASSERT_TRUE(manager.areRestrictionsEnabled());
    ASSERT_EQ(screen->sections().size(), 2);
    auto areas = screen->areasSection()->elements();
    ASSERT_EQ(areas.size(), 1);
    // The switch and the manager are checked separately: both must have dropped the earlier
    // requirement, or the screen would show something other than what is stored.
    EXPECT_FALSE(static_cast<KRSwitchTableViewSectionElement *>(areas[0].get())->state());
    EXPECT_FALSE(manager.restrictionAreaWithName(QStringLiteral("Web"))->isPasscodeRequired());
}
