#include "MPBackgroundTaskManager.h"

#include "platform/RunLoop.h"

using platform::Application;

namespace {
const QString AlertMessageKey = QStringLiteral("alertMessage");
}

struct MPBackgroundTaskManager::Shared
{
    // The condition the waiter waits on. Signals are counted, so a waiter that starts late still
    // sees a signal given after its system task was begun. The waiter holds no thread while it
    // waits: it is kept here and run by the signal that releases it.
    std::mutex conditionMutex;
    quint64 signalCount = 0;
    std::function<void()> pendingWaiter;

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
    std::function<void()> released;
    {
        std::lock_guard lock(m_shared->conditionMutex);
        ++m_shared->signalCount;
        released = std::move(m_shared->pendingWaiter);
        m_shared->pendingWaiter = nullptr;
    }
    if (released)
        released();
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

    startWaiter([weak, signalsBefore, identifier, application] {
        // Ends the system task once released, on the main thread. Kept by the shared state it
        // waits on, so it holds that state only weakly.
        std::function<void()> end = [weak, identifier, application] {
            platform::performOnMainThread([weak, identifier, application] {
                // Only the system task this waiter was started for; a later visit has its own.
                auto shared = weak.lock();
                if (!shared || !shared->managerAlive || identifier == Application::BackgroundTaskInvalid)
                    return;
                Application::BackgroundTaskIdentifier expected = identifier;
                if (shared->backgroundIdentifier.compare_exchange_strong(expected, Application::BackgroundTaskInvalid))
                    application->endBackgroundTask(identifier);
            });
        };
        auto shared = weak.lock();
        if (!shared)
            return;
        {
            std::lock_guard lock(shared->conditionMutex);
            // Not signalled yet: the signal that comes runs it. A visit's system task is ended
            // (and its waiter released) before another can be begun, so one is kept at most.
            if (shared->signalCount == signalsBefore) {
                shared->pendingWaiter = std::move(end);
                return;
            }
        }
        end();
    });
}

void MPBackgroundTaskManager::startWaiter(std::function<void()> waiter)
{
    // Arming the waiter takes no thread: a waiter blocking a worker of the shared queue for the
    // whole stay in the background would hold back the very work it waits for, and the exit.
    waiter();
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
    // The run ends: so does the stay in the background the system task was kept open for.
    const Application::BackgroundTaskIdentifier identifier
        = m_shared->backgroundIdentifier.exchange(Application::BackgroundTaskInvalid);
    if (identifier != Application::BackgroundTaskInvalid) {
        signalCondition();
        application->endBackgroundTask(identifier);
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
