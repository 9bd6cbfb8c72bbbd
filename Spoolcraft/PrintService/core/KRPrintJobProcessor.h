#pragma once

#include "GBPrinter.h"
#include "GBPrintersManager.h"
#include "KRDocumentManagerBinding.h"

#include "foundation/MPBackgroundTask.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

class KRPrintJobProcessor;

// What the print progress screen hears of one request; every callback is optional. The
// processor keeps itself alive across each call, so a delegate may let it go from inside.
class KRPrintJobProcessorDelegate
{
public:
    virtual ~KRPrintJobProcessorDelegate() = default;
    virtual void printJobProcessorWillStart(KRPrintJobProcessor *processor) { Q_UNUSED(processor); }
    virtual void printJobProcessorWillStartDocumentsLoading(KRPrintJobProcessor *processor) { Q_UNUSED(processor); }
    virtual void printJobProcessorWillStartPrinting(KRPrintJobProcessor *processor) { Q_UNUSED(processor); }
    // A job state dictionary.
    virtual void printJobProcessorDidUpdateState(KRPrintJobProcessor *processor, const QVariantMap &state)
    {
        Q_UNUSED(processor);
        Q_UNUSED(state);
    }
    // A null status means none; the progress is a fraction from 0 to 1, or nothing.
    virtual void printJobProcessorDidUpdateStatus(
        KRPrintJobProcessor *processor, const QString &status, std::optional<double> progress)
    {
        Q_UNUSED(processor);
        Q_UNUSED(status);
        Q_UNUSED(progress);
    }
    virtual void printJobProcessorDidFailWithError(KRPrintJobProcessor *processor, const platform::ErrorPtr &error)
    {
        Q_UNUSED(processor);
        Q_UNUSED(error);
    }
    virtual void printJobProcessorDidFinish(KRPrintJobProcessor *processor, bool successfully)
    {
        Q_UNUSED(processor);
        Q_UNUSED(successfully);
    }
    virtual void printJobProcessorWillBeSuspended(KRPrintJobProcessor *processor) { Q_UNUSED(processor); }
    virtual void printJobProcessorWillBeRestored(KRPrintJobProcessor *processor) { Q_UNUSED(processor); }
};

// Carries out one print request: has the documents loaded one at a time, submits them to the
// printer together or one job per document, follows the jobs to their end and reports all of it
// to one delegate. Main thread only.
class KRPrintJobProcessor : public GBPrinterDelegate,
                            public KRDocumentManagerBindingDelegate,
                            public MPBackgroundTask,
                            public GBPrintersManagerDelegate,
                            public std::enable_shared_from_this<KRPrintJobProcessor>
{
public:
    explicit KRPrintJobProcessor(const GBPrintInfo::Ptr &printInfo);
    KRPrintJobProcessor(const QList<KRDocumentInfoBindingPtr> &documentInfos, const GBPrintInfo::Ptr &printInfo);
    ~KRPrintJobProcessor() override;
    KRPrintJobProcessor(const KRPrintJobProcessor &) = delete;
    KRPrintJobProcessor &operator=(const KRPrintJobProcessor &) = delete;

    void start();
    void stop();
    void resolvePrintJobWarning();

    bool shouldIgnoreSettingsMismatch() const { return m_shouldIgnoreSettingsMismatch; }
    void setShouldIgnoreSettingsMismatch(bool ignore);

    bool processing() const { return m_processing; }
    // Off tells the background task manager that the task finished.
    void setProcessing(bool processing);
    bool isSingleDocumentPrinting() const { return m_singleDocumentPrinting; }
    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    QList<KRDocumentInfoBindingPtr> documentInfos() const { return m_documentInfos; }
    quint64 printPageCount() const { return m_printPageCount; }
    quint64 currentDocumentIndex() const { return m_currentDocumentIndex; }
    GBPrinter::Ptr currentPrinter() const { return m_currentPrinter; }
    QList<GBPrintService::JobPtr> currentPrintJobs() const { return m_currentPrintJobs; }
    QList<GBPrintService::JobPtr> finishedPrintJobs() const { return m_finishedPrintJobs; }
    KRPrintJobProcessorDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintJobProcessorDelegate *delegate) { m_delegate = delegate; }

    // A background task from creation to destruction; active while processing, and the
    // background task manager is told when processing stops.
    MPBackgroundTaskDelegate *backgroundTaskDelegate() const override { return m_backgroundTaskDelegate; }
    void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) override { m_backgroundTaskDelegate = delegate; }
    std::optional<bool> hasBackgroundActivity() override { return m_processing; }
    void finishBackgroundActivity() override;
    void backgroundTaskWillEnterForeground() override;

    // A listener of the shared printers manager for its whole life: a new printer object equal to
    // the current printer (added after discovery restarted) takes its place, also mid-job.
    void printersManagerPrinterAvailabilityDidChange(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, qint32 availability) override;

    void documentManagerDidChangeState(KRDocumentManagerBinding *manager, const QString &state) override;
    void documentManagerDidLoadDocument(
        KRDocumentManagerBinding *manager, const KRDocumentInfoBindingPtr &document, const KRDocumentInfoBindingPtr &documentInfo) override;
    void documentManagerDidFailWithError(KRDocumentManagerBinding *manager, const platform::ErrorPtr &error) override;
    void printerJobStateDidChange(GBPrinter *printer, GBPrintJob *job, const QVariantMap &state) override;
    void printerJobDidComplete(GBPrinter *printer, GBPrintJob *job) override;

