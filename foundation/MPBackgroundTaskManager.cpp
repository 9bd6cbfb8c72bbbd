#include "MPBackgroundTaskManager.h"

#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

#include <condition_variable>

using platform::Application;

namespace {
const QString AlertMessageKey = QStringLiteral("alertMessage");
}

struct MPBackgroundTaskManager::Shared
{
    // The condition the waiter waits on. Signals are counted, so a waiter that starts late still
    // sees a signal given after its system task was begun.
    std::mutex conditionMutex;
    std::condition_variable condition;
    quint64 signalCount = 0;

    std::atomic<Application::BackgroundTaskIdentifier> backgroundIdentifier{Application::BackgroundTaskInvalid};
    // Read on the main thread by the hops queued there.
    std::atomic<bool> managerAlive{true};
};

MPBackgroundTaskManager *MPBackgroundTaskManager::sharedManager()
{
    // Lives for the whole process.
    static MPBackgroundTaskManager *manager = isMultitaskingSupported() ? new MPBackgroundTaskManager : nullptr;
    return manager;
}

MPBackgroundTaskManager::MPBackgroundTaskManager() : m_shared(std::make_shared<Shared>()) {}

MPBackgroundTaskManager::~MPBackgroundTaskManager()
{
    m_shared->managerAlive = false;
    // Releases a waiter still waiting; it then finds the manager gone.
    signalCondition();
}

bool MPBackgroundTaskManager::isMultitaskingSupported()
{
    return Application::shared()->isMultitaskingSupported().value_or(false);
}

void MPBackgroundTaskManager::addBackgroundTask(MPBackgroundTask *task)
{
    if (!task)
        return;
    std::lock_guard lock(m_mutex);
    if (m_backgroundTasks.contains(task))
        return;
    task->setBackgroundTaskDelegate(this);
    m_backgroundTasks.append(task);
}

void MPBackgroundTaskManager::removeBackgroundTask(MPBackgroundTask *task)
{
    std::lock_guard lock(m_mutex);
    if (!task || !m_backgroundTasks.contains(task))
        return;
    task->setBackgroundTaskDelegate(nullptr);
    m_backgroundTasks.removeAll(task);
}

void MPBackgroundTaskManager::removeAllBackgroundTasks()
{
    std::lock_guard lock(m_mutex);
    for (MPBackgroundTask *task : std::as_const(m_backgroundTasks))
        task->setBackgroundTaskDelegate(nullptr);
    m_backgroundTasks.clear();
}

bool MPBackgroundTaskManager::hasActiveTasks()
{
    std::lock_guard lock(m_mutex);
    return countActiveTasks() > 0;
}

quint64 MPBackgroundTaskManager::countActiveTasks()
{
    quint64 count = 0;
    // A copy: a task may unregister itself from inside the call.
    const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
    for (MPBackgroundTask *task : tasks) {
        if (task->hasBackgroundActivity().value_or(false))
            ++count;
    }
    return count;
}

void MPBackgroundTaskManager::signalCondition()
{
    {
        std::lock_guard lock(m_shared->conditionMutex);
        ++m_shared->signalCount;
    }
    m_shared->condition.notify_all();
}

void MPBackgroundTaskManager::applicationDidEnterBackground(Application *application)
{
    m_inBackground = true;
    // Taken before the tasks are counted: a task that finishes from here on releases the waiter.
    quint64 signalsBefore;
    {
        std::lock_guard lock(m_shared->conditionMutex);
        signalsBefore = m_shared->signalCount;
    }
    quint64 count = 0;
    {
        std::lock_guard lock(m_mutex);
        const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
        for (MPBackgroundTask *task : tasks) {
            task->backgroundTaskDidEnterBackground();
            if (task->hasBackgroundActivity().value_or(false))
                ++count;
        }
    }
    if (count == 0) {
        setupLocalNotification(0, application);
        return;
    }
    if (m_shared->backgroundIdentifier != Application::BackgroundTaskInvalid)
        return;

    setupLocalNotification(count, application);
    std::weak_ptr<Shared> weak = m_shared;
    const Application::BackgroundTaskIdentifier identifier = application->beginBackgroundTask([this, weak] {
        // Background time is running out: ask the tasks to finish; the waiter ends the system task
        // once they report that they have.
        platform::performOnMainThread([this, weak] {
            auto shared = weak.lock();
            if (!shared || !shared->managerAlive || shared->backgroundIdentifier == Application::BackgroundTaskInvalid)
                return;
            setupLocalNotification(0, Application::shared());
            finishBackgroundActivity();
        });
    });
    m_shared->backgroundIdentifier = identifier;

    std::shared_ptr<Shared> shared = m_shared;
    startWaiter([shared, signalsBefore, identifier, application] {
        {
            std::unique_lock lock(shared->conditionMutex);
            shared->condition.wait(lock, [&] { return shared->signalCount != signalsBefore; });
        }
        platform::performOnMainThread([shared, identifier, application] {
            // Only the system task this waiter was started for; a later visit has its own.
            if (!shared->managerAlive || identifier == Application::BackgroundTaskInvalid)
                return;
            Application::BackgroundTaskIdentifier expected = identifier;
            if (shared->backgroundIdentifier.compare_exchange_strong(expected, Application::BackgroundTaskInvalid))
                application->endBackgroundTask(identifier);
        });
    });
}

