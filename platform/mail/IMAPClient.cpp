/*
 * Speaks IMAP over a QSslSocket with blocking calls that keep the thread's events running.
 * connect() opens the socket, starts TLS where the mode asks for it and logs in; run() then sends
 * one command, feeds the untagged answers to a handler and ends at the tagged status line. Bytes
 * pass from the socket into m_input and through readLine() to readResponse(), which can divert the
 * literal of a chosen body section to a sink file. Network and protocol failures close the session
 * and are recorded through fail(), while a command the server refuses leaves run() with the
 * session open.
 */
#include "IMAPClient.h"

#include "IMAPClientPrivate.h"

#include "MailTransferDecoder.h"
#include "MailTransport.h"

#include "platform/Dispatch.h"
#include "platform/Scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QPromise>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace platform {

namespace {

// A wait slice: how long one wait for the socket may keep the thread's events waiting.
constexpr int kIMAPSliceMs = 20;
// Literals kept in memory (headers, structures, envelopes); body contents go to files instead.
constexpr qint64 kIMAPMaximumKeptLiteral = 32 * 1024 * 1024;
// A response line without its literals.
constexpr qsizetype kIMAPMaximumLine = 1024 * 1024;
// All of one response kept in memory, its lines and kept literals together: room for the largest
// kept literal and the lines around it.
constexpr qint64 kIMAPMaximumKeptResponse = 2 * kIMAPMaximumKeptLiteral;

// "{n}" at the end of a line: n, else -1.
qint64 imapTrailingLiteral(const QByteArray &line)
{
    // "BODY[] {120}" has its brace at 7 and 12 characters in all, so 12 - 7 - 2 leaves 3 digits
    // and the result is 120. The cap of 12 digits keeps the number within a qint64; "{}" and "{x}"
    // give -1.
    if (!line.endsWith('}'))
        return -1;
    const qsizetype open = line.lastIndexOf('{');
    if (open < 0 || line.size() - open - 2 < 1 || line.size() - open - 2 > 12)
        return -1;
    bool ok = false;
    const qint64 n = line.mid(open + 1, line.size() - open - 2).toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// The section of a "BODY[section]" item (origin "<n>" allowed) that the text before a literal ends
// with, upper-cased; null when it ends with no such item.
QByteArray imapBodySectionBefore(const QByteArray &text)
{
    // "* 1 FETCH (BODY[1.2]<0> " loses the space and then the origin, and what stands between the
    // brackets, "1.2", comes back. "BODY[]" gives an empty result too, so readResponse() keeps a
    // whole message's literal in memory.
    QByteArray t = text;
    if (!t.endsWith(' '))
        return {};
    t.chop(1);
    if (t.endsWith('>')) {
        const qsizetype origin = t.lastIndexOf('<');
        if (origin < 0)
            return {};
        t.truncate(origin);
    }
    if (!t.endsWith(']'))
        return {};
    const qsizetype open = t.lastIndexOf("BODY[");
    const qsizetype openLower = t.lastIndexOf("body[");
    const qsizetype start = std::max(open, openLower);
    if (start < 0)
        return {};
    return t.mid(start + 5, t.size() - start - 6).toUpper();
}

// The server name against the certificate as the mail transport checks it: an address against the
// address names only, a host name against the DNS names, and against the common name only when the
// certificate has no DNS name (Qt's own check also takes the common name beside DNS names).
bool imapPeerNameMatches(const QSslCertificate &certificate, const QString &host)
{
    // The certificate goes to OpenSSL as DER, since the checks below need an X509 object. A null
    // certificate gives no bytes, does not parse and counts as no match.
    const QByteArray der = certificate.toDer();
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *x509 = d2i_X509(nullptr, &bytes, long(der.size()));
    if (!x509)
        return false;
    bool matches = false;
    QString name = host;
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    if (!QHostAddress(name).isNull()) {
        // OpenSSL answers 1 for a match, 0 for none and a negative number for an error, so
        // anything but 1 refuses.
        matches = X509_check_ip_asc(x509, name.toLatin1().constData(), 0) == 1;
    } else {
        const QByteArray ace = QUrl::toAce(name);
        matches = !ace.isEmpty() && X509_check_host(x509, ace.constData(), size_t(ace.size()), 0, nullptr) == 1;
    }
    X509_free(x509);
    return matches;
}

// Read from disk once: parsing the system's store takes longer than the handshake it serves.
const QList<QSslCertificate> &systemAuthorities()
{
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    return system;
}

QSslConfiguration imapTlsConfiguration()
{
    // The system's authorities and those the application added to its default configuration: the
    // list is set whole, so the system's are named too.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = systemAuthorities();
    for (const QSslCertificate &authority : configuration.caCertificates())
        if (!authorities.contains(authority))
            authorities += authority;
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace

IMAPClient::IMAPClient()
    : m_idleTimeout(MailTransport::DefaultIdleTimeout)
{ }

QFuture<void> IMAPClient::readTrustedAuthoritiesAhead()
{
    // A connection that comes first waits for this read rather than starting its own.
    static const QFuture<void> read = [] {
        // QPromise can be moved but not copied; sharing it lets the task keep it alive until
        // finish(). The static future makes later calls return the same read.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        Dispatch::async([promise] {
            systemAuthorities();
            promise->finish();
        });
        return promise->future();
    }();
    return read;
}

IMAPClient::~IMAPClient()
{
    closeSession();
}

// Text becomes a quoted string, or a literal when it holds CR, LF, NUL or bytes beyond ASCII: "é"
// gives {2}, CR LF and its two UTF-8 bytes, which run() later splits at the marker. Without
// allowLiteral such text gives an empty result, unlike empty text, which gives a pair of quotes.
QByteArray IMAPClient::astring(const QString &text, bool allowLiteral)
{
    const QByteArray bytes = text.toUtf8();
    bool needsLiteral = false;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r' || u == '\n' || u == 0 || u >= 0x80)
            needsLiteral = true;
        if ((u == '\r' || u == '\n' || u == 0) && !allowLiteral)
            return {};
    }
    if (needsLiteral) {
        if (!allowLiteral)
            return {};
        return '{' + QByteArray::number(bytes.size()) + "}\r\n" + bytes;
    }
    QByteArray quoted = bytes;
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled as well.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

// Always returns false, so that a caller can record the error and return in one statement. The
// server's text is added to the reason only when the reason does not contain it already.
bool IMAPClient::fail(int code, const QString &reason, const QString &serverText)
{
    m_lastErrorCode = code;
    m_lastReason = reason;
    m_lastError = serverText;
    if (!serverText.isEmpty() && !reason.contains(serverText))
        m_lastReason += QStringLiteral(" (server: %1)").arg(serverText);
    return false;
}

// May be called with no session open. Clearing m_input keeps leftover bytes from being read as the
// start of the next session, and the error fields are left alone. Whatever is needed from the
// socket, such as errorString(), must be read first, for the socket is destroyed here.
void IMAPClient::closeSession()
{
    m_connected = false;
    m_selectedMailbox.clear();
    m_input.clear();
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}

bool IMAPClient::requireConnection()
{
    if (!m_connected || !m_socket)
        return fail(NotConnected, QStringLiteral("Not connected"));
    return true;
}

void IMAPClient::doEvents()
{
    QCoreApplication::processEvents();
}

// Only raises a flag; the wait loops see it on their next turn, close the session and fail with
// Interrupted. With no operation running it does nothing, so a late call cannot stop the next
// command.
void IMAPClient::interrupt()
{
    if (m_busy.load())
        m_interruptRequested = true;
}

void IMAPClient::touch()
{
    m_lastActivityMs = Scheduler::current().monotonicMilliseconds();
}

// The limit covers silence: touch() restarts it when bytes are read or written. Once it is
// reached, the session is closed and the error recorded here, so callers just return false.
bool IMAPClient::idleTimeoutReached()
{
    if (Scheduler::current().monotonicMilliseconds() - m_lastActivityMs < m_idleTimeout.count())
        return false;
    closeSession();
    fail(IdleTimedOut, MailTransport::idleTimeoutReason(m_idleTimeout));
    return true;
}

bool IMAPClient::waitForBytes()
{
    for (;;) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        // Bytes are taken before the state is looked at, so what the server sent just before
        // closing is still read.
        if (m_socket->bytesAvailable() > 0) {
            m_input += m_socket->readAll();
            touch();
            return true;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString reason = m_socket->errorString();
            closeSession();
            return fail(ConnectionFailed, QStringLiteral("Connection closed: %1").arg(reason));
        }
        if (idleTimeoutReached())
            return false;
        // Short waits with event processing between them let this thread's own events call
        // interrupt(), and let the idle limit be checked about every 20 ms.
        m_socket->waitForReadyRead(kIMAPSliceMs);
        QCoreApplication::processEvents();
    }
}

