#include "HTTPTransfer.h"

#include "RunLoop.h"
#include "TrustedAuthorities.h"
#include "URLConnection.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxyFactory>

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// A head larger than this is refused: no server needs it, and it would only cost memory.
constexpr qint64 TransferMaxHeadBytes = 256 * 1024;
// Body bytes the engine may hand over before the events have taken them; past this the transfer
// pauses and the server is held back.
constexpr qsizetype TransferMaxPending = 256 * 1024;
constexpr long TransferBufferSize = 64 * 1024;
constexpr qint64 TransferStreamPiece = 4096;

void transferGlobalInit()
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(initialised);
}

bool isIdempotentMethod(const QByteArray &method)
{
    for (const char *idempotent : { "GET", "HEAD", "PUT", "DELETE", "OPTIONS", "TRACE" }) {
        if (method == idempotent)
            return true;
    }
    return false;
}

// Fields curl writes itself from the request's body and address.
bool isTransferOwnField(const QString &name)
{
    for (const char *own : { "Host", "Content-Length", "Transfer-Encoding", "Connection", "Expect" }) {
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A method or a field name: a token of HTTP, nothing that could end the line or the name.
bool isToken(const QByteArray &word)
{
    if (word.isEmpty())
        return false;
    for (const char c : word) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && !std::strchr("!#$%&'*+-.^_`|~", c))
            return false;
    }
    return true;
}

bool isConcreteProxy(const QNetworkProxy &proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
    case QNetworkProxy::Socks5Proxy:
        return true;
    default:
        return false;
    }
}

// Whether the environment names a proxy; curl then reads it, no_proxy included, as every other
// program of the system does.
bool environmentNamesProxy()
{
    // HTTP_PROXY is among them though curl never reads it (a web server's CGI programs get it
    // from a request's field): named, it must not reach the desktop's proxy library either.
    for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" }) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// The desktop's proxy for an origin. Asking the system's proxy library costs a good part of a
// millisecond (a PAC script far more): an answer serves the origin's requests for half a minute.
QNetworkProxy desktopProxyForQuery(const QNetworkProxyQuery &query)
{
    using Clock = std::chrono::steady_clock;
    struct Answer
    {
        QNetworkProxy proxy;
        Clock::time_point asked;
    };
    static QMutex mutex;
    static QHash<QString, Answer> answers;
    const QUrl url = query.url();
    const QString origin = url.scheme().toLower() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(-1));
    const Clock::time_point now = Clock::now();
    {
        QMutexLocker lock(&mutex);
        const auto known = answers.constFind(origin);
        if (known != answers.cend() && now - known->asked < std::chrono::seconds(30))
            return known->proxy;
    }
    const QNetworkProxy proxy = QNetworkProxyFactory::systemProxyForQuery(query).value(0);
    QMutexLocker lock(&mutex);
    if (answers.size() > 256)
        answers.clear();
    answers.insert(origin, { proxy, now });
    return proxy;
}

struct ProxyChoice
{
    enum Kind { Environment, Direct, Named } kind = Direct;
    QNetworkProxy proxy;
};

// The proxy for one request, asked with the request's own address: the application's proxy when
// it set one, else the environment's, else the desktop's settings (and their PAC script).
ProxyChoice proxyForURL(const QUrl &url)
{
    const QNetworkProxyQuery query(url);
    if (!QNetworkProxyFactory::usesSystemConfiguration() && isConcreteProxy(QNetworkProxy::applicationProxy())) {
        const QNetworkProxy proxy = QNetworkProxyFactory::proxyForQuery(query).value(0);
        return isConcreteProxy(proxy) ? ProxyChoice { ProxyChoice::Named, proxy } : ProxyChoice {};
    }
    if (environmentNamesProxy())
        return { ProxyChoice::Environment, {} };
    const QNetworkProxy proxy = desktopProxyForQuery(query);
    return isConcreteProxy(proxy) ? ProxyChoice { ProxyChoice::Named, proxy } : ProxyChoice {};
}

} // namespace

