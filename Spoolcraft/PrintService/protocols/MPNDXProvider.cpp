/*
 * Works through a queue of requests, one at a time, against a printer's HTTP server. The discovery
 * tree is fetched first and kept; the head operation's URL then comes from its request, from the
 * tree, or from a manifest the tree points to, and the final request is sent. HTTP answers for all
 * these stages end in the same finish callback, which tells them apart by the provider's state. An
 * operation stays at the head of m_operations until it is answered, and an error empties the whole
 * queue. Delegates may cancel or queue work from within a callback, so the state is checked again
 * afterwards.
 */
#include "MPNDXProvider.h"

#include "MPNDXManifest.h"

#include "foundation/KRError.h"
#include "platform/Scheduler.h"
#include "platform/URLConnection.h"

#include <atomic>

namespace {

// Shared by all providers and atomic, because providers used on different threads may read it at
// the same time.
std::atomic<quint16> defaultPortValue { MPNDXProvider::DefaultPort };

// Joins the two parts with exactly one slash: "/a/" and "//b.xml" give "/a/b.xml". An empty base
// gives a path that starts at the root.
QString joinedPath(QString base, QString node)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    while (node.startsWith(QLatin1Char('/')))
        node.remove(0, 1);
    return base + QLatin1Char('/') + node;
}

} // namespace

quint16 MPNDXProvider::defaultPort()
{
    return defaultPortValue.load();
}

void MPNDXProvider::setDefaultPort(quint16 port)
{
    // Port 0 restores DefaultPort, so defaultPort() never returns 0.
    defaultPortValue.store(port ? port : DefaultPort);
}

std::shared_ptr<MPNDXProvider> MPNDXProvider::create(const QString &IPAddress)
{
    if (IPAddress.isEmpty())
        return nullptr;
    QString address = IPAddress;
    // A colon is taken as a sign that a port is present: with the default of 8080, "host" becomes
    // "host:8080", while "host:631" is kept.
    if (!address.contains(QLatin1Char(':')))
        address = QStringLiteral("%1:%2").arg(address).arg(defaultPort());
    // make_shared cannot reach the private constructor. The object must be owned by a shared_ptr,
    // because the callbacks use shared_from_this().
    return std::shared_ptr<MPNDXProvider>(new MPNDXProvider(address));
}

MPNDXProvider::MPNDXProvider(const QString &IPAddress)
    : m_IPAddress(IPAddress)
{ }

MPNDXProvider::~MPNDXProvider()
{
    // The delegate is cleared before the cancel, so that nothing the cancel sets off can call into
    // an object being destroyed.
    if (m_requestScheduler) {
        m_requestScheduler->setDelegate(nullptr);
        m_requestScheduler->cancel();
    }
}

GBRequestScheduler *MPNDXProvider::requestScheduler()
{
    // Created on first use, when it also receives any run loop that was set before it existed.
    if (!m_requestScheduler) {
        m_requestScheduler = std::make_unique<GBRequestScheduler>();
        m_requestScheduler->setDelegate(this);
        if (m_hasRunLoop)
            m_requestScheduler->scheduleInRunLoop(m_runLoop.data(), m_runLoopMode);
    }
    return m_requestScheduler.get();
}

void MPNDXProvider::scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    m_runLoop = runLoop;
    m_runLoopMode = mode;
    // m_runLoop is a QPointer and becomes null when the loop is destroyed, so a null pointer alone
    // would not show whether a loop had been set.
    m_hasRunLoop = true;
    if (m_requestScheduler)
        m_requestScheduler->scheduleInRunLoop(runLoop, mode);
}

void MPNDXProvider::removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    if (!m_hasRunLoop || m_runLoop.data() != runLoop || m_runLoopMode != mode)
        return;
    if (m_requestScheduler)
        m_requestScheduler->unscheduleFromRunLoop(runLoop, mode);
    m_runLoop = nullptr;
    m_runLoopMode.clear();
    m_hasRunLoop = false;
}

