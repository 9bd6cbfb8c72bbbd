/*
 * Runs the base start first, then requests the deferred update notice for this promotion.
 */
#include "KRMSVCrossPromoMonitor.h"

KRMSVCrossPromoMonitor::KRMSVCrossPromoMonitor(const GBPrinter::Ptr &printer)
    : KRCrossPromoMonitorBase(printer)
{
    loadActiveCounter();
}

void KRMSVCrossPromoMonitor::startMonitor()
{
    KRCrossPromoMonitorBase::startMonitor();
    notifyDidUpdateLater();
}