private:
    template <class Method, class... Args> void tell(Method method, Args &&...args);
    KRDocumentManagerBinding *documentManager();
    void prepareLoadedDocuments();
    void printLoadedDocuments();
    GBPrintService::PrintableContentPtr contentOf(const KRDocumentInfoBindingPtr &document) const;
    void printSingleDocument(const KRDocumentInfoBindingPtr &document, const GBPrintInfo::Ptr &info);
    void printPreviewJob();
    void appendJob(const GBPrintService::JobPtr &job);
    void updateState(const QVariantMap &state);
    void notifyDidFailWithError(const platform::ErrorPtr &error);
    void finish(bool successfully);
    QString numberOfNumberStatus(quint64 number, quint64 total) const;
    qsizetype indexOfCurrentJob(const GBPrintJob *job) const;
    void releaseReplacedPrinters();

    bool m_processing = false;
    bool m_singleDocumentPrinting = false;
    bool m_shouldIgnoreSettingsMismatch = false;
    KRPrintJobProcessorDelegate *m_delegate = nullptr;
    QList<KRDocumentInfoBindingPtr> m_documentInfos;
    MPBackgroundTaskDelegate *m_backgroundTaskDelegate = nullptr;
    GBPrintInfo::Ptr m_printInfo;
    quint64 m_currentDocumentIndex = 0;
    std::shared_ptr<KRDocumentManagerBinding> m_documentManager;
    GBPrinter::Ptr m_currentPrinter;
    quint64 m_printPageCount = 0;
    QList<GBPrintService::JobPtr> m_currentPrintJobs;
    QList<GBPrintService::JobPtr> m_finishedPrintJobs;
    QList<KRDocumentInfoBindingPtr> m_loadedDocumentInfos;
    // Printer objects replaced while jobs of this request were queued through them: their jobs
    // still report there, so they are heard until the request's jobs have ended.
    QList<GBPrinter::Ptr> m_replacedPrinters;
    // The first refusal in one-job-per-document mode; reported only when every document was refused.
    platform::ErrorPtr m_refusalError;
    // Jobs that already reported a final error state; their end adds no cancel state.
    QSet<const GBPrintJob *> m_jobsWithFinalError;
    // Raised by every start and stop: images still being made for an earlier run are dropped.
    quint64 m_run = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Loaded documents whose image was made on another thread, handed to the printer in their place.
    QHash<const KRDocumentInfoBinding *, GBPrintService::PrintableContentPtr> m_preparedContents;
};