// The engine of one thread: its transfers, their kept connections, and the sockets and timer that
// its event loop watches for them.
class TransferEngine : public QObject
{
public:
    static TransferEngine *forCurrentThread();
    ~TransferEngine() override;

    bool add(HTTPTransfer::Private *transfer);
    // Takes the transfer out at once, or after the engine's call when inside one.
    void remove(HTTPTransfer::Private *transfer);
    // The transfer has something to tell; told once the engine's call returns.
    void queue(HTTPTransfer *transfer);
    // Pauses or resumes; may hand buffered bytes over at once.
    void pause(CURL *easy, int bits);
    // Tells what is queued, after the engine's call.
    void afterAction();
    void afterActionSoon();
    bool inside() const { return m_depth > 0; }
    // A transfer deleted while the engine calls into it lives on until the call returns.
    void adopt(std::unique_ptr<HTTPTransfer::Private> orphan);

private:
    struct SocketWatch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    TransferEngine();
    void action(curl_socket_t socket, int mask);
    static int socketCallback(CURL *, curl_socket_t socket, int what, void *user, void *socketData);
    static int timerCallback(CURLM *, long milliseconds, void *user);

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    int m_depth = 0;
    QSet<HTTPTransfer::Private *> m_attached;
    QList<HTTPTransfer::Private *> m_removeLater;
    QList<QPointer<HTTPTransfer>> m_queue;
    std::vector<std::unique_ptr<HTTPTransfer::Private>> m_orphans;
};

struct HTTPTransfer::Private
{
    HTTPTransfer *owner = nullptr;
    URLRequest request;
    Options options;
    Events events;
    QPointer<TransferEngine> engine;
    CURL *easy = nullptr;
    curl_slist *fields = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::shared_ptr<const ApplicationAuthorities> authorities;
    bool attached = false;

    // The body going out.
    std::unique_ptr<QIODevice> body;
    qint64 bodyLength = 0;
    qint64 bodyRead = 0;
    bool sendPaused = false;
    qint64 uploaded = 0;
    qint64 uploadTold = 0;

    // The answer coming in: the head read so far, final once its body begins or the transfer ends
    // (a head that curl answers itself, an interim one or a challenge it meets, is replaced).
    long headStatus = 0;
    QList<QPair<QByteArray, QByteArray>> headFields;
    qint64 headBytes = 0;
    bool headComplete = false;
    bool bodyStarted = false;
    bool responseTold = false;
    // Body bytes curl handed over, not yet told. Its room is kept from piece to piece: a fresh
    // buffer for every piece would grow and trim the heap thousands of times a second.
    QByteArray pending;
    bool recvPaused = false;
    bool moved = false;
    bool connected = false;
    // Whether a proxy may stand between: a 407 then is its answer.
    bool mayUseProxy = true;
    QString refusingProxy;

    // The end.
    bool done = false;
    CURLcode result = CURLE_OK;
    qint64 refusalCode = 0;
    QString refusal;
    bool aborted = false;
    bool ended = false;
    bool queued = false;
    bool delivering = false;
    bool redeliver = false;

    ~Private();
    bool setUp();
    void openBody();
    void resumeSending();
    void queue();
    void refuse(qint64 code, const QString &reason);
    void deliver();
    bool deliverOnce(const QPointer<HTTPTransfer> &self);
    bool stillTelling(const QPointer<HTTPTransfer> &self) const { return self && !aborted && !ended; }
    void fail(qint64 code, const QString &description);
    std::pair<qint64, QString> failure() const;
    QString peer() const;
    HTTPURLResponsePtr response() const;

    static size_t headerCallback(char *buffer, size_t size, size_t count, void *user);
    static size_t writeCallback(char *buffer, size_t size, size_t count, void *user);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *user);
    static int seekCallback(void *user, curl_off_t offset, int origin);
    static int progressCallback(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow);
    static int connectedCallback(void *user, char *, char *, int, int);
};

// Engine

TransferEngine *TransferEngine::forCurrentThread()
{
    static const char *const name = "platform.HTTPTransfer.engine";
    RunLoop *loop = RunLoop::current();
    auto *engine = loop->findChild<TransferEngine *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    if (!engine) {
        engine = new TransferEngine;
        engine->setObjectName(QLatin1String(name));
        engine->setParent(loop);
    }
    return engine;
}

