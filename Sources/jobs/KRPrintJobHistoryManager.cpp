/*
 * Keeps the print job history as two lists: the records that finders report and the records ready
 * to show. A found record goes to the first resolver that accepts it, and the answer comes back
 * through processResolvedJob(), which either inserts the record by date or compares it with the
 * state noted before the request, then tells the delegates. That earlier state lives in the job's
 * own userInfo, so a refresh has to write it there before it asks a resolver. Two timers repeat
 * the refreshes while the manager is started. Removed IDs are archived in the user defaults, so a
 * finder that reports such a job again is turned away.
 */
#include "KRPrintJobHistoryManager.h"

#include "KRPrintServicesBrowsingManager.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/Application.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

// The removed job IDs as they are archived: a set of strings.
class RemovedJobIDsArchive : public platform::Coding
{
public:
    // The class name and the key are those of a Foundation keyed archive of a mutable set, so the
    // stored data keeps that shape.
    static inline const QString ArchiveClassName = QStringLiteral("NSMutableSet");
    static inline const QString ObjectsKey = QStringLiteral("NS.objects");

    QStringList jobIDs;

    QString archiveClassName() const override { return ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeValue(jobIDs, ObjectsKey); }
    // A missing value is accepted and gives an empty list; a value that cannot become a string
    // list fails the decoding with null.
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        const QVariant value = coder.decodeValue(ObjectsKey);
        if (value.isValid() && !value.canConvert<QStringList>())
            return nullptr;
        auto archive = std::make_shared<RemovedJobIDsArchive>();
        archive->jobIDs = value.toStringList();
        return archive;
    }
};

// The bool exists only so that the lambda runs as a static initialiser. The hook looks up
// defaultManager() when it is called, not here, so registering it makes no manager.
const bool registeredKRPrintJobHistoryManager = [] {
    platform::KeyedUnarchiver::registerClass<RemovedJobIDsArchive>(RemovedJobIDsArchive::ArchiveClassName);
    // The printing core drops the records of a print-service user who went away.
    KRPrintServicesBrowsingManager::operations().removeJobsWithPrintServiceType
        = [](const QString &type) { KRPrintJobHistoryManager::defaultManager().removeJobsWithPrintServiceType(type); };
    return true;
}();

// Hands out the holder rather than the manager, so that callers can fill, replace or empty it in
// place.
std::unique_ptr<KRPrintJobHistoryManager> &sharedJobHistoryManager()
{
    // Never destroyed at exit: the manager's finders, resolvers and teardown use shared services
    // (notification centre, timers, request managers) that exit destroys first. Tests drop it
    // with resetDefaultManager().
    static auto *manager = new std::unique_ptr<KRPrintJobHistoryManager>();
    return *manager;
}

// Equal strings, where a null one equals only a null one.
bool sameOptionalText(const QString &a, const QString &b)
{
    // QString treats a null and an empty string as equal, so the null check has to come on top:
    // null against "" gives false, null against null gives true.
    return a.isNull() == b.isNull() && a == b;
}

} // namespace

KRPrintJobHistoryManager &KRPrintJobHistoryManager::defaultManager()
{
    // The reference returned is good until resetDefaultManager() or setDefaultManager() replaces
    // the manager, so it should be fetched anew rather than stored across those calls.
    auto &manager = sharedJobHistoryManager();
    if (!manager)
        manager = std::make_unique<KRPrintJobHistoryManager>(platform::UserDefaults::standard());
    return *manager;
}

void KRPrintJobHistoryManager::resetDefaultManager()
{
    sharedJobHistoryManager().reset();
}

KRPrintJobHistoryManager *KRPrintJobHistoryManager::existingDefaultManager()
{
    return sharedJobHistoryManager().get();
}

void KRPrintJobHistoryManager::setDefaultManager(std::unique_ptr<KRPrintJobHistoryManager> manager)
{
    // The manager held until now, if there is one, is destroyed by this assignment.
    sharedJobHistoryManager() = std::move(manager);
}

