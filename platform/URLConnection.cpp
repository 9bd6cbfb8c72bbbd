#include "URLConnection.h"

#include "HTTPBodyInflater.h"
#include "HTTPTransfer.h"
#include "RunLoop.h"
#include "Scheduler.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

const char *const CookieJarName = "platform.URLConnection.cookies";

// The cookies of a thread's connections, kept as long as the thread's run loop.
QNetworkCookieJar *cookieJarForCurrentThread()
{
    RunLoop *loop = RunLoop::current();
    auto *jar = loop->findChild<QNetworkCookieJar *>(QLatin1String(CookieJarName), Qt::FindDirectChildrenOnly);
    if (!jar) {
        jar = new QNetworkCookieJar(loop);
        jar->setObjectName(QLatin1String(CookieJarName));
    }
    return jar;
}

// Methods whose requests ask for a compressed answer unless they name a coding themselves.
bool isIdempotent(const QString &method)
{
    for (const char *idempotent : { "GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE" }) {
        if (method.compare(QLatin1String(idempotent), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The system's language first, then English, then any.
QString acceptedLanguages()
{
    const QString name = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (name == QLatin1String("C") || name.isEmpty())
        return QStringLiteral("en,*");
    if (name.startsWith(QLatin1String("en-")))
        return name + QStringLiteral(",*");
    return name + QStringLiteral(",en,*");
}

// Redirects followed before the request fails.
constexpr int MaxRedirects = 50;

ErrorPtr urlError(qint64 code, const QString &description, const QUrl &url)
{
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey, description);
    // The address's password stays out of what errors carry (and logs show).
    info.insert(ErrorFailingURLKey, url.adjusted(QUrl::RemovePassword));
    return std::make_shared<Error>(Error::URLDomain, code, info);
}

// The realm a WWW-Authenticate field names (the schemes it offers are curl's to read).
QString challengeRealm(const QString &field)
{
    static const QRegularExpression realm(
        QStringLiteral("\\brealm\\s*=\\s*(?:\"([^\"]*)\"|([^\\s,]+))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch named = realm.match(field);
    if (!named.hasMatch())
        return {};
    return named.captured(1).isNull() ? named.captured(2) : named.captured(1);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() && port(a) == port(b);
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
    void startExchange();
    // True when the answer is a redirect that is followed (or that failed the request).
    bool followRedirect(const HTTPURLResponsePtr &response);
    // The request to send on after a redirect, the Authorization and Cookie fields left out when
    // it leads to another origin; nothing when the redirect failed the request.
    std::optional<URLRequest> redirectedRequest(qint64 code, const QUrl &location);
    // True when the answer is a challenge that is answered: the exchange starts again with the
    // credential (from the address's user info first, else the delegate's).
    bool answerChallenge(const HTTPURLResponsePtr &response);
    // The response as the delegate gets it: a compressed answer this asked for comes unpacked, and
    // its length (the packed one) is left out.
    HTTPURLResponsePtr deliveredResponse(const HTTPURLResponsePtr &response);
    void deliverData(const QByteArray &data);
    void dropExchange();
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
    // A request that names no content coding asks for a compressed answer, as a browser does; a
    // POST or a body stream goes with the request's own fields only.
    bool m_asksForCompressedAnswer = false;
    // A request other than a POST or a body stream names an agent and languages unless it names
    // its own, as requests have always done here: some servers refuse a request without an agent.
    bool m_namesAgent = false;
    // The credential a challenge was answered with, for the origin it was given for.
    std::optional<URLCredential> m_credential;
    // Unpacks a compressed answer this asked for. (curl's own decoder reads only a first gzip
    // member and takes a stream cut short for a whole one.)
    std::unique_ptr<HTTPBodyInflater> m_inflater;
    int m_authSchemes = 0;
    qint64 m_challengeFailures = 0;
    // The answer is read on this thread: while the thread is busy nothing is read, and the
    // transfer holds the peer back.
    HTTPTransfer *m_exchange = nullptr;
    bool m_done = false;
    qint64 m_lastSent = 0;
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

    m_current = m_request;
    m_namesAgent = !m_request.HTTPBodyStream() && isIdempotent(m_request.HTTPMethod());
    m_asksForCompressedAnswer
        = m_namesAgent && m_request.valueForHTTPHeaderField(QStringLiteral("Accept-Encoding")).isEmpty();
    touch();
    m_timeoutMs = qint64(m_request.timeoutInterval() * 1000.0);
    if (m_timeoutMs > 0)
        armTimeout(m_timeoutMs);
    startExchange();
}

void URLConnection::Core::startExchange()
{
    URLRequest sent = m_current;
    QNetworkCookieJar *jar = m_request.HTTPShouldHandleCookies() ? cookieJarForCurrentThread() : nullptr;
    if (jar && sent.valueForHTTPHeaderField(QStringLiteral("Cookie")).isEmpty()) {
        QStringList pairs;
        for (const QNetworkCookie &cookie : jar->cookiesForUrl(sent.URL()))
            pairs.append(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::NameAndValueOnly)));
        if (!pairs.isEmpty())
            sent.setValue(pairs.join(QStringLiteral("; ")), QStringLiteral("Cookie"));
    }
    if (m_asksForCompressedAnswer)
        sent.setValue(QStringLiteral("gzip, deflate"), QStringLiteral("Accept-Encoding"));
    if (m_namesAgent && sent.valueForHTTPHeaderField(QStringLiteral("User-Agent")).isEmpty())
        sent.setValue(QStringLiteral("Mozilla/5.0"), QStringLiteral("User-Agent"));
    if (m_namesAgent && sent.valueForHTTPHeaderField(QStringLiteral("Accept-Language")).isEmpty())
        sent.setValue(acceptedLanguages(), QStringLiteral("Accept-Language"));
    m_inflater.reset();
    HTTPTransfer::Options options;
    options.credential = m_credential;
    options.authSchemes = m_authSchemes;
    HTTPTransfer::Events events;
    events.response = [this, jar = QPointer<QNetworkCookieJar>(jar)](const HTTPURLResponsePtr &response) {
        if (!live())
            return;
        const QString setCookie = response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie"));
        if (jar && !setCookie.isEmpty())
            jar->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie.toUtf8()), m_current.URL());
        if (followRedirect(response) || answerChallenge(response))
            return;
        m_delegate->connectionDidReceiveResponse(m_owner, deliveredResponse(response));
    };
    events.data = [this](const QByteArray &data) { deliverData(data); };
    events.finished = [this] {
        if (!live())
            return;
        // An answer that ends with the connection gives no other sign of being cut short.
        if (m_inflater && !m_inflater->isComplete()) {
            fail(urlError(URLError::NetworkConnectionLost,
                QStringLiteral("The server's compressed answer ended before its end."), m_current.URL()));
            return;
        }
        m_done = true;
        if (m_timer)
            Scheduler::current().cancel(m_timer);
        m_timer = 0;
        m_delegate->connectionDidFinishLoading(m_owner);
    };
    events.failed = [this](qint64 code, const QString &description) {
        ErrorPtr error = urlError(code, description, m_current.URL());
        if (m_exchange) {
            QVariantMap info = error->userInfo();
            info.insert(m_exchange->failureUserInfo());
            error = std::make_shared<Error>(Error::URLDomain, code, info);
        }
        fail(error);
    };
    events.activity = [this] { touch(); };
    m_lastSent = 0;
    events.bodySent = [this](qint64 sent, qint64 total) {
        if (!live() || total < 0 || sent <= m_lastSent)
            return;
        const qint64 step = sent - m_lastSent;
        m_lastSent = sent;
        m_delegate->connectionDidSendBodyData(m_owner, step, sent, total);
    };
    m_exchange = new HTTPTransfer(sent, std::move(options), std::move(events), this);
    m_exchange->start();
}

void URLConnection::Core::dropExchange()
{
    // Possibly inside one of its own events.
    if (HTTPTransfer *previous = std::exchange(m_exchange, nullptr)) {
        previous->abort();
        previous->deleteLater();
    }
}

bool URLConnection::Core::answerChallenge(const HTTPURLResponsePtr &response)
{
    if (response->statusCode() != 401)
        return false;
    const int schemes = m_exchange ? m_exchange->offeredAuthSchemes() : 0;
    if (!schemes)
        return false;
    const QUrl url = m_current.URL();
    const QString scheme = url.scheme().toLower();
    URLAuthenticationChallenge challenge(
        URLProtectionSpace { url.host().toLower(), url.port(scheme == QLatin1String("https") ? 443 : 80), scheme,
            challengeRealm(response->valueForHTTPHeaderField(QStringLiteral("WWW-Authenticate"))) },
        m_challengeFailures++);
    touch();
    if (challenge.previousFailureCount() == 0 && !url.userName().isEmpty()) {
        challenge.useCredential({ url.userName(), url.password() });
    } else {
        m_delegate->connectionDidReceiveAuthenticationChallenge(m_owner, challenge);
        if (!live())
            return true;
    }
    if (!challenge.credential())
        return false; // the refusal is the answer
    m_credential = challenge.credential();
    m_authSchemes = schemes;
    dropExchange();
    startExchange();
    return true;
}

HTTPURLResponsePtr URLConnection::Core::deliveredResponse(const HTTPURLResponsePtr &response)
{
    m_inflater.reset();
    if (!m_asksForCompressedAnswer
        || !HTTPBodyInflater::unpacks(response->valueForHTTPHeaderField(QStringLiteral("Content-Encoding"))))
        return response;
    m_inflater = std::make_unique<HTTPBodyInflater>();
    QVariantMap fields = response->allHeaderFields();
    for (auto it = fields.begin(); it != fields.end();) {
        if (it.key().compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0)
            it = fields.erase(it);
        else
            ++it;
    }
    return std::make_shared<HTTPURLResponse>(response->URL(), response->statusCode(), fields);
}

void URLConnection::Core::deliverData(const QByteArray &data)
{
    if (!live())
        return;
    if (!m_inflater) {
        m_delegate->connectionDidReceiveData(m_owner, data);
        return;
    }
    const bool unpacked = m_inflater->inflate(data, [this](const QByteArray &piece) {
        m_delegate->connectionDidReceiveData(m_owner, piece);
        return live();
    });
    if (!unpacked)
        fail(urlError(URLError::BadServerResponse,
            QStringLiteral("The server's compressed answer could not be unpacked."), m_current.URL()));
}

std::optional<URLRequest> URLConnection::Core::redirectedRequest(qint64 code, const QUrl &location)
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
        fail(urlError(URLError::UnsupportedURL,
            QStringLiteral("The server redirected from https to the insecure address %1, which is not followed.")
                .arg(to.toString(QUrl::RemoveUserInfo)),
            from));
        return std::nullopt;
    }

    URLRequest next = m_current;
    next.setURL(to);
    const QString method = m_current.HTTPMethod().toUpper();
    // 303 asks for a GET; browsers turn a redirected POST into one too.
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
    if (!sameOrigin(from, to)) {
        for (const char *field : { "Authorization", "Proxy-Authorization", "Cookie" })
            next.setValue(QString(), QLatin1String(field));
        m_credential.reset();
    }
    m_challengeFailures = 0;
    return next;
}