TransferEngine::TransferEngine()
{
    transferGlobalInit();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &TransferEngine::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &TransferEngine::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    // The engine's own clock (connection attempts, the race of the address families, idle
    // connections) runs in real time, whatever clock the application's timers run on.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
}

TransferEngine::~TransferEngine()
{
    for (HTTPTransfer::Private *transfer : std::as_const(m_attached)) {
        curl_multi_remove_handle(m_multi, transfer->easy);
        transfer->attached = false;
    }
    m_orphans.clear();
    curl_multi_cleanup(m_multi);
}

bool TransferEngine::add(HTTPTransfer::Private *transfer)
{
    if (curl_multi_add_handle(m_multi, transfer->easy) != CURLM_OK)
        return false;
    transfer->attached = true;
    m_attached.insert(transfer);
    return true;
}

void TransferEngine::remove(HTTPTransfer::Private *transfer)
{
    if (!transfer->attached)
        return;
    if (m_depth > 0) {
        if (!m_removeLater.contains(transfer))
            m_removeLater.append(transfer);
        return;
    }
    curl_multi_remove_handle(m_multi, transfer->easy);
    transfer->attached = false;
    m_attached.remove(transfer);
    m_removeLater.removeAll(transfer);
}

void TransferEngine::queue(HTTPTransfer *transfer)
{
    m_queue.append(transfer);
}

void TransferEngine::pause(CURL *easy, int bits)
{
    ++m_depth;
    curl_easy_pause(easy, bits);
    --m_depth;
}

void TransferEngine::adopt(std::unique_ptr<HTTPTransfer::Private> orphan)
{
    m_orphans.push_back(std::move(orphan));
    afterActionSoon();
}

void TransferEngine::afterActionSoon()
{
    QMetaObject::invokeMethod(this, [this] { afterAction(); }, Qt::QueuedConnection);
}

void TransferEngine::action(curl_socket_t socket, int mask)
{
    if (m_depth > 0) {
        // Never inside the engine's own call: once it returns.
        QMetaObject::invokeMethod(this, [this, socket, mask] { action(socket, mask); }, Qt::QueuedConnection);
        return;
    }
    int running = 0;
    ++m_depth;
    curl_multi_socket_action(m_multi, socket, mask, &running);
    --m_depth;
    afterAction();
}

void TransferEngine::afterAction()
{
    if (m_depth > 0)
        return;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const CURLcode result = message->data.result;
        HTTPTransfer::Private *transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        if (transfer) {
            transfer->done = true;
            transfer->result = result;
            remove(transfer);
            transfer->queue();
        } else {
            curl_multi_remove_handle(m_multi, easy);
        }
    }
    for (HTTPTransfer::Private *transfer : std::exchange(m_removeLater, {}))
        remove(transfer);
    m_orphans.clear();
    while (!m_queue.isEmpty()) {
        const QPointer<HTTPTransfer> transfer = m_queue.takeFirst();
        if (transfer)
            transfer->d->deliver();
    }
}

int TransferEngine::socketCallback(CURL *, curl_socket_t socket, int what, void *user, void *socketData)
{
    auto *engine = static_cast<TransferEngine *>(user);
    auto *watch = static_cast<SocketWatch *>(socketData);
    if (what == CURL_POLL_REMOVE) {
        if (watch) {
            // Possibly inside the notifier's own signal.
            for (QSocketNotifier *notifier : { watch->read, watch->write }) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
            delete watch;
        }
        curl_multi_assign(engine->m_multi, socket, nullptr);
        return 0;
    }
    if (!watch) {
        watch = new SocketWatch;
        watch->read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, engine);
        watch->write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, engine);
        QObject::connect(watch->read, &QSocketNotifier::activated, engine,
            [engine, socket] { engine->action(socket, CURL_CSELECT_IN); });
        QObject::connect(watch->write, &QSocketNotifier::activated, engine,
            [engine, socket] { engine->action(socket, CURL_CSELECT_OUT); });
        curl_multi_assign(engine->m_multi, socket, watch);
    }
    watch->read->setEnabled(what & CURL_POLL_IN);
    watch->write->setEnabled(what & CURL_POLL_OUT);
    return 0;
}

