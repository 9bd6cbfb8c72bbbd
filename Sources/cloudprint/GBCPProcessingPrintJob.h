#pragma once

#include "GBCPProcessingSteps.h"
#include "GBCloudPrintPrintJob.h"
#include "MPCPCompositeOperation.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

class GBCPProcessingPrintJob;
class GBCPPrintService;
class GBPrintInfo;

// Where the job gets its documents; only the data is required.
class GBCPProcessingPrintJobDataSource
{
public:
    virtual ~GBCPProcessingPrintJobDataSource() = default;
    // The bytes to upload for the document at the index; null when there are none.
    virtual QByteArray cloudPrintPrintJobRequiredDataForDocument(
        GBCPProcessingPrintJob *job, const std::shared_ptr<GBCloudPrintPrintJobDocument> &document, quint64 index)
        = 0;
    // A file name extension; used when the parameters name no format.
    virtual std::optional<QString> cloudPrintPrintJobRequiredFormatDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> cloudPrintPrintJobRequiredTitleDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, quint64)
    {
        return std::nullopt;
    }
    virtual std::optional<quint64> cloudPrintPrintJobNumberOfDocuments(GBCPProcessingPrintJob *)
    {
        return std::nullopt;
    }
};

// What the job tells its listeners; every call is optional.
class GBCPProcessingPrintJobDelegate
{
public:
    virtual ~GBCPProcessingPrintJobDelegate() = default;
    virtual void cloudPrintPrintJobDidStart(GBCPProcessingPrintJob *) { }
    // The status changed, upload progress advanced, or a failure was reported.
    virtual void cloudPrintPrintJobStateDidChange(GBCPProcessingPrintJob *) { }
    virtual void cloudPrintPrintJobDidObtainPreviewForDocument(
        GBCPProcessingPrintJob *, const std::shared_ptr<GBCloudPrintPrintJobDocument> &, const QString &)
    { }
    virtual void cloudPrintPrintJobErrorOccurred(GBCPProcessingPrintJob *, const platform::ErrorPtr &) { }
    virtual void cloudPrintPrintJobDidFinish(GBCPProcessingPrintJob *) { }
};

