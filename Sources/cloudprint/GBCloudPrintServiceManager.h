#pragma once

#include "GBCPHTTPRequest.h"
#include "GBCloudPrintAction.h"
#include "GBCloudPrintObject.h"
#include "KROAuthAuthorizationProvider.h"

#include "foundation/GBRequestScheduler.h"
#include "foundation/KRError.h"
#include "foundation/MPNetworkTasksManager.h"

// The notification the client posts when the service refuses the account's token.
#include "Sources/shell/GBCloudPrintServiceManagerNotifications.h"

#include <QtCore/QHash>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class GBCloudPrintServiceManager;

// What a sender of the cloud print client hears, on the client's thread; every call is optional.
class GBCloudPrintServiceManagerDelegate
{
public:
    virtual ~GBCloudPrintServiceManagerDelegate() = default;
    virtual void serviceManagerDidRetriveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
    { }
    virtual void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
    { }
    virtual void serviceManagerDidCreateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
    { }
    virtual void serviceManagerDidUpdateObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &)
    { }
    virtual void serviceManagerDidPerformAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &)
    { }
    // Upload progress: the body bytes sent so far for the request about the object.
    virtual void serviceManagerDidSendBytes(
        GBCloudPrintServiceManager *, quint64, const std::shared_ptr<GBCloudPrintObject> &)
    { }
    virtual void serviceManagerDidUploadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &)
    { }
    virtual void serviceManagerDidDownloadDataForAction(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintAction> &, const QString &)
    { }
    // The info holds the object of the call under "object", when there is one.
    virtual void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *, const platform::ErrorPtr &, const QVariantMap &)
    { }
};

// A resource class for a retrieve: it makes empty resources of the class.
struct GBCloudPrintObjectClass
{
    std::function<std::shared_ptr<GBCloudPrintObject>()> make;

    template <class T> static GBCloudPrintObjectClass of()
    {
        return { [] { return std::make_shared<T>(); } };
    }
    explicit operator bool() const { return bool(make); }
};

// What the client remembers about one request in flight.
class GBCPRequestInfo
{
public:
    enum class Kind { Retrieve, Resolve, Create, Update, Action, Upload, Download };

    Kind kind = Kind::Resolve;
    // Not owned: a sender that goes away dismisses itself first.
    GBCloudPrintServiceManagerDelegate *owner = nullptr;
    std::shared_ptr<GBCloudPrintObject> object;
    GBCloudPrintObjectClass responseObjectClass;
};
using GBCPRequestInfoPtr = std::shared_ptr<GBCPRequestInfo>;

// Request to request info; the table keeps each request it holds alive.
class GBCPRequestInfoHolder
{
public:
    void setInfo(const GBCPRequestInfoPtr &info, const GBHTTPRequestPtr &request);
    GBCPRequestInfoPtr infoForRequest(const GBHTTPRequest *request) const;
    void removeInfoForRequest(const GBHTTPRequest *request);
    void removeInfo(const GBCPRequestInfoPtr &info);
    QList<GBCPRequestInfoPtr> allInfo() const;

private:
    QHash<const GBHTTPRequest *, QPair<GBHTTPRequestPtr, GBCPRequestInfoPtr>> m_requestInfo;
};

