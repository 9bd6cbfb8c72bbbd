#include "KRWebURLProtocol.h"

#include "KRWebContent.h"
#include "KRWebURLProtocolManager.h"

#include "foundation/MIMETypeStringExtension.h"

namespace {

constexpr int WebURLProtocolMaximumRedirects = 20;

platform::URLRequest requestWithoutRecursiveHeader(platform::URLRequest request)
{
    request.setValue(QString(), KRWebURLProtocolRecursiveRequestHeader);
    return request;
}

platform::URLRequest requestWithRecursiveHeader(platform::URLRequest request)
{
    request.setValue(KRWebURLProtocol::absoluteAddress(request.URL()), KRWebURLProtocolRecursiveRequestHeader);
    return request;
}

bool isFollowedRedirect(const platform::HTTPURLResponse &response)
{
    const int status = response.statusCode();
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        && !response.valueForHTTPHeaderField(QStringLiteral("Location")).isEmpty();
}

} // namespace

KRWebURLProtocol::KRWebURLProtocol(const platform::URLRequest &request, KRWebURLProtocolClient *client)
    : m_request(request)
    , m_client(client)
{ }

KRWebURLProtocol::~KRWebURLProtocol()
{
    stopLoading();
}

bool KRWebURLProtocol::canInitWithRequest(const platform::URLRequest &request)
{
    const QString scheme = request.URL().scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (!request.valueForHTTPHeaderField(QStringLiteral("User-Agent")).contains(QLatin1String("AppleWebKit/")))
        return false;
    const QString address = absoluteAddress(request.URL());
    if (address == QLatin1String("about:blank"))
        return false;
    const QString marker = request.valueForHTTPHeaderField(KRWebURLProtocolRecursiveRequestHeader);
    return marker.isEmpty() || marker != address;
}

std::unique_ptr<KRWebURLProtocol> KRWebURLProtocol::probeNavigation(
    const platform::URLRequest &request, KRWebURLProtocolClient *client)
{
    if (!client || !KRWebURLProtocolManager::webURLProtocolManager().isStarted())
        return nullptr;
    if (request.HTTPMethod() != QLatin1String("GET") || !canInitWithRequest(request))
        return nullptr;
    auto probe = std::make_unique<KRWebURLProtocol>(canonicalRequestForRequest(request), client);
    probe->m_probe = true;
    probe->startLoading();
    return probe;
}

bool KRWebURLProtocol::shouldCatchResponse(const platform::HTTPURLResponse &response, bool isNavigation)
{
    unsigned int type = MPMIMETypeStringExtension::documentTypeFromMIMEType(response.MIMEType());
    if (type == MPDocumentTypeUnknown)
        type = MPMIMETypeStringExtension::documentTypeFromPathExtension(
            KRWebContent::suggestedFileNameForResponse(response));
    switch (type) {
    case MPDocumentTypeUnknown:
    case MPDocumentTypeWebPage:
        return false;
    case MPDocumentTypeImage:
    case MPDocumentTypeText:
        return isNavigation;
    default:
        return true;
    }
}

void KRWebURLProtocol::startLoading()
{
    if (m_connection)
        return;
    m_redirectCount = 0;
    sendRequest(requestWithRecursiveHeader(m_request), nullptr);
}

void KRWebURLProtocol::stopLoading()
{
    if (auto connection = std::move(m_connection))
        connection->cancel();
}

void KRWebURLProtocol::sendRequest(platform::URLRequest request, const platform::HTTPURLResponsePtr &redirectResponse)
{
    // A follow-up still carries the mark of the address it came from: it is a new load.
    const QString marker = request.valueForHTTPHeaderField(KRWebURLProtocolRecursiveRequestHeader);
    if (!marker.isEmpty() && marker != absoluteAddress(request.URL()))
        request = requestWithoutRecursiveHeader(request);
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    if (redirectResponse) {
        const std::weak_ptr<bool> alive = m_alive;
        if (m_client)
            m_client->URLProtocolWasRedirectedToRequest(this, request, redirectResponse);
        if (alive.expired())
            return;
        manager.replaceRequest(m_request, request);
        // The follow-up is loaded as the load system would load it: as a request of its own.
        m_request = requestWithoutRecursiveHeader(request);
        request = requestWithRecursiveHeader(m_request);
    } else {
        manager.willStartLoadRequest(request);
    }
    request.setFollowsRedirects(false);
    stopLoading();
    m_connection
        = std::make_unique<platform::URLConnection>(request, static_cast<platform::URLConnectionDelegate *>(this));
    m_connection->start();
}

