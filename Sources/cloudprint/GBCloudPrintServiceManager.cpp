/*
 * Runs the calls to the cloud print service: builds a request, signs it, schedules it and hands
 * the answer to the delegate that asked. Each call joins its request to an info record in the
 * holder; send passes the request to the scheduler, whose callbacks find the record again by the
 * request's address. The finish callback removes the record before telling the delegate. Failures
 * before scheduling reach the delegate within the call itself. Unless a client is installed for
 * all threads, a thread gets its own manager, tied to its run loop.
 */
#include "GBCloudPrintServiceManager.h"

#include "GBCloudPrintLink.h"
#include "MPOAuth1Center.h"

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMutex>

#include <cerrno>

// Request info holder -------------------------------------------------------------------------

void GBCPRequestInfoHolder::setInfo(const GBCPRequestInfoPtr &info, const GBHTTPRequestPtr &request)
{
    if (!info || !request)
        return;
    // The key is the bare address, because the callbacks look up by it; keeping the shared pointer
    // in the value stops that address from being reused by another request while the entry exists.
    m_requestInfo.insert(request.get(), { request, info });
}

GBCPRequestInfoPtr GBCPRequestInfoHolder::infoForRequest(const GBHTTPRequest *request) const
{
    const auto found = m_requestInfo.constFind(request);
    return found == m_requestInfo.constEnd() ? nullptr : found->second;
}

void GBCPRequestInfoHolder::removeInfoForRequest(const GBHTTPRequest *request)
{
    m_requestInfo.remove(request);
}

void GBCPRequestInfoHolder::removeInfo(const GBCPRequestInfoPtr &info)
{
    m_requestInfo.removeIf([&info](const auto &entry) { return entry.value().second == info; });
}

QList<GBCPRequestInfoPtr> GBCPRequestInfoHolder::allInfo() const
{
    QList<GBCPRequestInfoPtr> infos;
    for (const auto &entry : m_requestInfo)
        infos.append(entry.second);
    return infos;
}

// The client of each thread ------------------------------------------------------------------

namespace {

// The thread's client lives as long as the thread's run loop: a child of it.
class GBCloudPrintThreadClientHolder : public QObject
{
public:
    explicit GBCloudPrintThreadClientHolder(QObject *parent)
        : QObject(parent)
    {
        // The object name is what defaultServiceManager searches for; without it every call would
        // make a new holder.
        setObjectName(GBCloudPrintServiceManager::ThreadDictionaryKey);
    }
    std::shared_ptr<GBCloudPrintServiceManager> client;
};

// An installed client is shared by all threads, unlike the per-thread ones, hence the mutex beside
// it.
struct GBCloudPrintInstalledClient
{
    QMutex mutex;
    std::shared_ptr<GBCloudPrintServiceManager> client;
};

GBCloudPrintInstalledClient &cloudPrintInstalledClient()
{
    static GBCloudPrintInstalledClient installed;
    return installed;
}

} // namespace

// An installed client wins over everything else. Otherwise the manager is made on a thread's first
// call and kept by the holder, so later calls on that thread get the same one. The detached
// manager is made anew on each call.
std::shared_ptr<GBCloudPrintServiceManager> GBCloudPrintServiceManager::defaultServiceManager()
{
    {
        auto &installed = cloudPrintInstalledClient();
        QMutexLocker lock(&installed.mutex);
        if (installed.client)
            return installed.client;
    }
    // Before the application exists or after it is gone (a sender released at exit) there is no
    // run loop to serve a client: an inert one answers, which sends nothing.
    if (!QCoreApplication::instance())
        return std::shared_ptr<GBCloudPrintServiceManager>(new GBCloudPrintServiceManager(Detached {}));
    platform::RunLoop *loop = platform::RunLoop::current();
    auto *holder = loop->findChild<GBCloudPrintThreadClientHolder *>(ThreadDictionaryKey, Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new GBCloudPrintThreadClientHolder(loop);
    if (!holder->client)
        holder->client = std::make_shared<GBCloudPrintServiceManager>();
    return holder->client;
}

// Passing null takes the installed client away, and defaultServiceManager goes back to the
// per-thread managers. A client handed out earlier lives on for as long as someone keeps its
// shared pointer.
void GBCloudPrintServiceManager::setDefaultServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager)
{
    auto &installed = cloudPrintInstalledClient();
    QMutexLocker lock(&installed.mutex);
    installed.client = std::move(manager);
}

