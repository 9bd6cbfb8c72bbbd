/*
 * Runs HTTP calls on a QNetworkAccessManager and reports each outcome as a RestResponse. send()
 * creates and counts the request, start() performs one exchange, and finish() either calls start()
 * again for a redirect or hands the result to the completion. The request's m_reply names the
 * exchange that still matters; cancel() and finish() clear it, so a reply that was let go is
 * ignored. The running count is shared between the client and its requests and drops once per
 * request, when it is reported or destroyed.
 */
#include "RestClient.h"

#include "RunLoop.h"

#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace platform {

namespace {

constexpr int RestMaximumRedirects = 5;

int restUrlErrorCode(int networkError)
{
    switch (networkError) {
    case QNetworkReply::OperationCanceledError:
        return -999;
    case QNetworkReply::TimeoutError:
        return -1001;
    case QNetworkReply::HostNotFoundError:
        return -1003;
    case QNetworkReply::ConnectionRefusedError:
        return -1004;
    case QNetworkReply::RemoteHostClosedError:
        return -1005;
    case QNetworkReply::SslHandshakeFailedError:
        return -1200;
    default:
        return -1;
    }
}

// An https URL without a port and one naming 443 compare as equal; a portless URL of another
// scheme counts as 80.
int restDefaultPort(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

// The pointer is emptied as the count drops, so the destructor of a request already reported does
// not count it a second time.
void RestRequest::countFinished()
{
    if (m_counter)
        --*std::exchange(m_counter, nullptr);
}

// Dropping a running request reports nothing: the finished handler holds it weakly and can no
// longer lock it.
RestRequest::~RestRequest()
{
    countFinished();
    if (m_reply)
        m_reply->deleteLater();
}

void RestRequest::cancel()
{
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    // The reply is let go first, so its own end reports nothing; the cancellation is told once,
    // later, never from inside cancel().
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (reply)
        reply->abort();
    // Held weakly, so a caller who drops the request right after cancel() hears nothing. Until
    // this step runs, isCancelled() is true while isFinished() is still false.
    std::weak_ptr<RestRequest> weak = weak_from_this();
    RunLoop::current()->perform([weak] {
        const RestRequestPtr request = weak.lock();
        if (!request || request->m_finished)
            return;
        request->m_finished = true;
        request->countFinished();
        RestResponse response;
        response.url = request->m_url;
        QVariantMap info;
        info.insert(RestClient::ErrorKey, RestClient::CanceledText);
        response.error = std::make_shared<Error>(Error::URLDomain, -999, info);
        // Moved out so that a completion which captures its own request does not keep it alive in
        // a cycle.
        const Completion completion = std::move(request->m_completion);
        if (completion)
            completion(response);
    });
}

RestClient::RestClient(QUrl baseURL)
    : m_baseURL(std::move(baseURL))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Redirects are ours to follow, so that the token never leaves the service's origin.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the full type to delete it.
RestClient::~RestClient() = default;

// A base path "/v1" and a path "/users" give "/v1/users". QUrl takes the path as decoded text
// here, so a percent sign stands for itself and callers pass names unescaped. A query in the base
// URL is replaced.
QUrl RestClient::urlForPath(const QString &path, const QUrlQuery &query) const
{
    QUrl url = m_baseURL;
    QString basePath = url.path();
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    url.setPath(basePath + relative);
    url.setQuery(query);
    return url;
}

RestRequestPtr RestClient::get(const QString &path, const QUrlQuery &query, RestRequest::Completion completion)
{
    return send("GET", urlForPath(path, query), {}, {}, true, std::move(completion));
}

RestRequestPtr RestClient::postForm(const QUrl &url, const QUrlQuery &form, RestRequest::Completion completion)
{
    return send("POST", url, { { "Content-Type", "application/x-www-form-urlencoded" } },
        form.toString(QUrl::FullyEncoded).toUtf8(), false, std::move(completion));
}

RestRequestPtr RestClient::send(const QByteArray &method, const QUrl &url,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool withToken,
    RestRequest::Completion completion)
{
    // The constructor is private to RestClient, which rules out make_shared.
    auto request = RestRequestPtr(new RestRequest);
    request->m_completion = std::move(completion);
    request->m_counter = m_running;
    // Counted here and not in start(), which runs again for each redirect of the same request.
    ++*m_running;
    start(request, method, url, headers, body, withToken);
    return request;
}

bool RestClient::sameOrigin(const QUrl &url) const
{
    return url.scheme() == m_baseURL.scheme() && url.host().compare(m_baseURL.host(), Qt::CaseInsensitive) == 0
        && restDefaultPort(url) == restDefaultPort(m_baseURL);
}

void RestClient::start(const RestRequestPtr &request, const QByteArray &method, const QUrl &url,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool withToken)
{
    request->m_url = url;
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(int(m_transferTimeout.count()));
    networkRequest.setRawHeader("Accept", "application/json");
    for (const auto &[name, value] : headers)
        networkRequest.setRawHeader(name, value);
    // Checked anew for each hop, so a redirect away from the origin loses the token and one back
    // to it regains it. Being set last, it replaces an "Authorization" header the caller gave.
    if (withToken && !m_accessToken.isEmpty() && sameOrigin(url))
        networkRequest.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    QNetworkReply *reply = m_manager->sendCustomRequest(networkRequest, method, body);
    request->m_reply = reply;
    std::weak_ptr<RestRequest> weak = request;
    // The handler keeps method, headers and body because a redirect may have to repeat them. The
    // reply is deleted later, as it is still emitting this signal.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, weak, reply, method, headers, body, withToken] {
        reply->deleteLater();
        if (const RestRequestPtr strong = weak.lock())
            finish(strong, reply, method, headers, body, withToken);
    });
}

