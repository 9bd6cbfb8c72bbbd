#pragma once

#include "GBCloudPrintPrintJob.h"
#include "GBCloudPrintServiceManager.h"
#include "KRPrintQueueJobHistoryJob.h"

// A cloud print job: one made on this device (a queue record whose job is a cloud print job) or
// one found in the account's job list (no queue entry). It answers from its cloud print job while
// it has one, else as a queue record.
class MPCPPrintJobHistoryJob : public KRPrintQueueJobHistoryJob, public GBCloudPrintServiceManagerDelegate
{
public:
    static inline const QString ClassName = QStringLiteral("MPCPPrintJobHistoryJob");

    static bool canInitWithPrintJob(const GBPrintJob &job);

    explicit MPCPPrintJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item);
    explicit MPCPPrintJobHistoryJob(const std::shared_ptr<GBCloudPrintPrintJob> &cloudPrintJob);
    MPCPPrintJobHistoryJob(const std::shared_ptr<GBCloudPrintPrintJob> &cloudPrintJob, const QString &identifier);
    ~MPCPPrintJobHistoryJob() override;

    QString className() const override { return ClassName; }

    std::shared_ptr<GBCloudPrintPrintJob> cloudPrintJob() const;
    void setCloudPrintJob(const std::shared_ptr<GBCloudPrintPrintJob> &job) { m_cloudPrintJob = job; }

    QString jobID() const override;
    bool isCompleted() const override;
    bool canBeCanceled() const override;
    QString name() const override;
    QString source() const override;
    QString state() const override;
    void setState(const QString &state) override;
    QDateTime dateTimeAtCreation() const override;
    quint64 stateCode() const override;
    QString localizedState() const override;
    QString statusMessage() const override;
    QString detailedStatusMessage() const override { return QString(); }
    QString statusLinkText() const override { return QString(); }
    QUrl statusLinkURL() const override { return QUrl(); }
    QString printServiceType() const override;
    std::shared_ptr<GBPrintService> printService() const override;
    void setCloudPrintJobDeviceID(const QString &deviceID) override;

    void cancel() override;
    bool isEqual(const KRPrintJobHistoryJob &other) const override;

    // The code of a cloud state name.
    static quint64 stateCodeForState(const QString &state);

private:
    std::shared_ptr<GBCloudPrintPrintJob> m_cloudPrintJob;
    QString m_identifier;
};