// Life ---------------------------------------------------------------------------------------

GBCloudPrintServiceManager::GBCloudPrintServiceManager()
    : GBCloudPrintServiceManager(MPOAuthCenter::defaultCenter().onrampURL())
{ }

GBCloudPrintServiceManager::GBCloudPrintServiceManager(const QUrl &serverURL)
    : m_serverURL(serverURL)
{
    MPNetworkTasksManager::sharedInternetTasksManager().addNetworkTask(this);
    m_registered = true;
    m_authorizationProvider = std::make_unique<KROAuthAuthorizationProvider>();
    m_authorizationProvider->setDelegate(this);
}

// Leaves the authorization provider unset, so isAvailable is false and send fails each request
// with ErrorGeneric before a scheduler is made.
GBCloudPrintServiceManager::GBCloudPrintServiceManager(Detached) { }

GBCloudPrintServiceManager::~GBCloudPrintServiceManager()
{
    if (m_registered)
        MPNetworkTasksManager::sharedInternetTasksManager().removeNetworkTask(this);
    // The delegates are cleared before cleanup and cancel, so that neither can call back into a
    // manager that is being destroyed.
    if (m_authorizationProvider) {
        m_authorizationProvider->setDelegate(nullptr);
        m_authorizationProvider->cleanup();
    }
    if (m_requestScheduler) {
        m_requestScheduler->setDelegate(nullptr);
        m_requestScheduler->cancel();
    }
}

// Made on first use and put on the run loop of the thread that makes that first use, so it matters
// which thread calls first.
GBRequestScheduler &GBCloudPrintServiceManager::requestScheduler()
{
    if (!m_requestScheduler) {
        m_requestScheduler = std::make_unique<GBRequestScheduler>(GBRequestScheduler::DefaultMaxActiveRequestCount);
        m_requestScheduler->setDelegate(this);
        m_requestScheduler->scheduleInRunLoop(platform::RunLoop::current(), QString());
    }
    return *m_requestScheduler;
}

bool GBCloudPrintServiceManager::isAvailable() const
{
    return m_authorizationProvider && m_authorizationProvider->isAuthorized();
}

bool GBCloudPrintServiceManager::hasNetworkActivity()
{
    return m_requestScheduler && m_requestScheduler->isLoading();
}

void GBCloudPrintServiceManager::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    requestScheduler().scheduleInRunLoop(runLoop, mode);
}

void GBCloudPrintServiceManager::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    requestScheduler().unscheduleFromRunLoop(runLoop, mode);
}

// Errors -------------------------------------------------------------------------------------

QString GBCloudPrintServiceManager::localizedDescriptionForErrorCode(qint64 code)
{
    QString key;
    switch (code) {
    case 403:
        key = QStringLiteral("cForbiddenURL");
        break;
    case 404:
        key = QStringLiteral("cNotFoundURL");
        break;
    case ErrorNotConnected:
        key = QStringLiteral("cNoInternetConnection");
        break;
    // Codes without a text of their own get the generic one, so a caller may pass whatever code it
    // has.
    default:
        key = QStringLiteral("cGenericErrorWithoutDot");
        break;
    }
    return platform::Bundle::main().localizedString(key, QString());
}

QVariantMap GBCloudPrintServiceManager::userInfoForErrorCode(qint64 code)
{
    return { { platform::Error::LocalizedDescriptionKey, localizedDescriptionForErrorCode(code) } };
}

KRErrorPtr GBCloudPrintServiceManager::errorForErrorCode(qint64 code)
{
    return KRError::errorWithDomain(ErrorDomain, code, userInfoForErrorCode(code));
}

// Stands for a request that could not be built, for instance because the object was null. Unlike
// errorForErrorCode, it adds no localized description.
platform::ErrorPtr GBCloudPrintServiceManager::requestNotMadeError()
{
    return KRError::errorWithDomain(ErrorDomain, ErrorRequestNotMade);
}

// Calls --------------------------------------------------------------------------------------

QUrl GBCloudPrintServiceManager::URLForEntryPoint(const QString &entryPoint) const
{
    return GBCPHTTPRequest::URLWithEntryPoint(entryPoint, m_serverURL);
}

