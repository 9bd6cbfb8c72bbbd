/*
 * Drives the diagnostics consent screen in its two roles: with a delegate it is part of the
 * welcome flow and proposes sending, without one it belongs to the settings and shows the current
 * state. Row 0 means send and row 1 means don't send. In the settings a selection takes effect at
 * once, while the welcome tests finish through Done or closeScreen. The outcome is read from the
 * recording analytics backend, whose lines show the order in which the tracker was started or
 * stopped and the choice was reported.
 */
#include "SettingsUIFixture.h"

#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRGANTracker.h"
#include "Sources/settings/KRInformationViewControllerBase.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QFile>

namespace {

// Handing this delegate to the screen is what puts it in the welcome role; the counter shows that
// closing asks for dismissal exactly once.
struct ConsentDelegate : KRDiagnosticViewControllerDelegate
{
    int dismissals = 0;
    void diagnosticViewControllerShouldDismiss(platform::ui::ViewController *) override { ++dismissals; }
};

class KRDiagnosticViewControllerTest : public SettingsUITest
{
protected:
    // Puts the screen on display inside its own navigation controller. The factory hands back a
    // more general pointer, so the cast relies on it having built a KRNavigationController. The
    // returned raw pointer is owned by the navigation stack and stays valid only while
    // `navigation` keeps the screen.
    KRDiagnosticViewController *show(KRDiagnosticViewControllerDelegate *delegate)
    {
        navigation = std::static_pointer_cast<KRNavigationController>(
            KRDiagnosticViewController::diagnosticViewControllerWithDelegate(delegate));
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        settle();
        return static_cast<KRDiagnosticViewController *>(navigation->topViewController());
    }
    // Calls the table's selection handler directly, as a tap on the row would, without needing the
    // cell to be on display.
    static void choose(KRDiagnosticViewController *screen, int row)
    {
        screen->didSelectRowAtIndexPath(screen->tableView(), platform::ui::IndexPath::forRow(row, 0));
    }
    // Screen hits are left out because showing or leaving a screen adds them at points the consent
    // tests don't care about; starts, stops and events remain in their recorded order.
    QStringList consentLines() const
    {
        QStringList out;
        for (const QString &line : analytics->lines())
            if (!line.startsWith(QLatin1String("screen ")))
                out << line;
        return out;
    }
    void TearDown() override
    {
        // The window gets the fixture's host back before the navigation controller is released, so
        // the base class tears down the same root it set up.
        window->setRootViewController(host);
        navigation.reset();
        SettingsUITest::TearDown();
    }

    std::shared_ptr<KRNavigationController> navigation;
};

} // namespace

TEST_F(KRDiagnosticViewControllerTest, WelcomeWithTheProposedChoiceSendsUnderWelcome)
{
    // The backend is off, yet the screen must show sending as chosen: the welcome role displays a
    // proposal, not the state.
    analytics->enabled = false;
    ConsentDelegate delegate;
    KRDiagnosticViewController *screen = show(&delegate);
    EXPECT_TRUE(screen->isWelcomeDiagnostic());
    EXPECT_TRUE(screen->isGANTrakingEnabled()) << "the welcome role proposes sending";
    EXPECT_EQ(screens(), QStringList { "/settings/diagnostics" });
    auto done = screen->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    done->action()(done.get());
    // The start has to come before the event, since a tracker that is still off would not send the
    // user's choice.
    EXPECT_EQ(consentLines(),
        (QStringList { "start " + KRGANTracker::phonePropertyIdentifier(), "event Welcome/Diagnostics/Send" }));
    EXPECT_EQ(delegate.dismissals, 1);
}

TEST_F(KRDiagnosticViewControllerTest, CheckMarkFollowsTheChoice)
{
    analytics->enabled = false;
    KRDiagnosticViewController *screen = show(nullptr);
    EXPECT_FALSE(screen->isWelcomeDiagnostic());
    EXPECT_FALSE(screen->isGANTrakingEnabled()) << "the settings role shows the current state";
    // Reads the check mark from the cell's accessory view, on a cell requested anew each time, so
    // the answer reflects the present choice and not an older cell.
    auto checked = [&](int row) {
        auto *cell = screen->cellForRowAtIndexPath(screen->tableView(), platform::ui::IndexPath::forRow(row, 0));
        const bool shown = cell->accessoryView() != nullptr;
        // A cell asked for directly is the caller's until a table takes it.
        if (!cell->superview())
            delete cell;
        return shown;
    };
    EXPECT_FALSE(checked(0));
    EXPECT_TRUE(checked(1));
    choose(screen, 0);
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(checked(1));
    // No Done and no closing was needed: in the settings role the selection alone starts the
    // tracker and reports the choice.
    EXPECT_EQ(consentLines(),
        (QStringList { "start " + KRGANTracker::phonePropertyIdentifier(), "event Settings/Diagnostics/Send" }));
}

TEST_F(KRDiagnosticViewControllerTest, SettingsDontSendIsSentBeforeTheTrackerStopsAndOnlyOnce)
{
    analytics->enabled = true;
    KRDiagnosticViewController *screen = show(nullptr);
    EXPECT_TRUE(screen->isGANTrakingEnabled());
    choose(screen, 1);
    // The order is the reverse of consenting: the refusal is reported while the tracker still
    // runs, because after the stop it would be lost.
    EXPECT_EQ(consentLines(), (QStringList { "event Settings/Diagnostics/Don't Send", "stop" }));
    choose(screen, 1);
    screen->closeScreen();
    EXPECT_EQ(consentLines().size(), 2) << "the same row again applies nothing";
}

