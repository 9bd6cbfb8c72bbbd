/*
 * Checks when the rating dialog appears and what its answers leave behind. The manager compares a
 * counter with a trigger, both stored in the user defaults, and shows the dialog once the counter
 * has reached the trigger. The answer sets a state (1 for rating, 2 for later, 3 for no thanks),
 * moves the trigger and is told to the delegate. SetUp removes the stored keys so that a new
 * manager begins with first-launch values, and records URLs in place of opening them. Minimizing
 * the application while the dialog is up also counts as an answer.
 */
#include "SettingsUIFixture.h"
#include "ui/DesktopSession.h"

#include "Sources/settings/KRRateApplicationManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Application.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

namespace {

struct RateAppDelegateRecorder : KRRateApplicationManagerDelegate
{
    void rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state) override
    {
        states << state;
        // Read inside the callback, so the test sees what the manager offers at that moment and
        // not what is left afterwards.
        userInfo = manager->userInfo();
    }
    QList<int> states;
    QVariantMap userInfo;
};

class KRRateApplicationManagerTest : public SettingsUITest
{
protected:
    void SetUp() override
    {
        SettingsUITest::SetUp();
        // A manager takes its values from these keys when it is built, so leftovers from an
        // earlier test would shift the first-launch numbers.
        for (const QString &key : {KRRateApplicationManager::StateKey, KRRateApplicationManager::CounterKey,
                 KRRateApplicationManager::TriggerCounterKey})
            defaults().removeObjectForKey(key);
        defaults().setObject(QStringLiteral("https://orvio.example/store/orvio"), KRRateApplicationManager::AppStoreURLKey);
        platform::ui::Application::shared().setUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures the fixture and has to go before the fixture does.
        platform::ui::Application::shared().setUrlOpener(nullptr);
        SettingsUITest::TearDown();
    }
    static platform::UserDefaults &defaults() { return platform::UserDefaults::standard(); }
    // Gives the last of the visible alerts, or null when there is none, so tests assert on it
    // before tapping.
    static platform::ui::AlertView *shownAlert()
    {
        const auto alerts = platform::ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    QStringList opened;
};

TEST_F(KRRateApplicationManagerTest, FirstLaunchAsksAfterOneSuccessfulPrint)
{
    KRRateApplicationManager manager;
    EXPECT_EQ(manager.state(), 0);
    EXPECT_EQ(manager.counter(), 0);
    EXPECT_EQ(manager.triggerCounter(), 1);
    // The key was removed in SetUp, so finding 1 here shows that the constructor writes the
    // starting trigger back.
    EXPECT_EQ(defaults().integerForKey(KRRateApplicationManager::TriggerCounterKey), 1);

    RateAppDelegateRecorder delegate;
    // The counter is 0 and the trigger 1, so the dialog isn't due yet. One increment makes them
    // equal, and that is enough.
    EXPECT_FALSE(manager.showRateApplicationDialogIfRequired(&delegate));
    manager.incrementCounter();
    EXPECT_TRUE(manager.showRateApplicationDialogIfRequired(&delegate, {{QStringLiteral("result"), 7}}));
    platform::ui::AlertView *alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert, manager.alertView());
    EXPECT_EQ(alert->title(), platform::localizedString(QStringLiteral("cRateNQOrvio")));
    EXPECT_EQ(alert->buttonTitleAtIndex(0), platform::localizedString(QStringLiteral("cRateAppNoThanks")));
    EXPECT_EQ(alert->buttonTitleAtIndex(1), platform::localizedString(QStringLiteral("cRateNQOrvio")));
    EXPECT_EQ(alert->buttonTitleAtIndex(2), platform::localizedString(QStringLiteral("cRateAppLater")));
    EXPECT_TRUE(screens().contains(QStringLiteral("/app-rate")));

    // Button 0 is "no thanks", which gives state 3 and moves the trigger to kNeverTrigger. The map
    // passed with the request must reach the delegate unchanged.
    alert->tapButton(0);
    EXPECT_EQ(delegate.states, QList<int>{3});
    EXPECT_EQ(delegate.userInfo.value(QStringLiteral("result")).toInt(), 7);
    EXPECT_EQ(manager.triggerCounter(), KRRateApplicationManager::kNeverTrigger);
    // The manager lets go of the delegate once it has been told. The recorder is a local object
    // that is destroyed before the manager.
    EXPECT_EQ(manager.delegate(), nullptr);
}

TEST_F(KRRateApplicationManagerTest, LaterMovesTheTriggerAlongTheTable)
{
    struct Case
    {
        // "Later" moves the trigger from 1 to 3, from 3 to 5, and then keeps it at 5. Stored
        // values off that path, such as 2 or -1, end in kNeverTrigger.
        qint64 storedTrigger;
        qint64 nextTrigger;
    };
    const Case cases[] = {
        {1, 3},
        {3, 5},
        {5, 5},
        {2, KRRateApplicationManager::kNeverTrigger},
        {4, KRRateApplicationManager::kNeverTrigger},
        {6, KRRateApplicationManager::kNeverTrigger},
        {-1, KRRateApplicationManager::kNeverTrigger},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storedTrigger);
        defaults().setInteger(c.storedTrigger, KRRateApplicationManager::TriggerCounterKey);
        // Setting the counter equal to the trigger makes the dialog due at once. For the trigger
        // -1 a counter of 0 is already past it.
        defaults().setInteger(c.storedTrigger < 0 ? 0 : c.storedTrigger, KRRateApplicationManager::CounterKey);
        // Built after the defaults are written, since it reads them on construction.
        KRRateApplicationManager manager;
        RateAppDelegateRecorder delegate;
        ASSERT_TRUE(manager.showRateApplicationDialogIfRequired(&delegate));
        ASSERT_NE(shownAlert(), nullptr);
        shownAlert()->tapButton(2);
        EXPECT_EQ(delegate.states, QList<int>{2});
        EXPECT_EQ(manager.triggerCounter(), c.nextTrigger);
        // The count starts over, so after a "later" at trigger 1 it takes three further increments
        // to reach 3.
        EXPECT_EQ(manager.counter(), 0);
        EXPECT_EQ(defaults().integerForKey(KRRateApplicationManager::StateKey), 2);
        // The stored trigger must match the live one, because the next manager to be built starts
        // from the stored value.
        EXPECT_EQ(defaults().integerForKey(KRRateApplicationManager::TriggerCounterKey), c.nextTrigger);
    }
}