int TransferEngine::timerCallback(CURLM *, long milliseconds, void *user)
{
    auto *engine = static_cast<TransferEngine *>(user);
    if (milliseconds < 0)
        engine->m_timer.stop();
    else
        engine->m_timer.start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
    return 0;
}

// Transfer

HTTPTransfer::Private::~Private()
{
    if (easy) {
        if (attached && engine)
            engine->remove(this);
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(fields);
}

void HTTPTransfer::Private::queue()
{
    if (engine && owner && !queued) {
        queued = true;
        engine->queue(owner);
    }
}

void HTTPTransfer::Private::refuse(qint64 code, const QString &reason)
{
    if (refusalCode)
        return;
    refusalCode = code;
    refusal = reason;
}

void HTTPTransfer::Private::openBody()
{
    bodyRead = 0;
    if (body)
        body->disconnect(owner);
    body.reset();
    const URLRequest::BodyStreamFactory &factory = request.HTTPBodyStream();
    if (factory) {
        body = factory();
        bodyLength = request.HTTPBodyStreamLength();
    } else {
        // Shares the request's bytes; nothing is copied.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(request.HTTPBody());
        bodyLength = buffer->size();
        body = std::move(buffer);
    }
    if (!body)
        return;
    if (!body->isOpen())
        body->open(QIODevice::ReadOnly);
    // A stream that has nothing yet says when it has; the engine is called again only after it
    // returns.
    QObject::connect(body.get(), &QIODevice::readyRead, owner, [this] { resumeSending(); }, Qt::QueuedConnection);
    QObject::connect(
        body.get(), &QIODevice::readChannelFinished, owner, [this] { resumeSending(); }, Qt::QueuedConnection);
}

void HTTPTransfer::Private::resumeSending()
{
    if (!sendPaused || !attached || !engine || ended)
        return;
    sendPaused = false;
    engine->pause(easy, recvPaused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
    engine->afterAction();
}

bool HTTPTransfer::Private::setUp()
{
    QUrl url = request.URL();
    // Credentials go only as the answer to a challenge; the fragment stays with the client.
    url.setUserInfo(QString());
    url.setFragment(QString());
    const QByteArray address = url.toEncoded();
    const QByteArray method = request.HTTPMethod().toLatin1().toUpper();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;

    if (!isToken(method)) {
        refuse(URLError::BadURL, QStringLiteral("The request's method is not a word of HTTP."));
        return false;
    }
    easy = curl_easy_init();
    if (!easy)
        return false;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer ended while its host name is being looked up leaves the look-up behind instead
    // of waiting for it on this thread.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Private::progressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Private::connectedCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, TransferBufferSize);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (secure) {
        authorities = ApplicationAuthorities::current();
        if (!authorities->isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &ApplicationAuthorities::addToConnection);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &authorities);
        }
    }
    // A kept connection that turns out dead makes curl send the request again on a new one: only
    // a request that may be repeated takes that chance.
    if (!isIdempotentMethod(method))
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);

    const ProxyChoice proxy = proxyForURL(request.URL());
    switch (proxy.kind) {
    case ProxyChoice::Environment:
        break;
    case ProxyChoice::Direct:
        mayUseProxy = false;
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        break;
    case ProxyChoice::Named: {
        const bool socks = proxy.proxy.type() == QNetworkProxy::Socks5Proxy;
        QUrl proxyAddress;
        proxyAddress.setScheme(socks ? QStringLiteral("socks5h") : QStringLiteral("http"));
        proxyAddress.setHost(proxy.proxy.hostName());
        proxyAddress.setPort(proxy.proxy.port());
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyAddress.toEncoded().constData());
        if (!proxy.proxy.user().isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.proxy.user().toUtf8().constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.proxy.password().toUtf8().constData());
        }
        break;
    }
    }

    if (options.credential) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, options.credential->user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, options.credential->password.toUtf8().constData());
        long schemes = 0;
        if (options.authSchemes & Basic)
            schemes |= CURLAUTH_BASIC;
        if (options.authSchemes & Digest)
            schemes |= CURLAUTH_DIGEST;
        if (options.authSchemes & NTLM)
            schemes |= CURLAUTH_NTLM;
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, schemes ? schemes : long(CURLAUTH_BASIC));
    }

    // The method and the body.
    const bool hasBody = bool(request.HTTPBodyStream()) || !request.HTTPBody().isEmpty();
    bool sendsBody = false;
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (!hasBody && (method == "GET" || method == "DELETE" || method == "OPTIONS")) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else {
        // Any other method goes with its length, 0 for an empty body.
        sendsBody = true;
        openBody();
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Private::readCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Private::seekCallback);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength));
        if (method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    // The request's own fields; curl adds none but the ones it must (Host, the length).
    bool namesAccept = false;
    bool namesType = false;
    for (const auto &[name, value] : request.allHTTPHeaderFields()) {
        const QByteArray n = name.toLatin1();
        const QByteArray v = value.toUtf8();
        // A line break in a field would start a field or a request of its own.
        if (isTransferOwnField(name) || !isToken(n) || v.contains('\r') || v.contains('\n') || v.contains('\0'))
            continue;
        if (options.credential && name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        namesAccept = namesAccept || name.compare(QLatin1String("Accept"), Qt::CaseInsensitive) == 0;
        namesType = namesType || name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
        // "Name;" is how curl sends a field whose value is empty.
        fields = curl_slist_append(fields, (v.isEmpty() ? n + ';' : n + ": " + v).constData());
    }
    // What curl would add on its own: an Accept, a form type for a body, a wait for "100 Continue".
    if (!namesAccept)
        fields = curl_slist_append(fields, "Accept:");
    if (sendsBody && !namesType)
        fields = curl_slist_append(fields, "Content-Type:");
    fields = curl_slist_append(fields, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields);
    return true;
}

size_t HTTPTransfer::Private::headerCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Private *>(user);
    const size_t length = size * count;
    if (t->aborted)
        return 0;
    t->moved = true;
    t->queue();
    // Trailer fields after a chunked body are not kept.
    if (t->bodyStarted)
        return length;
    t->headBytes += qint64(length);
    QByteArray line(buffer, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // A new head: the one before was an interim answer or one curl answered itself.
        t->headFields.clear();
        t->headComplete = false;
        t->headStatus = 0;
        t->headBytes = qint64(length);
        return length;
    }
    if (t->headBytes > TransferMaxHeadBytes) {
        t->refuse(URLError::BadServerResponse, QStringLiteral("The server's answer has too long a head."));
        return 0;
    }
    if (line.isEmpty()) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        t->headStatus = status;
        t->headComplete = status >= 200;
        if (!t->headComplete)
            t->headFields.clear();
        // The same length given twice may be taken; two different ones leave the body's end unknown
        // (curl would take the last).
        QByteArray announced;
        for (const auto &[name, value] : std::as_const(t->headFields)) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                continue;
            for (const QByteArray &one : value.split(',')) {
                const QByteArray given = one.trimmed();
                if (!announced.isEmpty() && given != announced) {
                    t->refuse(URLError::BadServerResponse, QStringLiteral("The server's answer gives two lengths."));
                    return 0;
                }
                announced = given;
            }
        }
        return length;
    }
    // A line that starts with white space continues the field before.
    if ((line.startsWith(' ') || line.startsWith('\t'))) {
        if (!t->headFields.isEmpty())
            t->headFields.last().second += ' ' + line.trimmed();
        return length;
    }
    // A name that is not a token ("Content-Length :6") is one curl does not take for what it names:
    // passed on, it would promise what the body does not keep.
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !isToken(line.left(colon))) {
        t->refuse(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed field."));
        return 0;
    }
    t->headFields.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    return length;
}