bool IMAPClient::readLine(QByteArray &line)
{
    for (;;) {
        const qsizetype end = m_input.indexOf("\r\n");
        if (end >= 0) {
            line = m_input.left(end);
            m_input.remove(0, end + 2);
            return true;
        }
        // Checked only while no line end has come, so a server that sends none cannot make the
        // buffer grow without bound.
        if (m_input.size() > kIMAPMaximumLine) {
            closeSession();
            return fail(ProtocolError, QStringLiteral("Response line too long"));
        }
        if (!waitForBytes())
            return false;
    }
}

bool IMAPClient::writeBytes(const QByteArray &bytes)
{
    m_socket->write(bytes);
    touch();
    qint64 left = m_socket->bytesToWrite();
    while (left > 0) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString reason = m_socket->errorString();
            closeSession();
            return fail(ConnectionFailed, QStringLiteral("Connection closed: %1").arg(reason));
        }
        if (idleTimeoutReached())
            return false;
        m_socket->waitForBytesWritten(kIMAPSliceMs);
        QCoreApplication::processEvents();
        // Any drop in the unsent bytes counts as activity, so a slow but moving upload does not
        // time out.
        if (m_socket->bytesToWrite() < left)
            touch();
        left = m_socket->bytesToWrite();
    }
    return true;
}

