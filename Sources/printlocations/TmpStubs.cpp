#include "KRMSVPrintService.h"
void KRMSVPrintService::resolve() { }
void KRMSVPrintService::resolveWithOVService(const OVServicePtr &) { }
bool KRMSVPrintService::startJob(const JobPtr &) { return false; }
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &) { return nullptr; }
GBPrintService::JobPtr KRMSVPrintService::newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &) { return nullptr; }
void KRMSVPrintService::MSVRequestDidFinishWithResponse(KRMSVRequest *, const std::shared_ptr<KRMSVResponse> &) { }
void KRMSVPrintService::MSVRequestDidFailWithError(KRMSVRequest *, const platform::ErrorPtr &) { }
