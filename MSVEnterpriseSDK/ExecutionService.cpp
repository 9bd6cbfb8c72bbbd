/*
 * Holds the process-wide queues, settings and reachability object behind one mutex, and derives
 * the service address from them. Getters return copies made under the lock, so a caller can go on
 * using a queue or location after another thread has replaced it. Positions from the location
 * manager are written in through a handler installed during static initialization.
 */
#include "ExecutionService.h"

#include "platform/UserDefaults.h"

#include "UserStorageService.h"

#include "foundation/KRLocationManager.h"
#include "platform/RunLoop.h"

namespace {

// The width limits how many operations run at once: with 1 they run one at a time, while the
// search queue allows four.
std::shared_ptr<platform::OperationQueue> makeExecutionQueue(const QString &name, int width)
{
    auto queue = std::make_shared<platform::OperationQueue>();
    queue->setName(name);
    queue->setMaxConcurrentOperationCount(width);
    return queue;
}

// The device's positions reach every request from the start of the process.
const bool executionServiceFollowsLocation = [] {
    // Only installs the handler; the service itself is created on first use, which may be when the
    // first position arrives.
    KRLocationManager::setCurrentLocationHandler([](const platform::LocationPtr &location) {
        ExecutionService::sharedExecutionService().setCurrentLocation(location);
    });
    return true;
}();

} // namespace

ExecutionService &ExecutionService::sharedExecutionService()
{
    // Never destroyed: executors may still run while the process ends.
    static ExecutionService *service = new ExecutionService;
    // Initialization of a function-local static is thread-safe, so concurrent first callers get
    // the same object.
    return *service;
}

ExecutionService::ExecutionService()
    : m_authenticationQueue(makeExecutionQueue(QStringLiteral("OVAuthenticationQueue"), 1))
    , m_searchQueue(makeExecutionQueue(QStringLiteral("OVSearchQueue"), 4))
    , m_printQueue(makeExecutionQueue(QStringLiteral("OVPrintQueue"), 1))
    , m_syncQueue(makeExecutionQueue(QStringLiteral("OVSyncQueue"), 1))
    , m_internetReach(MPReachability::reachabilityForInternetConnection())
{
    // Mentions the constant whose initializer installs the location handler, so that it does not
    // count as unused.
    Q_UNUSED(executionServiceFollowsLocation);
}

std::shared_ptr<platform::OperationQueue> ExecutionService::authenticationQueue() const
{
    QMutexLocker lock(&m_mutex);
    return m_authenticationQueue;
}

std::shared_ptr<platform::OperationQueue> ExecutionService::searchQueue() const
{
    QMutexLocker lock(&m_mutex);
    return m_searchQueue;
}

void ExecutionService::setSearchQueue(std::shared_ptr<platform::OperationQueue> queue)
{
    // Swaps only the pointer: operations already in the old queue are not moved to the new one.
    QMutexLocker lock(&m_mutex);
    m_searchQueue = std::move(queue);
}

std::shared_ptr<platform::OperationQueue> ExecutionService::printQueue() const
{
    QMutexLocker lock(&m_mutex);
    return m_printQueue;
}

std::shared_ptr<platform::OperationQueue> ExecutionService::syncQueue() const
{
    QMutexLocker lock(&m_mutex);
    return m_syncQueue;
}

void ExecutionService::setSyncQueue(std::shared_ptr<platform::OperationQueue> queue)
{
    QMutexLocker lock(&m_mutex);
    m_syncQueue = std::move(queue);
}

std::shared_ptr<platform::OperationQueue> ExecutionService::queue(int number) const
{
    // Takes no lock here, because each getter locks m_mutex itself and a QMutex is not recursive
    // by default.
    switch (number) {
    case AuthenticationQueue:
        return authenticationQueue();
    case SearchQueue:
        return searchQueue();
    case PrintQueue:
        return printQueue();
    case SyncQueue:
        return syncQueue();
    default:
        return nullptr;
    }
}