size_t HTTPTransfer::Private::writeCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Private *>(user);
    const size_t length = size * count;
    if (t->aborted)
        return 0;
    // Body bytes before a head that ended as HTTP says (a line of a bare CR taken for its end, an
    // unasked "101", a status of one digit): no answer to read.
    if (!t->headComplete) {
        t->refuse(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed head."));
        return 0;
    }
    if (t->pending.size() >= TransferMaxPending) {
        t->recvPaused = true;
        t->queue();
        return CURL_WRITEFUNC_PAUSE;
    }
    t->bodyStarted = true;
    t->moved = true;
    if (t->pending.capacity() == 0)
        t->pending.reserve(TransferMaxPending + TransferBufferSize);
    t->pending.append(buffer, qsizetype(length));
    t->queue();
    return length;
}

size_t HTTPTransfer::Private::readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Private *>(user);
    if (t->aborted)
        return CURL_READFUNC_ABORT;
    qint64 room = qint64(size * count);
    // A stream is read a piece at a time, as it was always read here (a chunk each).
    if (t->request.HTTPBodyStream())
        room = std::min<qint64>(room, TransferStreamPiece);
    if (t->bodyLength >= 0)
        room = std::min(room, t->bodyLength - t->bodyRead);
    if (room <= 0 || !t->body) {
        if (t->bodyLength > 0 && t->bodyRead < t->bodyLength) {
            t->refuse(URLError::RequestBodyStreamExhausted, QStringLiteral("The body ended before its announced length."));
            return CURL_READFUNC_ABORT;
        }
        return 0;
    }
    const qint64 n = t->body->read(buffer, room);
    if (n > 0) {
        t->bodyRead += n;
        return size_t(n);
    }
    // A sequential stream that has nothing to read yet reads as at its end; it ends by giving -1.
    if (n == 0 && (t->body->isSequential() || !t->body->atEnd())) {
        t->sendPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    if (n < 0 && !t->body->isSequential() && !t->body->atEnd()) {
        // A file that fails to read before its end: the request must not end as if it were whole.
        t->refuse(URLError::RequestBodyStreamExhausted,
            QStringLiteral("The body could not be read: %1").arg(t->body->errorString()));
        return CURL_READFUNC_ABORT;
    }
    if (t->bodyLength >= 0 && t->bodyRead < t->bodyLength) {
        // The server would wait for the rest.
        t->refuse(URLError::RequestBodyStreamExhausted, QStringLiteral("The body ended before its announced length."));
        return CURL_READFUNC_ABORT;
    }
    return 0;
}

