#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace scripted {

// One whole request as it came over the wire.
struct WireRequest
{
    int connection = 0; // from 1, in the order the server accepted them
    int onConnection = 0; // from 1 on its connection: more than 1 means a kept connection
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> fields;
    QByteArray body; // unchunked

    QByteArray field(const QByteArray &name) const
    {
        for (const auto &[n, v] : fields) {
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        }
        return {};
    }
};

// What becomes of a connection once the handler has seen a request.
enum class After { KeepOpen, Close };

// An HTTP/1.1 server on 127.0.0.1, served by the test's own thread, whose answers the test
// writes: each whole request (its head and its body, by length or by chunks) goes to the handler
// with its socket; the handler answers it there, later, or not at all.
class ScriptedHttpServer
{
public:
    using Handler = std::function<After(const WireRequest &, QTcpSocket *)>;

    explicit ScriptedHttpServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket, ++m_connections);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int connections() const { return m_connections; }
    const QList<WireRequest> &requests() const { return m_requests; }

private:
    static constexpr qsizetype MaxRequestBytes = 1 << 20;

    void serve(QTcpSocket *socket, int number)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto input = std::make_shared<QByteArray>();
        auto served = std::make_shared<int>(0);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, input, served] {
            *input += socket->readAll();
            while (socket->state() == QAbstractSocket::ConnectedState) {
                WireRequest request;
                const std::optional<qsizetype> used = parse(*input, request);
                if (!used) {
                    if (input->size() > MaxRequestBytes)
                        socket->abort();
                    return;
                }
                if (*used < 0) { // not HTTP: nothing a client of ours should send
                    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                input->remove(0, *used);
                request.connection = number;
                request.onConnection = ++*served;
                m_requests.append(request);
                if (m_handler(request, socket) == After::Close) {
                    input->clear();
                    socket->disconnectFromHost();
                    return;
                }
            }
        });
    }

    // The bytes one whole request takes, -1 when they are not a request, nothing while incomplete.
    static std::optional<qsizetype> parse(const QByteArray &input, WireRequest &request)
    {
        const qsizetype headEnd = input.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return std::nullopt;
        const QList<QByteArray> lines = input.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
            return -1;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return -1;
            request.fields.append({ line.left(colon), line.mid(colon + 1).trimmed() });
        }
        qsizetype at = headEnd + 4;
        if (request.field("Transfer-Encoding").toLower().contains("chunked")) {
            for (;;) {
                const qsizetype lineEnd = input.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return std::nullopt;
                bool ok = false;
                const qsizetype size = input.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0 || size > MaxRequestBytes)
                    return -1;
                at = lineEnd + 2;
                if (size == 0) {
                    // Trailer fields up to an empty line.
                    for (;;) {
                        const qsizetype end = input.indexOf("\r\n", at);
                        if (end < 0)
                            return std::nullopt;
                        const bool last = end == at;
                        at = end + 2;
                        if (last)
                            return at;
                    }
                }
                if (input.size() < at + size + 2)
                    return std::nullopt;
                request.body += input.mid(at, size);
                at += size + 2;
            }
        }
        bool ok = true;
        const QByteArray given = request.field("Content-Length");
        const qsizetype length = given.isEmpty() ? 0 : given.toLongLong(&ok);
        if (!ok || length < 0 || length > MaxRequestBytes)
            return -1;
        if (input.size() < at + length)
            return std::nullopt;
        request.body = input.mid(at, length);
        return at + length;
    }

    Handler m_handler;
    QTcpServer m_server;
    int m_connections = 0;
    QList<WireRequest> m_requests;
};

// An answer with a length, on a connection that stays open.
inline QByteArray answer(
    int status, const QByteArray &reason, const QByteArray &body, const QList<QByteArray> &fields = {})
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const QByteArray &field : fields)
        bytes += field + "\r\n";
    return bytes + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The parameters of a "Digest k=v, k=\"v\"" authorization; empty when it is of another scheme.