void MPBackgroundTaskManager::startWaiter(std::function<void()> waiter)
{
    platform::Dispatch::async(std::move(waiter));
}

void MPBackgroundTaskManager::applicationWillEnterForeground(Application *application)
{
    (void)application;
    m_inBackground = false;
    std::lock_guard lock(m_mutex);
    const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
    for (MPBackgroundTask *task : tasks)
        task->backgroundTaskWillEnterForeground();
}

void MPBackgroundTaskManager::applicationDidBecomeActive(Application *application)
{
    {
        std::lock_guard lock(m_mutex);
        const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
        for (MPBackgroundTask *task : tasks)
            task->backgroundTaskDidBecomeActive();
    }
    const Application::BackgroundTaskIdentifier identifier = m_shared->backgroundIdentifier.exchange(Application::BackgroundTaskInvalid);
    if (identifier == Application::BackgroundTaskInvalid)
        return;
    // Releases the waiter, which then finds no system task open.
    signalCondition();
    application->endBackgroundTask(identifier);
    setupLocalNotification(0, application);
}

void MPBackgroundTaskManager::applicationWillTerminate(Application *application)
{
    {
        std::lock_guard lock(m_mutex);
        const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
        for (MPBackgroundTask *task : tasks)
            task->backgroundTaskWillTerminate();
    }
    setupLocalNotification(0, application);
}

void MPBackgroundTaskManager::backgroundTaskDidFinish(MPBackgroundTask *task)
{
    (void)task;
    Application *application = Application::shared();
    if (application->applicationState() != Application::State::Background)
        return;
    quint64 count;
    {
        std::lock_guard lock(m_mutex);
        count = countActiveTasks();
    }
    if (count == 0)
        signalCondition();
    setupLocalNotification(count, application);
}

void MPBackgroundTaskManager::backgroundTask(MPBackgroundTask *task, const QVariantMap &state)
{
    (void)task;
    if (!m_inBackground)
        return;
    const QVariant message = state.value(AlertMessageKey);
    if (message.isValid() && !message.isNull())
        showAlarmMessage(message.toString());
}

void MPBackgroundTaskManager::finishBackgroundActivity()
{
    std::lock_guard lock(m_mutex);
    const QList<MPBackgroundTask *> tasks = m_backgroundTasks;
    for (MPBackgroundTask *task : tasks) {
        if (task->hasBackgroundActivity().value_or(false))
            task->finishBackgroundActivity();
    }
}

void MPBackgroundTaskManager::showAlarmMessage(const QString &message, const QString &action)
{
    Application *application = Application::shared();
    if (application->supportsLocalNotifications())
        application->presentLocalNotificationNow(message, action);
}

void MPBackgroundTaskManager::setupLocalNotification(quint64 count, Application *application)
{
    if (application)
        application->setApplicationIconBadgeNumber(static_cast<qint64>(count));
}

Application::BackgroundTaskIdentifier MPBackgroundTaskManager::backgroundIdentifier() const
{
    return m_shared->backgroundIdentifier;
}

void MPBackgroundTaskManager::setBackgroundIdentifier(Application::BackgroundTaskIdentifier identifier)
{
    m_shared->backgroundIdentifier = identifier;
}

QList<MPBackgroundTask *> MPBackgroundTaskManager::backgroundTasks() const
{
    std::lock_guard lock(m_mutex);
    return m_backgroundTasks;
}
