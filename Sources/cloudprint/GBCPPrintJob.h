#pragma once

#include "GBCPDocument.h"
#include "GBCPPrintJobBinding.h"
#include "GBCPProcessingPrintJob.h"

#include "Spoolcraft/PrintService/core/GBPrintJobBase.h"

class GBCPPrintService;

// The print job the cloud print service hands to the printing core: one processing print job does
// the work on the service; this job is its data source and a listener, and turns its status into
// the job state. It counts as printed once the service accepted the print request.
class GBCPPrintJob : public GBPrintJobBase,
                     public GBCPPrintJobBinding,
                     public GBCPProcessingPrintJobDelegate,
                     public GBCPProcessingPrintJobDataSource
{
public:
    using DocumentPtr = std::shared_ptr<GBCPDocumentProtocol>;

    // Each is null without a print info or a service.
    static std::shared_ptr<GBCPPrintJob> create(const std::shared_ptr<GBPrintInfo> &printInfo,
        const std::shared_ptr<GBCPPrintService> &printService, const QList<DocumentPtr> &documents);
    static std::shared_ptr<GBCPPrintJob> create(const std::shared_ptr<GBPrintInfo> &printInfo,
        const std::shared_ptr<GBCPPrintService> &printService, const DocumentPtr &document);
    static std::shared_ptr<GBCPPrintJob> create(const std::shared_ptr<GBPrintInfo> &printInfo,
        const std::shared_ptr<GBCPPrintService> &printService,
        const std::shared_ptr<GBCPProcessingPrintJob> &processingPrintJob);

    explicit GBCPPrintJob(std::shared_ptr<GBPrintInfo> printInfo);
    // Leaves the processing job and cancels it: a job still working on the service is cancelled
    // there; an ended one is left alone.
    ~GBCPPrintJob() override;

    const std::shared_ptr<GBCPProcessingPrintJob> &printJob() const { return m_printJob; }
    std::shared_ptr<GBCloudPrintPrintJob> cloudPrintJob() const override;
    const QList<DocumentPtr> &cloudDocuments() const { return m_jobDocuments; }
    // Counted once the documents' files are written.
    quint64 totalDataSize() const { return m_totalDataSize; }

    // Waits for the documents' files when they are still being written.
    void submit();
    void invalidate() { m_jobDocuments.clear(); }
    QString name() const;
    double progressLevel() const;
    QString progressMessage() const;

    QString jobID() const override;
    QString historyJobID() const override { return jobID(); }
    std::shared_ptr<GBDocument> jobDocument() const override;
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override;
    bool isPending() const override { return m_pending; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override;
    bool isCompleted() const override;
    bool isStopped() const override { return m_error != nullptr; }
    bool isCancelled() const override;
    bool isAborted() const override;
    bool isCompletedSuccessfully() const override { return m_completedSuccessfully; }
    platform::ErrorPtr jobError() const override { return m_error; }
    quint64 printedPagesCount() const override { return 0; }
    void cancel() override;
    void abort() override;
    void resolveWarning() override { }

    QByteArray cloudPrintPrintJobRequiredDataForDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index) override;
    std::optional<QString> cloudPrintPrintJobRequiredFormatDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index) override;
    std::optional<QString> cloudPrintPrintJobRequiredTitleDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64 index) override;
    std::optional<quint64> cloudPrintPrintJobNumberOfDocuments(GBCPProcessingPrintJob *) override;

    void cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *job) override;
    void cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *job) override;
    void cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *job, const platform::ErrorPtr &error) override;
    void cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *job) override;

private:
    static void prepareDocumentFiles(const std::shared_ptr<GBCPPrintJob> &job);
    void documentFilesPrepared();
    void countTotalDataSize();
    void setupProcessingJob(const GBCPPrintService &service, const std::shared_ptr<GBCPProcessingPrintJob> &given);
    void reportState();
    DocumentPtr documentAt(quint64 index) const;

    std::shared_ptr<GBCPProcessingPrintJob> m_printJob;
    QList<DocumentPtr> m_jobDocuments;
    platform::ErrorPtr m_error;
    quint64 m_totalDataSize = 0;
    qsizetype m_documentsPreparing = 0;
    bool m_submitWaiting = false;
    bool m_completedSuccessfully = false;
    bool m_pending = true;
    bool m_cancelled = false;
};
