#pragma once

#include "GBCPProcessingPrintJob.h"

#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

class GBCPPrintService;

// The cloud print service's own preview job: the document is uploaded into a print job on the
// service in preview mode and its PDF preview downloaded. Once uploaded and idle, the same
// service job can be printed without a new upload.
class MPCPPrintPreviewJob : public MPPreviewJobBase,
                            public GBCPProcessingPrintJobDataSource,
                            public GBCPProcessingPrintJobDelegate
{
public:
    // Null for a service that is not a cloud print service.
    static std::shared_ptr<MPCPPrintPreviewJob> create(const QString &MIMEType, const GBPrintService::Ptr &printService);
    MPCPPrintPreviewJob(const QString &MIMEType, std::shared_ptr<GBCPPrintService> cloudPrintService);
    // Removes the job's record from the job history and cancels a service job still held.
    ~MPCPPrintPreviewJob() override;

    std::shared_ptr<GBCPPrintService> cloudPrintService() const;
    const std::shared_ptr<GBCPProcessingPrintJob> &printJob() const { return m_printJob; }
    // Leaves the old job (as its delegate and data source) and takes the new one.
    void setPrintJob(const std::shared_ptr<GBCPProcessingPrintJob> &printJob);
    const platform::ErrorPtr &error() const { return m_error; }

    bool isCanBePrinted() const override;
    void cancel() override;
    void abort() override;
    void reset() override;

    QByteArray cloudPrintPrintJobRequiredDataForDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64) override;

    void cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *job) override;
    void cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *job) override;
    void cloudPrintPrintJobDidObtainPreviewForDocument(
        GBCPProcessingPrintJob *job, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, const QString &path) override;
    void cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *job, const platform::ErrorPtr &error) override;
    void cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *job) override;

protected:
    void performPreviewGeneration() override;

private:
    std::shared_ptr<GBCPProcessingPrintJob> m_printJob;
    platform::ErrorPtr m_error;
};
