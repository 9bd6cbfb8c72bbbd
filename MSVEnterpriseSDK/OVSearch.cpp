/*
 * Turns searches, service fetches and syncs into tasks, the first two on the search queue and the
 * last on the sync queue. Each call checks its arguments, sets up the task completely and only
 * then queues it, because the queue may start it at once. Searches and fetches without a user run
 * as a freshly made anonymous one, which is recognised later by its empty address. Both cancel
 * calls share one template that filters a queue by task class and user.
 */
#include "OVSearch.h"

#include "ExecutionService.h"
#include "OVConfig.h"
#include "SearchTask.h"
#include "ServiceFetchTask.h"
#include "SyncTask.h"

namespace {

bool refuseSearchCall(platform::ErrorPtr *error, const QString &message)
{
    platform::setError(
        error, platform::makeError(OVConfig::InvalidArgumentErrorDomain, OVConfig::InvalidArgumentError, message));
    return false;
}

// Cancels the queue's tasks of the class whose user is the given one (every one for none).
template <class T> void cancelQueuedTasks(platform::OperationQueue &queue, const OVUserPtr &user, qint32 status)
{
    for (const auto &operation : queue.operations()) {
        const auto executor = std::dynamic_pointer_cast<TaskExecutor>(operation);
        const auto task = executor ? executor->task() : nullptr;
        // The cast to T keeps other task classes on the same queue running; operations that are
        // not task executors have already given a null task.
        if (!task || !dynamic_cast<T *>(task.get()))
            continue;
        // Users are compared with isEqual, so a separate object for the same user matches. When a
        // user is given, a task without one is not cancelled.
        if (user && !(task->user() && task->user()->isEqual(user.get())))
            continue;
        // The status goes in before the cancellation, so the task already carries it when
        // cancelTask runs.
        task->setErrorStatus(status);
        executor->cancelTask();
    }
}

} // namespace

OVUserPtr OVSearch::anonymousUser()
{
    auto user = std::make_shared<OVUser>();
    // The empty address is the mark of the anonymous user: search and serviceFetch switch the user
    // check off when they see it.
    user->setEmailAddress(QString(""));
    user->setAccountType(OVUser::PublicAccount);
    user->setIsActivated(true);
    user->setAuthenticationHeader(QString(""));
    user->setHostname(ExecutionService::sharedExecutionService().publicServiceURL());
    return user;
}

bool OVSearch::search(const QString &keywords, const platform::LocationPtr &LBS, const OVUserPtr &user,
    const QString &content, qint32 range, std::optional<double> maxResults, const QString &directoryId,
    OVSearchDelegate *delegate, platform::ErrorPtr *error)
{
    if (keywords.isEmpty() && !LBS)
        return refuseSearchCall(error, QStringLiteral("Invalid keyword or LBS provided. "));
    const OVUserPtr searcher = user ? user : anonymousUser();
    auto arguments = std::make_shared<SearchArguments>();
    arguments->setKeywords(keywords);
    // Without a location, latitude, longitude and accuracy are left as SearchArguments creates
    // them.
    if (LBS) {
        arguments->setLatitude(LBS->coordinate.latitude());
        arguments->setLongitude(LBS->coordinate.longitude());
        arguments->setAccuracy(LBS->horizontalAccuracy);
    }
    // The conversion drops the fraction, so 25.9 asks for 25 results.
    arguments->setMaxResults(maxResults ? qint32(*maxResults) : SearchArguments::DefaultMaxResults);
    arguments->setContent(content);
    arguments->setDistanceRange(range);

    auto executor = Task::taskExecutorForThisTask<SearchTask>(arguments);
    auto *task = static_cast<SearchTask *>(executor->task().get());
    // This tests the address, not whether the caller passed a user, so an anonymous user handed in
    // from an earlier call is treated the same way.
    task->setIgnoreUserCheck(searcher->emailAddress().isEmpty());
    task->setUser(searcher);
    task->setSearchDelegate(delegate);
    task->setDirectoryId(directoryId);
    ExecutionService::sharedExecutionService().searchQueue()->addOperation(executor);
    return true;
}

bool OVSearch::serviceFetch(const OVServicePtr &service, OVSearchDelegate *delegate, platform::ErrorPtr *error)
{
    if (!service)
        return refuseSearchCall(error, QStringLiteral("Invalid service argument provided. Service can not be nil."));
    auto executor = Task::taskExecutorForThisTask<ServiceFetchTask>();
    auto *task = static_cast<ServiceFetchTask *>(executor->task().get());
    task->setServiceFetchDelegate(delegate);
    task->setServiceId(service->serviceId());
    task->setDirectoryId(service->directoryId());
    const OVUserPtr owner = service->user() ? service->user() : anonymousUser();
    task->setUser(owner);
    // The anonymous user is never stored, whether made now or by the search that found the
    // service: checking the store for it could only fail.
    task->setIgnoreUserCheck(owner->emailAddress().isEmpty());
    ExecutionService::sharedExecutionService().searchQueue()->addOperation(executor);
    return true;
}

void OVSearch::cancelSearch(const OVUserPtr &user)
{
    cancelQueuedTasks<SearchTask>(*ExecutionService::sharedExecutionService().searchQueue(), user, ServiceFetchFailed);
}

// Unlike a search, a sync has no anonymous fallback and is refused without a user. The service
// list is not checked, so an empty one is passed on to the task.
bool OVSync::sync(
    const OVUserPtr &user, const QList<OVServicePtr> &services, OVSyncDelegate *delegate, platform::ErrorPtr *error)
{
    if (!user)
        return refuseSearchCall(error, QStringLiteral("Invalid argument provided. The user can not be nil."));
    auto executor = Task::taskExecutorForThisTask<SyncTask>();
    auto *task = static_cast<SyncTask *>(executor->task().get());
    task->setServices(services);
    task->setUser(user);
    task->setSyncDelegate(delegate);
    ExecutionService::sharedExecutionService().syncQueue()->addOperation(executor);
    return true;
}

// Without a user this cancels every sync on the queue.
void OVSync::cancelSync(const OVUserPtr &user)
{
    cancelQueuedTasks<SyncTask>(*ExecutionService::sharedExecutionService().syncQueue(), user, SyncCancelled);
}
