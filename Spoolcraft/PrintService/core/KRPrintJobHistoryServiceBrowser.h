#pragma once

#include "GBManualPrintServiceBrowser.h"

#include <QtCore/QHash>

#include <mutex>

class GBPrintService;

// A finished job of the job history, as the job-history browser needs it. The job history fills
// this in; until it exists nothing makes records.
class KRPrintJobHistoryRecord
{
public:
    virtual ~KRPrintJobHistoryRecord() = default;
    virtual QString jobID() const = 0;
    // The service the job went to; null when the record names none.
    virtual std::shared_ptr<GBPrintService> printService() const = 0;
    // Names the cloud printer the record's cloud print job prints on; nothing for other jobs.
    virtual void setCloudPrintJobDeviceID(const QString &deviceID) { Q_UNUSED(deviceID); }
};

using KRPrintJobHistoryRecordPtr = std::shared_ptr<KRPrintJobHistoryRecord>;
Q_DECLARE_METATYPE(KRPrintJobHistoryRecordPtr)

// Makes and resolves the services of printers named by job-history records. It tells its
// listeners only about resolution results, never about found, updated or removed services, so
// these services never reach the printers list. Driven on the browsing thread; the waiting jobs
// of a service are also read from the main thread, through historyJobs().
class KRPrintJobHistoryServiceBrowser : public GBManualPrintServiceBrowser
{
public:
    static inline const QString HistoryJobsKey = QStringLiteral("HistoryJobs");
    ~KRPrintJobHistoryServiceBrowser() override;

    QString className() const override { return QStringLiteral("KRPrintJobHistoryServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("KRPrintJobHistoryServiceBrowser")
            || GBManualPrintServiceBrowser::isKindOfClass(name);
    }
    static bool canBrowseForServiceClass(const QString &serviceClassName)
    {
        return GBPrintServiceBrowser::canBrowseForServiceClass(serviceClassName);
    }

    void addServiceForHistoryJob(const KRPrintJobHistoryRecordPtr &job);
    void removeServiceForHistoryJob(const KRPrintJobHistoryRecordPtr &job);
    void removeAllServices() override;

    // A copy of the jobs waiting on the service, keyed by job ID; safe from any thread.
    QHash<QString, KRPrintJobHistoryRecordPtr> historyJobs(const std::shared_ptr<MPService> &service) const;
    QHash<QString, std::shared_ptr<MPService>> jobsHistoryServicesCache() const;

    void notifyDelegateDidFindService(const std::shared_ptr<MPService> &) override { }
    void notifyDelegateDidUpdateService(const std::shared_ptr<MPService> &) override { }
    void notifyDelegateDidRemoveService(const std::shared_ptr<MPService> &) override { }

private:
    // Drops the records pinned on the held services (each record holds its service).
    void unpinHistoryJobs();

    mutable std::recursive_mutex m_lock;
    QHash<QString, std::shared_ptr<MPService>> m_jobsHistoryServicesCache;
};