KRPrintJobHistoryManager::KRPrintJobHistoryManager(platform::UserDefaults &defaults)
    : KRPrintJobHistoryManager(defaults, KRPrintJobHistoryJobFinder::newRegisteredFinders(),
        KRPrintJobHistoryJobResolver::newRegisteredResolvers())
{ }

KRPrintJobHistoryManager::KRPrintJobHistoryManager(platform::UserDefaults &defaults,
    QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> finders,
    QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> resolvers)
    : m_defaults(defaults)
    , m_jobFinders(std::move(finders))
    , m_jobResolvers(std::move(resolvers))
{
    // The finders and resolvers report here from now on, but none is started before start().
    for (const auto &finder : m_jobFinders)
        finder->setDelegate(this);
    for (const auto &resolver : m_jobResolvers)
        resolver->setDelegate(this);
    // Set through the setters so that the finders receive the values as well, not just the
    // members.
    setJobsLimit(DefaultJobsLimit);
    setJobsTimeInterval(DefaultJobsTimeInterval);
    platform::NotificationCenter::defaultCenter().addObserver(this, kKRApplicationDidResetSettingsNotification,
        [this](const platform::Notification &) { applicationDidResetSettings(); });
}

// Ends the work without telling the history's delegates, unlike stop(). The timers and the
// foreground connection go first because their callbacks capture this object, and each finder and
// resolver loses its delegate before it is stopped, so that nothing it reports while stopping
// reaches a manager being destroyed.
KRPrintJobHistoryManager::~KRPrintJobHistoryManager()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_browseTimer.reset();
    m_waitingTimer.reset();
    QObject::disconnect(m_foregroundConnection);
    for (const auto &resolver : m_jobResolvers) {
        resolver->setDelegate(nullptr);
        resolver->stop();
    }
    for (const auto &finder : m_jobFinders) {
        finder->setDelegate(nullptr);
        finder->stop();
    }
}

void KRPrintJobHistoryManager::start()
{
    if (m_started)
        return;
    // Set before anything is started, because refreshWaitingJobs() and the refresh after a
    // finder's update do nothing while it is false.
    m_started = true;
    m_browseTimer = std::make_unique<platform::Timer>(BrowseInterval, true, [this] { browse(); });
    m_browseTimer->start();
    m_waitingTimer
        = std::make_unique<platform::Timer>(WaitingForReleaseInterval, true, [this] { refreshWaitingJobs(); });
    m_waitingTimer->start();
    platform::Application *application = platform::Application::shared();
    // The context object is the application, so the connection does not end with the manager;
    // stop() and the destructor have to cut it.
    m_foregroundConnection = QObject::connect(
        application, &platform::Application::willEnterForeground, application, [this] { refreshWaitingJobs(); });
    // Resolvers start before finders, so that a record reported as soon as a finder starts meets
    // resolvers that are already running.
    for (const auto &resolver : m_jobResolvers)
        resolver->start();
    for (const auto &finder : m_jobFinders)
        finder->start();
    // The first pass is made here rather than left to the timer, whose interval is 5 seconds.
    browse();
    m_delegatesHolder.makeDelegatesPerform(&KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidStart, this);
}

void KRPrintJobHistoryManager::stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_browseTimer)
        m_browseTimer->invalidate();
    m_browseTimer.reset();
    if (m_waitingTimer)
        m_waitingTimer->invalidate();
    m_waitingTimer.reset();
    QObject::disconnect(m_foregroundConnection);
    for (const auto &resolver : m_jobResolvers)
        resolver->stop();
    for (const auto &finder : m_jobFinders)
        finder->stop();
    // Cleared once the finders and resolvers have stopped and before the delegates hear of it, so
    // a delegate that reads jobs() then sees an empty list. There is no removal message for each
    // record, and the removed IDs are kept.
    m_resolvedJobs.clear();
    m_foundJobs.clear();
    m_waitingJobIDs.clear();
    m_delegatesHolder.makeDelegatesPerform(&KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidStop, this);
}

void KRPrintJobHistoryManager::applicationDidResetSettings()
{
    if (!m_started)
        return;
    // A stop followed by a start drops the gathered records and sets the finders going afresh. A
    // manager that was not running stays stopped.
    stop();
    start();
}