QVariantMap GBCloudPrintServiceManager::infoForObject(const GBCPRequestInfoPtr &info)
{
    QVariantMap map;
    if (info && info->object)
        map.insert(ObjectInfoKey, QVariant::fromValue(info->object));
    return map;
}

// Calls the delegate before the manager's own method returns, so a sender must be ready for the
// failure while it is still inside its call.
void GBCloudPrintServiceManager::failAtOnce(
    GBCloudPrintServiceManagerDelegate *sender, const platform::ErrorPtr &error, const QVariantMap &info)
{
    if (sender)
        sender->serviceManagerDidFailWithError(this, error, info);
}

namespace {

// The resource written as a document, without its own link. A body is always a document root
// with the namespace declared, also for a resource that lives under another (a document's
// preview): its parent is set aside while it is written.
QByteArray cloudPrintRequestBody(GBCloudPrintObject &object)
{
    // The link is cleared only when there is one: on a GBCloudPrintRenderJobDocument without a
    // description, setLink(nullptr) would create an empty description, which would then be visited
    // for the body.
    const auto link = object.link();
    if (link)
        object.setLink(nullptr);
    GBCloudPrintObject *const parent = object.parent();
    // The caller's object is changed in place and put back below; an early return added in between
    // would leave it without its parent and link.
    object.setParent(nullptr);
    MPXMLCoder coder;
    const QByteArray body = coder.serializeRootObject(&object, object.resourceName());
    object.setParent(parent);
    if (link)
        object.setLink(link);
    return body;
}

// Writes go to the class path when there is one, for POST and PUT alike: a GBCloudPrintRenderJob
// goes to /jobs/renderjobs/. The test is for null, so a class path that is empty but not null
// would still be chosen over the object's own.
QString cloudPrintWritePath(const GBCloudPrintObject &object)
{
    const QString classPath = object.classEntryPoint();
    return classPath.isNull() ? object.entryPoint() : classPath;
}

} // namespace

void GBCloudPrintServiceManager::retriveObjectOfClass(
    const GBCloudPrintObjectClass &objectClass, GBCloudPrintServiceManagerDelegate *sender)
{
    // A throwaway instance, made just to ask the class for its path and media type. The object
    // that the delegate gets is made in handleSuccess from the class stored in the info.
    const auto prototype = objectClass ? objectClass.make() : nullptr;
    const auto request = prototype
        ? GBCPHTTPRequest::GETRequest(URLForEntryPoint(prototype->classEntryPoint()), prototype->resourceMediaType())
        : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Retrieve;
    info->owner = sender;
    info->responseObjectClass = objectClass;
    send(request, info);
}

void GBCloudPrintServiceManager::resolveObject(
    const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender)
{
    // Uses the object's own entry point, not the class path, since this asks for one existing
    // resource, whose fields are then read into the same object.
    const auto request = object
        ? GBCPHTTPRequest::GETRequest(URLForEntryPoint(object->entryPoint()), object->resourceMediaType())
        : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Resolve;
    info->owner = sender;
    info->object = object;
    send(request, info);
}

void GBCloudPrintServiceManager::createObject(
    const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender)
{
    // The body is written at this moment, so later changes to the object are not sent, though the
    // answer is read back into this same object.
    const auto request = object ? GBCPHTTPRequest::bodyRequest(URLForEntryPoint(cloudPrintWritePath(*object)),
                             QStringLiteral("POST"), object->resourceMediaType(), cloudPrintRequestBody(*object))
                                : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Create;
    info->owner = sender;
    info->object = object;
    send(request, info);
}

void GBCloudPrintServiceManager::updateObject(
    const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerDelegate *sender)
{
    const auto request = object ? GBCPHTTPRequest::bodyRequest(URLForEntryPoint(cloudPrintWritePath(*object)),
                             QStringLiteral("PUT"), object->resourceMediaType(), cloudPrintRequestBody(*object))
                                : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Update;
    info->owner = sender;
    info->object = object;
    send(request, info);
}