int HTTPTransfer::Private::seekCallback(void *user, curl_off_t offset, int origin)
{
    // The body goes again (a challenge curl answers, a kept connection that was gone): from a new
    // stream, as the request promises.
    if (origin != SEEK_SET || offset != 0)
        return CURL_SEEKFUNC_CANTSEEK;
    auto *t = static_cast<Private *>(user);
    if (t->aborted)
        return CURL_SEEKFUNC_FAIL;
    t->openBody();
    return CURL_SEEKFUNC_OK;
}

int HTTPTransfer::Private::progressCallback(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow)
{
    auto *t = static_cast<Private *>(user);
    if (t->aborted)
        return 1;
    if (qint64(uploadNow) > t->uploaded) {
        t->uploaded = qint64(uploadNow);
        t->moved = true;
        t->queue();
    }
    return 0;
}

int HTTPTransfer::Private::connectedCallback(void *user, char *, char *, int, int)
{
    static_cast<Private *>(user)->connected = true;
    return CURL_PREREQFUNC_OK;
}

HTTPURLResponsePtr HTTPTransfer::Private::response() const
{
    QVariantMap fields;
    // A field repeated in another case is the same field.
    QHash<QString, QString> names;
    for (const auto &[rawName, rawValue] : headFields) {
        QString name = QString::fromLatin1(rawName);
        const QString folded = name.toLower();
        if (const auto known = names.constFind(folded); known != names.cend())
            name = *known;
        else
            names.insert(folded, name);
        const QString value = QString::fromUtf8(rawValue);
        auto it = fields.find(name);
        if (it == fields.end()) {
            fields.insert(name, value);
            continue;
        }
        // Cookies may hold commas themselves (an expiry date): each Set-Cookie stays a line of its own.
        const QLatin1String separator(folded == QLatin1String("set-cookie") ? "\n" : ", ");
        *it = it->toString() + separator + value;
    }
    return std::make_shared<HTTPURLResponse>(request.URL().adjusted(QUrl::RemovePassword), int(headStatus), fields);
}

