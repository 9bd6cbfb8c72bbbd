#pragma once

#include "KRPrintQueueJobHistoryJobResolver.h"

// Resolves the raster driver's records as the queue resolver does.
class KRTRAKPrintJobHistoryJobResolver : public KRPrintQueueJobHistoryJobResolver
{
public:
    QString className() const override { return QStringLiteral("KRTRAKPrintJobHistoryJobResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &job) const override;
};
