#pragma once

#include "GBPrintJobBase.h"
#include "GBPrintJobQueueBinding.h"
#include "GBPrintServiceBase.h"
#include "GBPrinter.h"

#include <QtCore/QStringList>

// A job whose flags the test sets; it counts cancels and lost-service calls.
class FakeJob : public GBPrintJobBase
{
public:
    using GBPrintJobBase::GBPrintJobBase;

    // Pending and processing are opposites driven by this one flag. cancel() does not touch it, so
    // a cancelled job still reports pending or processing as before.
    bool processing = false;
    int cancels = 0;
    int serviceErrors = 0;

    std::shared_ptr<GBDocument> jobDocument() const override { return nullptr; }
    bool isPending() const override { return !processing; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override { return processing; }
    bool isCompleted() const override { return false; }
    bool isStopped() const override { return false; }
    // Follows from the counter, so the first cancel() makes it true and nothing but resetting the
    // counter makes it false again.
    bool isCancelled() const override { return cancels > 0; }
    bool isAborted() const override { return false; }
    bool isCompletedSuccessfully() const override { return false; }
    platform::ErrorPtr jobError() const override { return nullptr; }
    quint64 printedPagesCount() const override { return 0; }
    void cancel() override { ++cancels; }
    void abort() override { }
    void resolveWarning() override { }
    void handleServiceError() override { ++serviceErrors; }
};

// A print service whose answers the test sets.
class FakePrintService : public GBPrintServiceBase
{
public:
    FakePrintService(const QString &type, const QString &serial, const QString &serviceName = QStringLiteral("Model X"))
        : type(type)
        , serial(serial)
        , serviceName(serviceName)
    { }

    // The fields are public and read anew on each call, so a test can change an answer after the
    // service has been given to a printer.
    QString type;
    QString serial;
    QString serviceName;
    QString bonjour;
    QString readableName;
    QString makeAndModel;
    bool available = true;
    bool manual = false;
    bool monochrome = false;
    bool autoTray = false;
    bool makesJobs = true;
    // An unset optional means that the service has no answer, which differs from an answer that is
    // an empty list or map.
    std::optional<QList<GBPaper>> papers;
    std::optional<QStringList> changeable;
    std::optional<QVariantMap> defaults;
    std::optional<QStringList> trays;
    std::shared_ptr<GBPrintSettingsConstrains> constrains;
    int unavailableCalls = 0;
    // These count calls to the build methods, so a test can tell a list that was built again from
    // one the base class had kept.
    int paperBuilds = 0;
    int presetBuilds = 0;

    QString name() const override { return serviceName; }
    QString serialNumber() const override { return serial; }
    QString printServiceType() const override { return type; }
    QString bonjourName() const override { return bonjour; }
    QString humanReadableName() const override { return readableName; }
    QString makeAndModelName() const override { return makeAndModel; }
    bool isAvailable() const override { return available; }
    bool isAddedManually() const override { return manual; }
    bool isMonochrome() const override { return monochrome; }
    bool isAutoTraySupported() const override { return autoTray; }
    std::optional<QStringList> namesOfChangeableSettings() const override { return changeable; }
    std::optional<QVariantMap> defaultSettings() const override { return defaults; }
    std::optional<QStringList> supportedTrays() const override { return trays; }
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &) override
    {
        return constrains;
    }
    void printServiceBecameUnavailable() override
    {
        // Counted first, then passed on, so that the base class still does its own work when the
        // service is lost.
        ++unavailableCalls;
        GBPrintServiceBase::printServiceBecameUnavailable();
    }
    // Accepts just the jobs the service already holds and runs nothing; a job from elsewhere is
    // refused.
    bool startJob(const JobPtr &job) override { return jobs().contains(job); }

protected:
    // The cast also succeeds for derived classes: a FakePrintService accepts a
    // FakeDerivedPrintService as its kind, but the override in the derived class rejects a plain
    // FakePrintService.
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const FakePrintService *>(&other) != nullptr;
    }
    // The four factory methods below end here. With makesJobs off they return null, which lets a
    // test follow the path where no job can be made; the source content is ignored either way.
    JobPtr make(const PrintInfoPtr &info) { return makesJobs ? std::make_shared<FakeJob>(info) : nullptr; }
    JobPtr newJobWithPreviewJob(const PreviewJobPtr &, const PrintInfoPtr &info) override { return make(info); }
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &info) override
    {
        return make(info);
    }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &info) override
    {
        return make(info);
    }
    JobPtr newJobWithPrintJob(const JobPtr &, const PrintInfoPtr &info) override { return make(info); }
    QList<GBPrintPresetPtr> buildSupportedPresets() override
    {
        ++presetBuilds;
        return GBPrintServiceBase::buildSupportedPresets();
    }
    std::optional<QList<GBPaper>> buildAvailablePapers() override
    {
        ++paperBuilds;
        return papers;
    }
};

