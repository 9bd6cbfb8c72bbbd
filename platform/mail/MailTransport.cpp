#include "MailTransport.h"

#include "platform/HTTPProxyChoice.h"
#include "platform/Scheduler.h"
#include "platform/TrustedAuthorities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QUrl>

#include <curl/curl.h>

namespace platform {

namespace {

// A wait slice: how long one poll of the sockets may keep the thread's events waiting.
constexpr int kMailTransportSliceMs = 20;

void mailCurlGlobalInit()
{
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(initialised);
}

// The SASL mechanisms curl may log in with, best first as curl picks them.
constexpr const char *kMailSaslMechanismNames[] = { "DIGEST-MD5", "CRAM-MD5", "PLAIN", "LOGIN" };
constexpr const char *kMailSaslMechanisms = "AUTH=DIGEST-MD5;AUTH=CRAM-MD5;AUTH=PLAIN;AUTH=LOGIN";

// A lone SASL answer (base64) between the commands of a log-in.
bool isMailCredentialLine(const QByteArray &line)
{
    if (line.contains(' '))
        return false;
    for (const char c : line) {
        if (!(c >= 'A' && c <= 'Z'))
            return true;
    }
    return false;
}

// Whether a line of a capability list the server sent while the session opened offers the upgrade
// to TLS ("STLS", with or without arguments).
bool mailLineOffersUpgrade(const QByteArray &line)
{
    return line.trimmed().split(' ').constFirst().compare("STLS", Qt::CaseInsensitive) == 0;
}

} // namespace

const int MailTransport::CertificateNotTrustedCode = int(CURLE_PEER_FAILED_VERIFICATION);
const int MailTransport::UpgradeRefusedCode = int(CURLE_USE_SSL_FAILED);
const int MailTransport::IdleTimeoutCode = int(CURLE_OPERATION_TIMEDOUT);

QString MailTransport::idleTimeoutReason(std::chrono::milliseconds timeout)
{
    return QStringLiteral("The mail server did not answer for %1 seconds")
        .arg(QString::number(double(timeout.count()) / 1000.0, 'g', 3));
}

struct MailTransport::Private
{
    MailTransport *owner = nullptr;
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // What the connection trusts beside the system's authorities, read when it was made.
    std::shared_ptr<const ApplicationAuthorities> authorities;
    QByteArray lastAnswer;
    QByteArray *body = nullptr;
    QFile *bodyFile = nullptr;
    bool writeFailed = false;
    // The in-memory answer passed MaximumKeptAnswer.
    bool answerTooLong = false;
    qint64 received = 0;
    // Between an AUTH command and the server's verdict every line sent is a credential.
    bool inSaslExchange = false;
    // A connection opened and curl has not sent the call's own command on it yet: what it shows
    // now (greeting, capabilities, STLS, curl's own log-in) comes before any log-in on it.
    bool opening = false;
    // The connection in use listed the upgrade to TLS among its capabilities.
    bool upgradeOffered = false;
    // The call was ended before a log-in on a connection of a plain session that offered the upgrade.
    bool upgradeOfferedLate = false;
    // When a byte last moved either way (the scheduler's monotonic clock).
    qint64 lastActivityMs = 0;
    // What the connection in use showed before the log-in: the greeting (an APOP timestamp in it)
    // and the answer to the last capability request, its status line first.
    bool greetingSeen = false;
    // The session is being closed (QUIT sent).
    bool quitting = false;
    // The last command was sent on a connection opened for it.
    bool newConnection = false;
    QByteArray greeting;
    bool collectingCapabilities = false;
    QList<QByteArray> capabilities;

    void touch() { lastActivityMs = Scheduler::current().monotonicMilliseconds(); }

    void close()
    {
        inSaslExchange = false;
        opening = false;
        // The greeting and capabilities stay for a log-in by hand; a new connection's own replace them.
        collectingCapabilities = false;
        if (easy && multi)
            curl_multi_remove_handle(multi, easy);
        if (multi)
            curl_multi_cleanup(multi); // closes the cached connection (QUIT / LOGOUT when usable)
        if (easy)
            curl_easy_cleanup(easy);
        multi = nullptr;
        easy = nullptr;
    }