void GBCloudPrintServiceManager::performAction(
    const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender)
{
    const auto request
        = action ? GBCPHTTPRequest::actionRequest(URLForEntryPoint(action->URI()), action->method()) : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Action;
    info->owner = sender;
    // The action is stored as the object, which is what lets handleSuccess cast it back for the
    // action, upload and download kinds.
    info->object = action;
    send(request, info);
}

void GBCloudPrintServiceManager::performUploadAction(const std::shared_ptr<GBCloudPrintAction> &action,
    const QByteArray &data, GBCloudPrintServiceManagerDelegate *sender)
{
    const auto request
        = action ? GBCPHTTPRequest::uploadRequest(URLForEntryPoint(action->URI()), action->method(), data) : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Upload;
    info->owner = sender;
    info->object = action;
    send(request, info);
}

void GBCloudPrintServiceManager::performDownloadAction(
    const std::shared_ptr<GBCloudPrintAction> &action, GBCloudPrintServiceManagerDelegate *sender)
{
    // The delegate gets a local file path rather than the data: requestSchedulerDidReceiveData
    // writes the body to a file as it arrives.
    const auto request
        = action ? GBCPHTTPRequest::downloadRequest(URLForEntryPoint(action->URI()), action->method()) : nullptr;
    if (!request)
        return failAtOnce(sender, requestNotMadeError(), {});
    auto info = std::make_shared<GBCPRequestInfo>();
    info->kind = GBCPRequestInfo::Kind::Download;
    info->owner = sender;
    info->object = action;
    send(request, info);
}

// Cuts the tie between a sender and its requests without cancelling them. Later answers find no
// info and are dropped, and a downloaded file is deleted when its request finishes.
void GBCloudPrintServiceManager::dismissSender(GBCloudPrintServiceManagerDelegate *sender)
{
    if (!sender)
        return;
    for (const auto &info : m_requestInfoHolder.allInfo()) {
        if (info->owner == sender)
            m_requestInfoHolder.removeInfo(info);
    }
}

