#pragma once

#include "KRPrintQueueJobHistoryJob.h"

// A job printed through the raster driver; everything else is the queue record's.
class KRTRAKPrintJobHistoryJob : public KRPrintQueueJobHistoryJob
{
public:
    static inline const QString ClassName = QStringLiteral("KRTRAKPrintJobHistoryJob");

    static bool canInitWithPrintJob(const GBPrintJob &job);

    using KRPrintQueueJobHistoryJob::KRPrintQueueJobHistoryJob;
    QString className() const override { return ClassName; }
};
