/*
 * Declares a job history resolver that is also the service manager's delegate, so one object both
 * sends the requests and takes their answers.
 */
#pragma once

#include "GBCloudPrintServiceManager.h"
#include "KRPrintJobHistoryJobResolver.h"

class MPCPPrintJobHistoryJob;

// Refreshes a cloud record: fetches its cloud print job, then the job's status.
class MPCPPrintJobHistoryJobResolver : public KRPrintJobHistoryJobResolverBase,
                                       public GBCloudPrintServiceManagerDelegate
{
public:
    ~MPCPPrintJobHistoryJobResolver() override;

    QString className() const override { return QStringLiteral("MPCPPrintJobHistoryJobResolver"); }
    // Tells by the dynamic type, so subclasses of the record class are accepted too.
    bool canResolveJob(const KRPrintJobHistoryJob &job) const override;
    void stop() override;

    void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *manager, const std::shared_ptr<GBCloudPrintObject> &object) override;
    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *manager, const platform::ErrorPtr &error, const QVariantMap &info) override;

protected:
    KRPrintJobHistoryJobPtr processNextJob() override;

private:
    // The record being refreshed; empty when idle, after stop() and once a result is reported.
    std::shared_ptr<MPCPPrintJobHistoryJob> m_currentJob;
};
