#pragma once

#include "MPBackgroundTask.h"

#include "platform/Application.h"

#include <QtCore/QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Keeps the application running in the background while registered tasks report activity: on
// entering the background with active tasks it opens one system background task, shows the number
// of active tasks as the icon badge and keeps the system task open until every task has finished,
// the application becomes active again, or the background time runs out. Tasks are not owned and
// unregister before they are destroyed.
class MPBackgroundTaskManager : public MPBackgroundTaskDelegate
{
public:
    // Created on the first call (from the main thread, during start-up); null when the device
    // cannot run the application in the background, and then every use is dropped by the caller.
    static MPBackgroundTaskManager *sharedManager();

    MPBackgroundTaskManager();
    ~MPBackgroundTaskManager() override;
    MPBackgroundTaskManager(const MPBackgroundTaskManager &) = delete;
    MPBackgroundTaskManager &operator=(const MPBackgroundTaskManager &) = delete;

    static bool isMultitaskingSupported();

    void addBackgroundTask(MPBackgroundTask *task);
    void removeBackgroundTask(MPBackgroundTask *task);
    void removeAllBackgroundTasks();
    bool hasActiveTasks();

    // The application lifecycle, on the main thread.
    void applicationDidEnterBackground(platform::Application *application);
    void applicationWillEnterForeground(platform::Application *application);
    void applicationDidBecomeActive(platform::Application *application);
    void applicationWillTerminate(platform::Application *application);

    // From any thread.
    void backgroundTaskDidFinish(MPBackgroundTask *task) override;
    void backgroundTask(MPBackgroundTask *task, const QVariantMap &state) override;

    // Asks every active task to finish now.
    void finishBackgroundActivity();
    // A local notification at once, when the system offers them.
    void showAlarmMessage(const QString &message, const QString &action = {});
    // The icon badge; 0 removes it.
    void setupLocalNotification(quint64 count, platform::Application *application);

    bool isInBackground() const { return m_inBackground; }
    platform::Application::BackgroundTaskIdentifier backgroundIdentifier() const;
    void setBackgroundIdentifier(platform::Application::BackgroundTaskIdentifier identifier);
    QList<MPBackgroundTask *> backgroundTasks() const;

protected:
    // Arms the waiter that ends the system background task once the tasks have finished; it keeps
    // itself until released and holds no thread meanwhile.
    virtual void startWaiter(std::function<void()> waiter);

private:
    struct Shared;

    // Under the lock: the number of tasks that answer yes to hasBackgroundActivity().
    quint64 countActiveTasks();
    void signalCondition();

    mutable std::recursive_mutex m_mutex;
    QList<MPBackgroundTask *> m_backgroundTasks;
    std::atomic<bool> m_inBackground{false};
    // What the waiter and the hops to the main thread share; outlives the manager while they run.
    std::shared_ptr<Shared> m_shared;
};
