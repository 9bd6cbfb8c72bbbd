/*
 * Runs one HTTP download at a time and reports its course to a delegate. A scheduled request is
 * cleaned of the marker word, rebuilt and started; the connection's callbacks then feed the body
 * into m_content and finish with a completion report or a follow-up request. Set-up has to come
 * first, because the header map it creates is also the sign of readiness. Response, data and end
 * callbacks are dropped unless they come from the current m_connection. A delegate may destroy the
 * manager during a call, which the report methods detect through a weak pointer to m_alive.
 */
#include "KRURLRequestManager.h"

#include "platform/UserDefaults.h"

namespace {

// The HTTP error status of a finished exchange: the error page is not the document.
platform::ErrorPtr requestManagerStatusError(const platform::HTTPURLResponse &response)
{
    QVariantMap info;
    info.insert(platform::ErrorFailingURLKey, response.URL());
    info.insert(platform::Error::LocalizedDescriptionKey,
        QStringLiteral("The server answered with status %1.").arg(response.statusCode()));
    // The HTTP status doubles as the error code, so a missing page arrives as code 404 in the URL
    // domain.
    return std::make_shared<platform::Error>(platform::Error::URLDomain, response.statusCode(), info);
}

// Counts follow-ups, not downloads: one scheduled request can lead to six downloads, the first and
// five refreshes.
constexpr int RequestManagerMaximumRefreshCount = 5;

} // namespace

KRURLRequestManager::KRURLRequestManager() = default;

KRURLRequestManager::~KRURLRequestManager()
{
    *m_alive = false;
    stopConnection();
}

// The view is not used. Storing an empty map instead of none is what turns isReady() true; a
// second call returns early and does not notify the delegate again.
void KRURLRequestManager::setUpWithWebView(platform::WebView *)
{
    if (isReady())
        return;
    m_requestHeader = QVariantMap();
    if (m_delegate)
        m_delegate->requestManagerDidSetUp(this);
}

QUrl KRURLRequestManager::adjustedURLForURL(const QUrl &URL)
{
    const QString marker = platform::UserDefaults::standard().stringForKey(MarkerWordKey);
    const QString absolute = URL.toString(QUrl::FullyEncoded);
    if (marker.isEmpty() || absolute.isEmpty())
        return URL;
    QString cleaned = absolute;
    bool removed = false;
    for (qsizetype at = cleaned.indexOf(marker); at >= 0; at = cleaned.indexOf(marker, at)) {
        // A marker at index 0 has no character before it, so the cut must start at 0 and not at
        // -1.
        const qsizetype from = at > 0 ? at - 1 : 0;
        cleaned.remove(from, at + marker.size() - from);
        at = from;
        removed = true;
    }
    if (!removed)
        return URL;
    // If the cut leaves something that does not parse strictly, the original address is used,
    // marker included.
    const QUrl result(cleaned, QUrl::StrictMode);
    return result.isValid() && !result.isEmpty() ? result : URL;
}

QUrl KRURLRequestManager::scheduleRequest(const platform::URLRequest &request, bool)
{
    if (!isReady())
        return {};
    // The request is built anew around the cleaned address, so whatever should survive from the
    // caller's request has to be copied below: header fields, cookie handling, method and body.
    platform::URLRequest started(adjustedURLForURL(request.URL()), request.cachePolicy(), request.timeoutInterval());
    for (const auto &field : request.allHTTPHeaderFields())
        started.setValue(field.second, field.first);
    // Dereferencing the optional relies on the isReady() check at the top.
    for (auto it = m_requestHeader->constBegin(); it != m_requestHeader->constEnd(); ++it)
        started.setValue(it.value().toString(), it.key());
    started.setHTTPShouldHandleCookies(request.HTTPShouldHandleCookies());
    started.setHTTPMethod(request.HTTPMethod());
    if (request.HTTPBodyStream())
        started.setHTTPBodyStream(request.HTTPBodyStream(), request.HTTPBodyStreamLength());
    else
        started.setHTTPBody(request.HTTPBody());
    // Only a newly scheduled request starts the count again. Follow-ups go straight to
    // startRequest, so a chain of refreshing pages keeps adding up.
    m_refreshCount = 0;
    startRequest(started);
    return started.URL();
}

void KRURLRequestManager::startRequest(const platform::URLRequest &request)
{
    stopConnection();
    // The member is set before start(), so a callback made during start() already passes the
    // comparison with m_connection.
    m_connection
        = std::make_unique<platform::URLConnection>(request, static_cast<platform::URLConnectionDelegate *>(this));
    m_connection->start();
}

// Content received so far stays available through currentContent().
void KRURLRequestManager::cancelCurrentRequest()
{
    stopConnection();
}

// Moving the connection out empties m_connection before cancel() runs, so isLoading() is already
// false by then and a late callback no longer matches. Calling this without a connection does
// nothing.
void KRURLRequestManager::stopConnection()
{
    // Cancelled first, so that nothing more is heard from it; destroying it from inside its own
    // call is allowed.
    if (auto connection = std::move(m_connection))
        connection->cancel();
}

