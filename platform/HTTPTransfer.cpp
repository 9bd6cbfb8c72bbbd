#include "HTTPTransfer.h"

#include "HTTPProxyChoice.h"
#include "RunLoop.h"
#include "TrustedAuthorities.h"
#include "URLConnection.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <curl/curl.h>

#include <cerrno>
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

// The methods a request may go out twice with: they only read. (A PUT or a DELETE may be
// idempotent in name, but a service that makes a job for each PUT gets two.)
bool isRepeatableMethod(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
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
    HTTPProxyChoice proxy;
    // Whether the proxy sees the requests themselves (plain http through an HTTP proxy), and so may
    // answer one with 407; through a tunnel it answers only the CONNECT.
    bool proxyAnswers = false;
    bool attached = false;

    // The body going out.
    std::unique_ptr<QIODevice> body;
    qint64 bodyLength = 0;
    qint64 bodyRead = 0;
    bool sendPaused = false;
    qint64 uploaded = 0;
    qint64 uploadTold = 0;

    // The rounds of the request: curl sends it again to answer a challenge, and sends a GET again
    // when a kept connection turns out dead.
    bool repeatable = false;
    int rounds = 0;
    // Rounds that sent the request again after a connection lost before any answer.
    int resends = 0;
    // The final status of this round's answer, 0 while its head has not ended.
    long roundStatus = 0;
    // The system's error number when the round went out: one set later is the connection's own.
    long errnoAtRequest = 0;

    // The answer: the final head of the last round, its fields as curl read them.
    long headStatus = 0;
    QList<QPair<QByteArray, QByteArray>> headFields;
    qint64 headBytes = 0;
    bool headComplete = false;
    int offeredSchemes = 0;
    bool bodyStarted = false;
    bool responseTold = false;
    // Body bytes curl handed over, not yet told. Its room is kept from piece to piece: a fresh
    // buffer for every piece would grow and trim the heap thousands of times a second.
    QByteArray pending;
    bool recvPaused = false;
    bool moved = false;
    bool connected = false;
    QString refusingProxy;
    long refusingProxyStatus = 0;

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
    bool setUpMethodAndBody(const QByteArray &method);
    void setUpFields(bool sendsBody);
    void openBody();
    void resumeSending();
    void queue();
    void refuse(qint64 code, const QString &reason);
    // Whether the request may go out again now: to answer the server's or the proxy's challenge,
    // or once more for a request that only reads, its connection lost before any answer.
    bool mayGoAgain() const { return roundStatus == 401 || roundStatus == 407 || (repeatable && resends == 0); }
    bool readHead();
    // A challenge curl answers itself; its answer is not the transfer's.
    bool answeredByCurl(long status) const
    {
        return (status == 401 && options.credential) || (status == 407 && proxyAnswers);
    }
    // The proxy, when the request never got past it to the server: no connection to it, or no
    // answer to the tunnel asked of it.
    QString unreachedProxy() const;
    void deliver();
    bool deliverOnce(const QPointer<HTTPTransfer> &self);
    bool stillTelling(const QPointer<HTTPTransfer> &self) const { return self && !aborted && !ended; }
    void fail(qint64 code, const QString &description);
    void failAtProxy(long status, const QString &description);
    std::pair<qint64, QString> failure();
    // What curl says, for people: a proxy's address it quotes goes without its credential.
    QString curlSays() const;
    long systemError() const;
    HTTPURLResponsePtr response() const;

    static size_t headerCallback(char *buffer, size_t size, size_t count, void *user);
    static size_t writeCallback(char *buffer, size_t size, size_t count, void *user);
    static size_t readCallback(char *buffer, size_t size, size_t count, void *user);
    static int seekCallback(void *user, curl_off_t offset, int origin);
    static int progressCallback(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadNow);
    static int requestCallback(void *user, char *, char *, int, int);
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
    // One transfer at a time on a connection. On a connection that streams share, this libcurl
    // goes on reading for the others while one is paused, and keeps what arrives for the paused one
    // (up to its HTTP/2 window of 32 MiB and more): a reader that is behind would no longer hold its
    // server back. HTTP/2 is still spoken where the server offers it.
    curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, long(CURLPIPE_NOTHING));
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
    if (socket == CURL_SOCKET_TIMEOUT) {
        // When an address's share of the connect time-out runs out, this libcurl moves on to the
        // name's next address but opens it only when the transfer next runs, and asks for no
        // timer to run it: each transfer runs once more here, and its sockets are watched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        curl_multi_socket_all(m_multi, &running);
#pragma GCC diagnostic pop
    }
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
    // What keeps the peer honest, and the request to http and https, must hold or nothing goes.
    authorities = ApplicationAuthorities::current();
    if (curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK
        || !ApplicationAuthorities::requireVerifiedPeers(easy, &authorities)
        || curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L) != CURLE_OK) {
        refuse(URLError::SecureConnectionFailed, QStringLiteral("Certificate verification could not be set up."));
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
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
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, TransferBufferSize);
    // The request's time-out bounds the connection too; curl shares it among the name's addresses,
    // so that one that never answers leaves time for the next.
    if (request.timeoutInterval() > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(request.timeoutInterval(), 86400.0) * 1000.0));

    proxy = HTTPProxyChoice::forURL(request.URL());
    if (proxy.unusable) {
        refusingProxy = proxy.name;
        refuse(URLError::CannotConnectToHost,
            QStringLiteral("The proxy %1 set in %2 has a scheme that cannot be used (http, https or socks).")
                .arg(proxy.name, proxy.source));
        return false;
    }
    proxyAnswers = proxy.speaksHTTP && !secure;
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.address.constData());
    // The choice is made: the environment's no_proxy is not applied again.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (!proxy.user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy.user.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy.password.toUtf8().constData());
    }
    long serverSchemes = CURLAUTH_BASIC;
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
        if (schemes)
            serverSchemes = schemes;
    }
    // Only a request that may be repeated rides on a kept connection (one that turns out dead is
    // found only once the request went out), and every round of it is checked before it goes. A
    // log-in is answered only in a scheme offered: a proxy's never in the clear unless it asked so.
    repeatable = isRepeatableMethod(method);
    if (curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Private::requestCallback) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_PREREQDATA, this) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, repeatable ? 0L : 1L) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM)) != CURLE_OK
        || curl_easy_setopt(easy, CURLOPT_HTTPAUTH, serverSchemes) != CURLE_OK) {
        refuse(URLError::Unknown, QStringLiteral("This libcurl cannot keep the request to its rules."));
        return false;
    }

    setUpFields(setUpMethodAndBody(method));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields);
    return true;
}

