/*
 * Counts calls to incrementCounter() and asks for a rating once the count reaches a stored
 * trigger. The answer, or leaving the application, becomes a state that sets the next trigger and
 * is written to the user defaults. The delegate passed with the request hears the result once,
 * either after the answer or on return to the foreground. Counter, trigger and state are saved
 * together after each change, so they carry over to the next run.
 */
#include "KRRateApplicationManager.h"

#include "foundation/KRGATracker.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

#include <array>

// Passes the alert's dismissal on to the manager. The manager owns this object, so the plain owner
// pointer stays valid for its lifetime.
class KRRateApplicationManager::AlertDelegate : public platform::ui::AlertViewDelegate
{
public:
    explicit AlertDelegate(KRRateApplicationManager *owner)
        : m_owner(owner)
    {
    }
    void alertViewDidDismissWithButtonIndex(platform::ui::AlertView *, int index) override
    {
        m_owner->alertDidDismissWithButtonIndex(index);
    }

private:
    KRRateApplicationManager *m_owner;
};

namespace {

const bool kRateApplicationManagerRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KRRateApplicationManager"), &KRRateApplicationManager::resetData);
    return true;
}();

} // namespace

KRRateApplicationManager::KRRateApplicationManager()
    : m_alertDelegate(std::make_unique<AlertDelegate>(this))
{
    setupManager();
}

KRRateApplicationManager::~KRRateApplicationManager()
{
    // The connections are tied to the application object rather than to this one, so they must be
    // cut before the captured pointer goes stale.
    stopObservingNotifications();
    dismissAllertView();
}

namespace {

KRRateApplicationManager *&installedRateAppManagerSlot()
{
    static KRRateApplicationManager *installed = nullptr;
    return installed;
}

} // namespace

KRRateApplicationManager *KRRateApplicationManager::sharedRateAppManager()
{
    // An installed manager takes precedence over the built-in one; installing null brings the
    // built-in one back.
    if (KRRateApplicationManager *installed = installedRateAppManagerSlot())
        return installed;
    // Never destroyed: screens may still talk to it while the process ends.
    static KRRateApplicationManager *manager = new KRRateApplicationManager;
    return manager;
}

void KRRateApplicationManager::setSharedRateAppManager(KRRateApplicationManager *manager)
{
    installedRateAppManagerSlot() = manager;
}

platform::ui::AlertView *KRRateApplicationManager::alertView() const
{
    return m_alertView;
}

void KRRateApplicationManager::resetData()
{
    sharedRateAppManager()->resetManager();
}

void KRRateApplicationManager::setupManager()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_state = defaults.integerForKey(StateKey);
    m_counter = defaults.integerForKey(CounterKey);
    m_triggerCounter = defaults.integerForKey(TriggerCounterKey);
    // Zero means that no trigger has been chosen yet; the table then gives 1 as the first.
    if (m_triggerCounter == 0)
        m_triggerCounter = nextTriggerCounter();
    saveState();
}

void KRRateApplicationManager::saveState()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setInteger(m_counter, CounterKey);
    defaults.setInteger(m_triggerCounter, TriggerCounterKey);
    defaults.setInteger(m_state, StateKey);
    defaults.synchronize();
}

void KRRateApplicationManager::resetManager()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(StateKey);
    defaults.removeObjectForKey(CounterKey);
    defaults.removeObjectForKey(TriggerCounterKey);
    defaults.synchronize();
    // Rereads the emptied store, so the fields in memory start over as well and the first trigger
    // is chosen again.
    setupManager();
}

// Uses the current trigger as the index of the next one: 0 gives 1, 1 gives 3, 3 gives 5, and 5
// stays at 5. A value outside 0 to 5 gives kNeverTrigger.
qint64 KRRateApplicationManager::nextTriggerCounter() const
{
    static constexpr std::array<qint64, 6> kRateAppNextTrigger{1, 3, kNeverTrigger, 5, kNeverTrigger, 5};
    if (m_triggerCounter < 0 || m_triggerCounter >= qint64(kRateAppNextTrigger.size()))
        return kNeverTrigger;
    return kRateAppNextTrigger[size_t(m_triggerCounter)];
}

void KRRateApplicationManager::incrementCounter()
{
    ++m_counter;
    saveState();
}

void KRRateApplicationManager::resetCounter()
{
    m_counter = 0;
    saveState();
}

bool KRRateApplicationManager::showRateApplicationDialogIfRequired(
    KRRateApplicationManagerDelegate *delegate, const QVariantMap &userInfo)
{
    // Stored even when no dialog follows, whereas the delegate is kept only if one is shown.
    m_userInfo = userInfo;
    if (m_counter < m_triggerCounter)
        return false;
    m_delegate = delegate;
    startRateApplicationDialog();
    return true;
}

