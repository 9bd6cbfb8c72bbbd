#include "URLConnection.h"

#include "RunLoop.h"
#include "Scheduler.h"
#include "StreamedHTTPExchange.h"

#include <QtCore/QThread>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {
namespace {

const char *const ManagerName = "platform.URLConnection.manager";
const char *const RetiredManagerName = "platform.URLConnection.retiredManager";
const char *const ManagerCredentialGeneration = "platform.URLConnection.credentialGeneration";

// A manager that still serves replies is kept until the last of them is gone (their connections
// hold them), then deleted; it takes no new requests.
void retireConnectionManager(QNetworkAccessManager *manager)
{
    manager->setObjectName(QLatin1String(RetiredManagerName));
    const auto replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    auto remaining = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply *reply : replies) {
        QObject::connect(reply, &QObject::destroyed, manager, [manager, remaining] {
            if (--*remaining == 0)
                manager->deleteLater();
        });
    }
}

// One access manager per thread, so connections to a host are reused; it lives as long as the
// thread's run loop. A manager sends again, unasked, every credential a server accepted: after
// any change in the credential storage it forgets them (clearing stops its running requests, so
// a busy manager is replaced instead).
QNetworkAccessManager *managerForCurrentThread()
{
    RunLoop *loop = RunLoop::current();
    auto *manager = loop->findChild<QNetworkAccessManager *>(QLatin1String(ManagerName), Qt::FindDirectChildrenOnly);
    const quint64 generation = URLCredentialStorage::sharedCredentialStorage().generation();
    if (manager && manager->property(ManagerCredentialGeneration).toULongLong() != generation) {
        const auto replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
        if (std::any_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isRunning(); })) {
            retireConnectionManager(manager);
            manager = nullptr;
        } else {
            manager->clearAccessCache();
        }
    }
    if (!manager) {
        manager = new QNetworkAccessManager(loop);
        manager->setObjectName(QLatin1String(ManagerName));
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager->setAutoDeleteReplies(false);
    }
    manager->setProperty(ManagerCredentialGeneration, generation);
    return manager;
}

qint64 codeForNetworkError(QNetworkReply::NetworkError error, bool certificateRefused)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return URLError::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return URLError::NetworkConnectionLost;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return URLError::CannotFindHost;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return URLError::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return URLError::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRefused ? URLError::ServerCertificateUntrusted : URLError::SecureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return URLError::NotConnectedToInternet;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return URLError::HTTPTooManyRedirects;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::UnsupportedURL;
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return URLError::UserAuthenticationRequired;
    case QNetworkReply::ProtocolFailure:
        return URLError::BadServerResponse;
    default:
        return URLError::Unknown;
    }
}

// Errors that Qt raises for a complete exchange whose status says the server refused; these are
// finished exchanges, not transport failures.
bool isHTTPStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::AuthenticationRequiredError;
}