// A service whose resolution the test answers by hand: resolve() only counts the requests.
class PendingPrintService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    int resolves = 0;
    // The base resolve() is not called, so the service stays unresolved until the test itself
    // reports an outcome.
    void resolve() override { ++resolves; }
};

// A service class derived from the fake, for the one-sided equality rule.
class FakeDerivedPrintService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const FakeDerivedPrintService *>(&other) != nullptr;
    }
};

inline std::shared_ptr<FakePrintService> rasterService(const QString &serial, bool available = true)
{
    auto service = std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, serial);
    service->available = available;
    return service;
}

inline std::shared_ptr<FakePrintService> cloudService(const QString &serial, bool available = true)
{
    auto service = std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, serial);
    service->available = available;
    return service;
}

// Installs itself as the shared print job queue for the life of the object.
class FakeQueue : public GBPrintJobQueueBinding
{
public:
    // Holds shared pointers, so a queued job and its printer stay alive as long as the record
    // does.
    struct Added
    {
        std::shared_ptr<GBPrintJob> job;
        std::shared_ptr<GBPrinter> printer;
        std::shared_ptr<KRPrintJobQueueItem> afterItem;
    };
    QList<Added> added;
    // Returned for whichever job is asked about; while it is null, no job appears to be queued.
    std::shared_ptr<KRPrintJobQueueItem> itemForEveryJob;

    // Replaces the queue that was shared before. Taking it out again is left to ScopedQueue.
    static std::shared_ptr<FakeQueue> install()
    {
        auto queue = std::make_shared<FakeQueue>();
        setSharedQueue(queue);
        return queue;
    }
    ~FakeQueue() override = default;

    std::shared_ptr<KRPrintJobQueueItem> queueItemForJob(const std::shared_ptr<GBPrintJob> &) override
    {
        return itemForEveryJob;
    }
    bool refuses = false;
    bool addJob(const std::shared_ptr<GBPrintJob> &job, const std::shared_ptr<GBPrinter> &printer,
        const std::shared_ptr<KRPrintJobQueueItem> &afterItem) override
    {
        // Checked before the append, so a refused job leaves no trace in the added list.
        if (refuses)
            return false;
        added.append({ job, printer, afterItem });
        return true;
    }
    bool hasJobsForPrinter(const GBPrinter *printer) override
    {
        // Compares addresses, not identifiers: a second printer object for the same device has no
        // jobs here. Withdrawn jobs are not taken out of the added list, so the answer stays true
        // after removeLastJobForPrinter().
        return std::any_of(added.cbegin(), added.cend(), [&](const Added &a) { return a.printer.get() == printer; });
    }
    // The printers whose last job was withdrawn, in order.
    QList<const GBPrinter *> withdrawn;
    void removeLastJobForPrinter(const GBPrinter *printer) override { withdrawn.append(printer); }
    // The printers whose running job's warning was resolved, in order.
    QList<const GBPrinter *> resolved;
    void resolveCurrentJobWarningForPrinter(const GBPrinter *printer) override { resolved.append(printer); }
};

// Uninstalls the shared queue at the end of a scope.
struct ScopedQueue
{
    std::shared_ptr<FakeQueue> queue = FakeQueue::install();
    // The body runs before the member is released, so the binding is cleared while the queue still
    // exists.
    ~ScopedQueue() { GBPrintJobQueueBinding::setSharedQueue(nullptr); }
};

// Records what a printer tells its listeners.
class RecordingPrinterDelegate : public GBPrinterDelegate
{
public:
    // Availability, attribute changes and job events go to separate lists, so the order is known
    // within each list but not between them.
    QList<bool> availability;
    QList<std::optional<QVariantMap>> changes;
    QStringList events;

    void printerDidBecomeAvailable(GBPrinter *, bool available) override { availability.append(available); }
    void printerAttributesDidChange(GBPrinter *, const std::optional<QVariantMap> &change) override
    {
        // The optional is stored as it came, so a change without details can be told from one with
        // an empty map.
        changes.append(change);
    }
    void printerJobDidStart(GBPrinter *, GBPrintJob *) override { events.append(QStringLiteral("start")); }
    void printerJobStateDidChange(GBPrinter *, GBPrintJob *, const QVariantMap &) override
    {
        events.append(QStringLiteral("state"));
    }
    void printerJobDidComplete(GBPrinter *, GBPrintJob *) override { events.append(QStringLiteral("complete")); }
};
