#pragma once

#include "OVUser.h"

#include "foundation/MPReachability.h"
#include "platform/Error.h"
#include "platform/GeoLocation.h"
#include "platform/OperationQueue.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

// Told when the service changes a user's authentication state; called on the executor's thread.
class OVAuthenticationStatusUpdateDelegate
{
public:
    virtual ~OVAuthenticationStatusUpdateDelegate() = default;
    virtual void authenticationStatusUpdate(const OVUserPtr &user, qint32 errorEnum)
    {
        Q_UNUSED(user);
        Q_UNUSED(errorEnum);
    }
};

// The SDK's one process-wide object: the queues every task executor runs on, the configuration
// every request carries and the choice between the production and the test service.
class ExecutionService
{
public:
    enum QueueNumber { AuthenticationQueue = 0, SearchQueue = 1, PrintQueue = 2, SyncQueue = 3 };

    static constexpr qint32 DefaultConcurrentUploads = 2;
    static inline const QString ServicePath = QStringLiteral("/msv");
    static inline const QString DefaultProductionHost = QStringLiteral("printlocations.orvio.com");
    static inline const QString DefaultTestHost = QStringLiteral("printlocations-test.orvio.com");

    static ExecutionService &sharedExecutionService();

    ExecutionService(const ExecutionService &) = delete;
    ExecutionService &operator=(const ExecutionService &) = delete;

    std::shared_ptr<platform::OperationQueue> authenticationQueue() const;
    std::shared_ptr<platform::OperationQueue> searchQueue() const;
    void setSearchQueue(std::shared_ptr<platform::OperationQueue> queue);
    std::shared_ptr<platform::OperationQueue> printQueue() const;
    std::shared_ptr<platform::OperationQueue> syncQueue() const;
    void setSyncQueue(std::shared_ptr<platform::OperationQueue> queue);
    // Null for any other number.
    std::shared_ptr<platform::OperationQueue> queue(int number) const;

    qint32 concurrentUploads() const;
    void setConcurrentUploads(qint32 count);
    QString appKey() const;
    void setAppKey(const QString &key);
    QString appVersion() const;
    void setAppVersion(const QString &version);
    platform::LocationPtr currentLocation() const;
    void setCurrentLocation(platform::LocationPtr location);
    bool MSVDebugMode() const;
    void setMSVDebugMode(bool debug);

    // The hosts (with a port when not the scheme's) of the production (HTTPS) and test (HTTP)
    // services, read from the user defaults at each use, as the cloud print service's address is,
    // so that a person or a test can point the application at another service; the built-in
    // hosts when the defaults name none. The path is always "/msv".
    static inline const QString ProductionServiceHostDefaultsKey = QStringLiteral("MSVProductionServiceHost");
    static inline const QString TestServiceHostDefaultsKey = QStringLiteral("MSVTestServiceHost");
    QString productionServiceHost() const;
    QString testServiceHost() const;
    // The address a public user made now gets: the test service while debugging, else production.
    QUrl publicServiceURL() const;

    MPReachabilityPtr internetReach() const;
    void setInternetReach(MPReachabilityPtr reachability);
    // Reachable over Wi-Fi or the cellular network, with no connection still to be made.
    bool isInternetReachable() const;

    // Not owned.
    OVAuthenticationStatusUpdateDelegate *delegate() const;
    void setDelegate(OVAuthenticationStatusUpdateDelegate *delegate);

    // The user store's device identifier, read each time.
    QString deviceIdentifier() const;

    // Turns the calling thread's run loop in half-second slices while the queue holds operations.
    void waitUntillAllOperationsAreFinished(int queueNumber);

private:
    ExecutionService();
    ~ExecutionService() = default;

    mutable QMutex m_mutex;
    std::shared_ptr<platform::OperationQueue> m_authenticationQueue;
    std::shared_ptr<platform::OperationQueue> m_searchQueue;
    std::shared_ptr<platform::OperationQueue> m_printQueue;
    std::shared_ptr<platform::OperationQueue> m_syncQueue;
    qint32 m_concurrentUploads = DefaultConcurrentUploads;
    QString m_appKey;
    QString m_appVersion;
    platform::LocationPtr m_currentLocation;
    bool m_debugMode = false;
    MPReachabilityPtr m_internetReach;
    OVAuthenticationStatusUpdateDelegate *m_delegate = nullptr;
};