// Methods the access manager may send again by itself when a connection drops before the answer
// (it does so for every method); any other request, a POST that creates or starts something, is
// sent once over a connection of its own.
bool mayBeSentAgain(const QString &method)
{
    for (const char *idempotent : { "GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE" }) {
        if (method.compare(QLatin1String(idempotent), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// As many as the access manager follows for the other requests.
constexpr int MaxRedirects = 50;

ErrorPtr urlError(qint64 code, const QString &description, const QUrl &url)
{
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey, description);
    info.insert(ErrorFailingURLKey, url);
    return std::make_shared<Error>(Error::URLDomain, code, info);
}

} // namespace

// Lives on the thread that performs the exchange; deleted there.
class URLConnection::Core : public QObject
{
public:
    Core(URLConnection *owner, URLConnectionDelegate *delegate, URLRequest request)
        : m_owner(owner)
        , m_delegate(delegate)
        , m_request(std::move(request))
    { }

    std::atomic<bool> cancelled { false };

    void begin();
    void abortNow();

private:
    bool live() const { return !cancelled.load() && !m_done; }
    void beginStreamed();
    void startExchange();
    // True when the answer is a redirect that is followed (or that failed the request).
    bool followRedirect(const HTTPURLResponsePtr &response);
    // The request to send on after a redirect, the Authorization and Cookie fields left out when
    // it leads to another origin; nothing when the redirect failed the request.
    std::optional<URLRequest> redirectedRequest(qint64 code, const QUrl &location, bool *crossOrigin);
    void startReply();
    void onRedirected(const QUrl &to);
    void onMetaData();
    void onReadyRead();
    void onUploadProgress(qint64 sent, qint64 total);
    void onAuthenticationRequired(QAuthenticator *authenticator);
    void onFinished();
    void deliverResponseIfNeeded();
    void fail(const ErrorPtr &error);
    void touch() { m_lastActivity = Scheduler::current().monotonicMilliseconds(); }
    void armTimeout(qint64 ms);
    void checkTimeout();

    URLConnection *m_owner;
    URLConnectionDelegate *m_delegate;
    URLRequest m_request;
    // The request as sent after the redirects followed so far.
    URLRequest m_current;
    int m_redirects = 0;
    static constexpr qint64 ReadAheadLimit = 1024 * 1024;
    QNetworkReply *m_reply = nullptr;
    QMetaObject::Connection m_authenticationConnection;
    // A request whose body is a stream goes this way instead of through a reply.
    StreamedHTTPExchange *m_exchange = nullptr;
    bool m_done = false;
    bool m_responseDelivered = false;
    bool m_certificateRefused = false;
    qint64 m_authenticationFailures = 0;
    qint64 m_lastSent = 0;
    // Body bytes handed to the delegate, to tell a body cut short from a whole one.
    qint64 m_bodyReceived = 0;
    qint64 m_lastActivity = 0;
    qint64 m_timeoutMs = 0;
    Scheduler::TimerId m_timer = 0;
};

void URLConnection::Core::begin()
{
    if (cancelled.load())
        return;
    const QUrl url = m_request.URL();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        const bool bad = !url.isValid() || scheme.isEmpty();
        QMetaObject::invokeMethod(
            this,
            [this, bad, url] {
                fail(urlError(bad ? URLError::BadURL : URLError::UnsupportedURL,
                    bad ? QStringLiteral("The address is not valid.")
                        : QStringLiteral("Only http and https addresses can be fetched."),
                    url));
            },
            Qt::QueuedConnection);
        return;
    }

    if (m_request.HTTPBodyStream() || !mayBeSentAgain(m_request.HTTPMethod())) {
        beginStreamed();
        return;
    }
    m_current = m_request;
    startReply();
    touch();
    m_timeoutMs = qint64(m_request.timeoutInterval() * 1000.0);
    if (m_timeoutMs > 0)
        armTimeout(m_timeoutMs);
}

void URLConnection::Core::startReply()
{
    const URLRequest &current = m_current;
    const QUrl url = current.URL();
    QNetworkRequest request(url);
    for (const auto &header : current.allHTTPHeaderFields())
        request.setRawHeader(header.first.toLatin1(), header.second.toUtf8());
    if (!m_request.HTTPShouldHandleCookies()) {
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    }
    // Each redirect is looked at first: credentials given with the request stay with its origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
        m_request.followsRedirects() ? QNetworkRequest::UserVerifiedRedirectPolicy
                                     : QNetworkRequest::ManualRedirectPolicy);
    if (m_request.cachePolicy() == URLRequest::ReloadIgnoringLocalCacheData)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Certificates are always checked; sslErrors is never answered with ignoreSslErrors().
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    QNetworkAccessManager *manager = managerForCurrentThread();
    const QByteArray method = current.HTTPMethod().toLatin1().toUpper();
    const QByteArray body = current.HTTPBody();
    if (method == "GET" && body.isEmpty())
        m_reply = manager->get(request);
    else if (method == "HEAD")
        m_reply = manager->head(request);
    else if (method == "POST")
        m_reply = manager->post(request, body);
    else if (method == "PUT")
        m_reply = manager->put(request, body);
    else if (method == "DELETE" && body.isEmpty())
        m_reply = manager->deleteResource(request);
    else
        m_reply = manager->sendCustomRequest(request, method, body);

    // The transport reads no further ahead than this while the body waits to be taken here, so a
    // peer that sends faster than this thread reads (or without end) cannot grow the buffers.
    m_reply->setReadBufferSize(ReadAheadLimit);

    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { onMetaData(); });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 s, qint64 t) { onUploadProgress(s, t); });
    connect(
        m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &) { m_certificateRefused = true; });
    connect(m_reply, &QNetworkReply::finished, this, [this] { onFinished(); });
    // The manager is shared by the thread's connections; only this reply's challenges are ours.
    disconnect(m_authenticationConnection);
    m_authenticationConnection = connect(manager, &QNetworkAccessManager::authenticationRequired, this,
        [this](QNetworkReply *reply, QAuthenticator *authenticator) {
            if (reply == m_reply)
                onAuthenticationRequired(authenticator);
        });

    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &to) { onRedirected(to); });
}