bool HTTPTransfer::Private::setUpMethodAndBody(const QByteArray &method)
{
    const bool hasBody = bool(request.HTTPBodyStream()) || !request.HTTPBody().isEmpty();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return false;
    }
    if (!hasBody && (method == "GET" || method == "DELETE" || method == "OPTIONS")) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        return false;
    }
    // Any other method goes with its length, 0 for an empty body.
    openBody();
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Private::readCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Private::seekCallback);
    curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodyLength));
    if (method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
    return true;
}

void HTTPTransfer::Private::setUpFields(bool sendsBody)
{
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
}

// Called before every round of the request goes out, on a new connection or a kept one.
int HTTPTransfer::Private::requestCallback(void *user, char *, char *, int, int)
{
    auto *t = static_cast<Private *>(user);
    t->connected = true;
    // A round after one that was not refused with a challenge is the same request again (its
    // connection died once it had gone out): the server may have acted on it.
    if (t->rounds > 0) {
        if (!t->mayGoAgain()) {
            t->refuse(URLError::NetworkConnectionLost,
                QStringLiteral("The connection to %1 was lost after the request went out; it is not sent again.")
                    .arg(t->request.URL().host()));
            return CURL_PREREQFUNC_ABORT;
        }
        if (t->roundStatus != 401 && t->roundStatus != 407)
            ++t->resends;
    }
    ++t->rounds;
    t->roundStatus = 0;
    t->headComplete = false;
    t->headBytes = 0;
    curl_easy_getinfo(t->easy, CURLINFO_OS_ERRNO, &t->errnoAtRequest);
    return CURL_PREREQFUNC_OK;
}

size_t HTTPTransfer::Private::headerCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Private *>(user);
    const size_t length = size * count;
    if (t->aborted)
        return 0;
    t->moved = true;
    t->queue();
    // Trailer fields, or lines after the round's final head: not the answer's.
    if (t->roundStatus)
        return length;
    if (length >= 5 && std::memcmp(buffer, "HTTP/", 5) == 0) {
        // A new head: the one before was an interim answer.
        t->headBytes = qint64(length);
        return length;
    }
    t->headBytes += qint64(length);
    if (t->headBytes > TransferMaxHeadBytes) {
        t->refuse(URLError::BadServerResponse, QStringLiteral("The server's answer has too long a head."));
        return 0;
    }
    const bool endOfHead = (length == 2 && buffer[0] == '\r' && buffer[1] == '\n') || (length == 1 && buffer[0] == '\n');
    if (!endOfHead)
        return length;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200)
        return length;
    t->roundStatus = status;
    return t->readHead() ? length : 0;
}

