#pragma once

#include "KRMSVServiceManager.h"
#include "KRPrintQueueJobHistoryJob.h"

// A print-location job: the record a completed print-location job registers, or one found in the
// user's job list. It answers from its SDK job while it has one, else as a queue record.
class KRMSVPrintJobHistoryJob : public KRPrintQueueJobHistoryJob
{
public:
    static inline const QString ClassName = QStringLiteral("KRMSVPrintJobHistoryJob");

    static bool canInitWithPrintJob(const GBPrintJob &job);
    // "<class>.<directory ID>.<job ID>"; null without a job.
    static QString generateJobIDForJob(const std::shared_ptr<OVJob> &job);

    explicit KRMSVPrintJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item);
    KRMSVPrintJobHistoryJob(const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user);
    KRMSVPrintJobHistoryJob(
        const std::shared_ptr<OVJob> &job, const std::shared_ptr<OVUser> &user, const QString &identifier);

    QString className() const override { return ClassName; }

    std::shared_ptr<OVJob> MSVJob() const;
    void setMSVJob(const std::shared_ptr<OVJob> &job) { m_MSVJob = job; }
    const std::shared_ptr<OVUser> &MSVUser() const { return m_MSVUser; }
    void setMSVUser(const std::shared_ptr<OVUser> &user) { m_MSVUser = user; }
    QString MSVJobName() const { return m_MSVJobName; }
    void setMSVJobName(const QString &name) { m_MSVJobName = name; }

    QString jobID() const override;
    QString name() const override;
    QString state() const override;
    void setState(const QString &state) override;
    bool isCompleted() const override;
    // Ready at the location, not released there yet and its release code not expired.
    bool isWaitingForRelease() const override;
    // The service no longer has the job (or its user): it can never be released, so its release
    // code expires now unless it already has.
    void expireRelease();
    bool canBeCanceled() const override;
    quint64 stateCode() const override;
    QString source() const override;
    QDateTime dateTimeAtCreation() const override;
    QString statusMessage() const override;
    QString detailedStatusMessage() const override;
    QString statusLinkText() const override;
    QUrl statusLinkURL() const override;
    QString printServiceType() const override;
    std::shared_ptr<GBPrintService> printService() const override;

    void cancel() override;
    bool isEqual(const KRPrintJobHistoryJob &other) const override;

    // The common code of an SDK status code.
    static quint64 stateCodeForStatusCode(qint64 statusCode);

private:
    std::shared_ptr<OVJob> m_MSVJob;
    std::shared_ptr<OVUser> m_MSVUser;
    QString m_identifier;
    QString m_MSVState;
    QString m_MSVJobName;
};
