/*
 * Sends one HTTP request over a socket of its own and feeds the answer to the owner's callbacks as
 * it arrives. start() connects, sendHead() queues the head, and pump() then tops up the socket
 * from the body stream whenever bytes leave or the stream has more. Incoming bytes gather in
 * m_input, where parseHead() and then parseBody() consume them; finish() or fail() ends the
 * exchange. A Basic challenge answered with a credential leads back to connectSocket(). Callbacks
 * may abort, so ended() is tested after them before work goes on.
 */
#include "StreamedHTTPExchange.h"

#include <QtCore/QBuffer>
#include <QtCore/QIODevice>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

namespace platform {
namespace {

// Both limits are tested only while the end of the head or line has not been found, so they bound
// what m_input gathers in waiting for it.
constexpr qsizetype StreamedMaxHeadSize = 64 * 1024;
constexpr qsizetype StreamedMaxLineSize = 8 * 1024;
constexpr qint64 StreamedPieceSize = 4096;
// Bytes the socket may hold unsent before the body stream is read further.
constexpr qint64 StreamedWriteWindow = 64 * 1024;

// Fields the exchange writes itself.
bool isStreamedOwnField(const QString &name)
{
    // sendHead() skips request fields with these names, in any case, so a caller's length cannot
    // contradict m_bodyLength.
    for (const char *own : { "Host", "Content-Length", "Transfer-Encoding", "Connection", "Expect" }) {
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The realm of a Basic challenge among the challenges of the field (empty when it names none);
// nothing without a Basic challenge.
std::optional<QString> streamedBasicRealm(const QString &field)
{
    // The name must follow the start or a comma and be a whole word, so "NotBasic" does not match.
    static const QRegularExpression scheme(
        QStringLiteral("(?:^|,)\\s*Basic(?:\\s|,|$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression realm(
        QStringLiteral("\\brealm\\s*=\\s*(?:\"([^\"]*)\"|([^\\s,]+))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = scheme.match(field);
    if (!found.hasMatch())
        return std::nullopt;
    // The search starts behind the Basic match, so the realm of an earlier challenge is not taken:
    // 'Digest realm="a", Basic realm="b"' gives b.
    const QRegularExpressionMatch named = realm.match(field.mid(found.capturedEnd()));
    if (!named.hasMatch())
        return QString();
    // Group 1 is null when the realm came without quotes; a quoted empty realm is empty but not
    // null.
    return named.captured(1).isNull() ? named.captured(2) : named.captured(1);
}

// Compares names without regard to case, since the map keeps the server's spelling. A missing
// field and an empty one both give an empty string.
QString streamedFieldValue(const QVariantMap &fields, const QString &name)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

} // namespace

StreamedHTTPExchange::StreamedHTTPExchange(URLRequest request, Events events, QObject *parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_events(std::move(events))
{ }

StreamedHTTPExchange::~StreamedHTTPExchange()
{
    m_aborted = true;
    dropSocket();
}

void StreamedHTTPExchange::start()
{
    // A second call does nothing while a connection exists or once the exchange has ended.
    if (!m_socket && !ended())
        connectSocket();
}

void StreamedHTTPExchange::abort()
{
    // Set before anything is torn down: when abort() is called inside an event, the code that
    // raised the event sees ended() on return and stops.
    m_aborted = true;
    dropSocket();
    m_body.reset();
}

void StreamedHTTPExchange::dropSocket()
{
    if (!m_socket)
        return;
    // The member is cleared and the signals are cut before abort(), which can itself emit
    // disconnected; otherwise closed() would run for a connection given up on purpose.
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    // Possibly inside one of its own signals.
    socket->deleteLater();
}

void StreamedHTTPExchange::connectSocket()
{
    // Everything that belongs to one connection starts afresh, because a repeat after a challenge
    // comes through here too. m_credential and m_challengeFailures stay, as the repeat needs them.
    m_headReceived = false;
    m_sending = false;
    m_input.clear();
    m_bodyKind = Body::None;
    m_chunkPart = ChunkPart::Size;
    m_remaining = 0;
    m_certificateRefused = false;
    m_forwardingProxy.reset();

    const QUrl url = m_request.URL();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QString host = url.host();
    quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure) {
        auto *tls = new QSslSocket(this);
        // Certificates are always checked; sslErrors is never answered with ignoreSslErrors().
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls->setSslConfiguration(configuration);
        // Only remembered here; the handshake then fails, and socketFailed() uses the flag to tell
        // a refused certificate from other TLS errors.
        connect(tls, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &) { m_certificateRefused = true; });
        // The head waits for encrypted, not connected, which comes before the handshake is done.
        connect(tls, &QSslSocket::encrypted, this, [this] { sendHead(); });
        m_socket = tls;
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] { sendHead(); });
        // Left to itself the socket would tunnel through an HTTP proxy (CONNECT), which forwarding
        // proxies refuse for any port but 443: the request goes to the proxy as it is instead.
        const QNetworkProxy proxy = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))
                                        .value(0, QNetworkProxy(QNetworkProxy::NoProxy));
        // Only the first proxy of the list counts, and an empty list means a direct connection.
        // Types not named here leave the socket's own proxy setting as it is.
        switch (proxy.type()) {
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
            m_forwardingProxy = proxy;
            // The proxy becomes the peer to connect to, so the socket itself must use none.
            // sendHead() sees m_forwardingProxy and writes the absolute address and the proxy's
            // credential.
            m_socket->setProxy(QNetworkProxy::NoProxy);
            host = proxy.hostName();
            port = proxy.port();
            break;
        case QNetworkProxy::NoProxy:
        case QNetworkProxy::Socks5Proxy:
            m_socket->setProxy(proxy);
            break;
        default:
            break;
        }
    }
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { readable(); });
    // Drives the upload: as the socket drains, pump() refills it and reports progress. The
    // activity event may abort, hence the test between the two.
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64) {
        if (m_events.activity)
            m_events.activity();
        if (!ended())
            pump();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { socketFailed(); });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { closed(); });
    if (secure)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
}

