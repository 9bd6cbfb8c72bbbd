#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

class MPBackgroundTask;

// Told by a background task about the end of its work and about what the user should hear.
class MPBackgroundTaskDelegate
{
public:
    virtual ~MPBackgroundTaskDelegate() = default;
    // The task has no more background activity. Any thread.
    virtual void backgroundTaskDidFinish(MPBackgroundTask *task) = 0;
    // A change the user should hear about; the text is under "alertMessage". Any thread.
    virtual void backgroundTask(MPBackgroundTask *task, const QVariantMap &state) = 0;
};

// Work that should keep the application running in the background. Every method is optional.
// hasBackgroundActivity() and the lifecycle calls are made under the manager's lock: a task must
// not wait in them for another thread that needs the manager.
class MPBackgroundTask
{
public:
    virtual ~MPBackgroundTask() = default;

    // Whether the task has work that should keep the application alive; no answer: never active.
    virtual std::optional<bool> hasBackgroundActivity() { return std::nullopt; }
    // Background time is running out: bring the work to an end now.
    virtual void finishBackgroundActivity() {}

    virtual void backgroundTaskDidEnterBackground() {}
    virtual void backgroundTaskWillEnterForeground() {}
    virtual void backgroundTaskWillTerminate() {}
    virtual void backgroundTaskDidBecomeActive() {}

    // The manager, set on registration and cleared on removal.
    virtual MPBackgroundTaskDelegate *backgroundTaskDelegate() const { return nullptr; }
    virtual void setBackgroundTaskDelegate(MPBackgroundTaskDelegate *delegate) { (void)delegate; }
};