bool KRURLRequestManager::reportProgress()
{
    // Without a known length there is no fraction to report; true here means only that the manager
    // still exists.
    if (!m_content || m_content->expectedContentLength() <= 0)
        return true;
    const qint64 received = m_content->receivedDataLength();
    // 750 of 1000 bytes give 0.75; 1200 of 1000 would give 1.2 and are held at 1.
    float progress = received > 0 ? float(double(received) / double(m_content->expectedContentLength())) : 0.0f;
    if (progress > 1.0f)
        progress = 1.0f;
    // Taken on the stack before the call, since after it the members may be gone and only this
    // copy can tell.
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->requestManagerDidChangeProgress(this, progress, m_content->URL());
    return !alive.expired() && *alive.lock();
}

bool KRURLRequestManager::reportCompletion(const platform::ErrorPtr &error)
{
    // A local reference keeps the content alive through the call, even if the delegate destroys
    // the manager or starts another download.
    const KRWebContentPtr content = m_content;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->requestManagerDidFinishLoadingURL(this, content ? content->URL() : QUrl(), content, error);
    return !alive.expired() && *alive.lock();
}

// True means the download has ended and been reported, not that the manager survived, so callers
// must return at once without touching members. The stream is closed before the report so that the
// delegate finds the whole body written.
bool KRURLRequestManager::finishIfReady()
{
    if (!m_content || !m_content->readyLoadToWebView())
        return false;
    m_content->closeDataStream();
    stopConnection();
    reportCompletion(nullptr);
    return true;
}

void KRURLRequestManager::connectionDidReceiveAuthenticationChallenge(
    platform::URLConnection *, platform::URLAuthenticationChallenge &challenge)
{
    // Asked for any connection; only the delegate's yes lets it answer the challenge.
    const bool delegateAnswers = m_delegate
        && m_delegate->requestManagerCanAuthenticateAgainstProtectionSpace(this, challenge.protectionSpace())
               .value_or(false);
    if (delegateAnswers)
        m_delegate->requestManagerDidReceiveAuthenticationChallenge(this, challenge);
    else
        challenge.continueWithoutCredential();
}

void KRURLRequestManager::connectionDidReceiveResponse(
    platform::URLConnection *connection, const platform::HTTPURLResponsePtr &response)
{
    if (connection != m_connection.get())
        return;
    if (response->statusCode() >= 400) {
        // Dropping the content makes the completion report an empty address and no content beside
        // the error.
        m_content.reset();
        stopConnection();
        reportCompletion(requestManagerStatusError(*response));
        return;
    }
    // The content keeps the request it answers, so that a page can name a follow-up for it.
    m_content = KRWebContent::contentsForURLResponse(response, connection->originalRequest());
    if (!m_content)
        return;
    // The empty chunk lets the content prepare itself before any byte arrives; a
    // KRWebDocumentContent makes its file here, so an empty body has one too. Content that is
    // ready on the response alone finishes here, and the delegate then hears a completion without
    // a start.
    m_content->appendData(QByteArray());
    if (finishIfReady())
        return;
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->requestManagerDidStartLoadingURL(this, response->URL());
    if (alive.expired() || !*alive.lock())
        return;
    reportProgress();
}

void KRURLRequestManager::connectionDidReceiveData(platform::URLConnection *connection, const QByteArray &data)
{
    if (connection != m_connection.get() || !m_content)
        return;
    // Held locally because the delegate calls below may replace or release m_content.
    const KRWebContentPtr content = m_content;
    content->appendData(data);
    const QString title = content->title();
    // Checked on each chunk, so the delegate can be told the same title repeatedly.
    if (!title.isEmpty() && m_delegate) {
        const std::weak_ptr<bool> alive = m_alive;
        m_delegate->requestManagerDidObtainTitle(this, title, content->URL());
        if (alive.expired() || !*alive.lock())
            return;
    }
    if (!reportProgress())
        return;
    finishIfReady();
}

void KRURLRequestManager::connectionDidFinishLoading(platform::URLConnection *connection)
{
    if (connection != m_connection.get())
        return;
    // Closed before the follow-up address is asked for and before the report, so that both work on
    // the complete body.
    if (m_content)
        m_content->closeDataStream();
    stopConnection();
    const QUrl refresh = m_content ? m_content->redirectHTMLURL() : QUrl();
    // A page that keeps naming follow-ups ends after a few, as its own last page.
    if (refresh.isValid() && !refresh.isEmpty() && m_refreshCount < RequestManagerMaximumRefreshCount) {
        ++m_refreshCount;
        // A follow-up is a plain request for the new address with the manager's own header fields;
        // the method, body and fields of the scheduled request are not carried over.
        platform::URLRequest followUp(adjustedURLForURL(refresh));
        for (auto it = m_requestHeader->constBegin(); it != m_requestHeader->constEnd(); ++it)
            followUp.setValue(it.value().toString(), it.key());
        startRequest(followUp);
        return;
    }
    reportCompletion(nullptr);
}

void KRURLRequestManager::connectionDidFailWithError(
    platform::URLConnection *connection, const platform::ErrorPtr &error)
{
    if (connection != m_connection.get())
        return;
    // A partly received document is dropped, so the report carries the error alone.
    m_content.reset();
    stopConnection();
    reportCompletion(error);
}
