/*
 * Presents a job of the print queue as a history record and keeps it current as the job's
 * delegate. State reports from the job update the progress level, message and warning, and signals
 * pass them on. The queue item is what cancelling, resolving a warning and restarting work
 * through; it is dropped on cancel or completion, while the job itself is kept so that its state
 * can still be read. A restart may first load an image in the background, then makes the new job
 * on the main thread.
 */
#include "KRPrintQueueJobHistoryJob.h"

#include "GBDocument.h"
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "GBPrinter.h"
#include "KRPrintJobQueue.h"
#include "KRPreparedImageContent.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

namespace {

// A free function taking the item, so that a restart under way does not depend on the record still
// existing. A reported error gives null even if a job was returned.
std::shared_ptr<GBPrintJob> restartQueueItem(const std::shared_ptr<KRPrintJobQueueItem> &item)
{
    if (!item || !item->job() || !item->printer())
        return nullptr;
    const auto job = item->job();
    platform::ErrorPtr error;
    auto restarted = item->printer()->restartPrintJob(job, job->printInfo(), &error);
    return error ? nullptr : restarted;
}

} // namespace

// The first registered class that lists the base class name, accepts the job and makes a record
// wins, so registration order matters. A class whose make gives null is passed over and the search
// goes on.
KRPrintJobHistoryJobPtr KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(
    const std::shared_ptr<KRPrintJobQueueItem> &item, const QString &baseClassName)
{
    if (!item || !item->job())
        return nullptr;
    for (const auto &jobClass : registeredJobHistoryJobs()) {
        if (!jobClass.kinds.contains(baseClassName) || !jobClass.canInitWithPrintJob || !jobClass.make)
            continue;
        if (jobClass.canInitWithPrintJob(*item->job())) {
            if (auto record = jobClass.make(item))
                return record;
        }
    }
    return nullptr;
}

KRPrintQueueJobHistoryJob::KRPrintQueueJobHistoryJob(const std::shared_ptr<KRPrintJobQueueItem> &item)
    : m_queueItem(item)
{
    if (!item)
        return;
    m_job = item->job();
    m_printer = item->printer();
    m_timestamp = item->timestamp();
    if (!m_job)
        return;
    // Joined before the warning and the job state are read, so the record starts from the present
    // state and hears of later changes. The destructor has to undo this.
    m_job->addDelegate(this);
    if (const auto document = m_job->jobDocument(); document && document->printInfo())
        m_name = document->printInfo()->jobName();
    m_warningState = m_job->warningState();
    if (const auto state = item->jobState())
        setupPrintProgressMessageForState(*state);
}

KRPrintQueueJobHistoryJob::~KRPrintQueueJobHistoryJob()
{
    if (m_job)
        m_job->removeDelegate(this);
}

QString KRPrintQueueJobHistoryJob::jobID() const
{
    if (!m_job)
        return QString();
    // A job that set no history job ID is known by its job ID.
    const QString historyID = m_job->historyJobID();
    return historyID.isEmpty() ? m_job->jobID() : historyID;
}

QString KRPrintQueueJobHistoryJob::source() const
{
    return m_printer ? m_printer->humanReadableName() : QString();
}

// A state that was set takes precedence over the live one. With none set, a completed job gives
// "4"; setting a null string returns to the live code.
QString KRPrintQueueJobHistoryJob::state() const
{
    return m_state.isNull() ? QString::number(stateCode()) : m_state;
}

void KRPrintQueueJobHistoryJob::setState(const QString &state)
{
    if (state != m_state || state.isNull() != m_state.isNull())
        m_state = state;
}

// The order decides when several flags hold: a job both cancelled and completed gives 5, not 4.
// The result is 0 without a job or when no flag holds.
quint64 KRPrintQueueJobHistoryJob::stateCode() const
{
    if (!m_job)
        return 0;
    if (m_job->isCancelled() || m_job->isStopped())
        return 5;
    if (m_job->isAborted())
        return 8;
    if (m_job->isCompleted())
        return 4;
    if (m_job->isProcessing())
        return 2;
    if (m_job->isPending() || m_job->isHeld())
        return 1;
    return 0;
}

// True for any final state, so also for cancelled (5) and aborted (8). It goes through state(), so
// a state that was set counts here, whereas canBeCanceled() asks the job itself.
bool KRPrintQueueJobHistoryJob::isCompleted() const
{
    const QString current = state();
    return current == QLatin1String("5") || current == QLatin1String("8") || current == QLatin1String("4");
}

bool KRPrintQueueJobHistoryJob::canBeCanceled() const
{
    if (!m_job)
        return false;
    return !(m_job->isCancelled() || m_job->isStopped() || m_job->isCompleted() || m_job->isAborted());
}

QString KRPrintQueueJobHistoryJob::localizedState() const
{
    // An error outranks the state code, whatever that is.
    if (m_job && m_job->jobError())
        return platform::localizedString(QStringLiteral("cJobHistoryStateCompletedWithError"));
    switch (stateCode()) {
    case 1:
        return platform::localizedString(QStringLiteral("cJobHistoryStatePending"));
    case 2:
        return platform::localizedString(QStringLiteral("cJobHistoryStateProcessing"));
    case 4:
        return platform::localizedString(QStringLiteral("cJobHistoryStateCompleted"));
    case 5:
        return platform::localizedString(QStringLiteral("cJobHistoryStateCancelled"));
    case 8:
        return platform::localizedString(QStringLiteral("cJobHistoryStateAborted"));
    default:
        return QString();
    }
}