void URLConnection::Core::beginStreamed()
{
    m_current = m_request;
    touch();
    m_timeoutMs = qint64(m_request.timeoutInterval() * 1000.0);
    if (m_timeoutMs > 0)
        armTimeout(m_timeoutMs);
    startExchange();
}

void URLConnection::Core::startExchange()
{
    URLRequest sent = m_current;
    // Cookies as the thread's access manager keeps them for its own requests.
    QNetworkCookieJar *jar = m_request.HTTPShouldHandleCookies() ? managerForCurrentThread()->cookieJar() : nullptr;
    if (jar && sent.valueForHTTPHeaderField(QStringLiteral("Cookie")).isEmpty()) {
        QStringList pairs;
        for (const QNetworkCookie &cookie : jar->cookiesForUrl(sent.URL()))
            pairs.append(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::NameAndValueOnly)));
        if (!pairs.isEmpty())
            sent.setValue(pairs.join(QStringLiteral("; ")), QStringLiteral("Cookie"));
    }
    StreamedHTTPExchange::Events events;
    events.challenge = [this](URLAuthenticationChallenge &challenge) {
        if (!live())
            return;
        touch();
        m_delegate->connectionDidReceiveAuthenticationChallenge(m_owner, challenge);
    };
    events.response = [this, jar = QPointer<QNetworkCookieJar>(jar)](const HTTPURLResponsePtr &response) {
        if (!live())
            return;
        const QString setCookie = response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie"));
        if (jar && !setCookie.isEmpty())
            jar->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie.toUtf8()), m_current.URL());
        if (followRedirect(response))
            return;
        m_responseDelivered = true;
        m_delegate->connectionDidReceiveResponse(m_owner, response);
    };
    events.data = [this](const QByteArray &data) {
        if (live())
            m_delegate->connectionDidReceiveData(m_owner, data);
    };
    events.finished = [this] {
        if (!live())
            return;
        m_done = true;
        if (m_timer)
            Scheduler::current().cancel(m_timer);
        m_timer = 0;
        m_delegate->connectionDidFinishLoading(m_owner);
    };
    events.failed
        = [this](qint64 code, const QString &description) { fail(urlError(code, description, m_current.URL())); };
    events.activity = [this] { touch(); };
    m_lastSent = 0;
    events.bodySent = [this](qint64 sent, qint64 total) {
        if (!live() || total < 0 || sent <= m_lastSent)
            return;
        const qint64 step = sent - m_lastSent;
        m_lastSent = sent;
        m_delegate->connectionDidSendBodyData(m_owner, step, sent, total);
    };
    m_exchange = new StreamedHTTPExchange(sent, std::move(events), this);
    m_exchange->start();
}

std::optional<URLRequest> URLConnection::Core::redirectedRequest(qint64 code, const QUrl &location, bool *crossOrigin)
{
    touch();
    const QUrl from = m_current.URL();
    QUrl to = from.resolved(location);
    if (!to.hasFragment() && from.hasFragment())
        to.setFragment(from.fragment());
    const QString scheme = to.scheme().toLower();
    if (++m_redirects > MaxRedirects) {
        fail(urlError(URLError::HTTPTooManyRedirects, QStringLiteral("Too many redirects."), from));
        return std::nullopt;
    }
    if (!to.isValid() || to.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        fail(urlError(URLError::UnsupportedURL,
            QStringLiteral("The server redirected to an address that cannot be fetched."), from));
        return std::nullopt;
    }
    // Never from https down to http.
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http")) {
        fail(urlError(
            URLError::HTTPTooManyRedirects, QStringLiteral("The server redirected to an insecure address."), from));
        return std::nullopt;
    }

    URLRequest next = m_current;
    next.setURL(to);
    const QString method = m_current.HTTPMethod().toUpper();
    // 303 asks for a GET; browsers (and the access manager) turn a redirected POST into one too.
    // 307 and 308 send the same method with the same body.
    if ((code == 303 && method != QLatin1String("HEAD"))
        || ((code == 301 || code == 302) && method == QLatin1String("POST"))) {
        next.setHTTPMethod(QStringLiteral("GET"));
        next.setHTTPBody({});
        next.setHTTPBodyStream({});
        for (const char *field : { "Content-Type", "Content-Encoding", "Content-Language", "Content-Location" })
            next.setValue(QString(), QLatin1String(field));
    }
    // Credentials stay with the origin they were given for.
    const auto port
        = [](const QUrl &url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    *crossOrigin
        = from.scheme().toLower() != scheme || from.host().toLower() != to.host().toLower() || port(from) != port(to);
    if (*crossOrigin) {
        for (const char *field : { "Authorization", "Proxy-Authorization", "Cookie" })
            next.setValue(QString(), QLatin1String(field));
    }
    return next;
}