    // Curl made a socket for a new connection (the first of a session, or one it opened mid-session
    // after dropping the last): nothing of the previous connection applies to it.
    static int onSocket(void *user, curl_socket_t, curlsocktype purpose)
    {
        auto *p = static_cast<Private *>(user);
        if (purpose == CURLSOCKTYPE_IPCXN) {
            p->opening = true;
            p->greetingSeen = false;
            p->greeting.clear();
            p->collectingCapabilities = false;
            p->capabilities.clear();
            p->upgradeOffered = false;
            p->inSaslExchange = false;
        }
        return CURL_SOCKOPT_OK;
    }

    // The connection is ready (curl's own log-in done) and the call's command goes out next.
    static int onRequestReady(void *user, char *, char *, int, int)
    {
        static_cast<Private *>(user)->opening = false;
        return CURL_PREREQFUNC_OK;
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *p = static_cast<Private *>(user);
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        if (!line.isEmpty() && !p->quitting)
            p->lastAnswer = line;
        // A session that went on in plain text because no upgrade was offered ends before the log-in
        // on any of its connections that offers one after all: the password never goes out in the
        // clear to it.
        if (p->owner->m_plainSession && p->opening && p->upgradeOffered) {
            p->upgradeOfferedLate = true;
            return 0;
        }
        return size * count;
    }

    static size_t onWrite(char *data, size_t size, size_t count, void *user)
    {
        auto *p = static_cast<Private *>(user);
        const qint64 n = qint64(size * count);
        if (p->bodyFile) {
            if (p->bodyFile->write(data, n) != n) {
                p->writeFailed = true;
                return 0;
            }
        } else if (p->body) {
            if (p->body->size() + n > MailTransport::MaximumKeptAnswer) {
                p->answerTooLong = true;
                return 0;
            }
            p->body->append(data, n);
        }
        p->received += n;
        if (p->owner->transferHandler)
            p->owner->transferHandler(p->received);
        return size_t(n);
    }

    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *p = static_cast<Private *>(user);
        if (type != CURLINFO_TEXT)
            p->touch();
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        QByteArray text(data, qsizetype(size));
        const int direction = type == CURLINFO_HEADER_OUT ? 1 : 0;
        for (QByteArray line : text.split('\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (direction == 0 && p->opening && mailLineOffersUpgrade(line))
                p->upgradeOffered = true;
            if (p->opening)
                p->noteBeforeLogIn(direction, line);
            // A refusal of a command of the session's own reaches no header callback; the answer to
            // the QUIT of a session curl closes after it is not the answer.
            if (direction == 1 && line == "QUIT")
                p->quitting = true;
            else if (direction == 0 && !p->quitting)
                p->lastAnswer = line;
            if (!p->owner->trailHandler)
                continue;
            // Credentials never reach the trail.
            if (direction == 0) {
                if (p->inSaslExchange && line != "+" && !line.startsWith("+ "))
                    p->inSaslExchange = false;
            } else if (p->inSaslExchange) {
                line = "***";
            } else if (line.startsWith("AUTH ")) {
                p->inSaslExchange = true;
                line = line.left(line.indexOf(' ') + 1) + "***";
            } else if (line.startsWith("APOP ")) {
                line = "APOP ***";
            } else if (line.startsWith("PASS ") || isMailCredentialLine(line)) {
                line = line.left(line.indexOf(' ') + 1) + "***";
            }
            p->owner->trailHandler(direction, line);
        }
        return 0;
    }

    // Whether the last capability list names a mechanism curl logs in with.
    bool listsSasl() const
    {
        for (const QByteArray &capability : capabilities) {
            const QList<QByteArray> words = capability.trimmed().toUpper().split(' ');
            if (words.constFirst() != "SASL")
                continue;
            for (const char *name : kMailSaslMechanismNames) {
                if (words.contains(name))
                    return true;
            }
        }
        return false;
    }