QString KRPrintQueueJobHistoryJob::statusMessage() const
{
    const QString localized = localizedState();
    if (localized.isNull())
        return QString();
    return platform::localizedString(QStringLiteral("cCurrentStateIs")).arg(localized);
}

QString KRPrintQueueJobHistoryJob::printServiceType() const
{
    return GBPrintService::TRAKPrintServiceType;
}

std::shared_ptr<GBPrintService> KRPrintQueueJobHistoryJob::printService() const
{
    if (!m_printer)
        return nullptr;
    const QString type = printServiceType();
    for (const auto &service : m_printer->printServices()) {
        if (service && service->printServiceType() == type)
            return service;
    }
    return nullptr;
}

// A message that was set is used even if empty; only a null one falls back to the general printing
// text, and only while the job is processing.
QString KRPrintQueueJobHistoryJob::printProgressMessage() const
{
    if (!m_printProgressMessage.isNull())
        return m_printProgressMessage;
    if (stateCode() == 2)
        return platform::localizedString(QStringLiteral("cPrintingEllipsis"));
    return QString();
}

// Signals even when the text is the same, so receivers must cope with repeats; the same holds for
// setWarningState().
void KRPrintQueueJobHistoryJob::setPrintProgressMessage(const QString &message)
{
    m_printProgressMessage = message;
    emit printProgressMessageChanged();
}

void KRPrintQueueJobHistoryJob::setWarningState(const std::optional<QVariantMap> &state)
{
    m_warningState = state;
    emit warningStateChanged();
}

void KRPrintQueueJobHistoryJob::cancel()
{
    if (!m_queueItem)
        return;
    // The member is cleared before the queue is called, so a second cancel, or one arriving during
    // the removal, finds nothing to do. The local copy keeps the item alive for the call.
    const auto item = m_queueItem;
    m_queueItem.reset();
    KRPrintJobQueue::sharedQueue()->removeJobForQueueItem(item);
}

void KRPrintQueueJobHistoryJob::resolveWarning()
{
    if (m_queueItem && m_queueItem->job())
        m_queueItem->job()->resolveWarning();
}

std::shared_ptr<GBPrintJob> KRPrintQueueJobHistoryJob::restart()
{
    return restartQueueItem(m_queueItem);
}

void KRPrintQueueJobHistoryJob::restartWhenPrepared(RestartCompletion completion)
{
    // A photo printed on its own is read whole when the new job is made: it is made beforehand on
    // the background queue, as for the first print.
    const auto job = m_queueItem ? m_queueItem->job() : nullptr;
    const auto document = job ? job->jobDocument() : nullptr;
    const auto content
        = document ? std::dynamic_pointer_cast<KRPreparedImageContent>(document->printableContent()) : nullptr;
    auto loader = content && content->isImagePrintableContent() ? content->imageContentLoader() : nullptr;
    // With nothing to load, the restart is done at once and completion runs before this method
    // returns; callers must allow for both ways.
    if (!loader) {
        const auto made = restart();
        if (completion)
            completion(made);
        return;
    }
    // Captures the item and not the record, which may be destroyed or lose its item while the
    // image loads. The lambda is mutable so that the loader can be moved on.
    platform::Dispatch::async([item = m_queueItem, content, loader = std::move(loader),
                                  completion = std::move(completion)]() mutable {
        const QImage image = loader();
        // The loader and what it holds are let go on the main thread.
        platform::RunLoop::main()->perform([item, content, image, loader = std::move(loader), completion] {
            // The image is handed over just before the job is made from the content and released
            // right after, so the whole picture is held no longer than needed. The order of these
            // three steps matters.
            content->prepare(image);
            const auto made = restartQueueItem(item);
            content->release();
            if (completion)
                completion(made);
        });
    });
}

void KRPrintQueueJobHistoryJob::jobStateDidChange(GBPrintJob *job, const QVariantMap &state)
{
    // Stored before the message, because the message's signal makes listeners read the level along
    // with it. A report without a level clears the old one.
    m_printProgressLevel = state.value(GBPrintJobState::ProgressLevelKey);
    setupPrintProgressMessageForState(state);
    setWarningState(job ? job->warningState() : std::nullopt);
}

void KRPrintQueueJobHistoryJob::jobDidComplete(GBPrintJob *job)
{
    Q_UNUSED(job);
    // From here on cancel() and resolveWarning() do nothing and restart() gives null. Clearing
    // message and warning signals listeners to drop what they show.
    m_queueItem.reset();
    setPrintProgressMessage(QString());
    setWarningState(std::nullopt);
}

// The progress message outranks the warning message when both are present. With neither, the
// previous message stays and nothing is signalled.
void KRPrintQueueJobHistoryJob::setupPrintProgressMessageForState(const QVariantMap &state)
{
    if (state.contains(GBPrintJobState::ProgressMessageKey))
        setPrintProgressMessage(state.value(GBPrintJobState::ProgressMessageKey).toString());
    else if (state.contains(GBPrintJobState::WarningMessageKey))
        setPrintProgressMessage(state.value(GBPrintJobState::WarningMessageKey).toString());
}
