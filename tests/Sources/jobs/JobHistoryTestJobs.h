/*
 * Provides queue jobs and history records whose answers come from public fields that a test writes
 * directly. Nothing is derived between most of these fields, so a test has to set a consistent
 * combination itself. Changing a field tells nobody: delegates of a queue job are stored, but the
 * test must notify them through listeners. The cloud and print-location variants add the service's
 * own job object to a queue job, and the history record can hold one change to be applied when a
 * resolver asks for it.
 */
#pragma once

#include "GBCPPrintJobBinding.h"
#include "GBCloudPrintLink.h"
#include "GBCloudPrintPrintJob.h"
#include "GBPrintJob.h"
#include "KRMSVPrintJob.h"
#include "KRPrintJobHistoryJob.h"

#include "foundation/GBDelegateMultiplexer.h"

// A queued job whose state flags the test sets.
class FlagPrintJob : public GBPrintJob
{
public:
    // Jobs made without an ID all share the default one, so tests with several jobs should name
    // them.
    explicit FlagPrintJob(QString id = QStringLiteral("job-1"))
        : id(std::move(id))
    { }

    QString jobID() const override { return id; }
    std::shared_ptr<GBPrintInfo> printInfo() const override { return nullptr; }
    std::shared_ptr<GBDocument> jobDocument() const override { return nullptr; }
    // Making the documents may decode every photo: counted, as a screen needs only the contents.
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override
    {
        ++documentsMade;
        return {};
    }
    // Independent of jobDocuments(), which returns an empty list even when contents is filled.
    QList<std::shared_ptr<GBPrintableContentProtocol>> jobDocumentsContents() const override { return contents; }
    QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
    // Mutable because the const jobDocuments() counts its calls here.
    mutable int documentsMade = 0;
    void addDelegate(GBPrintJobDelegate *delegate) override { listeners.addDelegate(delegate); }
    void removeDelegate(GBPrintJobDelegate *delegate) override { listeners.removeDelegate(delegate); }
    QList<GBPrintJobDelegate *> delegates() const override { return listeners.delegates(); }
    bool isPending() const override { return pending; }
    bool isHeld() const override { return held; }
    bool isProcessing() const override { return processing; }
    bool isCompleted() const override { return completed; }
    bool isStopped() const override { return stopped; }
    bool isCancelled() const override { return cancelled; }
    bool isAborted() const override { return aborted; }
    // The one derived answer: a job with completed set that is then cancelled still reports
    // isCompleted(), but no longer success. The stopped flag and the error play no part.
    bool isCompletedSuccessfully() const override { return completed && !aborted && !cancelled; }
    platform::ErrorPtr jobError() const override { return error; }
    quint64 printedPagesCount() const override { return 0; }
    std::optional<QVariantMap> warningState() const override { return warning; }
    // Sets just this flag; pending or processing stay as they were, and no delegate is called.
    void cancel() override { cancelled = true; }
    void abort() override { aborted = true; }
    // Counts the request but leaves the warning in place; a test that wants it gone resets warning
    // itself.
    void resolveWarning() override { ++warningsResolved; }

    QString id;
    bool pending = false, held = false, processing = false, completed = false, stopped = false, cancelled = false,
         aborted = false;
    platform::ErrorPtr error;
    // No value means no warning, which differs from a warning with an empty map.
    std::optional<QVariantMap> warning;
    int warningsResolved = 0;
    GBDelegateMultiplexer<GBPrintJobDelegate> listeners;
};

// A cloud print job whose link ends in the job ID, as the service gives it.
inline std::shared_ptr<GBCloudPrintPrintJob> cloudPrintJobWithID(const QString &jobID)
{
    auto job = std::make_shared<GBCloudPrintPrintJob>();
    auto link = std::make_shared<GBCloudPrintLink>();
    // For "cloud-1" the link is "/jobs/printjobs/cloud-1/". Two calls with the same ID give
    // separate objects for the same job, which is useful for checking that jobs are matched by ID
    // and not by pointer.
    link->setHref(QStringLiteral("/jobs/printjobs/%1/").arg(jobID));
    job->setLink(link);
    return job;
}

// A cloud print job of the local queue.
class CloudQueueJob : public FlagPrintJob, public GBCPPrintJobBinding
{
public:
    using FlagPrintJob::FlagPrintJob;
    std::shared_ptr<GBCloudPrintPrintJob> cloudPrintJob() const override { return cloudJob; }
    // Null until the test sets it, and not tied to the queue job's own ID.
    std::shared_ptr<GBCloudPrintPrintJob> cloudJob;
};

// A print-location job of the local queue.
class LocationQueueJob : public FlagPrintJob, public KRMSVPrintJob
{
public:
    using FlagPrintJob::FlagPrintJob;
    std::shared_ptr<OVJob> job() const override { return sdkJob; }
    // Null until the test sets it.
    std::shared_ptr<OVJob> sdkJob;
};

// A record whose ID, state, code, date and completion the test sets.
class ScriptedHistoryJob : public KRPrintJobHistoryJob
{
public:
    // Without a creation time the record has an invalid QDateTime, that is, no date.
    explicit ScriptedHistoryJob(
        QString id, QDateTime created = {}, QString type = QStringLiteral("TRAKPrintServiceType"))
        : id(std::move(id))
        , created(std::move(created))
        , type(std::move(type))
    { }
    QString jobID() const override { return id; }
    QString state() const override { return currentState; }
    // Stores the text alone; the state code and completion keep their values.
    void setState(const QString &state) override { currentState = state; }
    quint64 stateCode() const override { return code; }
    bool isCompleted() const override { return done; }
    bool isWaitingForRelease() const override { return waiting; }
    QDateTime dateTimeAtCreation() const override { return created; }
    QString printServiceType() const override { return type; }
    void cancel() override { ++cancels; }
    // What the next resolution brings; used once.
    void resolved()
    {
        // Emptied before it runs, so the change can set a follow-up for the next resolution. With
        // nothing set the record stays as it is.
        if (auto change = std::exchange(onResolve, nullptr))
            change(*this);
    }

    std::function<void(ScriptedHistoryJob &)> onResolve;
    QString id;
    QDateTime created;
    QString type;
    QString currentState;
    // Does not drive done: a test that moves the code to a finished state has to set done as well.
    quint64 code = 0;
    bool done = false;
    bool waiting = false;
    // Counts the requests; cancelling changes neither state nor completion.
    int cancels = 0;
};