    void noteBeforeLogIn(int direction, const QByteArray &line)
    {
        if (direction == 1) {
            collectingCapabilities = line.compare("CAPA", Qt::CaseInsensitive) == 0;
            if (collectingCapabilities)
                capabilities.clear();
            return;
        }
        if (!greetingSeen) {
            greetingSeen = true;
            greeting = line;
            return;
        }
        if (!collectingCapabilities)
            return;
        capabilities.append(line);
        if (line == "." || line.startsWith("-ERR"))
            collectingCapabilities = false;
    }

    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *p = static_cast<Private *>(user);
        return p->owner->m_interruptRequested.load() ? 1 : 0;
    }
};

MailTransport::MailTransport()
    : d(std::make_unique<Private>())
{
    d->owner = this;
    mailCurlGlobalInit();
}

MailTransport::~MailTransport()
{
    d->close();
}

bool MailTransport::connect()
{
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535) {
        m_lastError.clear();
        m_lastErrorCode = int(CURLE_URL_MALFORMAT);
        m_lastReason = QStringLiteral("No mail server or port");
        return false;
    }
    d->close();
    m_connected = false;
    m_encrypted = false;
    m_plainSession = false;
    m_logInByHand = false;
    d->upgradeOffered = false;
    d->greeting.clear();
    d->capabilities.clear();
    m_connected = perform("NOOP", false, nullptr, nullptr, {});
    if (!m_connected && m_security == Security::UpgradeWhenOffered && m_lastErrorCode == int(CURLE_USE_SSL_FAILED)
        && !d->upgradeOffered) {
        // The server offers no upgrade: the session goes on in plain text. A server that offered
        // it and then refused it, or whose certificate failed, never gets the password in the clear.
        m_plainSession = true;
        d->close();
        m_connected = perform("NOOP", false, nullptr, nullptr, {});
    }
    if (!m_connected && m_security == Security::UpgradeWhenOffered && d->upgradeOffered && !m_plainSession
        && m_lastErrorCode == int(CURLE_USE_SSL_FAILED)) {
        m_lastReason = QStringLiteral("The server offered TLS but refused to start it: not logged in");
        if (!m_lastError.isEmpty())
            m_lastReason += QStringLiteral(" (server: %1)").arg(m_lastError);
    }
    if (!m_connected && m_lastErrorCode == int(CURLE_LOGIN_DENIED) && !m_user.isEmpty() && !d->listsSasl()) {
        // Curl logs in by SASL alone here: a server that lists none of its mechanisms is logged in
        // to by hand, on a new session, with USER/PASS (or APOP where nothing else is listed).
        const QList<QByteArray> capabilities = d->capabilities;
        const QByteArray greeting = d->greeting;
        d->close();
        m_logInByHand = true;
        m_connected = logIn(capabilities, greeting) && perform("NOOP", false, nullptr, nullptr, {});
        m_logInByHand = m_connected;
        if (!m_connected)
            d->close();
    }
    m_encrypted = m_connected && m_security != Security::None && !m_plainSession;
    return m_connected;
}

