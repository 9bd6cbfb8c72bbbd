#pragma once

#include "KRCrossPromoMonitor.h"

// The print-locations promotion: it needs nothing but the number of documents, which the manager
// knows, so it reports once right after starting.
class KRMSVCrossPromoMonitor : public KRCrossPromoMonitorBase
{
public:
    static inline const QString ClassName = QStringLiteral("KRMSVCrossPromoMonitor");

    explicit KRMSVCrossPromoMonitor(const GBPrinter::Ptr &printer);

    QString monitorClassName() const override { return ClassName; }
    void startMonitor() override;
};