// The limit only steers how far the finders look; neither list is cut to it here. The extra page
// covers the remainder of the integer division: 25 gives 3 pages, 30 gives 4 and 0 still gives 1.
// Dividing before adding keeps the largest default from overflowing.
void KRPrintJobHistoryManager::setJobsLimit(quint64 limit)
{
    m_jobsLimit = limit;
    for (const auto &finder : m_jobFinders)
        finder->setMaxNumberOfPages(limit / 10 + 1);
}

void KRPrintJobHistoryManager::setJobsTimeInterval(double interval)
{
    m_jobsTimeInterval = interval;
    // Only the finders apply the interval; records already in the lists are not checked against
    // it.
    for (const auto &finder : m_jobFinders)
        finder->setJobsTimeInterval(interval);
}

QSet<QString> KRPrintJobHistoryManager::removedJobs()
{
    loadRemovedJobs();
    return *m_removedJobs;
}

// Reads the defaults once for each manager. From then on the set in memory is the one that counts,
// and synchronizeRemovedJobs() writes it back.
void KRPrintJobHistoryManager::loadRemovedJobs()
{
    if (m_removedJobs)
        return;
    // Filled before the data is read, so that every early return below leaves a set the callers
    // can dereference, and a failed read is not repeated.
    m_removedJobs.emplace();
    // Missing or damaged data reads as an empty set.
    const QByteArray data = m_defaults.dataForKey(RemovedJobsKey);
    if (data.isEmpty())
        return;
    if (const auto archive = platform::KeyedUnarchiver::unarchiveObjectOfClass<RemovedJobIDsArchive>(data)) {
        for (const QString &id : archive->jobIDs)
            m_removedJobs->insert(id);
    }
}

void KRPrintJobHistoryManager::synchronizeRemovedJobs()
{
    loadRemovedJobs();
    RemovedJobIDsArchive archive;
    archive.jobIDs = QStringList(m_removedJobs->cbegin(), m_removedJobs->cend());
    // A QSet has no fixed order; sorting writes the same IDs in the same order each time.
    archive.jobIDs.sort();
    const QByteArray data = platform::KeyedArchiver::archivedData(archive);
    // When no archive could be made, the data stored earlier stays in place instead of being
    // overwritten with nothing.
    if (data.isEmpty())
        return;
    m_defaults.setObject(data, RemovedJobsKey);
    m_defaults.synchronize();
}

bool KRPrintJobHistoryManager::isRemoved(const KRPrintJobHistoryJob &job)
{
    loadRemovedJobs();
    const QString id = job.jobID();
    // A job without an ID cannot be matched to a stored one and counts as not removed.
    return !id.isNull() && m_removedJobs->contains(id);
}

// Takes in a record without asking a resolver: it counts as resolved at once. It has to be in
// m_foundJobs first, because processResolvedJob() ignores records missing there. When an equal
// record is already found, processResolvedJob() puts this instance in its place.
void KRPrintJobHistoryManager::registerJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job)
        return;
    if (indexOfEqualJob(m_foundJobs, *job) < 0)
        m_foundJobs.append(job);
    processResolvedJob(job);
}

// Works only for a job that has an ID and is among the found ones. The ID is saved before the
// delegates hear of the removal, and they hear of it only when the record was on show.
void KRPrintJobHistoryManager::removeJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job || job->jobID().isNull())
        return;
    const qsizetype found = indexOfEqualJob(m_foundJobs, *job);
    if (found < 0)
        return;
    m_foundJobs.removeAt(found);
    loadRemovedJobs();
    m_removedJobs->insert(job->jobID());
    synchronizeRemovedJobs();
    const qsizetype resolved = indexOfEqualJob(m_resolvedJobs, *job);
    if (resolved >= 0) {
        m_resolvedJobs.removeAt(resolved);
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidRemoveJob, this, job);
    }
}