bool URLConnection::Core::followRedirect(const HTTPURLResponsePtr &response)
{
    const qint64 code = response->statusCode();
    const QString location = response->valueForHTTPHeaderField(QStringLiteral("Location"));
    if (!m_request.followsRedirects() || location.isEmpty()
        || (code != 301 && code != 302 && code != 303 && code != 307 && code != 308))
        return false;
    const std::optional<URLRequest> next = redirectedRequest(code, QUrl(location));
    if (next)
        m_current = *next;
    // The redirect's own body goes nowhere.
    dropExchange();
    if (next)
        startExchange();
    return true;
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
    if (m_exchange && !m_exchange->hasConnected()) {
        // Nothing answered at all: say so, with the system's word for it beneath; a proxy the
        // request never got past is the one that did not answer.
        const QString seconds = QString::number(double(m_timeoutMs) / 1000.0, 'g', 3);
        const QString proxy = m_exchange->unreachedProxy();
        ErrorPtr error = urlError(URLError::TimedOut,
            proxy.isEmpty() ? QStringLiteral("No connection to %1 could be made within %2 seconds.")
                                  .arg(m_current.URL().host(), seconds)
                            : QStringLiteral("No connection to the proxy at %1 could be made within %2 seconds.")
                                  .arg(proxy, seconds),
            m_request.URL());
        QVariantMap info = error->userInfo();
        if (!proxy.isEmpty())
            info.insert(ErrorFailingProxyKey, proxy);
        info.insert(Error::UnderlyingErrorKey,
            QVariant::fromValue(makeError(Error::POSIXDomain, ETIMEDOUT, QStringLiteral("Connection timed out"))));
        fail(std::make_shared<Error>(Error::URLDomain, URLError::TimedOut, info));
        return;
    }
    fail(urlError(URLError::TimedOut, QStringLiteral("The request timed out."), m_request.URL()));
}

void URLConnection::Core::fail(const ErrorPtr &error)
{
    if (!live())
        return;
    m_done = true;
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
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