// The client of the cloud print service: REST calls on resources, signed with the cloud account's
// header and queued at most 5 at a time. A client belongs to one thread: its requests run on that
// thread's run loop (and its network access) and every sender hears of them there. The header goes
// only to the service's own origin, over https or to this machine.
class GBCloudPrintServiceManager : public GBRequestSchedulerDelegate,
                                   public MPNetworkTask,
                                   public KROAuthAuthorizationProviderDelegate
{
public:
    static inline const QString ErrorDomain = QStringLiteral("CloudPrintDomain");
    static inline const QString CloudPrintDomain = ErrorDomain;
    static inline const QString HTTPRequestErrorKey = QStringLiteral("HTTPRequestErrorKey");
    static inline const QString HTTPResponseErrorKey = QStringLiteral("HTTPResponseErrorKey");
    static inline const QString FailingURLErrorKey = platform::ErrorFailingURLKey;
    static inline const QString ObjectInfoKey = QStringLiteral("object");
    static inline const QString ThreadDictionaryKey = QStringLiteral("cloudPrintServiceManager");
    enum ErrorCode : qint64 {
        ErrorRequestNotMade = -1,
        ErrorGeneric = 0,
        ErrorHostUnreachable = 1,
        ErrorHTTPStatus = 2,
        ErrorNotConnected = -1009,
    };

    // The calling thread's client, made on first use and kept for the life of the thread. A client
    // installed with setDefaultServiceManager answers instead, on every thread.
    static std::shared_ptr<GBCloudPrintServiceManager> defaultServiceManager();
    static void setDefaultServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager);

    // Base address: the configured cloud print service, else none (no request can then be made).
    GBCloudPrintServiceManager();
    explicit GBCloudPrintServiceManager(const QUrl &serverURL);
    ~GBCloudPrintServiceManager() override;
    GBCloudPrintServiceManager(const GBCloudPrintServiceManager &) = delete;
    GBCloudPrintServiceManager &operator=(const GBCloudPrintServiceManager &) = delete;

    const QUrl &serverURL() const { return m_serverURL; }
    // Signed in: a header is held.
    bool isAvailable() const;

    // Each call returns at once; a request that cannot be made or sent fails before it returns.
    virtual void retriveObjectOfClass(
        const GBCloudPrintObjectClass &objectClass, GBCloudPrintServiceManagerDelegate *sender);
    virtual void resolveObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender);
    virtual void createObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender);
    virtual void updateObject(
        const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender);
    virtual void performAction(
        const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender);
    virtual void performUploadAction(const std::shared_ptr<GBCloudPrintAction> &action, const QByteArray &data,
        GBCloudPrintServiceManagerDelegate *sender);
    virtual void performDownloadAction(
        const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender);
    // The sender hears nothing more of its requests; the requests themselves go on.
    virtual void dismissSender(GBCloudPrintServiceManagerDelegate *sender);

    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode);

    static KRErrorPtr errorForErrorCode(qint64 code);
    static QVariantMap userInfoForErrorCode(qint64 code);
    static QString localizedDescriptionForErrorCode(qint64 code);
    // The failure of a request that cannot be made.
    static platform::ErrorPtr requestNotMadeError();

    // MPNetworkTask
    bool hasNetworkActivity() override;
    MPNetworkTaskDelegate *networkTaskDelegate() override { return m_networkTaskDelegate; }
    void setNetworkTaskDelegate(MPNetworkTaskDelegate *delegate) override { m_networkTaskDelegate = delegate; }

    GBRequestScheduler &requestScheduler();
    KROAuthAuthorizationProvider &authorizationProvider() { return *m_authorizationProvider; }

protected:
    // For clients that send nothing (test doubles): no provider, no registration.
    struct Detached
    {
    };
    explicit GBCloudPrintServiceManager(Detached);

private:
    void send(const GBHTTPRequestPtr &request, const GBCPRequestInfoPtr &info);
    void failAtOnce(
        GBCloudPrintServiceManagerDelegate *sender, const platform::ErrorPtr &error, const QVariantMap &info);
    bool isServiceOrigin(const QUrl &url) const;
    QUrl URLForEntryPoint(const QString &entryPoint) const;
    static QVariantMap infoForObject(const GBCPRequestInfoPtr &info);
    void handleSuccess(
        const GBCPRequestInfoPtr &info, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response);
    void reportFailure(const GBCPRequestInfoPtr &info, const platform::ErrorPtr &error);

    void requestSchedulerDidSendBodyBytes(GBRequestScheduler *, quint64, const GBHTTPRequestPtr &) override;
    bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &) override;
    void requestSchedulerDidFinishLoadingRequest(
        GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &) override;

    QUrl m_serverURL;
    std::unique_ptr<GBRequestScheduler> m_requestScheduler;
    GBCPRequestInfoHolder m_requestInfoHolder;
    MPNetworkTaskDelegate *m_networkTaskDelegate = nullptr;
    std::unique_ptr<KROAuthAuthorizationProvider> m_authorizationProvider;
    bool m_registered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