// Unlike removeJob(), this remembers the ID even when no record has it yet, so that a job reported
// later is turned away.
void KRPrintJobHistoryManager::removeJobWithID(const QString &jobID)
{
    if (jobID.isNull())
        return;
    KRPrintJobHistoryJobPtr found;
    for (const auto &job : m_foundJobs) {
        if (job->jobID() == jobID) {
            found = job;
            break;
        }
    }
    loadRemovedJobs();
    m_removedJobs->insert(jobID);
    if (found) {
        // removeAll() compares the shared pointers and so takes out this very instance; an equal
        // but different one is looked for next.
        m_resolvedJobs.removeAll(found);
        // A new instance found but not resolved yet still has its predecessor on show.
        if (const qsizetype shown = indexOfEqualJob(m_resolvedJobs, *found); shown >= 0)
            m_resolvedJobs.removeAt(shown);
        m_foundJobs.removeAll(found);
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidRemoveJob, this, found);
    }
    synchronizeRemovedJobs();
}

// The IDs are not remembered here, so these jobs can return when a finder reports them again.
void KRPrintJobHistoryManager::removeJobsWithPrintServiceType(const QString &printServiceType)
{
    // The loop runs over a copy because it takes entries out of m_foundJobs as it goes.
    const auto found = m_foundJobs;
    for (const auto &job : found) {
        if (job->printServiceType() != printServiceType)
            continue;
        m_foundJobs.removeAll(job);
        const qsizetype resolved = indexOfEqualJob(m_resolvedJobs, *job);
        if (resolved >= 0) {
            m_resolvedJobs.removeAt(resolved);
            m_delegatesHolder.makeDelegatesPerform(
                &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidRemoveJob, this, job);
        }
    }
}

// Only an unfinished job that is on show can be cancelled; other calls are ignored.
void KRPrintJobHistoryManager::cancelJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job || indexOfEqualJob(m_resolvedJobs, *job) < 0 || job->isCompleted())
        return;
    const QString state = job->state();
    // Noted so that the next answer can be compared with it. A job without a state gets
    // CancelingState: if the answer still has no state and the job is not completed,
    // processResolvedJob() sees null against "Canceling" and sets the job's state to "Canceling".
    job->userInfo().insert(StateInfoKey, state.isNull() ? CancelingState : state);
    job->cancel();
}

