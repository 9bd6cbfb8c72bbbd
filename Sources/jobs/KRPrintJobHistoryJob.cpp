/*
 * Holds the registry of record classes and the state and equality rules shared by history records.
 * Registration and lookup go through one registry guarded by its mutex, and lookups return a copy,
 * so callers iterate without holding the lock. State checks derive from the virtual stateCode(),
 * and list searches from the virtual isEqual(), so a subclass changes both by overriding those.
 */
#include "KRPrintJobHistoryJob.h"

#include <mutex>

namespace {

struct JobHistoryJobClassRegistry
{
    std::mutex mutex;
    QList<KRPrintJobHistoryJob::Class> classes;
};

JobHistoryJobClassRegistry &jobHistoryJobClassRegistry()
{
    // Built on first use, so a registration made during static initialization finds it ready
    // whatever the order of source files.
    static JobHistoryJobClassRegistry registry;
    return registry;
}

} // namespace

void KRPrintJobHistoryJob::registerJobHistoryJob(const Class &jobClass)
{
    if (jobClass.name.isEmpty())
        return;
    auto &registry = jobHistoryJobClassRegistry();
    std::lock_guard lock(registry.mutex);
    for (auto &known : registry.classes) {
        if (known.name == jobClass.name) {
            known = jobClass;
            return;
        }
    }
    registry.classes.append(jobClass);
}

QList<KRPrintJobHistoryJob::Class> KRPrintJobHistoryJob::registeredJobHistoryJobs()
{
    auto &registry = jobHistoryJobClassRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.classes;
}

KRPrintJobHistoryJob::KRPrintJobHistoryJob() = default;
KRPrintJobHistoryJob::~KRPrintJobHistoryJob() = default;

bool KRPrintJobHistoryJob::isPending() const
{
    const quint64 code = stateCode();
    // Code 6 (cancelling) falls outside both this range and isError(), so such a record is neither
    // pending nor failed.
    return code >= 1 && code <= 4;
}

bool KRPrintJobHistoryJob::isError() const
{
    const quint64 code = stateCode();
    return code == 0 || code == 7 || code == 8;
}

bool KRPrintJobHistoryJob::isEqual(const KRPrintJobHistoryJob &other) const
{
    if (this == &other)
        return true;
    const QString id = jobID();
    // Without the null check, two different records lacking an ID would compare equal.
    return !id.isNull() && id == other.jobID();
}

qsizetype indexOfEqualJob(const QList<KRPrintJobHistoryJobPtr> &jobs, const KRPrintJobHistoryJob &job)
{
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        // The searched record's isEqual() decides, not the list entry's, which matters when their
        // classes compare differently.
        if (jobs.at(i) && job.isEqual(*jobs.at(i)))
            return i;
    }
    return -1;
}

KRPrintJobHistoryJobPtr findEqualJob(const QList<KRPrintJobHistoryJobPtr> &jobs, const KRPrintJobHistoryJob &job)
{
    const qsizetype index = indexOfEqualJob(jobs, job);
    return index < 0 ? nullptr : jobs.at(index);
}