// The final head of the round has ended: its fields as curl stored them (interim answers, a
// proxy's answer to CONNECT and trailers are apart).
bool HTTPTransfer::Private::readHead()
{
    QList<QPair<QByteArray, QByteArray>> read;
    QByteArray announced;
    for (curl_header *field = nullptr; (field = curl_easy_nextheader(easy, CURLH_HEADER, -1, field));) {
        const QByteArray name(field->name);
        // curl keeps the tab of a folded line where the fold stood; a fold reads as a space.
        const QByteArray value = QByteArray(field->value).replace('\t', ' ');
        // A name that is not a token ("Content-Length :6") is one curl does not take for what it
        // names: passed on, it would promise what the body does not keep.
        if (!isToken(name)) {
            refuse(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed field."));
            return false;
        }
        // The same length given twice may be taken; two different ones leave the body's end
        // unknown (curl would take the last).
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            for (const QByteArray &one : value.split(',')) {
                const QByteArray given = one.trimmed();
                if (!announced.isEmpty() && given != announced) {
                    refuse(URLError::BadServerResponse, QStringLiteral("The server's answer gives two lengths."));
                    return false;
                }
                announced = given;
            }
        }
        read.append({ name, value });
    }
    headStatus = roundStatus;
    headFields = std::move(read);
    headComplete = true;
    if (headStatus == 401) {
        long avail = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTPAUTH_AVAIL, &avail);
        offeredSchemes = ((avail & CURLAUTH_BASIC) ? Basic : 0) | ((avail & CURLAUTH_DIGEST) ? Digest : 0)
            | ((avail & CURLAUTH_NTLM) ? NTLM : 0);
    }
    return true;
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
    // The body goes again, from a new stream as the request promises: to answer a challenge, or
    // for a request that may be repeated. Any other request never goes twice.
    if (origin != SEEK_SET || offset != 0)
        return CURL_SEEKFUNC_CANTSEEK;
    auto *t = static_cast<Private *>(user);
    if (t->aborted)
        return CURL_SEEKFUNC_FAIL;
    if (!t->mayGoAgain()) {
        t->refuse(URLError::NetworkConnectionLost,
            QStringLiteral("The connection to %1 was lost after the request went out; it is not sent again.")
                .arg(t->request.URL().host()));
        return CURL_SEEKFUNC_FAIL;
    }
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

long HTTPTransfer::Private::systemError() const
{
    if (!easy)
        return 0;
    long number = 0;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &number);
    // Once a round went out, an error left from the connection attempts before it is not its own.
    return rounds > 0 && number == errnoAtRequest ? 0 : number;
}

QString HTTPTransfer::Private::curlSays() const
{
    QString said = QString::fromUtf8(errorBuffer).trimmed();
    if (said.isEmpty())
        said = QString::fromUtf8(curl_easy_strerror(result));
    if (!proxy.address.isEmpty())
        said.replace(QString::fromLocal8Bit(proxy.address), proxy.name);
    return HTTPProxyChoice::withoutCredentials(said);
}

QString HTTPTransfer::Private::unreachedProxy() const
{
    if (proxy.isDirect() || connected || !easy)
        return {};
    long tunnel = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    return tunnel ? QString() : proxy.name;
}

void HTTPTransfer::Private::failAtProxy(long status, const QString &description)
{
    refusingProxy = proxy.name;
    refusingProxyStatus = status;
    fail(URLError::CannotConnectToHost, description);
}