// Two URLs match when scheme, host and port agree, ignoring letter case in scheme and host. An
// unwritten port counts as the default, so https without a port equals https with 443, and http
// without one equals http with 80.
bool GBCloudPrintServiceManager::isServiceOrigin(const QUrl &url) const
{
    if (!m_serverURL.isValid() || !url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (scheme != m_serverURL.scheme().toLower() || url.host().toLower() != m_serverURL.host().toLower()
        || url.port(defaultPort) != m_serverURL.port(defaultPort))
        return false;
    // Over TLS, or in the clear only to this machine (a service stand-in), never over a network.
    return MPOAuth1Center::isSecureDestination(url);
}

// The info is stored before the request is scheduled, so a callback can find it however early it
// comes. When the manager is not authorized, the entry is taken out again and the sender gets
// ErrorGeneric at once, with the request attached.
void GBCloudPrintServiceManager::send(const GBHTTPRequestPtr &request, const GBCPRequestInfoPtr &info)
{
    m_requestInfoHolder.setInfo(info, request);
    if (!isAvailable()) {
        m_requestInfoHolder.removeInfoForRequest(request.get());
        const KRErrorPtr error = errorForErrorCode(ErrorGeneric);
        error->setUserInfoProperty(QVariant::fromValue(request), HTTPRequestErrorKey);
        return failAtOnce(info->owner, error, infoForObject(info));
    }
    // The header carries both secrets: it goes only to the service itself, never to a host that
    // an answer happens to name (a redirect to another origin goes on without it).
    if (isServiceOrigin(request->URL()))
        m_authorizationProvider->signRequest(*request);
    requestScheduler().scheduleRequest(request);
    MPNetworkTasksManager::sharedInternetTasksManager().checkIfConnectionRequired();
}

// Answers ------------------------------------------------------------------------------------

void GBCloudPrintServiceManager::reportFailure(const GBCPRequestInfoPtr &info, const platform::ErrorPtr &error)
{
    // A request whose sender was dismissed, or that never had one, fails silently.
    if (info && info->owner)
        info->owner->serviceManagerDidFailWithError(this, error, infoForObject(info));
}

void GBCloudPrintServiceManager::requestSchedulerDidSendBodyBytes(
    GBRequestScheduler *, quint64 count, const GBHTTPRequestPtr &request)
{
    const auto info = m_requestInfoHolder.infoForRequest(request.get());
    if (info && info->owner)
        info->owner->serviceManagerDidSendBytes(this, count, info->object);
}

bool GBCloudPrintServiceManager::requestSchedulerDidReceiveData(
    GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &response)
{
    // Only a successful download is written to its file. For an error status false is returned, so
    // the text of an error page does not end up in the file.
    auto *download = dynamic_cast<GBCPDownloadFileResponse *>(response.get());
    if (!download || !download->isSuccessful())
        return false;
    download->writeData(data);
    return true;
}

namespace {

// No route to the host: the system's own error, alone or beneath the connection's.
bool isHostUnreachable(const platform::ErrorPtr &error)
{
    // Accepts null, which is what the lookup below yields when the user info holds no underlying
    // error.
    const auto isSystemUnreachable = [](const platform::ErrorPtr &e) {
        return e && e->domain() == platform::Error::POSIXDomain && e->code() == EHOSTUNREACH;
    };
    if (isSystemUnreachable(error))
        return true;
    return error->domain() == platform::Error::URLDomain
        && isSystemUnreachable(
            error->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>());
}

} // namespace

void GBCloudPrintServiceManager::requestSchedulerDidFinishLoadingRequest(GBRequestScheduler *,
    const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response, const platform::ErrorPtr &error)
{
    // The local shared pointer keeps the info alive after its entry is gone. Removing it first
    // means that a delegate calling the manager again from its callback finds this request already
    // settled.
    const GBCPRequestInfoPtr info = m_requestInfoHolder.infoForRequest(request.get());
    m_requestInfoHolder.removeInfoForRequest(request.get());
    // Expires with the manager, which a delegate may release while it is being told of the
    // failure; it is tested below before the manager is used again.
    const std::weak_ptr<bool> alive = m_alive;

    if (auto *download = dynamic_cast<GBCPDownloadFileResponse *>(response.get())) {
        // The file has to be closed before it is deleted here or its path is given to the
        // delegate.
        download->closeFile();
        // Nobody will hear of the file: leave nothing behind.
        if ((!info || !info->owner || error || !download->isComplete()) && !download->localPath().isNull())
            QFile::remove(download->localPath());
    }

    if (!error) {
        if (!info)
            return;
        auto *cpResponse = dynamic_cast<GBCPHTTPResponse *>(response.get());
        // No error from the scheduler means only that an answer came. An unsuccessful HTTP status
        // becomes ErrorHTTPStatus here, with the response and the URL attached for the delegate.
        if (cpResponse && dynamic_cast<GBCPHTTPRequest *>(request.get()) && !cpResponse->isSuccessful()) {
            const KRErrorPtr failure = errorForErrorCode(ErrorHTTPStatus);
            failure->setUserInfoProperty(QVariant::fromValue(response), HTTPResponseErrorKey);
            failure->setUserInfoProperty(request->URL(), FailingURLErrorKey);
            return reportFailure(info, failure);
        }
        return handleSuccess(info, request, response);
    }

    // Kept apart from the failure built below, so that an OAuth problem is announced in addition
    // to the delegate's error.
    const platform::ErrorPtr OAuthError
        = KROAuthAuthorizationProvider::OAuthErrorFromError(error, response ? response->body() : QByteArray());
    KRErrorPtr failure;
    // The order decides the message: a lost connection wins over a response, and a response over
    // an unreachable host. What remains keeps its own code but moves to ErrorDomain, so an error
    // with code 403 and no response would get the cForbiddenURL text.
    if (!MPNetworkTasksManager::sharedInternetTasksManager().isConnected()) {
        failure = errorForErrorCode(ErrorNotConnected);
        failure->setUserInfoProperty(QVariant::fromValue(request), HTTPRequestErrorKey);
    } else if (dynamic_cast<GBCPHTTPResponse *>(response.get())) {
        failure = errorForErrorCode(ErrorHTTPStatus);
        failure->setUserInfoProperty(QVariant::fromValue(response), HTTPResponseErrorKey);
        failure->setUserInfoProperty(request->URL(), FailingURLErrorKey);
    } else if (isHostUnreachable(error)
        || (error->domain() == QLatin1String("NSUnknownErrorDomain") && error->code() == 8)) {
        failure = KRError::errorWithDomain(ErrorDomain, ErrorHostUnreachable,
            { { platform::Error::LocalizedDescriptionKey,
                platform::Bundle::main().localizedString(QStringLiteral("cCheckNetworkSettings"), QString()) } });
        failure->setUserInfoProperty(QVariant::fromValue(request), HTTPRequestErrorKey);
        failure->setUserInfoProperty(QVariant::fromValue(error), platform::Error::UnderlyingErrorKey);
    } else {
        failure = errorForErrorCode(error->code());
        failure->setUserInfoProperty(QVariant::fromValue(request), HTTPRequestErrorKey);
    }
    reportFailure(info, failure);
    // Posted after the delegate has been told, and only while this manager still exists, since it
    // is passed as the notification's sender.
    if (OAuthError && !alive.expired()) {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kGBCloudPrintServiceManagerDidGetOAuthErrorNotification, this,
            { { GBCloudPrintServiceManagerOAuthErrorKey, QVariant::fromValue(OAuthError) } });
    }
}