// Collects one full response: a line ending in {n} is followed by n octets and then by more of the
// same response, until a line without a marker. "* 1 FETCH (BODY[1] {5}", "hello" and ")" become
// one wire text; when the section goes to the sink, the wire text is * 1 FETCH (BODY[1] "")
// instead, which keeps the item's place in the list.
bool IMAPClient::readResponse(Response &response)
{
    response = {};
    QByteArray line;
    if (!readLine(line))
        return false;
    response.firstLine = line;
    for (;;) {
        const qint64 n = imapTrailingLiteral(line);
        if (n < 0) {
            if (response.wire.size() + line.size() > kIMAPMaximumKeptResponse) {
                closeSession();
                return fail(ProtocolError, QStringLiteral("Response too long"));
            }
            response.wire += line;
            break;
        }
        const QByteArray before = line.left(line.lastIndexOf('{'));
        const QByteArray section = imapBodySectionBefore(before);
        const bool toFile = m_sinkFile && !section.isEmpty() && section == m_sinkSection;
        const bool reported = !section.isEmpty() && !m_quietTransfers;
        if (!toFile && n > kIMAPMaximumKeptLiteral) {
            closeSession();
            return fail(ProtocolError, QStringLiteral("Literal too long"));
        }
        // The size is checked before the octets are read; the 2 is the CR LF after the marker, and
        // a literal going to the file counts as 0, so its length has no limit here.
        if (response.wire.size() + line.size() + 2 + (toFile ? 0 : n) > kIMAPMaximumKeptResponse) {
            closeSession();
            return fail(ProtocolError, QStringLiteral("Response too long"));
        }
        if (reported)
            onStartTransfer(FromServer);
        std::unique_ptr<MailTransferDecoder> decoder;
        if (toFile) {
            decoder = std::make_unique<MailTransferDecoder>(m_sinkEncoding);
            m_sinkSeen = true;
            response.wire += before + "\"\""; // the content is in the file
        } else {
            response.wire += line + "\r\n";
        }
        qint64 left = n;
        qint64 received = 0;
        while (left > 0) {
            // The octets may be in m_input already, read along with the line, so the socket is
            // waited for only when it is empty. No more than left is taken, as the rest belongs to
            // the next line.
            if (m_input.isEmpty() && !waitForBytes())
                return false;
            const qsizetype take = qsizetype(std::min<qint64>(left, m_input.size()));
            const QByteArray piece = m_input.left(take);
            m_input.remove(0, take);
            left -= take;
            received += take;
            if (toFile) {
                const QByteArray decoded = decoder->step(piece);
                // The unread rest of the literal would be taken for response lines, so a failed
                // write ends the session.
                if (m_sinkFile->write(decoded) != decoded.size()) {
                    closeSession();
                    return fail(WriteFailed, QStringLiteral("Cannot write %1").arg(m_sinkFile->fileName()));
                }
            } else {
                response.wire += piece;
            }
            if (reported)
                onTransfer(FromServer, received, 0, piece);
        }
        if (toFile) {
            const QByteArray rest = decoder->finish();
            if (m_sinkFile->write(rest) != rest.size()) {
                closeSession();
                return fail(WriteFailed, QStringLiteral("Cannot write %1").arg(m_sinkFile->fileName()));
            }
        }
        if (reported)
            onEndTransfer(FromServer);
        // The response goes on after the literal.
        if (!readLine(line))
            return false;
    }
    for (const QByteArray &trailLine : response.wire.split('\n')) {
        QByteArray shown = trailLine;
        if (shown.endsWith('\r'))
            shown.chop(1);
        onPITrail(FromServer, QString::fromUtf8(shown));
    }
    return true;
}

