#pragma once

#include "KRMSVPrintRequest.h"
#include "KRMSVPrintService.h"

#include "KRMSVJobFetchRequest.h"
#include "KRMSVPrintJob.h"
#include "Spoolcraft/PrintService/core/GBPrintJobBase.h"

#include <QtCore/QObject>

class KRAdjustedMSVDocument;
class GBDocument;

// A print job to a print location: all its documents go up as one SDK print; a job released by
// code is fetched every 3 s until the code is known; a finished job leaves a job-history record.
// Main thread.
class KRMSVPrintLocationJob : public GBPrintJobBase, public KRMSVPrintJob, public KRMSVPrintRequestDelegate
{
public:
    static constexpr std::chrono::milliseconds FetchInterval { 3000 };

    // Each document is wrapped for its upload; the job is pending until submitted.
    KRMSVPrintLocationJob(std::shared_ptr<GBPrintInfo> printInfo, KRMSVPrintService::Ptr printService,
        QList<std::shared_ptr<GBDocument>> documents);
    // Cancels its requests.
    ~KRMSVPrintLocationJob() override;

    // Null once the service has gone (it cancels its running jobs as it goes).
    KRMSVPrintService::Ptr printService() const { return m_printService.lock(); }
    const QList<std::shared_ptr<KRAdjustedMSVDocument>> &adjustedDocuments() const { return m_adjustedDocuments; }
    std::shared_ptr<OVJob> job() const override { return m_job; }
    std::optional<double> totalPercent() const { return m_totalPercent; }
    std::optional<qint64> totalBytes() const { return m_totalBytes; }
    const std::shared_ptr<KRMSVJobFetchRequest> &fetchRequest() const { return m_fetchRequest; }
    void setFetchRequest(const std::shared_ptr<KRMSVJobFetchRequest> &request);

    // The print goes up once the image documents' files are written.
    void submit();
    void cancel() override;
    void abort() override { cancel(); }
    void resolveWarning() override { }

    QString name() const;
    std::shared_ptr<GBDocument> jobDocument() const override;
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override { return m_jobDocuments; }
    bool isMSVPrintJob() const override { return true; }
    QString historyJobID() const override;

    bool isPending() const override { return m_pending; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override;
    bool isCompleted() const override;
    bool isStopped() const override { return m_errorInfo != nullptr; }
    bool isCancelled() const override;
    bool isAborted() const override;
    bool isCompletedSuccessfully() const override { return m_completedSuccessfully; }
    bool hasReleaseCode() const;
    platform::ErrorPtr jobError() const override { return m_errorInfo; }
    quint64 printedPagesCount() const override { return 0; }

    double progressLevel() const { return m_totalPercent.value_or(0); }
    QString progressMessage() const;

    void MSVRequestDidFinishWithResponse(
        KRMSVRequest *request, const std::shared_ptr<KRMSVResponse> &response) override;
    void MSVRequestDidFailWithError(KRMSVRequest *request, const platform::ErrorPtr &error) override;
    void MSVPrintRequestDidUpdateStatus(KRMSVPrintRequest *request, qint32 status) override;
    void MSVPrintRequestDidUploadBytes(KRMSVPrintRequest *request, qint64 bytes, qint64 percent) override;

private:
    void submitPrintRequest();
    void fetchJobState();
    void scheduleFetch();
    void didCompleteJob();
    void failWithError(const platform::ErrorPtr &error);
    void notifyJobStateChanged();
    void registerHistoryRecord(const std::shared_ptr<OVUser> &user);
    void invalidate();

    // Not kept alive by the job: the service holds its jobs until they end.
    std::weak_ptr<KRMSVPrintService> m_printService;
    QList<std::shared_ptr<GBDocument>> m_jobDocuments;
    QList<std::shared_ptr<KRAdjustedMSVDocument>> m_adjustedDocuments;
    std::shared_ptr<OVJob> m_job;
    std::optional<double> m_totalPercent;
    std::optional<qint64> m_totalBytes;
    platform::ErrorPtr m_errorInfo;
    std::shared_ptr<KRMSVJobFetchRequest> m_fetchRequest;
    QString m_historyJobID;
    bool m_completedSuccessfully = false;
    bool m_shouldCancel = false;
    bool m_pending = true;
    bool m_ended = false;
    qsizetype m_documentsPreparing = 0;
    // Delayed calls (the start notice, the next fetch) end with it.
    std::unique_ptr<QObject> m_timerContext = std::make_unique<QObject>();
};
