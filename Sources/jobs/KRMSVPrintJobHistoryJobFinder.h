#pragma once

#include "KRMSVServiceManager.h"
#include "KRPrintJobHistoryJobFinder.h"
#include "KRPrintServicesAccountManagerBinding.h"

// Lists the jobs of the print-location user, newest first, down to the first one older than the
// time interval. Restarts when that user changes.
class KRMSVPrintJobHistoryJobFinder : public KRPrintJobHistoryJobFinderBase,
                                      public KRPrintServicesAccountManagerDelegate,
                                      public KRMSVRequestDelegate
{
public:
    KRMSVPrintJobHistoryJobFinder();
    ~KRMSVPrintJobHistoryJobFinder() override;

    QString className() const override { return QStringLiteral("KRMSVPrintJobHistoryJobFinder"); }
    void stop() override;

    void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager) override;
    void MSVRequestDidFinishWithResponse(
        KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response) override;
    void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error) override;

protected:
    void find() override;

private:
    void userHandled(const std::shared_ptr<OVUser> &user);

    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
    QList<std::shared_ptr<OVUser>> m_notHandledUsers;
};