QUrl MPNDXProvider::resourceURLForPath(const QString &path) const
{
    if (m_IPAddress.isEmpty() || path.isEmpty())
        return {};
    QUrl url(QStringLiteral("http://%1").arg(m_IPAddress), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    return url.isValid() ? url : QUrl();
}

void MPNDXProvider::scheduleRequest(const MPNDXRequestPtr &request)
{
    if (!request)
        return;
    m_operations.append(MPNDXOperation::operationWithNDXRequest(request));
    // Only a request that finds the queue empty starts work; answerOperation moves on to the
    // others. This also holds for a request queued from the response callback, because the
    // answered operation is still at the head then.
    if (m_operations.size() > 1)
        return;
    startCurrentOperation();
}

void MPNDXProvider::startCurrentOperation()
{
    if (m_operations.isEmpty())
        return;
    if (m_discoveryTree) {
        scheduleNextRequest();
        return;
    }
    // The monotonic clock keeps the hold-off unaffected by changes to the system time. If a tree
    // fetch ended at 100000 ms, a request at 120000 fails at once, and one at 130000 asks the
    // printer again because 30000 is not below the limit.
    if (m_discoveryTreeObtainMonotonic
        && platform::Scheduler::current().monotonicMilliseconds() - *m_discoveryTreeObtainMonotonic
            < DiscoveryTreeHoldOffMilliseconds) {
        // The tree could not be read a moment ago: do not ask the printer again yet.
        failOperations(std::make_shared<platform::Error>(platform::Error::URLDomain, -1001));
        return;
    }
    m_discoveryTreeObtainTime.reset();
    m_discoveryTreeObtainMonotonic.reset();
    // Even a request that carries its own URL waits for the tree; its URL is first looked at in
    // scheduleNextRequest.
    sendRequest(resourceURLForPath(DiscoveryTreePath), QStringLiteral("GET"));
}

void MPNDXProvider::cancel()
{
    // Stops a failOperations loop further up the call stack. That loop walks its own copy of the
    // queue, so clearing m_operations would not end it. The discovery tree is kept for later
    // requests.
    ++m_generation;
    m_operations.clear();
    m_responseBuffer.clear();
    if (m_requestScheduler)
        m_requestScheduler->cancel();
}

void MPNDXProvider::sendRequest(const QUrl &URL, const QString &method, const QByteArray &body)
{
    // Earlier HTTP work is dropped first, because the finish callback judges the stage from the
    // provider's state and not from the request it is handed.
    requestScheduler()->cancel();
    // An invalid URL, such as resourceURLForPath returns for an empty path, fails the whole queue
    // and not just the head operation.
    auto request = URL.isValid() ? GBHTTPRequest::requestWithURL(URL, method) : nullptr;
    if (!request) {
        auto error = KRError::errorWithDomain(MPNDXProviderErrorDomain, MPNDXProviderErrorRequestNotCreated);
        error->setLocalizedDescription(QStringLiteral("Failed to create request."));
        failOperations(error);
        return;
    }
    request->setTimeoutInterval(m_timeoutInterval);
    request->setValue(QStringLiteral("text/xml"), QStringLiteral("Content-Type"));
    if (!body.isEmpty())
        request->setHTTPBody(body);
    requestScheduler()->scheduleRequest(request);
}

void MPNDXProvider::scheduleNextRequest()
{
    const MPNDXOperationPtr operation = currentOperation();
    if (!operation)
        return;
    const MPNDXRequestPtr request = operation->NDXRequest();
    // Keeps the provider alive until this method returns, even if the delegate drops the last
    // outside reference.
    auto self = shared_from_this();
    if (m_delegate) {
        m_delegate->NDXProviderWillSendRequest(this, request);
        // If the delegate cancelled and queued something new, that operation has already been
        // started by scheduleRequest, so going on here would send for the wrong one.
        if (currentOperation() != operation)
            return;
    }
    if (request->URL().isValid()) {
        sendFinalRequest(operation);
        return;
    }
    // Without a record class both types stay empty, and the request fails at the tree lookup
    // below.
    const MPNDXTreePtr objectClass = request->responseObjectClass();
    const QString manifestType = objectClass ? objectClass->manifestResourceType : QString();
    const QString resourceType = objectClass ? objectClass->resourceType : QString();
    if (!manifestType.isEmpty()) {
        const auto ifc = m_discoveryTree->interfaceForResourceType(manifestType);
        if (!ifc || ifc->manifestURI().isEmpty()) {
            failOperations(
                resolveError(QStringLiteral("Failed to resolve manifest URI with type %1"), manifestType, request));
            return;
        }
        // If the manifest itself is wanted, its URI is already the answer. Otherwise the manifest
        // is fetched and readManifest searches it for the record.
        if (objectClass->isManifest) {
            resolvedPath(operation, ifc->manifestURI());
            return;
        }
        sendRequest(resourceURLForPath(ifc->manifestURI()), QStringLiteral("GET"));
        return;
    }
    const auto tree = m_discoveryTree->treeForResourceType(resourceType);
    if (!tree || resourceType.isEmpty() || tree->resourceURI().isEmpty()) {
        failOperations(
            resolveError(QStringLiteral("Failed to resolve resource URI with type %1"), resourceType, request));
        return;
    }
    resolvedPath(operation, tree->resourceURI());
}

void MPNDXProvider::resolvedPath(const MPNDXOperationPtr &operation, const QString &path)
{
    // Must be set before the final request goes out: a valid resolved URL tells the finish
    // callback that the next body is the record and not a manifest.
    operation->setResolvedURL(resourceURLForPath(path));
    if (operation->NDXRequest()->shouldResolve()) {
        answerOperation(operation, MPNDXResponse::responseWithResolvedURL(operation->resolvedURL()));
        return;
    }
    sendFinalRequest(operation);
}

// Takes the first node whose resource type matches exactly. An undecodable manifest, a missing map
// and a missing node all end in the same resolve error.
void MPNDXProvider::readManifest(const MPNDXOperationPtr &operation, const QByteArray &body)
{
    const MPNDXRequestPtr request = operation->NDXRequest();
    const QString resourceType
        = request->responseObjectClass() ? request->responseObjectClass()->resourceType : QString();
    const auto manifest = std::dynamic_pointer_cast<MPNDXManifest>(MPNDXTree::of<MPNDXManifest>()->decode(body));
    const auto map = manifest ? manifest->resourceMap() : nullptr;
    if (map && !resourceType.isEmpty()) {
        // A missing link counts as an empty string, so without a base the node's URI is taken from
        // the root.
        const QString base = map->resourceLink() ? map->resourceLink()->resourceURI() : QString();
        for (const auto &node : map->resourceNodes()) {
            if (node->resourceType() != resourceType)
                continue;
            const QString nodeURI = node->resourceLink() ? node->resourceLink()->resourceURI() : QString();
            resolvedPath(operation, joinedPath(base, nodeURI));
            return;
        }
    }
    failOperations(resolveError(QStringLiteral("Failed to resolve resource URI with type %1"), resourceType, request));
}

void MPNDXProvider::sendFinalRequest(const MPNDXOperationPtr &operation)
{
    const MPNDXRequestPtr request = operation->NDXRequest();
    const QUrl URL = request->URL().isValid() ? request->URL() : operation->resolvedURL();
    QByteArray body;
    if (request->requestObject()) {
        MPXMLCoder coder;
        body = coder.serializeRootObject(request->requestObject().get(), request->requestObjectName());
    }
    sendRequest(URL, request->method(), body);
}

void MPNDXProvider::answerOperation(const MPNDXOperationPtr &operation, const MPNDXResponsePtr &response)
{
    auto self = shared_from_this();
    if (m_delegate)
        m_delegate->NDXProviderDidReceiveResponse(this, response, operation->NDXRequest());
    // A delegate that cancelled has already removed this operation; removing the first entry now
    // could drop a newer one that is under way.
    if (currentOperation() != operation)
        return;
    m_operations.removeFirst();
    startCurrentOperation();
}

void MPNDXProvider::failOperations(const platform::ErrorPtr &error)
{
    auto self = shared_from_this();
    // The queue is emptied before the delegate hears of the failure, so a request it queues from
    // the callback starts afresh and is not failed along with these.
    const QList<MPNDXOperationPtr> failed = std::exchange(m_operations, {});
    m_responseBuffer.clear();
    const quint64 generation = m_generation;
    for (const auto &operation : failed) {
        // With three failed operations and a cancel() during the first callback, the other two are
        // not reported.
        if (m_generation != generation)
            return;
        if (m_delegate)
            m_delegate->NDXProviderDidFailWithError(this, error, operation->NDXRequest());
    }
}

// No resource URL is known at this point, so the printer's root is given as the failing URL.
platform::ErrorPtr MPNDXProvider::resolveError(
    const QString &format, const QString &type, const MPNDXRequestPtr &request) const
{
    auto error = KRError::errorWithDomain(MPNDXProviderErrorDomain, MPNDXProviderErrorInvalidResponse);
    error->setLocalizedDescription(format.arg(type));
    error->setUserInfoProperty(resourceURLForPath(QStringLiteral("/")), platform::ErrorFailingURLKey);
    error->setUserInfoProperty(QVariant::fromValue(request), MPNDXHTTPRequestErrorKey);
    return error;
}

// MPNDXHTTPRequestErrorKey holds a GBHTTPRequestPtr here but an MPNDXRequestPtr in resolveError,
// so code that reads it must check the type.
platform::ErrorPtr MPNDXProvider::HTTPError(
    const QString &description, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response) const
{
    auto error = KRError::errorWithDomain(MPNDXProviderErrorDomain, MPNDXProviderErrorInvalidResponse);
    error->setLocalizedDescription(description);
    if (request) {
        error->setUserInfoProperty(request->URL(), platform::ErrorFailingURLKey);
        error->setUserInfoProperty(QVariant::fromValue(request), MPNDXHTTPRequestErrorKey);
    }
    if (response)
        error->setUserInfoProperty(QVariant::fromValue(response), MPNDXHTTPResponseErrorKey);
    return error;
}

void MPNDXProvider::requestSchedulerDidReceiveResponse(
    GBRequestScheduler *, const GBHTTPResponsePtr &response, const GBHTTPRequestPtr &request)
{
    // A missing response counts as status 0 and fails, which is why response can be used below
    // without a null check.
    const int status = response ? response->statusCode() : 0;
    if (status != 200 && status != 201) {
        // Cancelling comes before the failure callbacks; the other way round, it would also stop a
        // request that the delegate queues from within them.
        requestScheduler()->cancel();
        failOperations(HTTPError(QStringLiteral("NDX response is not valid."), request, response));
        return;
    }
    m_responseBuffer.clear();
    const QString location = response->valueForHTTPHeaderField(QStringLiteral("Location"));
    if (!location.isEmpty()) {
        const QUrl locationURL(location);
        if (locationURL.isValid())
            m_objectLocation = locationURL;
    }
}

bool MPNDXProvider::requestSchedulerDidReceiveData(
    GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response)
{
    // Checked before appending, so the buffer never exceeds the limit; a body of exactly 4194304
    // bytes still passes.
    if (m_responseBuffer.size() + data.size() > MaximumResponseSize) {
        requestScheduler()->cancel();
        failOperations(HTTPError(QStringLiteral("NDX response is too large."), request, response));
        return true;
    }
    if (response)
        response->appendData(data);
    m_responseBuffer.append(data);
    return true;
}

void MPNDXProvider::requestSchedulerDidFinishLoadingRequest(GBRequestScheduler *, const GBHTTPRequestPtr &request,
    const GBHTTPResponsePtr &response, const platform::ErrorPtr &error)
{
    auto self = shared_from_this();
    const QByteArray body = std::exchange(m_responseBuffer, {});
    // Stamped before the error check, so a failed tree fetch starts the hold-off too.
    if (!m_discoveryTree) {
        m_discoveryTreeObtainTime = platform::Scheduler::current().now();
        m_discoveryTreeObtainMonotonic = platform::Scheduler::current().monotonicMilliseconds();
    }
    const MPNDXOperationPtr operation = currentOperation();
    if (!operation)
        return;
    if (error) {
        failOperations(error);
        return;
    }
    if (m_discoveryTree) {
        const MPNDXRequestPtr ndxRequest = operation->NDXRequest();
        // With the tree present and neither URL known, the body can only be the manifest that
        // scheduleNextRequest asked for.
        if (!ndxRequest->URL().isValid() && !operation->resolvedURL().isValid()) {
            readManifest(operation, body);
            return;
        }
        MPNDXResponsePtr answer;
        // A request without a record class, such as one from requestToCreateObject, gets the
        // Location URL and the raw body instead of a decoded object.
        if (const auto objectClass = ndxRequest->responseObjectClass()) {
            answer = MPNDXResponse::responseWithObject(objectClass->decode(body));
        } else {
            answer = MPNDXResponse::responseWithResolvedURL(m_objectLocation);
            if (!body.isEmpty())
                answer->setData(body);
        }
        answerOperation(operation, answer);
        return;
    }
    // The cast gives null if decoding yields nothing or another type. The tree then stays unset,
    // so a request after the hold-off fetches it again.
    auto tree = std::dynamic_pointer_cast<MPNDXDiscoveryTree>(MPNDXTree::of<MPNDXDiscoveryTree>()->decode(body));
    if (!tree) {
        failOperations(HTTPError(QStringLiteral("Failed to retrive discovery tree"), request, response));
        return;
    }
    // Kept for the provider's lifetime. The head operation has been waiting for it and now
    // continues.
    m_discoveryTree = tree;
    scheduleNextRequest();
}
