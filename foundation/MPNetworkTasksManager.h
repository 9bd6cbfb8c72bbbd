#pragma once

#include "GBDelegateMultiplexer.h"
#include "MPReachability.h"

#include <QtCore/QList>

#include <atomic>
#include <functional>
#include <mutex>

class MPNetworkTask;
class MPNetworkTasksManager;

class MPNetworkTaskDelegate
{
public:
    virtual ~MPNetworkTaskDelegate() = default;
    virtual void networkTaskDidStartNetworkActivity(MPNetworkTask *task) = 0;
    virtual void networkTaskDidStopNetworkActivity(MPNetworkTask *task) = 0;
    virtual void networkTaskRequiresNetworkConnection(MPNetworkTask *task) = 0;
};

// Work that needs the Internet.
class MPNetworkTask
{
public:
    virtual ~MPNetworkTask() = default;
    // True while the task is doing or waiting to do network work.
    virtual bool hasNetworkActivity() = 0;
    virtual MPNetworkTaskDelegate *networkTaskDelegate() = 0;
    virtual void setNetworkTaskDelegate(MPNetworkTaskDelegate *delegate) = 0;
};

class MPNetworkTasksManagerDelegate
{
public:
    virtual ~MPNetworkTasksManagerDelegate() = default;
    virtual void networkTasksManagerLostConnection(MPNetworkTasksManager *) { }
    virtual void networkTasksManagerEstablishedConnection(MPNetworkTasksManager *) { }
    virtual void networkTasksManagerRequiresConnection(MPNetworkTasksManager *) { }
};

// Follows the reachability of the cloud sign-in host and tells its delegates, always on the
// main thread and never waiting, when the connection is lost or established and when a
// registered task is active while the host is unreachable. Tasks and delegates are not owned.
class MPNetworkTasksManager : public MPReachabilityDelegate, public MPNetworkTaskDelegate
{
public:
    // The cloud sign-in service fills this at start-up with the host it signs in at; without
    // it, or with an empty host, the shared manager follows no reachability.
    static void setSignInHostProvider(std::function<QString()> provider);
    static MPNetworkTasksManager &sharedInternetTasksManager();

    // Becomes the reachability's delegate and starts tracking it; a null one is never tracked.
    explicit MPNetworkTasksManager(MPReachabilityPtr reachability);
    ~MPNetworkTasksManager() override;
    MPNetworkTasksManager(const MPNetworkTasksManager &) = delete;
    MPNetworkTasksManager &operator=(const MPNetworkTasksManager &) = delete;

    void addNetworkTask(MPNetworkTask *task);
    void removeNetworkTask(MPNetworkTask *task);
    void addDelegate(MPNetworkTasksManagerDelegate *delegate);
    void removeDelegate(MPNetworkTasksManagerDelegate *delegate);

    bool hasNetworkActivity();
    void checkIfConnectionRequired();

    bool isConnected() const { return m_connected.load(); }
    void setConnected(bool connected);
    bool isValid() const { return m_valid.load(); }
    void setValid(bool valid);
    bool forceConnectionRequired() const { return m_forceConnectionRequired.load(); }
    void setForceConnectionRequired(bool force) { m_forceConnectionRequired.store(force); }
    bool isCellNetworkReachable() const;
    // Forgets the known state; the next reachability change is reported again.
    void reset();

    const MPReachabilityPtr &reachability() const { return m_reachability; }
    QList<MPNetworkTask *> networkTasks() const;
    GBDelegateMultiplexer<MPNetworkTasksManagerDelegate> &delegatesHolder() { return m_delegatesHolder; }

    void notifyConnectionEstablished();
    void notifyConnectionLost();
    void notifyConnectionRequired();
    void notifyConnectionEstablishedInMainThread();
    void notifyConnectionLostInMainThread();
    void notifyConnectionRequiredInMainThread();

    void reachabilityDidChange(MPReachability *reachability) override;
    void networkTaskDidStartNetworkActivity(MPNetworkTask *task) override;
    void networkTaskDidStopNetworkActivity(MPNetworkTask *task) override;
    void networkTaskRequiresNetworkConnection(MPNetworkTask *task) override;

private:
    void onMainThread(void (MPNetworkTasksManager::*twin)());

    mutable std::recursive_mutex m_mutex;
    MPReachabilityPtr m_reachability;
    QList<MPNetworkTask *> m_networkTasks;
    std::atomic<bool> m_connected { false };
    GBDelegateMultiplexer<MPNetworkTasksManagerDelegate> m_delegatesHolder;
    std::atomic<bool> m_forceConnectionRequired { false };
    std::atomic<bool> m_valid { false };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