std::pair<qint64, QString> HTTPTransfer::Private::failure()
{
    if (refusalCode)
        return { refusalCode, refusal };
    // curl's words, for people; the kind of failure is read from its code.
    const QString said = curlSays();
    const QString host = request.URL().host();
    const bool viaProxy = !proxy.isDirect();
    // Reading the head of an answer to a request that went out.
    const bool readingHead = rounds > 0 && !roundStatus;
    long tunnel = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &tunnel);
    if (viaProxy && tunnel >= 300) {
        refusingProxy = proxy.name;
        refusingProxyStatus = tunnel;
        return { URLError::CannotConnectToHost,
            tunnel == 407 ? QStringLiteral("The proxy at %1 asks for a log-in (407) and refused the tunnel to %2.")
                                .arg(proxy.name, host)
                          : QStringLiteral("The proxy at %1 refused the tunnel to %2 (%3).")
                                .arg(proxy.name, host, QString::number(tunnel)) };
    }
    switch (result) {
    case CURLE_PROXY:
        // A SOCKS proxy's refusal, or an answer that is not a proxy's.
        refusingProxy = proxy.name;
        return { URLError::CannotConnectToHost,
            QStringLiteral("The proxy at %1 refused the connection to %2: %3").arg(proxy.name, host, said) };
    case CURLE_COULDNT_RESOLVE_PROXY:
        refusingProxy = proxy.name;
        return { URLError::CannotFindHost, QStringLiteral("The proxy's host %1 could not be found.").arg(proxy.name) };
    case CURLE_COULDNT_RESOLVE_HOST:
        return { URLError::CannotFindHost, QStringLiteral("The host %1 could not be found.").arg(host) };
    case CURLE_COULDNT_CONNECT:
        if (viaProxy) {
            refusingProxy = proxy.name;
            return { URLError::CannotConnectToHost,
                QStringLiteral("No connection to the proxy at %1 could be made: %2").arg(proxy.name, said) };
        }
        return { URLError::CannotConnectToHost, said };
    case CURLE_OPERATION_TIMEDOUT:
        if (!unreachedProxy().isEmpty()) {
            refusingProxy = proxy.name;
            return { URLError::TimedOut,
                QStringLiteral("No connection to the proxy at %1 could be made in time: %2").arg(proxy.name, said) };
        }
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
        // With the system's error the connection failed; without, curl refused what it read (a
        // malformed chunk, a head larger than it takes).
        if (!systemError())
            return { URLError::BadServerResponse, QStringLiteral("The server's answer is not valid HTTP: %1").arg(said) };
        [[fallthrough]];
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return { URLError::NetworkConnectionLost,
            responseTold ? QStringLiteral("The connection was lost before the answer ended: %1").arg(said)
                         : QStringLiteral("The server closed the connection before it answered: %1").arg(said) };
    case CURLE_SEND_FAIL_REWIND:
        return { URLError::RequestBodyStreamExhausted,
            QStringLiteral("The body could not be sent again from its start: %1").arg(said) };
    case CURLE_AUTH_ERROR:
        return { URLError::UserAuthenticationRequired,
            QStringLiteral("The log-in %1 asked for could not be answered: %2").arg(host, said) };
    case CURLE_OUT_OF_MEMORY:
        // Also what curl says of a field longer than it takes.
        if (readingHead)
            return { URLError::BadServerResponse, QStringLiteral("The server's answer has a field too long to read.") };
        return { URLError::Unknown, QStringLiteral("There was not enough memory for the transfer.") };
    case CURLE_BAD_FUNCTION_ARGUMENT:
        // A head line curl cannot keep (a continuation with nothing to continue).
        if (readingHead)
            return { URLError::BadServerResponse, QStringLiteral("The server's answer is not valid HTTP: %1").arg(said) };
        return { URLError::Unknown, said };
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_RANGE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return { URLError::BadServerResponse, QStringLiteral("The server's answer is not valid HTTP: %1").arg(said) };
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
    // Told when the head ends; a challenge curl may answer itself only once it is plainly the
    // answer (its body comes, or the transfer ends with it).
    if (!responseTold && headComplete && (!answeredByCurl(headStatus) || bodyStarted || done)) {
        if (headStatus == 407 && proxyAnswers) {
            // The answer of the proxy on the way, not of the server.
            failAtProxy(407,
                QStringLiteral("The proxy at %1 asks for a log-in (407) and refused the request.").arg(proxy.name));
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

QString HTTPTransfer::unreachedProxy() const
{
    return d->unreachedProxy();
}

QVariantMap HTTPTransfer::failureUserInfo() const
{
    QVariantMap info;
    if (!d->refusingProxy.isEmpty())
        info.insert(ErrorFailingProxyKey, d->refusingProxy);
    if (d->refusingProxyStatus)
        info.insert(ErrorFailingProxyStatusKey, int(d->refusingProxyStatus));
    long number = d->systemError();
    // curl's own time-out of a connection attempt, where the system had nothing to say.
    if (!number && d->done && d->result == CURLE_OPERATION_TIMEDOUT && !d->connected)
        number = ETIMEDOUT;
    if (number)
        info.insert(Error::UnderlyingErrorKey,
            QVariant::fromValue(makeError(Error::POSIXDomain, number, QString::fromLocal8Bit(strerror(int(number))))));
    return info;
}

int HTTPTransfer::offeredAuthSchemes() const
{
    return d->offeredSchemes;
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