bool URLConnection::Core::followRedirect(const HTTPURLResponsePtr &response)
{
    const qint64 code = response->statusCode();
    const QString location = response->valueForHTTPHeaderField(QStringLiteral("Location"));
    if (!m_request.followsRedirects() || location.isEmpty()
        || (code != 301 && code != 302 && code != 303 && code != 307 && code != 308))
        return false;
    bool crossOrigin = false;
    const std::optional<URLRequest> next = redirectedRequest(code, QUrl(location), &crossOrigin);
    if (next)
        m_current = *next;
    // The redirect's own body goes nowhere.
    StreamedHTTPExchange *previous = std::exchange(m_exchange, nullptr);
    if (previous) {
        previous->abort();
        previous->deleteLater();
    }
    if (next)
        startExchange();
    return true;
}

void URLConnection::Core::onRedirected(const QUrl &to)
{
    if (!live())
        return;
    const qint64 code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    bool crossOrigin = false;
    const std::optional<URLRequest> next = redirectedRequest(code, to, &crossOrigin);
    if (!next)
        return; // failed
    const bool carriesCredentials = !m_current.valueForHTTPHeaderField(QStringLiteral("Authorization")).isEmpty()
        || !m_current.valueForHTTPHeaderField(QStringLiteral("Proxy-Authorization")).isEmpty()
        || !m_current.valueForHTTPHeaderField(QStringLiteral("Cookie")).isEmpty();
    m_current = *next;
    if (!crossOrigin || !carriesCredentials) {
        m_reply->redirectAllowed();
        return;
    }
    // The access manager would send the request's own fields on to the other origin: the
    // request starts again there without its credentials.
    QNetworkReply *previous = std::exchange(m_reply, nullptr);
    previous->disconnect(this);
    previous->abort();
    previous->deleteLater();
    m_responseDelivered = false;
    m_lastSent = 0;
    m_bodyReceived = 0;
    startReply();
}

void URLConnection::Core::armTimeout(qint64 ms)
{
    QPointer<Core> self(this);
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(ms), this, [self] {
        // A manual clock may fire this on another thread.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->checkTimeout();
                },
                Qt::AutoConnection);
    });
}

void URLConnection::Core::checkTimeout()
{
    m_timer = 0;
    if (!live())
        return;
    const qint64 idle = Scheduler::current().monotonicMilliseconds() - m_lastActivity;
    if (idle < m_timeoutMs) {
        armTimeout(m_timeoutMs - idle);
        return;
    }
    fail(urlError(URLError::TimedOut, QStringLiteral("The request timed out."), m_request.URL()));
}

void URLConnection::Core::deliverResponseIfNeeded()
{
    if (m_responseDelivered || !m_reply || !live())
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    QVariantMap fields;
    for (const auto &pair : m_reply->rawHeaderPairs()) {
        const QString name = QString::fromLatin1(pair.first);
        const QString value = QString::fromUtf8(pair.second);
        fields.insert(
            name, fields.contains(name) ? fields.value(name).toString() + QStringLiteral(", ") + value : value);
    }
    m_responseDelivered = true;
    auto response = std::make_shared<HTTPURLResponse>(m_reply->url(), status.toInt(), fields);
    m_delegate->connectionDidReceiveResponse(m_owner, response);
}

void URLConnection::Core::onMetaData()
{
    if (!live())
        return;
    touch();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    // A redirect that the manager is about to follow is not the response.
    if (m_request.followsRedirects() && code >= 300 && code < 400 && m_reply->hasRawHeader("Location"))
        return;
    m_responseDelivered = false;
    deliverResponseIfNeeded();
}

void URLConnection::Core::onReadyRead()
{
    if (!live())
        return;
    touch();
    deliverResponseIfNeeded();
    if (!live())
        return;
    const QByteArray data = m_reply->readAll();
    m_bodyReceived += data.size();
    if (!data.isEmpty())
        m_delegate->connectionDidReceiveData(m_owner, data);
}

void URLConnection::Core::onUploadProgress(qint64 sent, qint64 total)
{
    if (!live() || total <= 0 || sent <= m_lastSent)
        return;
    touch();
    const qint64 step = sent - m_lastSent;
    m_lastSent = sent;
    m_delegate->connectionDidSendBodyData(m_owner, step, sent, total);
}

