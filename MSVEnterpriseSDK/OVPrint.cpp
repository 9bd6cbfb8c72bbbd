/*
 * Checks the arguments of a print or job fetch, fills a task with them and puts its executor on
 * the shared print queue. A return value of true means only that the task was queued; the outcome
 * reaches the delegate later. Cancelling walks the same queue and picks tasks by job ID.
 */
#include "OVPrint.h"

#include "ExecutionService.h"
#include "JobHistoryUpdateTask.h"
#include "MSVPrintTask.h"
#include "OVConfig.h"

#include "platform/Scheduler.h"

namespace {

// Returns false so that a caller can fill in the error and leave in one statement.
bool refusePrintCall(platform::ErrorPtr *error, const QString &message)
{
    platform::setError(
        error, platform::makeError(OVConfig::InvalidArgumentErrorDomain, OVConfig::InvalidArgumentError, message));
    return false;
}

} // namespace

bool OVPrint::print(const QList<OVPrintableContentPtr> &files, const OVServicePtr &service, qint32 disclaimer,
    const OVPrintDelegatePtr &delegate, platform::ErrorPtr *error)
{
    // A list without a single content is as missing as no list.
    if (files.isEmpty() || files.contains(nullptr))
        return refusePrintCall(error, QStringLiteral("Invalid argument provided. PrintableContent can not be nil."));
    if (!service)
        return refusePrintCall(error, QStringLiteral("Invalid argument provided. Service can not be nil."));
    auto arguments = std::make_shared<PrintArguments>();
    arguments->setService(service);
    arguments->setTimestamp(platform::Scheduler::current().now());
    arguments->setHash(service->serviceHash());
    arguments->setFiles(files);
    arguments->setAccepted(disclaimer);
    auto executor = Task::taskExecutorForThisTask<MSVPrintTask>(arguments);
    // The cast relies on the executor having been made for this very task class; change both
    // together. Everything the task needs is set before addOperation, since the queue may start it
    // from then on.
    auto *task = static_cast<MSVPrintTask *>(executor->task().get());
    task->setDelegate(delegate);
    task->setUser(service->user());
    ExecutionService::sharedExecutionService().printQueue()->addOperation(executor);
    return true;
}

bool OVPrint::jobFetch(
    const OVJobPtr &job, const OVUserPtr &user, const OVPrintDelegatePtr &delegate, platform::ErrorPtr *error)
{
    if (!job)
        return refusePrintCall(error, QStringLiteral("Invalid argument provided. Job can not be nil."));
    if (!user)
        return refusePrintCall(error, QStringLiteral("Invalid argument provided. User can not be nil."));
    auto executor = Task::taskExecutorForThisTask<JobHistoryUpdateTask>();
    auto *task = static_cast<JobHistoryUpdateTask *>(executor->task().get());
    task->setJob(job);
    task->setUser(user);
    task->setDelegate(delegate);
    ExecutionService::sharedExecutionService().printQueue()->addOperation(executor);
    return true;
}

void OVPrint::cancelPrint(const OVJobPtr &job)
{
    if (!job)
        return;
    for (const auto &operation : ExecutionService::sharedExecutionService().printQueue()->operations()) {
        // Operations that are not task executors give null here and are skipped.
        const auto executor = std::dynamic_pointer_cast<TaskExecutor>(operation);
        const auto task = executor ? executor->task() : nullptr;
        if (!task)
            continue;
        // Stays null for other kinds of task and for a print that has no job yet, and both are
        // passed over. Comparing IDs instead of pointers lets a different object for the same job
        // cancel it.
        OVJobPtr taskJob;
        if (const auto *print = dynamic_cast<MSVPrintTask *>(task.get()))
            taskJob = print->job();
        else if (const auto *fetch = dynamic_cast<JobHistoryUpdateTask *>(task.get()))
            taskJob = fetch->job();
        if (!taskJob || taskJob->jobId() != job->jobId())
            continue;
        // Set first, so that the task already carries this status when cancelTask runs.
        task->setErrorStatus(PrintCancelled);
        executor->cancelTask();
    }
}