void RestClient::finish(const RestRequestPtr &request, QNetworkReply *reply, const QByteArray &method,
    const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool withToken)
{
    if (request->m_reply != reply)
        return;
    request->m_reply = nullptr;
    RestResponse response;
    response.url = request->m_url;
    {
        // Reads as 0 when no HTTP answer came, which is how errorForResponse() recognises a
        // transport failure.
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.body = reply->readAll();
        response.contentType = reply->rawHeader("Content-Type");
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A 3xx answer without a usable location, such as 304, goes to the other branch and ends
        // as an error with its status.
        if (response.status >= 300 && response.status < 400 && location.isValid()) {
            const QUrl next = request->m_url.resolved(location);
            const bool downgrade = request->m_url.scheme() == QLatin1String("https")
                && next.scheme() != QLatin1String("https");
            const bool supported = next.scheme() == QLatin1String("https") || next.scheme() == QLatin1String("http");
            // The fifth redirect is still followed; the sixth raises the count to 6 and ends the
            // call with -1007.
            if (++request->m_redirects > RestMaximumRedirects || downgrade || !supported) {
                response.error = makeError(Error::URLDomain, -1007, QStringLiteral("Too many or unsafe redirects."));
            } else {
                // 307 and 308 repeat the method and body. Other redirects become a GET without
                // body or caller's headers, since a "Content-Type" would describe a body no longer
                // sent.
                const bool keepsMethod = response.status == 307 || response.status == 308;
                // Credentials the caller set by hand stay with the origin they were meant for.
                QList<QPair<QByteArray, QByteArray>> nextHeaders;
                if (keepsMethod) {
                    // Compared with the hop just made, not with the base URL. A header dropped
                    // here stays dropped, because later hops start from the reduced list.
                    const bool sameHost = next.scheme() == request->m_url.scheme()
                        && next.host().compare(request->m_url.host(), Qt::CaseInsensitive) == 0
                        && restDefaultPort(next) == restDefaultPort(request->m_url);
                    for (const auto &header : headers) {
                        if (sameHost || header.first.compare("Authorization", Qt::CaseInsensitive) != 0)
                            nextHeaders.append(header);
                    }
                }
                start(request, keepsMethod ? method : QByteArray("GET"), next, nextHeaders,
                    keepsMethod ? body : QByteArray(), withToken);
                return;
            }
        } else {
            // A body that is not JSON leaves a null document and is not an error in itself.
            response.json = QJsonDocument::fromJson(response.body);
            // A cancel lets go of the reply before aborting it, so an abort seen here is the transfer time-out.
            const int networkError = reply->error() == QNetworkReply::OperationCanceledError
                ? int(QNetworkReply::TimeoutError)
                : int(reply->error());
            response.error = errorForResponse(response.status, response.body, networkError, reply->errorString());
        }
    }
    // Set before the completion runs, so a cancel() called from inside it does nothing.
    request->m_finished = true;
    request->countFinished();
    // The completion may drop the last holder of the request.
    const RestRequest::Completion completion = std::move(request->m_completion);
    if (completion)
        completion(response);
}

ErrorPtr RestClient::errorForResponse(int status, const QByteArray &body, int networkError, const QString &text)
{
    if (status >= 200 && status < 300)
        return nullptr;
    QVariantMap info;
    if (status == 0) {
        info.insert(Error::LocalizedDescriptionKey, text);
        if (networkError == QNetworkReply::OperationCanceledError)
            info.insert(ErrorKey, CanceledText);
        return std::make_shared<Error>(Error::URLDomain, restUrlErrorCode(networkError), info);
    }
    info.insert(StatusKey, status);
    // A body that is no JSON object gives an empty one, so the lookups below find nothing and the
    // fallback text is used.
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isString())
        info.insert(ErrorKey, error.toString());
    else if (error.isObject()) {
        const QJsonObject inner = error.toObject();
        if (inner.value(QStringLiteral("code")).isString())
            info.insert(CodeKey, inner.value(QStringLiteral("code")).toString());
        if (inner.value(QStringLiteral("message")).isString())
            info.insert(MessageKey, inner.value(QStringLiteral("message")).toString());
    }
    // Runs after the error object was read, so a top-level "code" wins over the inner one.
    if (object.value(QStringLiteral("code")).isString())
        info.insert(CodeKey, object.value(QStringLiteral("code")).toString());
    // The text comes from "error_description", then the top-level "message"; a message inside the
    // error object goes only under MessageKey. A 404 with an empty body reads "The service
    // answered 404."
    const QJsonValue description = object.value(QStringLiteral("error_description")).isString()
        ? object.value(QStringLiteral("error_description"))
        : object.value(QStringLiteral("message"));
    info.insert(Error::LocalizedDescriptionKey,
        description.isString() ? description.toString() : QStringLiteral("The service answered %1.").arg(status));
    return std::make_shared<Error>(ErrorDomain, status, info);
}

} // namespace platform