TEST_F(KRDiagnosticViewControllerTest, PushedFromTheSettingsHasNoDoneAndAppliesOnGoingBack)
{
    analytics->enabled = false;
    // An ordinary screen sits at the bottom of the stack, so the diagnostics screen is a pushed
    // one with a back button and needs no Done.
    auto settingsRoot = std::make_shared<KRViewController>();
    navigation = std::make_shared<KRNavigationController>(settingsRoot);
    window->setRootViewController(navigation);
    window->layoutIfNeeded();
    auto screen = std::make_shared<KRDiagnosticViewController>();
    navigation->pushViewController(screen, false);
    settle();
    EXPECT_TRUE(screen->hasBackButton());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    screen->didSelectRowAtIndexPath(screen->tableView(), platform::ui::IndexPath::forRow(0, 0));
    // The selection has already been applied once. Emptying the log and switching the backend off
    // again makes the state differ from the choice, so the lines below can only come from going
    // back.
    analytics->clear();
    analytics->enabled = false;
    screen->viewControllerWillGoBack(screen.get());
    EXPECT_EQ(consentLines(),
        (QStringList { "start " + KRGANTracker::phonePropertyIdentifier(), "event Settings/Diagnostics/Send" }));
}

TEST_F(KRDiagnosticViewControllerTest, LearnMorePushesTheInformationScreen)
{
    KRDiagnosticViewController *screen = show(nullptr);
    screen->learnMore();
    settle();
    EXPECT_NE(dynamic_cast<KRiPhoneInformationViewController *>(navigation->topViewController()), nullptr);
    EXPECT_TRUE(screens().contains("/settings/legal-privacy"));
}

TEST_F(KRDiagnosticViewControllerTest, WelcomeDeclineWhileUndecidedStoresTheRefusalAndDropsHeldHits)
{
    // Deliberate: a refusal is a decision kept, so the user is not asked again and held hits go.
    const QString path = platform::StandardPaths::temporaryDirectory() + "/consent-decline.plist";
    // A file left by an earlier run could already hold a decision, and the tracker would then not
    // be undecided.
    QFile::remove(path);
    platform::UserDefaults defaults(path);
    // The real tracker replaces the recorder here, because holding hits back until there is a
    // decision is its work.
    auto tracker = std::make_shared<KRGANTracker>(defaults, std::make_shared<KRGANClient>(defaults));
    KRGATracker::setBackend(tracker);
    KRGATracker::trackScreen(QStringLiteral("/home"));
    // Both preconditions matter: there must be no decision yet and something must be held, or the
    // empty caches at the end would prove nothing.
    ASSERT_FALSE(tracker->isTrackingInitialized());
    ASSERT_FALSE(tracker->GANCache().cachedScreens().isEmpty());

    ConsentDelegate delegate;
    KRDiagnosticViewController *screen = show(&delegate);
    choose(screen, 1);
    screen->closeScreen();
    EXPECT_EQ(delegate.dismissals, 1);
    EXPECT_TRUE(tracker->isTrackingInitialized());
    EXPECT_FALSE(tracker->isTrackingEnabled());
    EXPECT_TRUE(tracker->GANCache().cachedScreens().isEmpty());
    EXPECT_TRUE(tracker->GANCache().cachedEvents().isEmpty()) << "no Don't Send event for an undecided user";
    // Puts the recorder back before `defaults` goes out of scope, so that teardown doesn't report
    // to a tracker built on this test's local objects.
    KRGATracker::setBackend(analytics);
}

TEST_F(KRDiagnosticViewControllerTest, WelcomeRefusalSurvivesALookAtTheInformationScreen)
{
    analytics->enabled = false;
    ConsentDelegate delegate;
    KRDiagnosticViewController *screen = show(&delegate);
    choose(screen, 1);
    screen->learnMore();
    settle();
    ASSERT_NE(navigation->topViewController(), screen);
    // The consent screen stayed in the stack below the information screen, so `screen` is still
    // valid. Coming back must not propose sending afresh.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(screen->isGANTrakingEnabled()) << "the refusal stays chosen";
    auto done = screen->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    done->action()(done.get());
    // The tracker was off and stays off, so the refusal leads to no start, no stop and no event.
    EXPECT_EQ(consentLines(), QStringList()) << "nothing was started";
    EXPECT_EQ(delegate.dismissals, 1);
}

TEST_F(KRDiagnosticViewControllerTest, TheWelcomeFlowGetsThisScreenThroughTheBinding)
{
    ConsentDelegate delegate;
    auto made = std::dynamic_pointer_cast<KRNavigationController>(
        KRAppServicesBinding::diagnosticViewControllerWithDelegate(&delegate));
    ASSERT_NE(made, nullptr);
    auto *consent = dynamic_cast<KRDiagnosticViewController *>(made->topViewController());
    ASSERT_NE(consent, nullptr);
    // The delegate has to arrive unchanged through the binding, since it decides the role and
    // receives the dismissal.
    EXPECT_EQ(consent->delegate(), &delegate);
}