// Drives one print job of the cloud service from the device: creates it, uploads its documents,
// updates their settings, previews them, prints, polls the status and cancels. The job is itself
// the resource sent to and read from the service. One thread; every delay is a scheduler timer.
class GBCPProcessingPrintJob : public GBCloudPrintPrintJob,
                               public MPCPOperationDelegate,
                               public std::enable_shared_from_this<GBCPProcessingPrintJob>
{
public:
    enum ProcessingStatus : quint64 {
        StatusNew = 0,
        StatusCreating = 1,
        StatusCreated = 2,
        StatusUploading = 3,
        StatusUploaded = 4,
        StatusUpdating = 5,
        StatusUpdated = 6,
        StatusPreviewing = 7,
        StatusPreviewDownloadStarting = 8,
        StatusPreviewDownloading = 9,
        StatusPreviewDownloaded = 10,
        StatusPrintRequested = 11,
        StatusPrintAccepted = 12,
        StatusCompleted = 13,
        StatusCancelling = 14,
        StatusCancelled = 15,
        StatusAborted = 16,
    };

    // Parameter keys.
    static inline const QString NameKey = QStringLiteral("name");
    static inline const QString FormatKey = QStringLiteral("format");
    static inline const QString PrinterIDKey = QStringLiteral("printerID");
    static inline const QString PrinterEmailKey = QStringLiteral("printeremail");
    static inline const QString NumberOfCopiesKey = QStringLiteral("numberOfCopies");
    static inline const QString OrientationKey = QStringLiteral("orientation");
    static inline const QString MediaSizeKey = QStringLiteral("mediasize");
    static inline const QString QualityKey = QStringLiteral("quality");
    static inline const QString MediaTypeKey = QStringLiteral("mediatype");
    static inline const QString InputBinKey = QStringLiteral("inputbin");
    static inline const QString ColorKey = QStringLiteral("color");
    static inline const QString MarginTypeKey = QStringLiteral("margintype");
    static inline const QString PlexKey = QStringLiteral("plex");

    static constexpr double StatusPollInterval = 5.0;
    static constexpr double LocalFinishDelay = 0.1;

    // A new job, already reset.
    static std::shared_ptr<GBCPProcessingPrintJob> processingPrintJob();
    static std::shared_ptr<GBCPProcessingPrintJob> printJobWithParameters(const QVariantMap &parameters);
    // The parameters for those settings and that cloud printer.
    static QVariantMap printJobParametersForPrintInfo(GBPrintInfo &printInfo, const GBCPPrintService &printService);

    GBCPProcessingPrintJob() = default;
    // Stops the operation and leaves it.

    // The formats whose documents keep their own orientation, as supplied (before lowering).
    static bool isOrientationFixedFormat(const QString &format);
    // "File.<format>", or "File" without a format.
    static QString defaultNameForFormat(const QString &format);

    const QVariantMap &parameters() const { return m_parameters; }
    // Merged into the held parameters (new values win), then copied into the resource tree.
    void setParameters(const QVariantMap &parameters);
    void resetParameters();
    void setupParameters();

    void submitJob();
    void cancelJob();
    void cancelPreview();
    void abortJob();

    void addDelegate(GBCPProcessingPrintJobDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(GBCPProcessingPrintJobDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    quint64 processingStatus() const { return m_processingStatus; }
    // Tells the delegates when the value changes.
    void setProcessingStatus(quint64 status);
    const MPCPOperationPtr &operation() const { return m_steps.operation(); }
    // The old operation is stopped, left and released on the next turn; the job is the new one's
    // delegate.
    void setOperation(const MPCPOperationPtr &operation) { m_steps.setOperation(operation); }
    GBCPProcessingPrintJobDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(GBCPProcessingPrintJobDataSource *dataSource) { m_dataSource = dataSource; }
    bool shouldPreview() const { return m_shouldPreview; }
    void setShouldPreview(bool preview) { m_shouldPreview = preview; }
    bool isDataUploaded() const { return m_dataUploaded; }
    void setDataUploaded(bool uploaded) { m_dataUploaded = uploaded; }
    quint64 numberOfDocuments() const { return m_numberOfDocuments; }
    void setNumberOfDocuments(quint64 count) { m_numberOfDocuments = count; }
    bool shouldReleaseCancelOperation() const { return m_shouldReleaseCancelOperation; }
    void setShouldReleaseCancelOperation(bool release);
    quint64 currentDocumentUploadedBytesCount() const { return m_currentDocumentUploadedBytesCount; }
    void setCurrentDocumentUploadedBytesCount(quint64 count) { m_currentDocumentUploadedBytesCount = count; }

    bool isProcessing() const { return m_steps.operation() != nullptr; }
    // Exists on the service with its data and runs nothing.
    bool isCanUpdate() const;
    // Both byte counters together.
    quint64 uploadedBytesCount() const { return m_uploadedBytesCount + m_currentDocumentUploadedBytesCount; }

    void operationWillStart(MPCPOperation *operation) override;
    void operationDidFinish(MPCPOperation *operation) override;
    void operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error) override;
    void operationDidSendBytes(MPCPOperation *operation, quint64 count) override;
    void compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation) override;
    void compositeOperationDidPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation) override;

private:
    void setup();
    MPCPOperationPtr makeCancelOperation();
    void startCancelOperation();
    void scheduleLocalFinish();
    std::shared_ptr<GBCloudPrintPrintJobDocument> documentOwning(GBCloudPrintObject *object) const;
    template <class Method, class... Args> void tell(Method method, Args &&...args)
    {
        m_delegatesHolder.makeDelegatesPerform(method, this, std::forward<Args>(args)...);
    }

    quint64 m_processingStatus = StatusNew;
    GBDelegateMultiplexer<GBCPProcessingPrintJobDelegate> m_delegatesHolder;
    GBCPProcessingPrintJobDataSource *m_dataSource = nullptr;
    bool m_shouldPreview = false;
    bool m_shouldReleaseCancelOperation = false;
    bool m_dataUploaded = false;
    quint64 m_numberOfDocuments = 1;
    QVariantMap m_parameters;
    bool m_hasParameters = false;
    quint64 m_uploadedBytesCount = 0;
    quint64 m_currentDocumentUploadedBytesCount = 0;
    GBCPProcessingSteps m_steps { this };
};