bool MailTransport::logIn(QList<QByteArray> capabilities, QByteArray greeting)
{
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    for (const QByteArray &field : { user, password }) {
        if (field.contains('\r') || field.contains('\n') || field.contains('\0')) {
            m_lastError.clear();
            m_lastErrorCode = int(CURLE_LOGIN_DENIED);
            m_lastReason = QStringLiteral("The user name or password holds a line break");
            return false;
        }
    }
    // A server that answered no capability list is taken to accept USER.
    const bool listed = !capabilities.isEmpty() && capabilities.constFirst().startsWith("+OK");
    bool userListed = !listed;
    for (const QByteArray &capability : capabilities) {
        if (capability.trimmed().toUpper() == "USER")
            userListed = true;
    }
    const auto step = [this](const QByteArray &command) { return perform(command, false, nullptr, nullptr, {}); };
    bool ok = false;
    if (userListed || apopTimestamp(greeting).isEmpty()) {
        ok = step("USER " + user) && step("PASS " + password);
    } else {
        // APOP only where the server lists no other way: many refuse it for users without an APOP
        // secret, which says nothing about the password. The timestamp is the new session's.
        QByteArray ignored;
        ok = perform("CAPA", true, nullptr, &ignored, {});
        const QByteArray timestamp = apopTimestamp(d->greeting);
        if (ok && timestamp.isEmpty()) {
            ok = step("USER " + user) && step("PASS " + password);
        } else if (ok) {
            const QByteArray digest
                = QCryptographicHash::hash(timestamp + password, QCryptographicHash::Md5).toHex();
            ok = step("APOP " + user + ' ' + digest);
        }
    }
    if (!ok && m_lastErrorCode == int(CURLE_WEIRD_SERVER_REPLY)) {
        m_lastErrorCode = int(CURLE_LOGIN_DENIED);
        m_lastReason = QStringLiteral("Login denied");
        if (!m_lastError.isEmpty())
            m_lastReason += QStringLiteral(" (server: %1)").arg(m_lastError);
    }
    return ok;
}

QByteArray MailTransport::apopTimestamp(const QByteArray &greeting)
{
    // A message id in angle brackets.
    const qsizetype open = greeting.indexOf('<');
    const qsizetype close = open < 0 ? -1 : greeting.indexOf('>', open);
    if (close < 0 || !greeting.mid(open, close - open).contains('@'))
        return {};
    return greeting.mid(open, close - open + 1);
}

void MailTransport::disconnect()
{
    d->close();
    m_connected = false;
    m_encrypted = false;
}

void MailTransport::interrupt()
{
    if (!m_busy.load())
        return;
    m_interruptRequested = true;
    // The multi handle lives as long as the call that is busy.
    if (d->multi)
        curl_multi_wakeup(d->multi);
}

bool MailTransport::command(
    const QByteArray &command, bool multiline, QByteArray *statusLine, QByteArray *body, const QString &bodyPath)
{
    if (!m_connected) {
        m_lastError.clear();
        m_lastErrorCode = int(CURLE_SEND_ERROR);
        m_lastReason = QStringLiteral("Not connected");
        return false;
    }
    const bool ok = perform(command, multiline, statusLine, body, bodyPath);
    if (!m_logInByHand || !m_connected || !d->newConnection)
        return ok;
    // Curl opened a new connection for the command (it drops one after a refusal): that one is
    // not logged in yet. Log in on it, by its own greeting and capabilities, and send the command
    // again.
    m_connected = false;
    m_connected = logIn(d->capabilities, d->greeting);
    if (!m_connected) {
        d->close();
        return false;
    }
    return perform(command, multiline, statusLine, body, bodyPath);
}