bool IMAPClient::run(const QByteArray &commandText, const UntaggedHandler &handler, const QString &trailText)
{
    if (!requireConnection())
        return false;
    // A request left from an earlier operation must not stop this one. The guard below clears
    // m_busy on every way out.
    m_interruptRequested = false;
    m_busy = true;
    struct IMAPBusyReset
    {
        std::atomic<bool> &busy;
        ~IMAPBusyReset() { busy = false; }
    } busyReset { m_busy };

    // The command is sent in pieces: after each literal marker ("{n}" CR LF) the server's go-ahead
    // ("+") is awaited before the octets and the rest.
    const QByteArray tag = 'A' + QByteArray::number(++m_tagCounter).rightJustified(4, '0');
    const QByteArray text = tag + ' ' + commandText;
    QList<QByteArray> sends;
    qsizetype pieceStart = 0;
    qsizetype from = 0;
    for (;;) {
        // For user "é" and password "pw" the text is A0001 LOGIN {2}, CR LF, é "pw". The brace
        // closes at 14, so the first piece is the 17 bytes up to the line end, and the search goes
        // on at 17 + 2 = 19, past the octets, which may themselves look like a marker.
        const qsizetype marker = text.indexOf("}\r\n", from);
        if (marker < 0)
            break;
        const qsizetype open = text.lastIndexOf('{', marker);
        bool ok = false;
        const qint64 n = open >= from ? text.mid(open + 1, marker - open - 1).toLongLong(&ok) : -1;
        if (!ok || n < 0) {
            from = marker + 1;
            continue;
        }
        // Nothing has been sent yet, so the session stays open.
        if (marker + 3 + n > text.size())
            return fail(InvalidArgument, QStringLiteral("Malformed literal in command"));
        sends.append(text.mid(pieceStart, marker + 3 - pieceStart));
        pieceStart = marker + 3;
        from = pieceStart + qsizetype(n);
    }
    sends.append(text.mid(pieceStart) + "\r\n");

    // trailText stands in for a command that must not be shown, such as LOGIN with its password.
    if (!trailText.isEmpty()) {
        onPITrail(FromClient, QString::fromUtf8(tag + ' ' + trailText.toUtf8()));
    } else {
        for (const QByteArray &send : sends) {
            for (const QByteArray &shown : send.split('\n')) {
                if (!shown.trimmed().isEmpty())
                    onPITrail(FromClient, QString::fromUtf8(shown.trimmed()));
            }
        }
    }

    qsizetype next = 0;
    if (!writeBytes(sends.at(next++)))
        return false;
    for (;;) {
        Response response;
        if (!readResponse(response))
            return false;
        const QByteArray &first = response.firstLine;
        if (first.startsWith('+')) {
            // Each go-ahead releases one piece; one that comes with none left means the two sides
            // no longer agree, and the session ends.
            if (next >= sends.size()) {
                closeSession();
                return fail(ProtocolError, QStringLiteral("Unexpected continuation"), QString::fromUtf8(first));
            }
            if (!writeBytes(sends.at(next++)))
                return false;
            continue;
        }
        if (first.startsWith("* ")) {
            Value untagged;
            untagged.kind = Value::List;
            qsizetype at = 2;
            // Status texts are for people and may hold anything: a response that does not parse is
            // passed over, never guessed at.
            if (!Value::parseItems(response.wire, &at, 0, &untagged.items))
                continue;
            // "* 23 EXISTS" sets the count to 23; each EXPUNGE then takes one off, never below 0.
            if (untagged.items.size() >= 2 && untagged.items.at(1).isAtom("EXISTS"))
                m_messageCount = untagged.items.at(0).text.toInt();
            if (untagged.items.size() >= 2 && untagged.items.at(1).isAtom("EXPUNGE") && m_messageCount > 0)
                --m_messageCount;
            // BYE is expected in answer to LOGOUT; during another command it means that no tagged
            // status will follow.
            if (untagged.items.size() >= 1 && untagged.items.at(0).isAtom("BYE") && !commandText.startsWith("LOGOUT")) {
                closeSession();
                return fail(
                    ConnectionFailed, QStringLiteral("The server closed the session"), QString::fromUtf8(first));
            }
            if (handler)
                handler(untagged);
            continue;
        }
        // A refusal leaves the session open for the next command. It may also come in place of a
        // go-ahead, and then the remaining pieces are not sent.
        if (first.startsWith(tag + ' ')) {
            const QByteArray status = first.mid(tag.size() + 1);
            if (status.startsWith("OK") || status.startsWith("ok")) {
                m_lastError.clear();
                m_lastErrorCode = NoError;
                m_lastReason.clear();
                return true;
            }
            return fail(ServerRefused, QString::fromUtf8(first), QString::fromUtf8(first));
        }
        // A line of no known kind (another tag): not ours.
    }
}

