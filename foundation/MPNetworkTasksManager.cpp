/*
 * Turns reachability changes and task activity into three notices for the delegates: connection
 * lost, established or required. A change arrives in reachabilityDidChange, setConnected compares
 * it with the last known state, and the resulting notice is posted to the main thread. The
 * connected flag counts only while the valid flag is set, so the checks here ask for a connection
 * only once a state is known. The mutex is recursive because these methods call one another while
 * holding it.
 */
#include "MPNetworkTasksManager.h"

#include "platform/RunLoop.h"

namespace {

std::function<QString()> &signInHostProvider()
{
    // Built on first use, so a provider can be stored whatever the order in which the statics of
    // other files are initialised.
    static std::function<QString()> provider;
    return provider;
}

} // namespace

void MPNetworkTasksManager::setSignInHostProvider(std::function<QString()> provider)
{
    signInHostProvider() = std::move(provider);
}

MPNetworkTasksManager &MPNetworkTasksManager::sharedInternetTasksManager()
{
    // The provider is read once, on the first call, so it has to be set before that; a later one
    // changes nothing here. The test matters because calling an empty std::function throws.
    static MPNetworkTasksManager manager([] {
        const auto &provider = signInHostProvider();
        return MPReachability::createWithHostName(provider ? provider() : QString());
    }());
    return manager;
}

MPNetworkTasksManager::MPNetworkTasksManager(MPReachabilityPtr reachability)
    : m_reachability(std::move(reachability))
{
    if (m_reachability) {
        // Registered before tracking starts, so that an early change already finds its delegate.
        m_reachability->addDelegate(this);
        m_reachability->startTracking();
    }
}

MPNetworkTasksManager::~MPNetworkTasksManager()
{
    std::lock_guard lock(m_mutex);
    if (m_reachability) {
        m_reachability->stopTracking();
        m_reachability->removeDelegate(this);
    }
    for (MPNetworkTask *task : std::as_const(m_networkTasks))
        task->setNetworkTaskDelegate(nullptr);
    m_networkTasks.clear();
}

void MPNetworkTasksManager::addNetworkTask(MPNetworkTask *task)
{
    if (!task)
        return;
    std::lock_guard lock(m_mutex);
    // Adding a task twice keeps one entry, but sets the delegate and checks again. A task already
    // active while the host is known to be unreachable causes a notice from here.
    if (!m_networkTasks.contains(task))
        m_networkTasks.append(task);
    task->setNetworkTaskDelegate(this);
    checkIfConnectionRequired();
}

void MPNetworkTasksManager::removeNetworkTask(MPNetworkTask *task)
{
    if (!task)
        return;
    std::lock_guard lock(m_mutex);
    task->setNetworkTaskDelegate(nullptr);
    m_networkTasks.removeOne(task);
}

void MPNetworkTasksManager::addDelegate(MPNetworkTasksManagerDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegatesHolder.addDelegate(delegate);
}

void MPNetworkTasksManager::removeDelegate(MPNetworkTasksManagerDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegatesHolder.removeDelegate(delegate);
}

bool MPNetworkTasksManager::hasNetworkActivity()
{
    std::lock_guard lock(m_mutex);
    for (MPNetworkTask *task : std::as_const(m_networkTasks)) {
        if (task->hasNetworkActivity())
            return true;
    }
    return false;
}

void MPNetworkTasksManager::checkIfConnectionRequired()
{
    std::lock_guard lock(m_mutex);
    if (m_valid.load() && !m_connected.load() && hasNetworkActivity())
        notifyConnectionRequired();
}

void MPNetworkTasksManager::setConnected(bool connected)
{
    std::lock_guard lock(m_mutex);
    // An unchanged state is dropped only if it was valid. On a new manager both flags are false:
    // the first setConnected(false) passes, posts the lost notice and marks the state valid; a
    // second one returns here.
    if (connected == m_connected.load() && m_valid.load())
        return;
    m_valid.store(true);
    m_connected.store(connected);
    if (connected)
        notifyConnectionEstablished();
    else
        notifyConnectionLost();
    checkIfConnectionRequired();
}

void MPNetworkTasksManager::setValid(bool valid)
{
    std::lock_guard lock(m_mutex);
    m_valid.store(valid);
}

bool MPNetworkTasksManager::isCellNetworkReachable() const
{
    if (!m_valid.load() || !m_reachability)
        return false;
    return m_reachability->isCellNetworkReachable();
}

void MPNetworkTasksManager::reset()
{
    std::lock_guard lock(m_mutex);
    m_valid.store(false);
    // The reachability answers false, so both flags are as in a new manager and the next report
    // passes setConnected whatever its value.
    m_connected.store(m_reachability ? m_reachability->reset() : false);
}

QList<MPNetworkTask *> MPNetworkTasksManager::networkTasks() const
{
    std::lock_guard lock(m_mutex);
    return m_networkTasks;
}

void MPNetworkTasksManager::onMainThread(void (MPNetworkTasksManager::*twin)())
{
    // The posted call may run after the manager is gone; the token has then expired and the call
    // does nothing.
    std::weak_ptr<bool> alive = m_alive;
    platform::performOnMainThread([this, alive, twin] {
        if (!alive.expired())
            (this->*twin)();
    });
}

void MPNetworkTasksManager::notifyConnectionEstablished()
{
    onMainThread(&MPNetworkTasksManager::notifyConnectionEstablishedInMainThread);
}

void MPNetworkTasksManager::notifyConnectionLost()
{
    onMainThread(&MPNetworkTasksManager::notifyConnectionLostInMainThread);
}

void MPNetworkTasksManager::notifyConnectionRequired()
{
    onMainThread(&MPNetworkTasksManager::notifyConnectionRequiredInMainThread);
}

void MPNetworkTasksManager::notifyConnectionEstablishedInMainThread()
{
    m_delegatesHolder.makeDelegatesPerform(
        &MPNetworkTasksManagerDelegate::networkTasksManagerEstablishedConnection, this);
}

void MPNetworkTasksManager::notifyConnectionLostInMainThread()
{
    m_delegatesHolder.makeDelegatesPerform(&MPNetworkTasksManagerDelegate::networkTasksManagerLostConnection, this);
}

void MPNetworkTasksManager::notifyConnectionRequiredInMainThread()
{
    m_delegatesHolder.makeDelegatesPerform(&MPNetworkTasksManagerDelegate::networkTasksManagerRequiresConnection, this);
}

void MPNetworkTasksManager::reachabilityDidChange(MPReachability *reachability)
{
    std::lock_guard lock(m_mutex);
    setConnected(reachability->isReachable());
}

void MPNetworkTasksManager::networkTaskDidStartNetworkActivity(MPNetworkTask *)
{
    checkIfConnectionRequired();
}

void MPNetworkTasksManager::networkTaskDidStopNetworkActivity(MPNetworkTask *) { }

void MPNetworkTasksManager::networkTaskRequiresNetworkConnection(MPNetworkTask *)
{
    std::lock_guard lock(m_mutex);
    // Unlike checkIfConnectionRequired, this does not ask for activity: the task itself says that
    // it needs the connection.
    if (m_valid.load() && !m_connected.load())
        notifyConnectionRequired();
}