bool KRWebURLProtocol::followRedirect(const platform::HTTPURLResponsePtr &response)
{
    if (!isFollowedRedirect(*response))
        return false;
    if (++m_redirectCount > WebURLProtocolMaximumRedirects) {
        QVariantMap info;
        info.insert(platform::ErrorFailingURLKey, response->URL());
        failWithError(std::make_shared<platform::Error>(
            platform::Error::URLDomain, platform::URLError::HTTPTooManyRedirects, info));
        return true;
    }
    platform::URLRequest followUp = requestWithRecursiveHeader(m_request);
    followUp.setURL(response->URL().resolved(QUrl(response->valueForHTTPHeaderField(QStringLiteral("Location")))));
    const int status = response->statusCode();
    const QString method = followUp.HTTPMethod();
    if ((status == 303 && method != QLatin1String("HEAD"))
        || ((status == 301 || status == 302) && method == QLatin1String("POST"))) {
        followUp.setHTTPMethod(QStringLiteral("GET"));
        followUp.setHTTPBody(QByteArray());
        followUp.setHTTPBodyStream({});
        followUp.setValue(QString(), QStringLiteral("Content-Type"));
    }
    sendRequest(followUp, response);
    return true;
}

void KRWebURLProtocol::catchDocument(const platform::HTTPURLResponsePtr &response)
{
    KRWebURLProtocolManager::webURLProtocolManager().removeAllRequests();
    QVariantMap info;
    info.insert(KRWebURLProtocolURLErrorKey, response->URL());
    info.insert(KRWebURLProtocolErrorResponse, QVariant::fromValue(response));
    info.insert(KRWebURLProtocolErrorRequest, QVariant::fromValue(m_request));
    const auto marker
        = std::make_shared<platform::Error>(KRWebURLProtocolErrorDomain, KRWebURLProtocolCaughtDocumentError, info);
    // Stopped before the client hears it, so that nothing of the body follows.
    stopLoading();
    if (m_client)
        m_client->URLProtocolDidFailWithError(this, marker);
}

void KRWebURLProtocol::failWithError(const platform::ErrorPtr &error)
{
    stopLoading();
    if (m_client)
        m_client->URLProtocolDidFailWithError(this, error);
}

void KRWebURLProtocol::connectionDidReceiveAuthenticationChallenge(
    platform::URLConnection *connection, platform::URLAuthenticationChallenge &challenge)
{
    if (connection != m_connection.get())
        return;
    if (m_client)
        m_client->URLProtocolDidReceiveAuthenticationChallenge(this, challenge);
}

void KRWebURLProtocol::connectionDidReceiveResponse(
    platform::URLConnection *connection, const platform::HTTPURLResponsePtr &response)
{
    if (connection != m_connection.get() || followRedirect(response))
        return;
    auto &manager = KRWebURLProtocolManager::webURLProtocolManager();
    if (shouldCatchResponse(*response, manager.containsRequest(m_request))) {
        catchDocument(response);
        return;
    }
    manager.didReceiveResponse(response, m_request);
    const auto policy = m_request.cachePolicy() == platform::URLRequest::UseProtocolCachePolicy
        ? KRURLCacheStoragePolicy::Allowed
        : KRURLCacheStoragePolicy::NotAllowed;
    // A probe has learnt what it came for.
    if (m_probe)
        stopLoading();
    if (m_client)
        m_client->URLProtocolDidReceiveResponse(this, response, policy);
}

void KRWebURLProtocol::connectionDidReceiveData(platform::URLConnection *connection, const QByteArray &data)
{
    if (connection == m_connection.get() && m_client)
        m_client->URLProtocolDidLoadData(this, data);
}

void KRWebURLProtocol::connectionDidFinishLoading(platform::URLConnection *connection)
{
    if (connection != m_connection.get())
        return;
    m_connection.reset();
    if (m_client)
        m_client->URLProtocolDidFinishLoading(this);
}

void KRWebURLProtocol::connectionDidFailWithError(platform::URLConnection *connection, const platform::ErrorPtr &error)
{
    if (connection != m_connection.get())
        return;
    m_connection.reset();
    if (m_client)
        m_client->URLProtocolDidFailWithError(this, error);
}
