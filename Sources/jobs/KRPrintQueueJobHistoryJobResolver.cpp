/*
 * Registers a resolver factory during static initialisation; the resolver takes records whose
 * className() equals the plain queue class's name and finishes each one as it is processed.
 */
#include "KRPrintQueueJobHistoryJobResolver.h"

#include "KRPrintQueueJobHistoryJob.h"

namespace {

const bool registeredKRPrintQueueJobHistoryJobResolver = [] {
    KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(QStringLiteral("KRPrintQueueJobHistoryJobResolver"),
        [] { return std::make_shared<KRPrintQueueJobHistoryJobResolver>(); });
    return true;
}();

} // namespace

bool KRPrintQueueJobHistoryJobResolver::canResolveJob(const KRPrintJobHistoryJob &job) const
{
    return job.className() == KRPrintQueueJobHistoryJob::ClassName;
}

KRPrintJobHistoryJobPtr KRPrintQueueJobHistoryJobResolver::processNextJob()
{
    auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
    if (auto *queueJob = dynamic_cast<KRPrintQueueJobHistoryJob *>(job.get())) {
        // The qualified call bypasses virtual dispatch, so a subclass's stateCode() override is
        // not used here; code 5 is stored as "5".
        queueJob->setState(QString::number(queueJob->KRPrintQueueJobHistoryJob::stateCode()));
        processResolvedJob(job);
    }
    return job;
}
