#pragma once

#include "GBCloudPrintServiceManager.h"
#include "KRPrintJobHistoryJobFinder.h"
#include "KRPrintServicesAccountManagerBinding.h"

// Lists the cloud account's jobs, ten a page, newest first, down to the first one older than the
// time interval or the page limit. Restarts when the cloud user changes.
class MPCPPrintJobHistoryJobFinder : public KRPrintJobHistoryJobFinderBase,
                                     public KRPrintServicesAccountManagerDelegate,
                                     public GBCloudPrintServiceManagerDelegate
{
public:
    static constexpr quint64 ResultsPerPage = 10;

    explicit MPCPPrintJobHistoryJobFinder(quint64 maxNumberOfPages = std::numeric_limits<quint64>::max());
    ~MPCPPrintJobHistoryJobFinder() override;

    QString className() const override { return QStringLiteral("MPCPPrintJobHistoryJobFinder"); }
    void stop() override;

    void printServicesAccountManagerDidChangeCloudUser(KRPrintServicesAccountManagerBinding *manager) override;
    void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *manager, const std::shared_ptr<GBCloudPrintObject> &object) override;
    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *manager, const platform::ErrorPtr &error, const QVariantMap &info) override;

protected:
    void find() override;

private:
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
};
