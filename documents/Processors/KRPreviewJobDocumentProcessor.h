#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"

#include "Spoolcraft/PrintService/core/MPPreviewJobBase.h"

#include <functional>

// Documents rendered by the cloud print service: drives a preview job of the printer's current
// print service and turns its PDF into the spool. A reusable preview job is kept in the
// document's cache so that the rendered job can later be printed without a new upload.
class KRPreviewJobDocumentProcessor : public KRDocumentProcessorBase,
                                      public MPPreviewJobDatasource,
                                      public MPPreviewJobDelegate
{
public:
    static inline const QString PaperNameKey = QStringLiteral("PaperName");
    static inline const QString OrientationKey = QStringLiteral("Orientation");
    // The document-wide cache entry the spool generator answers for the document.
    static inline const QString DocumentPreviewJobKey = QStringLiteral("previewJob");

    // Makes a render preview job for a MIME type and a print service; installed by the cloud print
    // service at start-up. Until then a document without a reusable job cannot be rendered.
    using RenderPreviewJobFactory
        = std::function<GBPrintService::PreviewJobPtr(const QString &MIMEType, const GBPrintService::Ptr &service)>;
    static void setRenderPreviewJobFactory(RenderPreviewJobFactory factory);

    KRPreviewJobDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRPreviewJobDocumentProcessor() override;

    static QString className() { return QStringLiteral("KRPreviewJobDocumentProcessor"); }
    static int classCachePolicy() { return 2; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);

    GBPrintService::PreviewJobPtr cachedPreviewJob() const;
    void setCachedPreviewJob(const GBPrintService::PreviewJobPtr &job);

    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;
    void cancelDocumentProcessing() override;
    void finishDocumentProcessing() override;

    QByteArray previewJobRequiresData(MPPreviewJobBase *job) override;
    void previewJobStateChanged(MPPreviewJobBase *job) override;
    void previewJobDidComplete(MPPreviewJobBase *job) override;
    void previewJobFailedWithError(MPPreviewJobBase *job, const platform::ErrorPtr &error) override;

protected:
    void performDocumentProcessing() override;

private:
    void releaseJob();

    bool m_performed = false;
};