inline QHash<QByteArray, QByteArray> digestParameters(const QByteArray &authorization)
{
    QHash<QByteArray, QByteArray> parameters;
    const QByteArray value = authorization.trimmed();
    if (!value.toLower().startsWith("digest "))
        return parameters;
    qsizetype i = 7;
    while (i < value.size()) {
        while (i < value.size() && (value.at(i) == ' ' || value.at(i) == ','))
            ++i;
        const qsizetype equals = value.indexOf('=', i);
        if (equals < 0)
            break;
        const QByteArray key = value.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        QByteArray v;
        if (i < value.size() && value.at(i) == '"') {
            for (++i; i < value.size() && value.at(i) != '"'; ++i) {
                if (value.at(i) == '\\' && i + 1 < value.size())
                    ++i;
                v += value.at(i);
            }
            ++i;
        } else {
            while (i < value.size() && value.at(i) != ',')
                v += value.at(i++);
            v = v.trimmed();
        }
        parameters.insert(key, v);
    }
    return parameters;
}

// A protection space of MD5 Digest with qop "auth": it hands out nonces and checks an
// Authorization field the way the server computes it, for the request it came with.
class DigestSpace
{
public:
    DigestSpace(QByteArray user, QByteArray password, QByteArray realm)
        : m_user(std::move(user))
        , m_password(std::move(password))
        , m_realm(std::move(realm))
    { }

    // A WWW-Authenticate field with a fresh nonce.
    QByteArray challengeField()
    {
        const QByteArray nonce
            = QCryptographicHash::hash(QByteArray::number(++m_issuedCount) + m_realm, QCryptographicHash::Sha256)
                  .toHex()
                  .left(32);
        m_issued.insert(nonce);
        return "WWW-Authenticate: Digest realm=\"" + m_realm + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce
            + "\", opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";
    }

    bool accepts(const WireRequest &request) const
    {
        const QHash<QByteArray, QByteArray> p = digestParameters(request.field("Authorization"));
        const QByteArray nc = p.value("nc");
        bool hex = nc.size() == 8;
        nc.toUInt(&hex, 16);
        if (p.value("username") != m_user || p.value("realm") != m_realm || !m_issued.contains(p.value("nonce"))
            || p.value("uri") != request.target || p.value("qop") != "auth" || !hex || p.value("cnonce").isEmpty()
            || (p.contains("algorithm") && p.value("algorithm").toUpper() != "MD5")
            || (p.contains("opaque") && p.value("opaque") != "5ccc069c403ebaf9f0171e9517f40e41"))
            return false;
        const QByteArray ha1 = md5(m_user + ':' + m_realm + ':' + m_password);
        const QByteArray ha2 = md5(request.method + ':' + p.value("uri"));
        const QByteArray expected
            = md5(ha1 + ':' + p.value("nonce") + ':' + nc + ':' + p.value("cnonce") + ':' + p.value("qop") + ':' + ha2);
        return p.value("response").toLower() == expected;
    }

private:
    static QByteArray md5(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    }

    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_realm;
    int m_issuedCount = 0;
    QSet<QByteArray> m_issued;
};

// The NTLM message of an Authorization field ("NTLM <base64>"): its type, or 0 when the field
// holds none.
struct NTLMMessage
{
    int type = 0;
    QByteArray bytes;
};

inline NTLMMessage ntlmMessage(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    if (!value.startsWith("NTLM "))
        return {};
    const auto decoded
        = QByteArray::fromBase64Encoding(value.mid(5).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 12 || !decoded.decoded.startsWith(QByteArray("NTLMSSP\0", 8)))
        return {};
    const auto *b = reinterpret_cast<const uchar *>(decoded.decoded.constData());
    const quint32 type = quint32(b[8]) | quint32(b[9]) << 8 | quint32(b[10]) << 16 | quint32(b[11]) << 24;
    return { type >= 1 && type <= 3 ? int(type) : 0, decoded.decoded };
}

inline quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}

// A protection space of NTLM that takes NTLMv2 only: a Type 1 gets a Type 2 with a fresh server
// challenge for its connection, and a Type 3 counts on that connection only, once, when it names
// the user and domain and its NT response is the one the password gives for that challenge.
class NTLMSpace
{
public:
    NTLMSpace(QString user, QString domain, QString password)
        : m_user(std::move(user))
        , m_domain(std::move(domain))
        , m_password(std::move(password))
    { }