bool MailTransport::perform(
    const QByteArray &command, bool multiline, QByteArray *statusLine, QByteArray *body, const QString &bodyPath)
{
    m_interruptRequested = false;
    m_busy = true;
    struct BusyReset
    {
        std::atomic<bool> &busy;
        ~BusyReset() { busy = false; }
    } busyReset { m_busy };

    if (!d->multi)
        d->multi = curl_multi_init();
    if (!d->easy) {
        d->easy = curl_easy_init();
        if (!d->multi || !d->easy) {
            m_lastErrorCode = int(CURLE_OUT_OF_MEMORY);
            m_lastReason = QStringLiteral("The mail transport could not be created");
            return false;
        }
        QUrl url;
        url.setScheme(m_security == Security::ImplicitTLS ? QStringLiteral("pop3s") : QStringLiteral("pop3"));
        url.setHost(m_host);
        url.setPort(m_port);
        url.setPath(QStringLiteral("/"));
        const QByteArray urlBytes = url.toEncoded();
        curl_easy_setopt(d->easy, CURLOPT_URL, urlBytes.constData());
        // Curl logs in by SASL only: it would answer a greeting with a timestamp by APOP, which
        // most servers refuse for most users. Without SASL the session logs in by hand (logIn()).
        if (!m_logInByHand) {
            curl_easy_setopt(d->easy, CURLOPT_USERNAME, m_user.toUtf8().constData());
            curl_easy_setopt(d->easy, CURLOPT_PASSWORD, m_password.toUtf8().constData());
            curl_easy_setopt(d->easy, CURLOPT_LOGIN_OPTIONS, kMailSaslMechanisms);
        }
        // Implicit TLS comes with the scheme; the upgrade, when asked for, is required: no fallback
        // to plain text inside the session.
        const bool upgrade = m_security == Security::UpgradeWhenOffered && !m_plainSession;
        d->authorities = ApplicationAuthorities::current();
        // A proxy of the environment gets its log-in only in a scheme it offered.
        if (curl_easy_setopt(d->easy, CURLOPT_USE_SSL, long(upgrade ? CURLUSESSL_ALL : CURLUSESSL_NONE)) != CURLE_OK
            || !ApplicationAuthorities::requireVerifiedPeers(d->easy, &d->authorities)
            || curl_easy_setopt(d->easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L) != CURLE_OK
            || curl_easy_setopt(d->easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L) != CURLE_OK
            || curl_easy_setopt(d->easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM))
                != CURLE_OK) {
            // Never used unverified.
            d->close();
            m_lastError.clear();
            m_lastErrorCode = int(CURLE_SSL_ENGINE_INITFAILED);
            m_lastReason = QStringLiteral("TLS and its certificate checks could not be set up");
            return false;
        }
        curl_easy_setopt(d->easy, CURLOPT_ERRORBUFFER, d->errorBuffer);
        curl_easy_setopt(d->easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
        curl_easy_setopt(d->easy, CURLOPT_HEADERDATA, d.get());
        curl_easy_setopt(d->easy, CURLOPT_WRITEFUNCTION, &Private::onWrite);
        curl_easy_setopt(d->easy, CURLOPT_WRITEDATA, d.get());
        curl_easy_setopt(d->easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(d->easy, CURLOPT_DEBUGFUNCTION, &Private::onDebug);
        curl_easy_setopt(d->easy, CURLOPT_DEBUGDATA, d.get());
        curl_easy_setopt(d->easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(d->easy, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
        curl_easy_setopt(d->easy, CURLOPT_XFERINFODATA, d.get());
        curl_easy_setopt(d->easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(d->easy, CURLOPT_SOCKOPTFUNCTION, &Private::onSocket);
        curl_easy_setopt(d->easy, CURLOPT_SOCKOPTDATA, d.get());
        curl_easy_setopt(d->easy, CURLOPT_PREREQFUNCTION, &Private::onRequestReady);
        curl_easy_setopt(d->easy, CURLOPT_PREREQDATA, d.get());
    }
    curl_easy_setopt(d->easy, CURLOPT_CUSTOMREQUEST, command.constData());
    curl_easy_setopt(d->easy, CURLOPT_NOBODY, multiline ? 0L : 1L);

    QFile file(bodyPath);
    if (!bodyPath.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError.clear();
        m_lastErrorCode = int(CURLE_WRITE_ERROR);
        m_lastReason = QStringLiteral("Cannot write %1").arg(bodyPath);
        return false;
    }
    d->bodyFile = bodyPath.isEmpty() ? nullptr : &file;
    d->body = body;
    if (body)
        body->clear();
    d->writeFailed = false;
    d->answerTooLong = false;
    d->received = 0;
    d->errorBuffer[0] = 0;
    d->lastAnswer.clear();
    d->quitting = false;
    d->upgradeOfferedLate = false;
    if (startTransferHandler)
        startTransferHandler();

    curl_multi_add_handle(d->multi, d->easy);
    CURLcode result = CURLE_OK;
    bool interrupted = false;
    bool idleTimedOut = false;
    d->touch();
    for (;;) {
        int running = 0;
        curl_multi_perform(d->multi, &running);
        if (!running)
            break;
        if (m_interruptRequested.load()) {
            interrupted = true;
            break;
        }
        curl_multi_poll(d->multi, nullptr, 0, kMailTransportSliceMs, nullptr);
        QCoreApplication::processEvents();
        if (m_interruptRequested.load()) {
            interrupted = true;
            break;
        }
        // curl's own response time-out covers neither the connection nor a body that stops coming.
        if (Scheduler::current().monotonicMilliseconds() - d->lastActivityMs >= m_idleTimeout.count()) {
            idleTimedOut = true;
            break;
        }
    }
    if (!interrupted && !idleTimedOut) {
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(d->multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == d->easy)
                result = message->data.result;
        }
    }
    long connects = 0;
    curl_easy_getinfo(d->easy, CURLINFO_NUM_CONNECTS, &connects);
    d->newConnection = connects > 0;
    curl_multi_remove_handle(d->multi, d->easy);
    d->bodyFile = nullptr;
    d->body = nullptr;
    file.close();

    if (statusLine)
        *statusLine = d->lastAnswer;
    if (idleTimedOut || result == CURLE_OPERATION_TIMEDOUT) {
        // The session is in an unknown state: drop it.
        m_lastError.clear();
        m_lastErrorCode = IdleTimeoutCode;
        m_lastReason = idleTimeoutReason(m_idleTimeout);
        d->close();
        m_connected = false;
        return false;
    }
    if (interrupted || result == CURLE_ABORTED_BY_CALLBACK) {
        // The session is in an unknown state: drop it.
        m_lastError.clear();
        m_lastErrorCode = int(CURLE_ABORTED_BY_CALLBACK);
        m_lastReason = QStringLiteral("Operation interrupted");
        d->close();
        m_connected = false;
        return false;
    }
    if (d->upgradeOfferedLate) {
        // Ended by the header callback before any log-in on that connection.
        m_lastError = QString::fromUtf8(d->lastAnswer);
        m_lastErrorCode = UpgradeRefusedCode;
        m_lastReason = QStringLiteral("The server offered TLS only once the session had gone on without it: "
                                      "not logged in");
        d->close();
        m_connected = false;
        return false;
    }
    if (d->answerTooLong) {
        // The rest of the answer is still on its way: the session cannot go on.
        if (body)
            body->clear();
        m_lastError.clear();
        m_lastErrorCode = int(CURLE_WRITE_ERROR);
        m_lastReason = QStringLiteral("Answer too long (more than %1 bytes)").arg(MaximumKeptAnswer);
        d->close();
        m_connected = false;
        return false;
    }
    if (result != CURLE_OK || d->writeFailed) {
        m_lastError = QString::fromUtf8(d->lastAnswer);
        m_lastErrorCode = d->writeFailed ? int(CURLE_WRITE_ERROR) : int(result);
        // curl may quote a proxy's address whole: its credential stays out.
        QString reason = HTTPProxyChoice::withoutCredentials(QString::fromUtf8(d->errorBuffer).trimmed());
        if (reason.isEmpty())
            reason = QString::fromUtf8(curl_easy_strerror(result));
        if (!m_lastError.isEmpty())
            reason += QStringLiteral(" (server: %1)").arg(m_lastError);
        m_lastReason = reason;
        // Failures of the session itself leave it unusable; a refused command does not.
        if (result != CURLE_WEIRD_SERVER_REPLY && result != CURLE_QUOTE_ERROR && result != CURLE_WRITE_ERROR
            && result != CURLE_REMOTE_FILE_NOT_FOUND) {
            d->close();
            m_connected = false;
        }
        return false;
    }
    m_lastError.clear();
    m_lastErrorCode = 0;
    m_lastReason.clear();
    return true;
}

} // namespace platform
