#pragma once

#include "KRMSVServiceManager.h"
#include "KRPrintJobHistoryJobResolver.h"

class KRMSVPrintJobHistoryJob;

// Refreshes a print-location record by fetching its SDK job; a completed one needs no request.
class KRMSVPrintJobHistoryJobResolver : public KRPrintJobHistoryJobResolverBase, public KRMSVRequestDelegate
{
public:
    ~KRMSVPrintJobHistoryJobResolver() override;

    QString className() const override { return QStringLiteral("KRMSVPrintJobHistoryJobResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &job) const override;
    void stop() override;

    void MSVRequestDidFinishWithResponse(
        KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response) override;
    void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error) override;

protected:
    KRPrintJobHistoryJobPtr processNextJob() override;

private:
    std::shared_ptr<KRMSVPrintJobHistoryJob> m_currentJob;
};
