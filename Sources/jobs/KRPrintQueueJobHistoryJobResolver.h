#pragma once

#include "KRPrintJobHistoryJobResolver.h"

// Resolves plain queue records at once by writing their current state code as their state.
class KRPrintQueueJobHistoryJobResolver : public KRPrintJobHistoryJobResolverBase
{
public:
    QString className() const override { return QStringLiteral("KRPrintQueueJobHistoryJobResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &job) const override;

protected:
    KRPrintJobHistoryJobPtr processNextJob() override;
};