void GBCloudPrintServiceManager::handleSuccess(
    const GBCPRequestInfoPtr &info, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response)
{
    const auto genericFailure = [this, &info] { reportFailure(info, errorForErrorCode(ErrorGeneric)); };
    GBCloudPrintServiceManagerDelegate *owner = info->owner;
    switch (info->kind) {
    case GBCPRequestInfo::Kind::Retrieve: {
        auto coder = response ? MPXMLCoderCloudPrintAdditions::coderWithResponse(*response) : nullptr;
        auto object = coder && info->responseObjectClass ? info->responseObjectClass.make() : nullptr;
        if (!object)
            return genericFailure();
        object->setupWithXMLCoder(*coder);
        if (owner)
            owner->serviceManagerDidRetriveObject(this, object);
        return;
    }
    // These three kinds read the answer back into the caller's own object, so the instance passed
    // in is the one updated and reported.
    case GBCPRequestInfo::Kind::Resolve:
    case GBCPRequestInfo::Kind::Create:
    case GBCPRequestInfo::Kind::Update: {
        auto coder = response ? MPXMLCoderCloudPrintAdditions::coderWithResponse(*response) : nullptr;
        if (!coder || !info->object)
            return genericFailure();
        info->object->setupWithXMLCoder(*coder);
        if (info->kind == GBCPRequestInfo::Kind::Resolve) {
            if (owner)
                owner->serviceManagerDidResolveObject(this, info->object);
            return;
        }
        // When the answer's body brought no link, the Location header supplies it. With a server
        // URL that ends in a slash, replacing it by "/" leaves just a path such as
        // /jobs/renderjobs/12; a location that does not contain the server URL is kept whole.
        if (!info->object->link()) {
            QString location = response->valueForHTTPHeaderField(QStringLiteral("Location"));
            if (!location.isEmpty()) {
                location.replace(m_serverURL.toString(QUrl::FullyEncoded), QStringLiteral("/"));
                auto link = std::make_shared<GBCloudPrintLink>();
                link->setHref(location);
                info->object->setLink(link);
            }
        }
        if (!owner)
            return;
        if (info->kind == GBCPRequestInfo::Kind::Create)
            owner->serviceManagerDidCreateObject(this, info->object);
        else
            owner->serviceManagerDidUpdateObject(this, info->object);
        return;
    }
    case GBCPRequestInfo::Kind::Action:
        if (owner)
            owner->serviceManagerDidPerformAction(this, std::static_pointer_cast<GBCloudPrintAction>(info->object));
        return;
    case GBCPRequestInfo::Kind::Upload:
        if (owner)
            owner->serviceManagerDidUploadDataForAction(
                this, std::static_pointer_cast<GBCloudPrintAction>(info->object));
        return;
    case GBCPRequestInfo::Kind::Download: {
        auto *download = dynamic_cast<GBCPDownloadFileResponse *>(response.get());
        // An empty body made no file: there is nothing to hand over.
        if (!download || !download->isComplete())
            return genericFailure();
        // From here on the file is left to the delegate: the finish callback has deleted it only
        // for failed, incomplete or ownerless downloads.
        if (owner)
            owner->serviceManagerDidDownloadDataForAction(
                this, std::static_pointer_cast<GBCloudPrintAction>(info->object), download->localPath());
        return;
    }
    }
    Q_UNUSED(request);
}
