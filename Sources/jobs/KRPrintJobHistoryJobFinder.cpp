/*
 * Registers finder classes by name and runs the periodic scan that print paths build on. start()
 * arms a repeating timer and scans at once; each accepted tick resets the page to 1 and calls the
 * virtual find(). A subclass passes what it finds to addJob(), which stores the record and tells
 * the delegate. m_allJobsObtained links the two sides: it is false while a scan runs, and the
 * subclass has to set it again at the end, or later ticks do nothing.
 */
#include "KRPrintJobHistoryJobFinder.h"

#include "KRNamedMakerRegistry.h"

namespace {

KRNamedMakerRegistry<KRPrintJobHistoryJobFinder> &jobHistoryFinderRegistry()
{
    static KRNamedMakerRegistry<KRPrintJobHistoryJobFinder> registry;
    return registry;
}

std::chrono::milliseconds &rescanIntervalSetting()
{
    static std::chrono::milliseconds interval = KRPrintJobHistoryJobFinderBase::RescanInterval;
    return interval;
}

} // namespace

void KRPrintJobHistoryJobFinder::registerJobHistoryJobFinder(const QString &className, Maker maker)
{
    jobHistoryFinderRegistry().add(className, std::move(maker));
}

QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> KRPrintJobHistoryJobFinder::newRegisteredFinders()
{
    return jobHistoryFinderRegistry().makeAll();
}

QStringList KRPrintJobHistoryJobFinder::registeredFinderNames()
{
    return jobHistoryFinderRegistry().names();
}

KRPrintJobHistoryJobFinderBase::KRPrintJobHistoryJobFinderBase(quint64 maxNumberOfPages)
    : m_maxNumberOfPages(maxNumberOfPages)
{ }

KRPrintJobHistoryJobFinderBase::~KRPrintJobHistoryJobFinderBase() = default;

std::chrono::milliseconds KRPrintJobHistoryJobFinderBase::rescanInterval()
{
    return rescanIntervalSetting();
}

void KRPrintJobHistoryJobFinderBase::setRescanInterval(std::chrono::milliseconds interval)
{
    rescanIntervalSetting() = interval;
}

void KRPrintJobHistoryJobFinderBase::start()
{
    if (m_started)
        return;
    m_started = true;
    m_timer = std::make_unique<platform::Timer>(rescanInterval(), true, [this] { onTimer(); });
    m_timer->start();
    // onTimer() returns early unless this is set, so it makes the first scan run now rather than
    // one interval later, even if stop() interrupted an earlier scan.
    m_allJobsObtained = true;
    onTimer();
}

void KRPrintJobHistoryJobFinderBase::onTimer()
{
    if (!m_allJobsObtained)
        return;
    m_allJobsObtained = false;
    m_currentPage = 1;
    find();
}

void KRPrintJobHistoryJobFinderBase::stop()
{
    if (!m_started)
        return;
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    m_started = false;
    // Iterates over a copy, since a delegate may cause m_jobs to change during the reports; the
    // list itself is emptied only after the last one.
    const auto reported = m_jobs;
    for (const auto &job : reported)
        notifyDidRemoveJob(job);
    m_jobs.clear();
}

void KRPrintJobHistoryJobFinderBase::setMaxNumberOfPages(quint64 pages)
{
    // The limit can only grow: with 5 set, a request for 3 or 5 changes nothing.
    if (pages <= m_maxNumberOfPages)
        return;
    m_maxNumberOfPages = pages;
    // After a finished scan, find() is called again without resetting m_currentPage, unlike a
    // timer tick. During a running scan only the limit changes.
    if (m_allJobsObtained) {
        m_allJobsObtained = false;
        if (m_started)
            find();
    }
}

bool KRPrintJobHistoryJobFinderBase::containsJob(const KRPrintJobHistoryJob &job) const
{
    const QString id = job.jobID();
    for (const auto &known : m_jobs) {
        if (known->jobID() == id)
            return true;
    }
    return false;
}

void KRPrintJobHistoryJobFinderBase::addJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job || job->jobID().isNull() || containsJob(*job))
        return;
    // Stored before it is reported, so a delegate that calls back already sees the record in
    // jobs(), and a nested addJob() with the same ID is dropped.
    m_jobs.append(job);
    notifyDidFindJob(job);
}

KRPrintJobHistoryJobPtr KRPrintJobHistoryJobFinderBase::takeJobWithID(const QString &jobID)
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        // Nothing is reported here; a caller that wants the delegate to know passes the result to
        // notifyDidRemoveJob().
        if (m_jobs.at(i)->jobID() == jobID)
            return m_jobs.takeAt(i);
    }
    return nullptr;
}

void KRPrintJobHistoryJobFinderBase::notifyDidFindJob(const KRPrintJobHistoryJobPtr &job)
{
    if (m_delegate)
        m_delegate->printJobHistoryFinderDidFindJob(this, job);
}

void KRPrintJobHistoryJobFinderBase::notifyDidUpdateJob(const KRPrintJobHistoryJobPtr &job)
{
    if (m_delegate)
        m_delegate->printJobHistoryFinderDidUpdateJob(this, job);
}

void KRPrintJobHistoryJobFinderBase::notifyDidRemoveJob(const KRPrintJobHistoryJobPtr &job)
{
    if (m_delegate)
        m_delegate->printJobHistoryFinderDidRemoveJob(this, job);
}