QString HTTPTransfer::Private::peer() const
{
    char *ip = nullptr;
    long port = 0;
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_IP, &ip);
    curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port);
    if (!ip || !*ip)
        return request.URL().host();
    const QString host = QString::fromLatin1(ip);
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
        + QString::number(port);
}

std::pair<qint64, QString> HTTPTransfer::Private::failure() const
{
    if (refusalCode)
        return { refusalCode, refusal };
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    const QString said = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(result)) : detail;
    const QString host = request.URL().host();
    long tunnel = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    if (tunnel >= 300) {
        const_cast<Private *>(this)->refusingProxy = peer();
        return { URLError::CannotConnectToHost,
            tunnel == 407 ? QStringLiteral("The proxy at %1 asks for a log-in (407) and refused the tunnel to %2.")
                                .arg(peer(), host)
                          : QStringLiteral("The proxy at %1 refused the tunnel to %2 (%3).")
                                .arg(peer(), host, QString::number(tunnel)) };
    }
    switch (result) {
    case CURLE_PROXY:
        // A SOCKS proxy's refusal, or an answer that is not a proxy's.
        const_cast<Private *>(this)->refusingProxy = peer();
        return { URLError::CannotConnectToHost, QStringLiteral("The proxy at %1 refused the connection to %2: %3")
                                                     .arg(peer(), host, said) };
    case CURLE_COULDNT_RESOLVE_HOST:
        return { URLError::CannotFindHost, QStringLiteral("The host %1 could not be found.").arg(host) };
    case CURLE_COULDNT_RESOLVE_PROXY:
        return { URLError::CannotFindHost, QStringLiteral("The proxy's host could not be found: %1").arg(said) };
    case CURLE_COULDNT_CONNECT:
        return { URLError::CannotConnectToHost, said };
    case CURLE_OPERATION_TIMEDOUT:
        return { URLError::TimedOut, said };
    case CURLE_PEER_FAILED_VERIFICATION:
        return { URLError::ServerCertificateUntrusted,
            QStringLiteral("The certificate of %1 is not trusted: %2").arg(host, said) };
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return { URLError::SecureConnectionFailed, said };
    case CURLE_RECV_ERROR:
        // Malformed chunks, or a head larger than curl takes, make a bad answer, not a lost connection.
        if (detail.contains(QLatin1String("chunked-encoding")) || detail.contains(QLatin1String("headers")))
            return { URLError::BadServerResponse, QStringLiteral("The server's answer is not valid HTTP: %1").arg(said) };
        [[fallthrough]];
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return { URLError::NetworkConnectionLost,
            responseTold ? QStringLiteral("The connection was lost before the answer ended: %1").arg(said)
                         : QStringLiteral("The server closed the connection before it answered: %1").arg(said) };
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_RANGE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return { URLError::BadServerResponse, QStringLiteral("The server's answer is not valid HTTP: %1").arg(said) };
    case CURLE_OUT_OF_MEMORY:
        // What curl says of a field longer than it takes.
        return { URLError::BadServerResponse, QStringLiteral("The server's answer could not be read: %1").arg(said) };
    case CURLE_FAILED_INIT:
    case CURLE_URL_MALFORMAT:
        return { URLError::BadURL, said };
    default:
        return { URLError::Unknown, said };
    }
}

void HTTPTransfer::Private::fail(qint64 code, const QString &description)
{
    ended = true;
    if (body)
        body->disconnect(owner);
    if (engine && attached)
        engine->remove(this);
    if (events.failed)
        events.failed(code, description);
}