    // A WWW-Authenticate field with a Type 2 for the connection: Unicode, NTLM, extended session
    // security and target information, which a client answers with NTLMv2; the domain as target
    // name.
    QByteArray challengeField(int connection)
    {
        QByteArray challenge;
        const quint64 random = QRandomGenerator::global()->generate64();
        for (int i = 0; i < 8; ++i)
            challenge += char(random >> (8 * i));
        m_challenges.insert(connection, challenge);

        constexpr quint32 Unicode = 0x1, RequestTarget = 0x4, NTLM = 0x200, TargetTypeDomain = 0x10000,
                          ExtendedSessionSecurity = 0x80000, TargetInfo = 0x800000;
        constexpr qsizetype HeadSize = 48; // up to the target information's buffer, no version
        const QByteArray name = utf16le(m_domain);
        const QByteArray info = avPair(2, name) + avPair(1, utf16le(QStringLiteral("PRINTSRV"))) + avPair(0, {});
        QByteArray message("NTLMSSP\0", 8);
        message += le(2, 4);
        message += securityBuffer(name.size(), HeadSize);
        message += le(Unicode | RequestTarget | NTLM | TargetTypeDomain | ExtendedSessionSecurity | TargetInfo, 4);
        message += challenge;
        message += QByteArray(8, '\0');
        message += securityBuffer(info.size(), HeadSize + name.size());
        message += name + info;
        return "WWW-Authenticate: NTLM " + message.toBase64();
    }

    // Whether the request's Type 3 answers the challenge its connection holds; that challenge is
    // used up either way.
    bool accepts(const WireRequest &request)
    {
        const NTLMMessage message = ntlmMessage(request.field("Authorization"));
        if (message.type != 3)
            return false;
        if (!m_challenges.contains(request.connection))
            return false;
        const QByteArray challenge = m_challenges.take(request.connection);
        const QByteArray &bytes = message.bytes;
        if (bytes.size() < 64)
            return false;
        for (qsizetype field = 12; field <= 52; field += 8) {
            const quint32 length = littleEndian(bytes, field, 2);
            const quint32 offset = littleEndian(bytes, field + 4, 4);
            if (length && (offset < 64 || qint64(offset) + length > bytes.size()))
                return false;
        }
        const auto buffer = [&](qsizetype field) {
            return bytes.mid(littleEndian(bytes, field + 4, 4), littleEndian(bytes, field, 2));
        };
        // The Type 2 offered Unicode only, so names come in UTF-16LE.
        const QByteArray domain = buffer(28);
        if (!(littleEndian(bytes, 60, 4) & 1) || buffer(36) != utf16le(m_user) || domain != utf16le(m_domain))
            return false;

        // NT response: NTProofStr (16 bytes), then the blob: RespType 1, HiRespType 1, reserved,
        // time stamp, client challenge, reserved, the AV pairs ending with MsvAvEOL.
        const QByteArray response = buffer(20);
        if (response.size() < 16 + 28 + 4 || response.at(16) != 1 || response.at(17) != 1)
            return false;
        const QByteArray blob = response.mid(16);
        const QByteArray ntowf = QMessageAuthenticationCode::hash(utf16le(m_user.toUpper()) + domain,
            QCryptographicHash::hash(utf16le(m_password), QCryptographicHash::Md4), QCryptographicHash::Md5);
        const QByteArray proof = QMessageAuthenticationCode::hash(challenge + blob, ntowf, QCryptographicHash::Md5);
        return response.left(16) == proof;
    }

private:
    static QByteArray le(quint32 value, int size)
    {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes += char(value >> (8 * i));
        return bytes;
    }
    static QByteArray securityBuffer(qsizetype length, qsizetype offset)
    {
        return le(quint32(length), 2) + le(quint32(length), 2) + le(quint32(offset), 4);
    }
    static QByteArray avPair(quint16 id, const QByteArray &value)
    {
        return le(id, 2) + le(quint32(value.size()), 2) + value;
    }
    static QByteArray utf16le(const QString &text)
    {
        QByteArray bytes;
        for (const QChar c : text)
            bytes += le(c.unicode(), 2);
        return bytes;
    }

    QString m_user;
    QString m_domain;
    QString m_password;
    QHash<int, QByteArray> m_challenges; // by connection: NTLM authenticates a connection
};

} // namespace scripted