void KRPrintJobHistoryManager::printJobHistoryFinderDidFindJob(
    KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
{
    Q_UNUSED(finder);
    if (!job || isRemoved(*job))
        return;
    const qsizetype found = indexOfEqualJob(m_foundJobs, *job);
    if (found >= 0) {
        // The same instance reported again needs no work. An equal but new instance takes over in
        // m_foundJobs and is resolved, while the older one stays on show until the answer arrives.
        if (m_foundJobs.at(found) == job)
            return;
        m_foundJobs.removeAt(found);
    }
    m_foundJobs.append(job);
    // A finder's report is resolved with priority 1, the timed passes with 0.
    resolveJob(job, 1);
}

void KRPrintJobHistoryManager::printJobHistoryFinderDidUpdateJob(
    KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
{
    Q_UNUSED(finder);
    m_delegatesHolder.makeDelegatesPerform(
        &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidUpdateJob, this, job);
    // An update may be the job's end: the record is brought up to date now rather than at the next
    // browse, so that a finished job does not show as running for up to five seconds.
    if (!job || !m_started)
        return;
    // The instance on show is refreshed, not the one the finder passed, so the earlier state is
    // noted in the record the list holds.
    if (const qsizetype shown = indexOfEqualJob(m_resolvedJobs, *job); shown >= 0)
        refreshJob(m_resolvedJobs.at(shown), 1);
}

// A removal by the finder is not remembered among the removed IDs, so the job is accepted if it is
// reported again.
void KRPrintJobHistoryManager::printJobHistoryFinderDidRemoveJob(
    KRPrintJobHistoryJobFinder *finder, const KRPrintJobHistoryJobPtr &job)
{
    Q_UNUSED(finder);
    if (!job)
        return;
    const qsizetype found = indexOfEqualJob(m_foundJobs, *job);
    if (found >= 0)
        m_foundJobs.removeAt(found);
    const qsizetype resolved = indexOfEqualJob(m_resolvedJobs, *job);
    if (resolved >= 0) {
        m_resolvedJobs.removeAt(resolved);
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidRemoveJob, this, job);
    }
}

void KRPrintJobHistoryManager::printJobHistoryResolverDidResolveJob(
    KRPrintJobHistoryJobResolver *resolver, const KRPrintJobHistoryJobPtr &job)
{
    Q_UNUSED(resolver);
    processResolvedJob(job);
}

// The first resolver in list order that accepts the job gets it, and its answer arrives through
// printJobHistoryResolverDidResolveJob(). A job that no resolver accepts is shown as it is, once;
// asking again for one already on show changes nothing. The job must not be null.
void KRPrintJobHistoryManager::resolveJob(const KRPrintJobHistoryJobPtr &job, int priority)
{
    for (const auto &resolver : m_jobResolvers) {
        if (resolver->canResolveJob(*job)) {
            resolver->resolveJob(job, priority);
            return;
        }
    }
    if (indexOfEqualJob(m_resolvedJobs, *job) >= 0)
        return;
    insertResolvedJob(job);
    m_delegatesHolder.makeDelegatesPerform(
        &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidAddJob, this, job);
}

void KRPrintJobHistoryManager::processResolvedJob(const KRPrintJobHistoryJobPtr &job)
{
    if (!job)
        return;
    const qsizetype found = indexOfEqualJob(m_foundJobs, *job);
    // A record removed, or cleared by stop(), while its request was under way is no longer found,
    // and its late answer is dropped here.
    if (found < 0)
        return;
    m_foundJobs[found] = job;
    // Kept in step with each answer, because refreshWaitingJobs() uses this set to notice a record
    // that stops waiting without one.
    if (job->isWaitingForRelease())
        m_waitingJobIDs.insert(job->jobID());
    else
        m_waitingJobIDs.remove(job->jobID());

    const qsizetype resolved = indexOfEqualJob(m_resolvedJobs, *job);
    if (resolved < 0) {
        insertResolvedJob(job);
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidAddJob, this, job);
        return;
    }
    // Delegates learn of a new instance as a removal of the old one followed by an addition; its
    // position in the list stays the same.
    if (m_resolvedJobs.at(resolved) != job) {
        const auto old = m_resolvedJobs.at(resolved);
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidRemoveJob, this, old);
        // The new instance takes the old one's place; one among the undated stays undated there,
        // or a later binary search would meet a dated record behind undated ones.
        if (old->userInfo().contains(DateKey) && !old->userInfo().value(DateKey).toDateTime().isValid()
            && !job->userInfo().contains(DateKey))
            job->userInfo().insert(DateKey, QDateTime());
        m_resolvedJobs[resolved] = job;
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerDidAddJob, this, job);
    }

    // A release leaves state and code as they were; the count of jobs that need the user changes.
    const QVariant wasWaiting = job->userInfo().take(WaitingForReleaseInfoKey);
    if (wasWaiting.isValid() && wasWaiting.toBool() != job->isWaitingForRelease()) {
        m_delegatesHolder.makeDelegatesPerform(
            &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerJobStatusDidChange, this, job);
        return;
    }

    const QString state = job->state();
    const QVariant storedValue = job->userInfo().value(StateInfoKey);
    const QString storedState = storedValue.isValid() ? storedValue.toString() : QString();
    bool changed;
    // Differing texts settle the matter: "Printing" stored and "Printed" now is a change whatever
    // the codes say. With equal texts, or none on either side, the codes decide. A missing stored
    // code reads as 0, and the casts extend the sign, so a stored -1 is compared as
    // 18446744073709551615.
    if ((!state.isNull() || !storedState.isNull()) && !sameOptionalText(state, storedState))
        changed = true;
    else
        changed = job->stateCode() != quint64(qint64(job->userInfo().value(StateCodeInfoKey).toInt()));
    if (!changed)
        return;
    // While a cancelled job is unfinished, an answer with another state is overridden and not
    // announced, so the record keeps showing as cancelling until it completes.
    if (storedState == CancelingState && !job->isCompleted()) {
        job->setState(CancelingState);
        return;
    }
    m_delegatesHolder.makeDelegatesPerform(
        &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerJobStatusDidChange, this, job);
}