void HTTPTransfer::Private::deliver()
{
    if (delivering) {
        redeliver = true;
        return;
    }
    delivering = true;
    const QPointer<HTTPTransfer> self(owner);
    bool more = true;
    while (more) {
        redeliver = false;
        more = deliverOnce(self);
        if (!self)
            return; // destroyed by one of its events
        more = more && redeliver;
    }
    delivering = false;
}

bool HTTPTransfer::Private::deliverOnce(const QPointer<HTTPTransfer> &self)
{
    queued = false;
    if (aborted || ended)
        return false;
    if (moved) {
        moved = false;
        if (events.activity) {
            events.activity();
            if (!stillTelling(self))
                return false;
        }
    }
    if (bodyLength > 0 && uploaded > uploadTold) {
        uploadTold = std::min(uploaded, bodyLength);
        if (events.bodySent) {
            events.bodySent(uploadTold, bodyLength);
            if (!stillTelling(self))
                return false;
        }
    }
    if (!responseTold && headComplete && (bodyStarted || done)) {
        if (headStatus == 407 && mayUseProxy) {
            // The answer of a proxy on the way, not of the server.
            refusingProxy = peer();
            fail(URLError::CannotConnectToHost,
                QStringLiteral("The proxy at %1 asks for a log-in (407) and refused the request.").arg(peer()));
            return false;
        }
        responseTold = true;
        if (events.response) {
            events.response(response());
            if (!stillTelling(self))
                return false;
        }
    }
    if (responseTold && !pending.isEmpty()) {
        // Out of the way of what curl adds meanwhile (an event may turn the event loop).
        QByteArray piece;
        piece.swap(pending);
        if (events.data) {
            events.data(piece);
            if (!stillTelling(self))
                return false;
        }
        // The room comes back unless the event kept the bytes.
        if (pending.isEmpty()) {
            piece.resize(0);
            pending.swap(piece);
        } else {
            redeliver = true;
        }
    }
    if (recvPaused && attached && engine) {
        recvPaused = false;
        // Hands what curl held back over at once, into pending.
        engine->pause(easy, sendPaused ? CURLPAUSE_SEND : CURLPAUSE_CONT);
        if (!pending.isEmpty() || recvPaused)
            redeliver = true;
    }
    if (!done)
        return true;
    if (!pending.isEmpty()) {
        redeliver = true;
        return true;
    }
    if (result == CURLE_OK && !refusalCode && responseTold) {
        ended = true;
        if (events.finished)
            events.finished();
        return false;
    }
    if (result == CURLE_OK && !refusalCode) {
        fail(URLError::BadServerResponse, QStringLiteral("The server sent no answer."));
        return false;
    }
    const auto [code, description] = failure();
    fail(code, description);
    return false;
}

HTTPTransfer::HTTPTransfer(URLRequest request, Options options, Events events, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->owner = this;
    d->request = std::move(request);
    d->options = std::move(options);
    d->events = std::move(events);
}

HTTPTransfer::~HTTPTransfer()
{
    d->aborted = true;
    if (d->body)
        d->body->disconnect(this);
    if (d->engine && d->engine->inside() && d->attached) {
        d->owner = nullptr;
        d->engine->adopt(std::move(d));
    }
}

void HTTPTransfer::start()
{
    if (d->easy || d->ended || d->aborted)
        return;
    d->engine = TransferEngine::forCurrentThread();
    if (!d->setUp() || !d->engine->add(d.get())) {
        d->done = true;
        d->result = CURLE_FAILED_INIT;
        d->refuse(URLError::Unknown, QStringLiteral("The request could not be set up."));
        d->queue();
        d->engine->afterActionSoon();
    }
}

bool HTTPTransfer::hasConnected() const
{
    return d->connected;
}

QString HTTPTransfer::failingProxy() const
{
    return d->refusingProxy;
}

int HTTPTransfer::systemError() const
{
    long number = 0;
    if (d->easy)
        curl_easy_getinfo(d->easy, CURLINFO_OS_ERRNO, &number);
    return int(number);
}

void HTTPTransfer::abort()
{
    d->aborted = true;
    d->ended = true;
    if (d->engine && d->attached)
        d->engine->remove(d.get());
    if (d->body)
        d->body->disconnect(this);
}

} // namespace platform