void URLConnection::Core::onAuthenticationRequired(QAuthenticator *authenticator)
{
    if (!live())
        return;
    touch();
    const QUrl url = m_reply->url();
    const QString scheme = url.scheme().toLower();
    URLAuthenticationChallenge challenge(
        URLProtectionSpace { url.host().toLower(), url.port(scheme == QLatin1String("https") ? 443 : 80), scheme,
            authenticator->realm() },
        m_authenticationFailures++);
    m_delegate->connectionDidReceiveAuthenticationChallenge(m_owner, challenge);
    if (!live())
        return;
    // Left empty, the reply finishes with the server's refusal.
    if (const auto &credential = challenge.credential()) {
        authenticator->setUser(credential->user);
        authenticator->setPassword(credential->password);
    }
}

void URLConnection::Core::onFinished()
{
    if (!live())
        return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool httpDone = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && (error == QNetworkReply::NoError || isHTTPStatusError(error));
    if (httpDone) {
        deliverResponseIfNeeded();
        if (!live())
            return;
        const QByteArray rest = m_reply->readAll();
        m_bodyReceived += rest.size();
        if (!rest.isEmpty()) {
            m_delegate->connectionDidReceiveData(m_owner, rest);
            if (!live())
                return;
        }
        // A connection closed before the announced length arrived is a lost connection, not a
        // finished load (the transport does not always say so). Decoded bodies have another length.
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (error == QNetworkReply::NoError && status >= 200 && status < 300 && status != 204 && announced.isValid()
            && !m_reply->hasRawHeader("Content-Encoding")
            && m_request.HTTPMethod().compare(QLatin1String("HEAD"), Qt::CaseInsensitive) != 0
            && m_bodyReceived < announced.toLongLong()) {
            fail(urlError(URLError::NetworkConnectionLost,
                QStringLiteral("The connection closed before the whole body arrived"), m_request.URL()));
            return;
        }
        m_done = true;
        if (m_timer)
            Scheduler::current().cancel(m_timer);
        m_delegate->connectionDidFinishLoading(m_owner);
        return;
    }
    fail(urlError(codeForNetworkError(error, m_certificateRefused), m_reply->errorString(), m_request.URL()));
}

void URLConnection::Core::fail(const ErrorPtr &error)
{
    if (!live())
        return;
    m_done = true;
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_exchange)
        m_exchange->abort();
    m_delegate->connectionDidFailWithError(m_owner, error);
}

void URLConnection::Core::abortNow()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    if (m_exchange)
        m_exchange->abort();
    if (!m_reply)
        return;
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    // For a refused status (400 and up) Qt raises an error of its own as the reply ends; aborting
    // it first makes that a second error, which Qt warns about. Such a reply (a short error page)
    // is left to end and deleted then.
    if (reply->isRunning() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return;
    }
    reply->abort();
    reply->deleteLater();
}

URLConnection::URLConnection(const URLRequest &request, URLConnectionDelegate *delegate)
    : m_request(request)
    , m_delegate(delegate)
{ }

URLConnection::~URLConnection()
{
    cancel();
}

void URLConnection::scheduleInRunLoop(RunLoop *runLoop)
{
    if (!m_started)
        m_runLoop = runLoop;
}

void URLConnection::start()
{
    if (m_started || !m_delegate)
        return;
    m_started = true;
    RunLoop *loop = m_runLoop ? m_runLoop.data() : RunLoop::current();
    auto *core = new Core(this, m_delegate, m_request);
    if (loop->thread() != QThread::currentThread())
        core->moveToThread(loop->thread());
    // Deleted on its own thread once the owner lets go of it.
    // Released on its own thread, after any of its calls that is still on the stack returns.
    m_core = std::shared_ptr<Core>(core, [](Core *c) {
        if (c->thread() == QThread::currentThread()) {
            c->abortNow();
            c->deleteLater();
            return;
        }
        QMetaObject::invokeMethod(
            c,
            [c] {
                c->abortNow();
                delete c;
            },
            Qt::QueuedConnection);
    });
    if (loop->isCurrent())
        core->begin();
    else
        QMetaObject::invokeMethod(
            core, [core] { core->begin(); }, Qt::QueuedConnection);
}

void URLConnection::cancel()
{
    if (!m_core)
        return;
    m_core->cancelled.store(true);
    m_core.reset();
}

} // namespace platform
