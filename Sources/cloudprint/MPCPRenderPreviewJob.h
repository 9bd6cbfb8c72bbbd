#pragma once

#include "GBCPProcessingRenderJob.h"

#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

// A preview rendered by the cloud service whatever the printer: every preview makes a new render
// job and gives up the previous one. It cannot be printed as it is.
class MPCPRenderPreviewJob : public MPPreviewJobBase,
                             public GBCPProcessingRenderJobDataSource,
                             public GBCPProcessingRenderJobDelegate
{
public:
    // Any print service, or none.
    MPCPRenderPreviewJob(const QString &MIMEType, GBPrintService::Ptr printService);
    // The render job is given up, and so cancelled.
    ~MPCPRenderPreviewJob() override;

    const std::shared_ptr<GBCPProcessingRenderJob> &renderJob() const { return m_renderJob; }
    // The old job is left and cancelled; the new one is kept.
    void setRenderJob(const std::shared_ptr<GBCPProcessingRenderJob> &renderJob);
    const platform::ErrorPtr &error() const { return m_error; }

    void cancel() override;
    void abort() override;
    void reset() override;

    QByteArray cloudPrintRenderJobRequiredDataForDocument(
        GBCPProcessingRenderJob *, const std::shared_ptr<GBCloudPrintRenderJobDocument> &) override;

    void cloudPrintRenderJobDidStart(GBCPProcessingRenderJob *job) override;
    void cloudPrintRenderJobStateDidChange(GBCPProcessingRenderJob *job) override;
    void cloudPrintRenderJobDidObtainOutputForDocument(
        GBCPProcessingRenderJob *job, const std::shared_ptr<GBCloudPrintRenderJobDocument> &, const QString &path) override;
    void cloudPrintRenderJobErrorOccurred(GBCPProcessingRenderJob *job, const platform::ErrorPtr &error) override;
    void cloudPrintRenderJobDidFinish(GBCPProcessingRenderJob *job) override;

protected:
    void performPreviewGeneration() override;

private:
    std::shared_ptr<GBCPProcessingRenderJob> m_renderJob;
    platform::ErrorPtr m_error;
};