void StreamedHTTPExchange::sendHead()
{
    if (ended() || !m_socket)
        return;
    const URLRequest::BodyStreamFactory &factory = m_request.HTTPBodyStream();
    // The factory is called for each connection, so a repeat after a challenge asks for a stream
    // again instead of going on with one already partly read.
    if (factory) {
        m_body = factory();
        m_bodyLength = m_request.HTTPBodyStreamLength();
    } else {
        // Shares the request's bytes; nothing is copied.
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_request.HTTPBody());
        m_bodyLength = buffer->size();
        m_body = std::move(buffer);
    }
    m_bodyQueued = 0;
    m_bodyWritten = 0;
    if (m_body) {
        if (!m_body->isOpen())
            m_body->open(QIODevice::ReadOnly);
        // A stream that has nothing yet says when it has.
        connect(m_body.get(), &QIODevice::readyRead, this, [this] { pump(); });
        connect(m_body.get(), &QIODevice::readChannelFinished, this, [this] { pump(); });
    }

    const QUrl url = m_request.URL();
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 address without brackets; "::1" becomes "[::1]" so that its colons are
    // not taken for the one before the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() > 0 && url.port() != (secure ? 443 : 80))
        host += ':' + QByteArray::number(url.port());
    if (m_forwardingProxy)
        target = "http://" + host + target;

    QByteArray head
        = m_request.HTTPMethod().toLatin1().toUpper() + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto &[name, value] : m_request.allHTTPHeaderFields()) {
        const QByteArray n = name.toLatin1();
        const QByteArray v = value.toUtf8();
        // A line break in a field would start a field or a request of its own.
        if (isStreamedOwnField(name) || n.contains('\r') || n.contains('\n') || v.contains('\r') || v.contains('\n'))
            continue;
        // A credential from a challenge replaces the request's own Authorization field, so that
        // the two are not sent side by side. The same goes for the proxy's below.
        if (m_credential && name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        if (m_forwardingProxy && !m_forwardingProxy->user().isEmpty()
            && name.compare(QLatin1String("Proxy-Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        head += n + ": " + v + "\r\n";
    }
    if (m_credential) {
        head += "Authorization: Basic "
            + (m_credential->user + QLatin1Char(':') + m_credential->password).toUtf8().toBase64() + "\r\n";
    }
    if (m_forwardingProxy && !m_forwardingProxy->user().isEmpty()) {
        head += "Proxy-Authorization: Basic "
            + (m_forwardingProxy->user() + QLatin1Char(':') + m_forwardingProxy->password()).toUtf8().toBase64()
            + "\r\n";
    }
    const QByteArray method = m_request.HTTPMethod().toLatin1().toUpper();
    // A negative length means unknown, which calls for chunks. An empty body is still announced
    // for methods such as POST ("Content-Length: 0"), while an empty GET, HEAD, DELETE or OPTIONS
    // goes without a length.
    if (m_bodyLength < 0)
        head += "Transfer-Encoding: chunked\r\n";
    else if (m_bodyLength > 0 || (method != "GET" && method != "HEAD" && method != "DELETE" && method != "OPTIONS"))
        head += "Content-Length: " + QByteArray::number(m_bodyLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
    // Set only once the head is queued: pump() returns at once without it, so a signal from the
    // body stream cannot put body bytes ahead of the head.
    m_sending = true;
    pump();
}

void StreamedHTTPExchange::pump()
{
    // Called from the socket's and the stream's signals alike, so it must bear being called at any
    // time, also when there is nothing to do.
    if (!m_sending || ended() || !m_socket)
        return;
    if (m_bodyLength < 0) {
        pumpChunked();
        return;
    }
    // Head and body are queued in the socket; what has left it counts as sent.
    const qint64 sent = qMax<qint64>(0, m_bodyQueued - m_socket->bytesToWrite());
    if (sent > m_bodyWritten) {
        m_bodyWritten = sent;
        if (m_events.bodySent) {
            m_events.bodySent(sent, m_bodyLength);
            if (ended() || !m_socket)
                return;
        }
    }
    // Stops reading at 64 KiB unsent, so a large stream is not drawn into memory; the next
    // bytesWritten goes on from here. The last piece may overshoot the window by less than 4,096
    // bytes.
    while (m_bodyQueued < m_bodyLength && m_socket->bytesToWrite() < StreamedWriteWindow) {
        char buffer[StreamedPieceSize];
        // Never asks for more than was announced: a stream of 10,000 bytes that fills each read
        // gives pieces of 4,096, 4,096 and 1,808.
        const qint64 n = m_body ? m_body->read(buffer, qMin(StreamedPieceSize, m_bodyLength - m_bodyQueued)) : -1;
        if (n > 0) {
            m_socket->write(buffer, n);
            m_bodyQueued += n;
            continue;
        }
        if (n == 0 && bodyMayGoOn())
            return; // more when the stream is ready
        // The server would wait for the rest, or read the next request from what follows.
        fail(URLError::RequestBodyStreamExhausted, QStringLiteral("The body ended before its announced length."));
        return;
    }
    // Sending lasts until the socket is empty, not merely until the last byte is queued, so that
    // the final bytesWritten can still report the full length above.
    if (m_bodyQueued == m_bodyLength && m_socket->bytesToWrite() == 0) {
        m_sending = false;
        // Kept until the exchange ends: this may run inside one of the stream's own signals.
        if (m_body)
            m_body->disconnect(this);
    }
}

// Asked after a read that gave 0 bytes, to tell "wait" from "over". A random-access stream is over
// once it stands at its end.
bool StreamedHTTPExchange::bodyMayGoOn() const
{
    // A sequential stream that has nothing to read yet reads as at its end; it ends by giving -1.
    return m_body && (m_body->isSequential() || !m_body->atEnd());
}

void StreamedHTTPExchange::pumpChunked()
{
    while (m_socket->bytesToWrite() < StreamedWriteWindow) {
        char buffer[StreamedPieceSize];
        const qint64 n = m_body ? m_body->read(buffer, StreamedPieceSize) : -1;
        if (n > 0) {
            // Each piece is framed as a chunk with its size in hexadecimal: 4,096 bytes go out as
            // "1000", CRLF, the bytes, CRLF. A read of 0 bytes must not be framed, because a chunk
            // of size 0 ends the body.
            QByteArray piece = QByteArray::number(n, 16) + "\r\n";
            piece.append(buffer, n);
            piece += "\r\n";
            m_socket->write(piece);
            continue;
        }
        if (n == 0 && bodyMayGoOn())
            return; // more when the stream is ready
        m_socket->write("0\r\n\r\n");
        m_sending = false;
        // Kept until the exchange ends: this may run inside one of the stream's own signals.
        if (m_body)
            m_body->disconnect(this);
        return;
    }
}

void StreamedHTTPExchange::readable()
{
    if (ended() || !m_socket)
        return;
    // Bytes arrive cut at arbitrary places, so what cannot be parsed yet stays in m_input and is
    // looked at again with the next arrival.
    m_input += m_socket->readAll();
    if (m_events.activity)
        m_events.activity();
    if (!ended())
        parse();
}

void StreamedHTTPExchange::parse()
{
    // When the head completes, body bytes that came along with it are handled in the same call;
    // later calls go straight to the body.
    if (m_headReceived || parseHead())
        parseBody();
}

bool StreamedHTTPExchange::parseHead()
{
    for (;;) {
        // The head ends with its first empty line. Lines end in CRLF or in a bare LF, which some
        // built-in web servers send.
        const qsizetype bare = m_input.indexOf("\n\n");
        const qsizetype full = m_input.indexOf("\n\r\n");
        // Takes whichever empty line comes first, so that a blank line inside the body is not
        // mistaken for the end of the head.
        const qsizetype end = full < 0 || (bare >= 0 && bare < full) ? bare : full;
        if (end < 0) {
            if (m_input.size() > StreamedMaxHeadSize)
                fail(URLError::BadServerResponse, QStringLiteral("The server's answer has too long a head."));
            return false;
        }
        QList<QByteArray> lines = m_input.left(end).split('\n');
        // In "HTTP/1.1 200 OK\r\n\r\nabc" the match starts at index 16; removing 16 + 3 bytes
        // leaves "abc". A bare "\n\n" is one byte shorter.
        m_input.remove(0, end + (end == bare ? 2 : 3));
        for (QByteArray &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        // Needs a version, one space and exactly three digits; the reason text may be missing.
        // "0200" would convert to 200, so the size is tested too.
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        bool ok = false;
        const int code = status.size() >= 2 ? status.at(1).toInt(&ok) : 0;
        if (!ok || !status.first().startsWith("HTTP/1.") || code < 100 || code > 599 || status.at(1).size() != 3) {
            fail(URLError::BadServerResponse, QStringLiteral("The server's answer is not HTTP."));
            return false;
        }
        // A line that starts with white space continues the field before it (an old way of
        // folding long fields): the line break reads as a space.
        QList<QByteArray> fieldLines;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            if (!line.startsWith(' ') && !line.startsWith('\t'))
                fieldLines.append(line);
            else if (!fieldLines.isEmpty())
                fieldLines.last() = fieldLines.last().trimmed() + ' ' + line.trimmed();
            // else white space before the first field: passed over
        }
        QVariantMap fields;
        for (const QByteArray &fieldLine : std::as_const(fieldLines)) {
            const QByteArray line = fieldLine.trimmed();
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon as well as one whose name is empty.
            if (colon <= 0) {
                fail(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed field."));
                return false;
            }
            QString name = QString::fromLatin1(line.left(colon).trimmed());
            // A field repeated in another case is the same field.
            for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                    name = it.key();
                    break;
                }
            }
            const QString value = QString::fromUtf8(line.mid(colon + 1).trimmed());
            // Repeated fields join with a comma, but cookies may hold commas themselves (an expiry
            // date): each Set-Cookie line stays a line of its own, as the cookie parser reads them.
            const QString separator = name.compare(QLatin1String("Set-Cookie"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("\n")
                : QStringLiteral(", ");
            // Two fields with the values "a" and "b" end up as "a, b" under the spelling that came
            // first.
            fields.insert(name, fields.contains(name) ? fields.value(name).toString() + separator + value : value);
        }
        if (code < 200)
            continue; // an interim answer ("100 Continue"); the final one follows

        // Comes before the response event, so a 401 that gets a credential is never shown to the
        // owner. After true, m_input and the socket may already belong to the next connection and
        // must not be touched here.
        if (code == 401 && offerChallenge(fields))
            return false;

        const QString transfer = streamedFieldValue(fields, QStringLiteral("Transfer-Encoding")).toLower();
        const QString length = streamedFieldValue(fields, QStringLiteral("Content-Length"));
        // The order decides: an answer that cannot have a body ignores its length fields, chunked
        // wins over Content-Length, and with neither the body runs until the server closes.
        if (m_request.HTTPMethod().compare(QLatin1String("HEAD"), Qt::CaseInsensitive) == 0 || code == 204
            || code == 304) {
            m_bodyKind = Body::None;
        } else if (transfer.contains(QLatin1String("chunked"))) {
            m_bodyKind = Body::Chunked;
        } else if (!length.isEmpty()) {
            bool valid = false;
            m_remaining = length.toLongLong(&valid);
            if (!valid || m_remaining < 0) {
                fail(URLError::BadServerResponse, QStringLiteral("The server's answer has a bad length."));
                return false;
            }
            m_bodyKind = Body::Length;
        } else {
            m_bodyKind = Body::UntilClose;
        }
        // The server has decided: the rest of the body would go nowhere.
        m_sending = false;
        m_headReceived = true;
        m_events.response(std::make_shared<HTTPURLResponse>(m_request.URL(), code, fields));
        if (ended())
            return false;
        // Ends at once, since nothing more has to arrive; for Body::None, parseBody() would never
        // finish the exchange.
        if (m_bodyKind == Body::None || (m_bodyKind == Body::Length && m_remaining == 0)) {
            finish();
            return false;
        }
        return true;
    }
}

bool StreamedHTTPExchange::parseBody()
{
    // Takes the bytes out of m_input and off m_remaining before the event, so the state already
    // agrees when the handler runs. Gives false when the handler ended the exchange.
    auto deliver = [this](qint64 count) {
        const QByteArray piece = m_input.left(count);
        m_input.remove(0, count);
        m_remaining -= count;
        m_events.data(piece);
        return !ended();
    };
    switch (m_bodyKind) {
    case Body::None:
        return false;
    case Body::UntilClose:
        if (!m_input.isEmpty()) {
            // Set so that deliver() brings it back to 0; the end of such a body is recognised in
            // closed(), not here.
            m_remaining = m_input.size();
            return deliver(m_input.size());
        }
        return true;
    case Body::Length:
        // Bytes beyond the announced length are not delivered: with 10 remaining and 14 in the
        // buffer, 10 go out and the exchange finishes.
        if (!m_input.isEmpty() && !deliver(std::min<qint64>(m_remaining, m_input.size())))
            return false;
        if (m_remaining == 0) {
            finish();
            return false;
        }
        return true;
    case Body::Chunked:
        break;
    }
    // Runs through the parts until it needs more bytes. "5\r\nhello\r\n0\r\n\r\n" goes Size (5),
    // Data ("hello"), DataEnd, Size (0), then Trailer, whose empty line finishes the exchange.
    // m_chunkPart keeps the place between calls.
    for (;;) {
        switch (m_chunkPart) {
        case ChunkPart::Size:
        case ChunkPart::Trailer: {
            const qsizetype end = m_input.indexOf('\n');
            if (end < 0) {
                if (m_input.size() > StreamedMaxLineSize) {
                    fail(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed chunk."));
                    return false;
                }
                return true;
            }
            QByteArray line = m_input.left(end);
            m_input.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (m_chunkPart == ChunkPart::Trailer) {
                if (line.isEmpty()) {
                    finish();
                    return false;
                }
                continue; // trailer fields are not kept
            }
            // Chunk extensions are dropped: "1a;x=y" is a chunk of 26 bytes.
            if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                line.truncate(semicolon);
            line = line.trimmed();
            bool ok = false;
            // Fifteen hexadecimal digits are 60 bits at most, so the size always fits a qint64. A
            // longer line leaves ok false and is refused.
            const qint64 size = line.size() <= 15 ? line.toLongLong(&ok, 16) : -1;
            if (!ok || size < 0 || line.isEmpty() || line.startsWith('-') || line.startsWith('+')) {
                fail(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed chunk."));
                return false;
            }
            m_remaining = size;
            m_chunkPart = size == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            break;
        }
        case ChunkPart::Data:
            if (m_input.isEmpty())
                return true;
            // Passes on whatever part of the chunk is there, without waiting for the whole of it.
            if (!deliver(std::min<qint64>(m_remaining, m_input.size())))
                return false;
            if (m_remaining == 0)
                m_chunkPart = ChunkPart::DataEnd;
            break;
        case ChunkPart::DataEnd: {
            // CRLF or a bare LF.
            const qsizetype lineEnd = m_input.startsWith('\n') ? 1 : m_input.startsWith("\r\n") ? 2 : 0;
            if (lineEnd == 0) {
                // A lone CR may be the first half of a CRLF cut in two, so it waits for the next
                // byte.
                if (m_input.isEmpty() || m_input == "\r")
                    return true;
                fail(URLError::BadServerResponse, QStringLiteral("The server's answer has a malformed chunk."));
                return false;
            }
            m_input.remove(0, lineEnd);
            m_chunkPart = ChunkPart::Size;
            break;
        }
        }
    }
}

bool StreamedHTTPExchange::offerChallenge(const QVariantMap &fields)
{
    const std::optional<QString> realm
        = streamedBasicRealm(streamedFieldValue(fields, QStringLiteral("WWW-Authenticate")));
    // Without a Basic challenge or a handler for it, the 401 goes to the owner as an ordinary
    // answer.
    if (!realm || !m_events.challenge)
        return false;
    const QUrl url = m_request.URL();
    const QString scheme = url.scheme().toLower();
    URLAuthenticationChallenge challenge(URLProtectionSpace { url.host().toLower(),
                                             url.port(scheme == QLatin1String("https") ? 443 : 80), scheme, *realm },
        m_challengeFailures++);
    m_events.challenge(challenge);
    // Ended inside the handler: true makes parseHead() stop without reporting a response.
    if (ended())
        return true;
    if (!challenge.credential())
        return false; // the refusal is the answer
    m_credential = challenge.credential();
    // The old socket must go first, because connectSocket() overwrites m_socket and the old one
    // would otherwise keep its signals connected. sendHead() makes the body anew.
    dropSocket();
    m_body.reset();
    connectSocket();
    return true;
}

void StreamedHTTPExchange::socketFailed()
{
    if (ended() || !m_socket)
        return;
    // What came before the failure may complete the answer.
    m_input += m_socket->readAll();
    parse();
    if (ended() || !m_socket)
        return;
    // Reached only when the bytes received so far did not complete the answer. A close by the
    // server need not be a failure, so closed() decides about it.
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        closed();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(URLError::CannotConnectToHost, m_socket->errorString());
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(URLError::CannotFindHost, m_socket->errorString());
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(URLError::TimedOut, m_socket->errorString());
        return;
    case QAbstractSocket::SslHandshakeFailedError:
        fail(m_certificateRefused ? URLError::ServerCertificateUntrusted : URLError::SecureConnectionFailed,
            m_socket->errorString());
        return;
    default:
        fail(URLError::NetworkConnectionLost, m_socket->errorString());
        return;
    }
}

void StreamedHTTPExchange::closed()
{
    if (ended() || !m_socket)
        return;
    m_input += m_socket->readAll();
    parse();
    if (ended() || !m_socket)
        return;
    // Only a body without a length ends properly by closing. A complete body of another kind has
    // already finished in parse(), so what is left here was cut short.
    if (m_headReceived && m_bodyKind == Body::UntilClose) {
        finish();
        return;
    }
    fail(URLError::NetworkConnectionLost, QStringLiteral("The server closed the connection before it answered."));
}

void StreamedHTTPExchange::finish()
{
    if (ended())
        return;
    // Set before the event, so that finished or failed is told once at most. Socket and stream are
    // released first and the event comes last; fail() keeps the same order.
    m_ended = true;
    m_sending = false;
    dropSocket();
    m_body.reset();
    m_events.finished();
}

void StreamedHTTPExchange::fail(qint64 code, const QString &description)
{
    if (ended())
        return;
    m_ended = true;
    m_sending = false;
    dropSocket();
    m_body.reset();
    m_events.failed(code, description);
}

} // namespace platform
