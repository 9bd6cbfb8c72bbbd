/*
 * Defines KRMSVPrintService's job methods without using their arguments: starting a job reports
 * false, and making one returns null.
 */
#include "KRMSVPrintService.h"
bool KRMSVPrintService::startJob(const JobPtr &) { return false; }
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) { return nullptr; }
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) { return nullptr; }
