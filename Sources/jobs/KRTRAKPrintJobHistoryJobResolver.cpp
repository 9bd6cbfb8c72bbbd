/*
 * Registers a resolver factory during static initialisation and limits the resolver to raster
 * driver records, judged by dynamic type; the resolving itself is inherited.
 */
#include "KRTRAKPrintJobHistoryJobResolver.h"

#include "KRTRAKPrintJobHistoryJob.h"

namespace {

const bool registeredKRTRAKPrintJobHistoryJobResolver = [] {
    KRPrintJobHistoryJobResolver::registerJobHistoryJobResolver(QStringLiteral("KRTRAKPrintJobHistoryJobResolver"),
        [] { return std::make_shared<KRTRAKPrintJobHistoryJobResolver>(); });
    return true;
}();

} // namespace

bool KRTRAKPrintJobHistoryJobResolver::canResolveJob(const KRPrintJobHistoryJob &job) const
{
    return dynamic_cast<const KRTRAKPrintJobHistoryJob *>(&job) != nullptr;
}
