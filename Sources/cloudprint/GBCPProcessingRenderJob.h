/*
 * Declares a render job driven by callbacks: the operation it runs reports through the
 * MPCPOperationDelegate overrides, and the job passes news on to its listeners through a
 * multiplexer. The running operation is kept in m_steps, which makes the job its delegate and
 * leaves and stops it when the job is destroyed. The processing status records how far the job has
 * come, and the data source is asked for the bytes of a document. Data source and listeners are
 * reached through plain pointers, so they have to stay alive as long as they are set.
 */
#pragma once

#include "GBCPProcessingSteps.h"
#include "GBCloudPrintRenderJob.h"
#include "MPCPCompositeOperation.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QVariantMap>

#include <memory>

// Both interfaces below take the job by pointer before its class is defined.
class GBCPProcessingRenderJob;
class GBPrintInfo;

class GBCPProcessingRenderJobDataSource
{
public:
    virtual ~GBCPProcessingRenderJobDataSource() = default;
    // The bytes to upload; null when there are none.
    virtual QByteArray cloudPrintRenderJobRequiredDataForDocument(
        GBCPProcessingRenderJob *job, const std::shared_ptr<GBCloudPrintRenderJobDocument> &document)
        = 0;
};

// What the render job tells its listeners; every call is optional.
class GBCPProcessingRenderJobDelegate
{
public:
    virtual ~GBCPProcessingRenderJobDelegate() = default;
    virtual void cloudPrintRenderJobDidStart(GBCPProcessingRenderJob *) { }
    virtual void cloudPrintRenderJobStateDidChange(GBCPProcessingRenderJob *) { }
    virtual void cloudPrintRenderJobDidObtainOutputForDocument(
        GBCPProcessingRenderJob *, const std::shared_ptr<GBCloudPrintRenderJobDocument> &, const QString &)
    { }
    virtual void cloudPrintRenderJobErrorOccurred(GBCPProcessingRenderJob *, const platform::ErrorPtr &) { }
    virtual void cloudPrintRenderJobDidFinish(GBCPProcessingRenderJob *) { }
};

// Has the service render one document into a PDF and downloads it: creates the render job,
// uploads the document, polls the status every 5.0 s and fetches the output. It runs once. One
// thread; every delay is a scheduler timer.
class GBCPProcessingRenderJob : public GBCloudPrintRenderJob,
                                public MPCPOperationDelegate,
                                public std::enable_shared_from_this<GBCPProcessingRenderJob>
{
public:
    // 0 is the start; from there each working state is followed by its completed one (1 and 2, 3
    // and 4, up to 9 and 10), and 11 stands alone. The values up to 8 follow the normal course, 9
    // to 11 the early ends. The underlying type matches m_processingStatus, so the enumerators are
    // stored there without a cast.
    enum ProcessingStatus : quint64 {
        StatusNew = 0,
        StatusCreating = 1,
        StatusCreated = 2,
        StatusUploading = 3,
        StatusUploaded = 4,
        StatusRendering = 5,
        StatusRendered = 6,
        StatusDownloading = 7,
        StatusDownloaded = 8,
        StatusCancelling = 9,
        StatusCancelled = 10,
        StatusAborted = 11,
    };

    static inline const QString NameKey = QStringLiteral("name");
    static inline const QString FormatKey = QStringLiteral("format");
    static inline const QString OrientationKey = QStringLiteral("orientation");
    static inline const QString MediaSizeKey = QStringLiteral("mediasize");

    // A job the service ended in another state than "Completed" fails with this domain, code 1,
    // and the state under JobStateErrorKey.
    static inline const QString ErrorDomain = QStringLiteral("GBCPProcessingRenderJobErrorDomain");
    static constexpr qint64 ErrorJobNotCompleted = 1;
    static inline const QString JobStateErrorKey = QStringLiteral("JobState");

    // In seconds, whereas the scheduler takes milliseconds: a timer for it needs the factor 1000,
    // so 5000 ms.
    static constexpr double StatusPollInterval = 5.0;

    static std::shared_ptr<GBCPProcessingRenderJob> processingRenderJob();
    static std::shared_ptr<GBCPProcessingRenderJob> renderJobWithParameters(const QVariantMap &parameters);
    // Orientation and media size, translated by the default name matcher.
    static QVariantMap renderJobParametersForPrintInfo(const GBPrintInfo &printInfo);

    // A job built directly, on the stack for instance, has no shared owner, and shared_from_this
    // would then throw std::bad_weak_ptr. Every job has to be held by a shared_ptr.
    GBCPProcessingRenderJob() = default;

    // Only at status 0.
    void submitJob();
    void cancelJob();
    void abortJob();

    void addDelegate(GBCPProcessingRenderJobDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(GBCPProcessingRenderJobDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    quint64 processingStatus() const { return m_processingStatus; }
    void setProcessingStatus(quint64 status);
    const MPCPOperationPtr &operation() const { return m_steps.operation(); }
    // Replacing the operation also stops the old one, and null leaves the job with none; setting
    // the one already running changes nothing.
    void setOperation(const MPCPOperationPtr &operation) { m_steps.setOperation(operation); }
    GBCPProcessingRenderJobDataSource *dataSource() const { return m_dataSource; }
    // The pointer is not owned: reset it to null before the data source goes away.
    void setDataSource(GBCPProcessingRenderJobDataSource *dataSource) { m_dataSource = dataSource; }
    bool shouldReleaseCancelOperation() const { return m_shouldReleaseCancelOperation; }

    // Only the operation held in m_steps reports here: setOperation takes the job off the old one
    // before stopping it.
    void operationWillStart(MPCPOperation *operation) override;
    void operationDidFinish(MPCPOperation *operation) override;
    void operationDidFailWithError(MPCPOperation *operation, const platform::ErrorPtr &error) override;
    void compositeOperationWillPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation) override;
    void compositeOperationDidPerformOperation(MPCPCompositeOperation *, MPCPOperation *operation) override;

private:
    void setup();
    void startCancelOperation();
    void holdSelfForCancel();
    void dropSelfReference();
    void fail(const platform::ErrorPtr &error);
    std::shared_ptr<GBCloudPrintRenderJobDocument> documentOwning(GBCloudPrintObject *object) const;
    // Puts the job in front of the arguments, which is why each delegate method takes the job
    // first: telling cloudPrintRenderJobErrorOccurred with an error calls it with the job and the
    // error.
    template <class Method, class... Args> void tell(Method method, Args &&...args)
    {
        m_delegatesHolder.makeDelegatesPerform(method, this, std::forward<Args>(args)...);
    }

    quint64 m_processingStatus = StatusNew;
    GBDelegateMultiplexer<GBCPProcessingRenderJobDelegate> m_delegatesHolder;
    GBCPProcessingRenderJobDataSource *m_dataSource = nullptr;
    bool m_shouldReleaseCancelOperation = false;
    // The constructor only stores the pointer, so this may be handed over before the job is fully
    // built. As the last member it is destroyed first: the running operation is left and stopped
    // while the other fields still exist.
    GBCPProcessingSteps m_steps { this };
};
