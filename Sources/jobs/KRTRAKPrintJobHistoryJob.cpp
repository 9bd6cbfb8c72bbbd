/*
 * Adds the raster driver's record type to the history job registry during static initialisation,
 * and recognises that driver's print jobs by their dynamic type.
 */
#include "KRTRAKPrintJobHistoryJob.h"

#include "TRAKPrintJob.h"

namespace {

const bool registeredKRTRAKPrintJobHistoryJob = [] {
    KRPrintJobHistoryJob::registerJobHistoryJob(
        { KRTRAKPrintJobHistoryJob::ClassName, &KRTRAKPrintJobHistoryJob::canInitWithPrintJob,
            [](const std::shared_ptr<KRPrintJobQueueItem> &item) -> KRPrintJobHistoryJobPtr {
                return std::make_shared<KRTRAKPrintJobHistoryJob>(item);
            },
            { KRTRAKPrintJobHistoryJob::ClassName, KRPrintQueueJobHistoryJob::ClassName,
                QStringLiteral("KRPrintJobHistoryJob") } });
    return true;
}();

} // namespace

bool KRTRAKPrintJobHistoryJob::canInitWithPrintJob(const GBPrintJob &job)
{
    // The cast looks at the object's real type, so classes derived from TRAKPrintJob match too.
    return dynamic_cast<const TRAKPrintJob *>(&job) != nullptr;
}