qint32 ExecutionService::concurrentUploads() const
{
    QMutexLocker lock(&m_mutex);
    return m_concurrentUploads;
}

void ExecutionService::setConcurrentUploads(qint32 count)
{
    QMutexLocker lock(&m_mutex);
    m_concurrentUploads = count;
}

QString ExecutionService::appKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_appKey;
}

void ExecutionService::setAppKey(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_appKey = key;
}

QString ExecutionService::appVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_appVersion;
}

void ExecutionService::setAppVersion(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_appVersion = version;
}

platform::LocationPtr ExecutionService::currentLocation() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentLocation;
}

void ExecutionService::setCurrentLocation(platform::LocationPtr location)
{
    QMutexLocker lock(&m_mutex);
    m_currentLocation = std::move(location);
}

bool ExecutionService::MSVDebugMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_debugMode;
}

void ExecutionService::setMSVDebugMode(bool debug)
{
    QMutexLocker lock(&m_mutex);
    m_debugMode = debug;
}

namespace {

QString executionServiceHost(const QString &key, const QString &fallback)
{
    // A value of nothing but blanks is trimmed to empty text and so counts as not set.
    const QString host = platform::UserDefaults::standard().stringForKey(key).trimmed();
    return host.isEmpty() ? fallback : host;
}

} // namespace

QString ExecutionService::productionServiceHost() const
{
    return executionServiceHost(ProductionServiceHostDefaultsKey, DefaultProductionHost);
}

QString ExecutionService::testServiceHost() const
{
    return executionServiceHost(TestServiceHostDefaultsKey, DefaultTestHost);
}

QUrl ExecutionService::publicServiceURL() const
{
    bool debug;
    {
        // The flag is copied once, so the scheme and the host always belong to the same mode even
        // if another thread switches it meanwhile. The block also releases the mutex before the
        // user defaults are read.
        QMutexLocker lock(&m_mutex);
        debug = m_debugMode;
    }
    const QString scheme = debug ? QStringLiteral("http") : QStringLiteral("https");
    // With debug mode off and no host in the defaults, this joins "https", the built-in production
    // host and "/msv".
    return QUrl(scheme + QStringLiteral("://") + (debug ? testServiceHost() : productionServiceHost()) + ServicePath);
}

MPReachabilityPtr ExecutionService::internetReach() const
{
    QMutexLocker lock(&m_mutex);
    return m_internetReach;
}

void ExecutionService::setInternetReach(MPReachabilityPtr reachability)
{
    QMutexLocker lock(&m_mutex);
    m_internetReach = std::move(reachability);
}

bool ExecutionService::isInternetReachable() const
{
    // Works on a local copy of the pointer, so the flags are queried without holding the mutex and
    // a replaced object stays alive until the end.
    const MPReachabilityPtr reach = internetReach();
    if (!reach)
        return false;
    const quint32 flags = reach->reachabilityFlags();
    // A network that still needs a connection to be set up counts as not reachable, even when its
    // other flags say it is.
    return MPReachability::isReachable(flags) && !(flags & platform::ReachabilityFlag::ConnectionRequired);
}

OVAuthenticationStatusUpdateDelegate *ExecutionService::delegate() const
{
    QMutexLocker lock(&m_mutex);
    return m_delegate;
}

void ExecutionService::setDelegate(OVAuthenticationStatusUpdateDelegate *delegate)
{
    QMutexLocker lock(&m_mutex);
    m_delegate = delegate;
}

QString ExecutionService::deviceIdentifier() const
{
    return UserStorageService::getUniqueIdentifier();
}

void ExecutionService::waitUntillAllOperationsAreFinished(int queueNumber)
{
    // The wait stays with the queue found here, even if a setter replaces it meanwhile. An unknown
    // queue number returns at once.
    const auto target = queue(queueNumber);
    if (!target)
        return;
    // Counts operations again as it goes, so work added during the wait prolongs it.
    platform::RunLoop::current()->runWhile([&target] { return target->operationCount() > 0; }, 500);
}