// Minimizing the application while asked counts as "later", told when it comes back.
TEST_F(KRRateApplicationManagerTest, LeavingWhileAskedCountsAsLaterAndIsToldOnReturn)
{
    DesktopSession desktop;
    KRRateApplicationManager manager;
    manager.incrementCounter();
    RateAppDelegateRecorder delegate;
    ASSERT_TRUE(manager.showRateApplicationDialogIfRequired(&delegate));
    ASSERT_TRUE(desktop.moveFocusAwayAndBack());
    EXPECT_NE(manager.alertView(), nullptr) << "a focus change is no leaving";
    ASSERT_TRUE(desktop.minimize());
    // Minimizing closes the dialog and settles the outcome straight away, with state 2 and the
    // trigger moved from 1 to 3. Just the call to the delegate waits for the return.
    EXPECT_EQ(manager.alertView(), nullptr);
    EXPECT_TRUE(delegate.states.isEmpty());
    EXPECT_EQ(manager.state(), 2);
    EXPECT_EQ(manager.triggerCounter(), 3);
    ASSERT_TRUE(desktop.restore());
    EXPECT_EQ(delegate.states, QList<int>{2});
    // Observers are gone: another round trip tells nothing.
    ASSERT_TRUE(desktop.minimize());
    ASSERT_TRUE(desktop.restore());
    EXPECT_EQ(delegate.states, QList<int>{2});
}

// The store page opens in the desktop's browser: handed over, it has been shown, and the rating
// is told at once, not on some later return of the focus.
TEST_F(KRRateApplicationManagerTest, RatingOpensTheStoreAndReportsOnceItIsHandedOver)
{
    DesktopSession desktop;
    KRRateApplicationManager manager;
    manager.incrementCounter();
    RateAppDelegateRecorder delegate;
    ASSERT_TRUE(manager.showRateApplicationDialogIfRequired(&delegate));
    // Button 1 rates. The opener from SetUp returns true, which counts as a successful hand-over,
    // so the delegate hears state 1 with no change of focus or window in between.
    shownAlert()->tapButton(1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://orvio.example/store/orvio")});
    EXPECT_EQ(delegate.states, QList<int>{1});
    EXPECT_EQ(manager.state(), 1);
    EXPECT_EQ(manager.triggerCounter(), KRRateApplicationManager::kNeverTrigger);
    // Told once.
    ASSERT_TRUE(desktop.moveFocusAwayAndBack());
    ASSERT_TRUE(desktop.minimize());
    ASSERT_TRUE(desktop.restore());
    // The whole list is compared, so a second report after the focus change or the minimizing
    // would show up here.
    EXPECT_EQ(delegate.states, QList<int>{1});
}

TEST_F(KRRateApplicationManagerTest, BelowTheTriggerKeepsTheEarlierDelegate)
{
    KRRateApplicationManager manager;
    RateAppDelegateRecorder first;
    RateAppDelegateRecorder second;
    manager.setDelegate(&first);
    // The counter is 0 and the trigger 1, so the request is refused. A refused request must not
    // put its own delegate in place of the one already set.
    EXPECT_FALSE(manager.showRateApplicationDialogIfRequired(&second));
    EXPECT_EQ(manager.delegate(), &first);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(KRRateApplicationManagerTest, ResetRemovesTheKeysAndStartsAtTriggerOne)
{
    // Uses the shared manager instead of a local one, as the reset below has to act on an instance
    // that lives on.
    KRRateApplicationManager *manager = KRRateApplicationManager::sharedRateAppManager();
    manager->incrementCounter();
    RateAppDelegateRecorder delegate;
    ASSERT_TRUE(manager->showRateApplicationDialogIfRequired(&delegate));
    shownAlert()->tapButton(0);
    // Confirms that the trigger has really left its starting value; otherwise finding 1 after the
    // reset would prove nothing.
    ASSERT_EQ(manager->triggerCounter(), KRRateApplicationManager::kNeverTrigger);

    // Classes that take part in the reset are listed by name as strings, so renaming the class
    // means changing its entry as well.
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("KRRateApplicationManager")));
    KRResetAppDataHandler::resetAppData();
    // The same pointer is read after the reset, so the live instance has to return to its first
    // values along with the stored ones. The trigger key is back with the value 1, just as after a
    // first launch.
    EXPECT_EQ(manager->state(), 0);
    EXPECT_EQ(manager->counter(), 0);
    EXPECT_EQ(manager->triggerCounter(), 1);
    EXPECT_EQ(defaults().integerForKey(KRRateApplicationManager::TriggerCounterKey), 1);
}

} // namespace