void KRPrintJobHistoryManager::browse()
{
    // Both loops run over copies, so that records added or removed during the pass do not disturb
    // the iteration.
    const auto resolved = m_resolvedJobs;
    for (const auto &job : resolved)
        refreshJob(job, 0);
    // A record whose first resolution failed is tried again, or one network error would hide a
    // new job until the finders restart.
    const auto found = m_foundJobs;
    for (const auto &job : found) {
        if (indexOfEqualJob(m_resolvedJobs, *job) < 0 && !isRemoved(*job))
            resolveJob(job, 0);
    }
}

void KRPrintJobHistoryManager::refreshJob(const KRPrintJobHistoryJobPtr &job, int priority)
{
    if (job->isCompleted() || isRemoved(*job))
        return;
    // A job without a state leaves the stored text alone, so a CancelingState noted by cancelJob()
    // survives. The code is overwritten each time.
    if (const QString state = job->state(); !state.isNull())
        job->userInfo().insert(StateInfoKey, state);
    job->userInfo().insert(StateCodeInfoKey, job->stateCode());
    resolveJob(job, priority);
}

void KRPrintJobHistoryManager::refreshWaitingJobs()
{
    if (!m_started)
        return;
    const auto resolved = m_resolvedJobs;
    for (const auto &job : resolved) {
        if (isRemoved(*job))
            continue;
        if (!job->isWaitingForRelease()) {
            // Its release code expired since it was last seen waiting: no answer needed to tell.
            if (m_waitingJobIDs.remove(job->jobID()))
                m_delegatesHolder.makeDelegatesPerform(
                    &KRPrintJobHistoryManagerDelegate::printJobHistoryManagerJobStatusDidChange, this, job);
            continue;
        }
        m_waitingJobIDs.insert(job->jobID());
        if (const QString state = job->state(); !state.isNull())
            job->userInfo().insert(StateInfoKey, state);
        job->userInfo().insert(StateCodeInfoKey, job->stateCode());
        // Tells processResolvedJob() to compare the waiting itself: if the answer says the job no
        // longer waits, the change is announced even with the same state and code.
        job->userInfo().insert(WaitingForReleaseInfoKey, true);
        resolveJob(job, 0);
    }
}

// The first valid date is stored in userInfo and used from then on, so a record's sort key stays
// the same while it is in the list. A stored empty date still counts as stored and comes back as
// an invalid QDateTime, which means undated.
QDateTime KRPrintJobHistoryManager::orderingDate(KRPrintJobHistoryJob &job) const
{
    const QVariant stored = job.userInfo().value(DateKey);
    if (stored.isValid())
        return stored.toDateTime();
    const QDateTime created = job.dateTimeAtCreation();
    if (created.isValid())
        job.userInfo().insert(DateKey, created);
    return created;
}

void KRPrintJobHistoryManager::insertResolvedJob(const KRPrintJobHistoryJobPtr &job)
{
    const QDateTime date = orderingDate(*job);
    if (!date.isValid()) {
        // Undated records go after the dated ones, in the order they came. The empty date marks
        // the record as ordered undated, even when it learns its date later.
        job->userInfo().insert(DateKey, QDateTime());
        m_resolvedJobs.append(job);
        return;
    }
    // Finds the first place behind all records as new as this one. With 12:00, 11:00, 10:00 and an
    // undated record, a new 11:00 looks at index 2 (older, high becomes 2), then index 1 (same
    // date, low becomes 2), and goes in at 2, behind the equal one. This needs the list to be
    // ordered already.
    qsizetype low = 0;
    qsizetype high = m_resolvedJobs.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const QDateTime other = orderingDate(*m_resolvedJobs.at(middle));
        // Newer or same-dated records stay in front; undated ones behind.
        if (other.isValid() && other >= date)
            low = middle + 1;
        else
            high = middle;
    }
    m_resolvedJobs.insert(low, job);
}