void KRRateApplicationManager::startRateApplicationDialog()
{
    showAllertView();
    startObservingNotifications();
}

void KRRateApplicationManager::showAllertView()
{
    dismissAllertView();
    // The order of the buttons matters: alertDidDismissWithButtonIndex() reads index 1 as rate, 2
    // as later and anything else as no thanks.
    auto *alert = new platform::ui::AlertView(platform::localizedString(QStringLiteral("cRateNQOrvio")),
        platform::localizedString(QStringLiteral("cRateAppDescription")), m_alertDelegate.get(),
        platform::localizedString(QStringLiteral("cRateAppNoThanks")),
        {platform::localizedString(QStringLiteral("cRateNQOrvio")),
            platform::localizedString(QStringLiteral("cRateAppLater"))});
    m_alertView = alert;
    alert->show();
    KRGATracker::trackScreen(QStringLiteral("/app-rate"));
}

void KRRateApplicationManager::dismissAllertView()
{
    if (platform::ui::AlertView *alert = m_alertView) {
        // Detached first, because the dismissal with index 0 would otherwise be taken as a "no
        // thanks" from the person and end the reminders.
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndex(0, false);
    }
    m_alertView = nullptr;
}

void KRRateApplicationManager::alertDidDismissWithButtonIndex(int index)
{
    // The alert is already closing; forgetting it tells the background and foreground handlers
    // that no question is open.
    m_alertView = nullptr;
    finishRateApplicationDialogWithState(index == 1 ? StateRate : index == 2 ? StateLater : StateNoThanks);
}

void KRRateApplicationManager::updateWithState(qint64 state)
{
    if (state == StateRate || state == StateNoThanks) {
        // Both answers are final, so the counter is left as it is and only the trigger changes.
        m_triggerCounter = kNeverTrigger;
    } else if (state == StateLater) {
        // After a first "later" the trigger goes from 1 to 3 and the count restarts, so three more
        // increments are needed before the next dialog.
        m_triggerCounter = nextTriggerCounter();
        m_counter = 0;
    }
    m_state = state;
    saveState();
}

void KRRateApplicationManager::finishRateApplicationDialogWithState(qint64 state)
{
    // The answer is saved before the browser opens and before the delegate runs, so both find it
    // recorded.
    updateWithState(state);
    if (state == StateRate) {
        // The page opens in the desktop's browser, beside the application: once handed over it
        // has been shown, and nothing tells when the person is done with it.
        const QUrl store(platform::UserDefaults::standard().stringForKey(AppStoreURLKey));
        // QUrl also accepts relative text as valid, so a scheme is required too; without one
        // nothing is opened, but the state still counts as rated.
        if (store.isValid() && !store.scheme().isEmpty())
            platform::ui::Application::shared().openURL(store);
    }
    // Cut before the report, so that a later return to the foreground does not report again.
    stopObservingNotifications();
    notifyDelegateDidCompleteWithState(m_state);
}

void KRRateApplicationManager::startObservingNotifications()
{
    // Drops earlier connections first; their handles are overwritten below and could no longer be
    // disconnected.
    stopObservingNotifications();
    platform::Application *application = platform::Application::shared();
    m_backgroundConnection = QObject::connect(application, &platform::Application::didEnterBackground,
        application, [this] { applicationDidEnterBackground(); });
    m_foregroundConnection = QObject::connect(application, &platform::Application::willEnterForeground,
        application, [this] { applicationWillEnterForeground(); });
}

void KRRateApplicationManager::stopObservingNotifications()
{
    QObject::disconnect(m_backgroundConnection);
    QObject::disconnect(m_foregroundConnection);
}

void KRRateApplicationManager::applicationDidEnterBackground()
{
    if (!m_alertView)
        return;
    // Leaving the application counts as "later".
    dismissAllertView();
    // Only the state is saved here; the delegate is told when the application comes back.
    updateWithState(StateLater);
}

void KRRateApplicationManager::applicationWillEnterForeground()
{
    // An open alert means the question is still unanswered, so there is nothing to report yet.
    if (m_alertView)
        return;
    notifyDelegateDidCompleteWithState(m_state);
    stopObservingNotifications();
}

void KRRateApplicationManager::notifyDelegateDidCompleteWithState(qint64 state)
{
    KRRateApplicationManagerDelegate *delegate = m_delegate;
    // Cleared before the call, so the delegate hears once, and one registered from inside the
    // callback is not wiped out afterwards.
    m_delegate = nullptr;
    if (delegate)
        delegate->rateApplicationpManagerDidComplete(this, int(state));
}
