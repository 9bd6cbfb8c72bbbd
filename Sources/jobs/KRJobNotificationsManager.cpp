#include "KRJobNotificationsManager.h"

KRJobNotificationsManager::KRJobNotificationsManager()
    : KRJobNotificationsManager(KRPrintJobHistoryManager::defaultManager())
{ }

KRJobNotificationsManager::KRJobNotificationsManager(KRPrintJobHistoryManager &history)
    : m_history(history)
{
    m_history.addDelegate(this);
    m_history.start();
    // A history that was already running holds records the events above will never report.
    processJobsHistoryWithNotification(false);
}

KRJobNotificationsManager::~KRJobNotificationsManager()
{
    m_history.removeDelegate(this);
}

void KRJobNotificationsManager::processJobsHistoryWithNotification(bool notify)
{
    qint64 count = 0;
    for (const auto &job : m_history.jobs()) {
        // A job that printed ("completed" is among the pending codes) needs nobody; one waiting at
        // a print location for its release does.
        if ((job->isPending() && !job->isCompleted()) || job->isError() || job->isWaitingForRelease())
            ++count;
    }
    if (count != m_numberOfPendingJobs) {
        m_numberOfPendingJobs = count;
        const bool active = count > 0;
        if (active != m_active) {
            m_active = active;
            if (m_delegate)
                m_delegate->jobNotificationsManagerAvailabilityDidChange(this, notify);
        }
    }
    if (notify && m_delegate)
        m_delegate->jobNotificationsManagerDidUpdateNumberOfJobs(this);
}

void KRJobNotificationsManager::printJobHistoryManagerDidStart(KRPrintJobHistoryManager *)
{
    processJobsHistoryWithNotification(true);
}

void KRJobNotificationsManager::printJobHistoryManagerDidStop(KRPrintJobHistoryManager *)
{
    // The history is empty now; a reset would otherwise leave the old number up.
    processJobsHistoryWithNotification(true);
}

void KRJobNotificationsManager::printJobHistoryManagerDidAddJob(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &)
{
    processJobsHistoryWithNotification(true);
}

void KRJobNotificationsManager::printJobHistoryManagerDidRemoveJob(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &)
{
    processJobsHistoryWithNotification(true);
}

void KRJobNotificationsManager::printJobHistoryManagerJobStatusDidChange(
    KRPrintJobHistoryManager *, const KRPrintJobHistoryJobPtr &)
{
    processJobsHistoryWithNotification(true);
}