bool IMAPClient::isEncrypted() const
{
    return m_connected && m_socket && m_socket->isEncrypted();
}

// Waits for the connection, or for the TLS handshake when encrypted; a certificate that is not
// trusted (chain or name) fails as such.
bool IMAPClient::waitUntilConnected(bool encrypted)
{
    // The idle clock starts here and the loop does not restart it, so the idle limit bounds the
    // whole connect or handshake.
    touch();
    for (;;) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        if (encrypted ? m_socket->isEncrypted() : m_socket->state() == QAbstractSocket::ConnectedState)
            break;
        if (m_socket->state() == QAbstractSocket::UnconnectedState
            || (encrypted && m_socket->error() == QAbstractSocket::SslHandshakeFailedError)) {
            const QString reason = m_socket->errorString();
            // Handshake errors from Qt mean that the certificate was refused; without them the
            // failure counts as one of the connection. Both values are read before closeSession()
            // destroys the socket.
            const bool refused = !m_socket->sslHandshakeErrors().isEmpty();
            closeSession();
            return fail(refused ? CertificateRefused : ConnectionFailed,
                QStringLiteral("Cannot connect to %1: %2").arg(m_host, reason));
        }
        if (idleTimeoutReached())
            return false;
        // The socket's own waits give the connection up when their time runs out (and move on to
        // the host's next address), which a busy machine reaches: wait on the event loop instead.
        QEventLoop wait;
        QTimer::singleShot(kIMAPSliceMs, &wait, &QEventLoop::quit);
        QObject::connect(m_socket.get(), &QAbstractSocket::stateChanged, &wait, &QEventLoop::quit);
        QObject::connect(m_socket.get(), &QSslSocket::encrypted, &wait, &QEventLoop::quit);
        QObject::connect(m_socket.get(), &QAbstractSocket::errorOccurred, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Done before the caller sends anything over the encrypted connection, so the login does not
    // go to a server whose certificate bears another name.
    if (encrypted && !imapPeerNameMatches(m_socket->peerCertificate(), m_host)) {
        closeSession();
        return fail(CertificateRefused,
            QStringLiteral("Cannot connect to %1: The host name did not match any of the valid hosts for this "
                           "certificate")
                .arg(m_host));
    }
    return true;
}

// STARTTLS when the capabilities list it. Once offered, the session goes on only over TLS.
bool IMAPClient::upgradeWhenOffered()
{
    bool offered = false;
    const UntaggedHandler capabilities = [&offered](const Value &response) {
        if (!response.at(0) || !response.at(0)->isAtom("CAPABILITY"))
            return;
        for (const Value &item : response.items) {
            if (item.isAtom("STARTTLS"))
                offered = true;
        }
    };
    if (!run("CAPABILITY", capabilities))
        return false;
    if (!offered)
        return true;
    if (!run("STARTTLS", nullptr)) {
        closeSession();
        return fail(UpgradeRefused, QStringLiteral("The server refused to start TLS"), m_lastError);
    }
    // Nothing the server sent before the handshake may be read as if it came over TLS.
    m_input.clear();
    // run() cleared m_busy when it returned; it is set again so that interrupt() works during the
    // handshake.
    m_busy = true;
    m_socket->setSslConfiguration(imapTlsConfiguration());
    m_socket->startClientEncryption();
    const bool encrypted = waitUntilConnected(true);
    m_busy = false;
    return encrypted;
}

// Mode 0 starts with TLS, mode 2 upgrades with STARTTLS when offered, and other modes log in over
// plain TCP. A session already open is dropped first, once host and port have passed the check.
bool IMAPClient::connect()
{
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535)
        return fail(ConnectionFailed, QStringLiteral("No mail server or port"));
    closeSession();
    m_interruptRequested = false;
    m_busy = true;
    struct IMAPConnectBusyReset
    {
        std::atomic<bool> &busy;
        ~IMAPConnectBusyReset() { busy = false; }
    } busyReset { m_busy };

    const bool implicitTLS = m_sslStartMode == 0;
    m_socket = std::make_unique<QSslSocket>();
    if (implicitTLS) {
        m_socket->setSslConfiguration(imapTlsConfiguration());
        m_socket->connectToHostEncrypted(m_host, quint16(m_port));
    } else {
        m_socket->connectToHost(m_host, quint16(m_port));
    }
    if (!waitUntilConnected(implicitTLS))
        return false;
    m_connected = true; // for the greeting and LOGIN; cleared again below on failure
    Response greeting;
    if (!readResponse(greeting))
        return false;
    if (greeting.firstLine.startsWith("* PREAUTH"))
        return true;
    if (!greeting.firstLine.startsWith("* OK")) {
        closeSession();
        return fail(ConnectionFailed, QStringLiteral("The server refused the session"),
            QString::fromUtf8(greeting.firstLine.left(200)));
    }
    m_busy = false;
    if (m_sslStartMode == 2 && !upgradeWhenOffered()) {
        closeSession();
        return false;
    }
    const QByteArray login = "LOGIN " + astring(m_user, true) + ' ' + astring(m_password, true);
    // closeSession() keeps the error fields, so the caller still sees why run() failed.
    if (!run(login, nullptr, QStringLiteral("LOGIN ***"))) {
        closeSession();
        return false;
    }
    return true;
}

// The answer to LOGOUT is not awaited, and the command is written directly rather than through
// run(), so leaving does not wait on a slow server. Without a live connection only the cleanup is
// done.
void IMAPClient::disconnect()
{
    if (m_socket && m_connected && m_socket->state() == QAbstractSocket::ConnectedState) {
        const QByteArray tag = 'A' + QByteArray::number(++m_tagCounter).rightJustified(4, '0');
        onPITrail(FromClient, QString::fromLatin1(tag + " LOGOUT"));
        m_socket->write(tag + " LOGOUT\r\n");
        m_socket->flush();
    }
    closeSession();
}

} // namespace platform
