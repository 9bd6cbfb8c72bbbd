#pragma once

#include "KRPrintJobHistoryManager.h"

#include "Sources/shell/KRJobNotificationsBinding.h"

// Keeps the number of history records that need the user (on their way, failed, or waiting at a
// print location for their release) and tells its one delegate when it may have changed. It
// counts when made and whenever the history starts or stops, so that a manager made late, or a
// history emptied by a restart, never shows a stale number.
class KRJobNotificationsManager : public KRJobNotificationsManagerBinding, public KRPrintJobHistoryManagerDelegate
{
public:
    // Follows the shared history and starts it.
    KRJobNotificationsManager();
    // Follows the given history and starts it.
    explicit KRJobNotificationsManager(KRPrintJobHistoryManager &history);
    ~KRJobNotificationsManager() override;
    KRJobNotificationsManager(const KRJobNotificationsManager &) = delete;
    KRJobNotificationsManager &operator=(const KRJobNotificationsManager &) = delete;

    qint64 numberOfPendingJobs() const override { return m_numberOfPendingJobs; }
    bool isActive() const override { return m_active; }
    KRJobNotificationsManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRJobNotificationsManagerDelegate *delegate) override { m_delegate = delegate; }

    // Recounts; with notify the delegate hears of the count even when it did not change.
    void processJobsHistoryWithNotification(bool notify);

    void printJobHistoryManagerDidStart(KRPrintJobHistoryManager *manager) override;
    void printJobHistoryManagerDidStop(KRPrintJobHistoryManager *manager) override;
    void printJobHistoryManagerDidAddJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerDidRemoveJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;

private:
    KRPrintJobHistoryManager &m_history;
    qint64 m_numberOfPendingJobs = 0;
    bool m_active = false;
    KRJobNotificationsManagerDelegate *m_delegate = nullptr;
};
