#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <limits>
#include <memory>

namespace platform::ui {
class AlertView;
}

class KRRateApplicationManager;

class KRRateApplicationManagerDelegate
{
public:
    virtual ~KRRateApplicationManagerDelegate() = default;
    // 1 rate, 2 later, 3 no thanks; told once. The manager's userInfo() is the caller's.
    virtual void rateApplicationpManagerDidComplete(KRRateApplicationManager *manager, int state)
    {
        Q_UNUSED(manager);
        Q_UNUSED(state);
    }
};

// Counts successful prints and now and then asks the user to rate the application. The answer
// and the counters survive launches in the user defaults. Main thread only.
class KRRateApplicationManager
{
public:
    enum State : qint64 { StateNone = 0, StateRate = 1, StateLater = 2, StateNoThanks = 3 };
    static constexpr qint64 kNeverTrigger = std::numeric_limits<qint64>::max();

    static inline const QString StateKey = QStringLiteral("RateApplicationManagerStateKey");
    static inline const QString CounterKey = QStringLiteral("RateApplicationManagerCounterKey");
    static inline const QString TriggerCounterKey = QStringLiteral("RateApplicationManagerTriggerCounterKey");
    // The setting that holds the application's own store page.
    static inline const QString AppStoreURLKey = QStringLiteral("KRApplicationAppStoreURL");

    // Reads the stored counters.
    KRRateApplicationManager();
    virtual ~KRRateApplicationManager();
    KRRateApplicationManager(const KRRateApplicationManager &) = delete;
    KRRateApplicationManager &operator=(const KRRateApplicationManager &) = delete;

    // The installed manager (tests), else the one made on first use.
    static KRRateApplicationManager *sharedRateAppManager();
    // Null restores the manager made on first use. The caller owns what it installs.
    static void setSharedRateAppManager(KRRateApplicationManager *manager);
    // The reset-data hook of the class: starts the shared manager afresh.
    static void resetData();

    virtual void incrementCounter();
    virtual void resetCounter();
    // NO while the counter is below its trigger (the earlier delegate stays); else the delegate is
    // kept and the question shows.
    virtual bool showRateApplicationDialogIfRequired(
        KRRateApplicationManagerDelegate *delegate, const QVariantMap &userInfo = {});
    void dismissDelegate() { m_delegate = nullptr; }
    virtual void setDelegate(KRRateApplicationManagerDelegate *delegate) { m_delegate = delegate; }
    KRRateApplicationManagerDelegate *delegate() const { return m_delegate; }
    virtual QVariantMap userInfo() const { return m_userInfo; }

    qint64 counter() const { return m_counter; }
    qint64 triggerCounter() const { return m_triggerCounter; }
    qint64 state() const { return m_state; }
    // The question while it is shown.
    platform::ui::AlertView *alertView() const;

    void resetManager();
    // The trigger that follows the current one.
    qint64 nextTriggerCounter() const;

private:
    class AlertDelegate;

    void setupManager();
    void saveState();
    void updateWithState(qint64 state);
    void finishRateApplicationDialogWithState(qint64 state);
    void showAllertView();
    void dismissAllertView();
    void startRateApplicationDialog();
    void startObservingNotifications();
    void stopObservingNotifications();
    void notifyDelegateDidCompleteWithState(qint64 state);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void alertDidDismissWithButtonIndex(int index);

    qint64 m_counter = 0;
    qint64 m_triggerCounter = 0;
    qint64 m_state = StateNone;
    QPointer<platform::ui::AlertView> m_alertView;
    QVariantMap m_userInfo;
    KRRateApplicationManagerDelegate *m_delegate = nullptr;
    std::unique_ptr<AlertDelegate> m_alertDelegate;
    QMetaObject::Connection m_backgroundConnection;
    QMetaObject::Connection m_foregroundConnection;
};
