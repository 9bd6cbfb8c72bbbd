#include "IMAPClient.h"

#include "MailTransferDecoder.h"
#include "MailTransport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslSocket>

namespace platform {

namespace {

// A wait slice: how long one wait for the socket may keep the thread's events waiting.
constexpr int kIMAPSliceMs = 20;
// Literals kept in memory (headers, structures, envelopes); body contents go to files instead.
constexpr qint64 kIMAPMaximumKeptLiteral = 32 * 1024 * 1024;
// A response line without its literals.
constexpr qsizetype kIMAPMaximumLine = 1024 * 1024;
// Nesting of parenthesised lists a response may use.
constexpr int kIMAPMaximumDepth = 64;

bool isIMAPMessageSet(const QString &set)
{
    if (set.isEmpty())
        return false;
    for (const QChar c : set) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(':') && c != QLatin1Char(',')
            && c != QLatin1Char('*'))
            return false;
    }
    return true;
}

bool isIMAPPartID(const QString &partID)
{
    if (partID.isEmpty() || partID.startsWith(QLatin1Char('.')) || partID.endsWith(QLatin1Char('.'))
        || partID.contains(QLatin1String("..")))
        return false;
    for (const QChar c : partID) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// Mailbox names and patterns never hold line ends: they would end the command.
bool isIMAPMailboxText(const QString &text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

// "{n}" at the end of a line: n, else -1.
qint64 imapTrailingLiteral(const QByteArray &line)
{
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

// The value of a header of a header block (unfolded), empty when absent.
QString imapHeaderValue(const QByteArray &block, const QByteArray &name)
{
    QByteArray unfolded = block;
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ").replace("\n ", " ").replace("\n\t", " ");
    for (const QByteArray &line : unfolded.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
    }
    return {};
}

} // namespace

// One item of response data: an atom (numbers and bracketed names included), a string (quoted or
// literal), NIL or a parenthesised list.
struct IMAPClient::Value
{
    enum Kind { Atom, String, Nil, List };
    Kind kind = Nil;
    QByteArray text;
    QList<Value> items;

    bool isAtom(const char *name) const { return kind == Atom && text.compare(name, Qt::CaseInsensitive) == 0; }
    QString string() const { return kind == Nil ? QString() : QString::fromUtf8(text); }
    const Value *at(qsizetype i) const { return i >= 0 && i < items.size() ? &items.at(i) : nullptr; }
    // The value after the name in a list of name-value pairs.
    const Value *field(const char *name) const
    {
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            if (items.at(i).isAtom(name))
                return &items.at(i + 1);
        }
        return nullptr;
    }

    // Parses the items of wire text (literals in their "{n}" CR LF form) from *at up to the end or
    // the closing parenthesis of the enclosing list. False for malformed text.
    static bool parseItems(const QByteArray &wire, qsizetype *at, int depth, QList<Value> *out)
    {
        if (depth > kIMAPMaximumDepth)
            return false;
        while (*at < wire.size()) {
            const char c = wire.at(*at);
            if (c == ' ') {
                ++*at;
                continue;
            }
            if (c == ')')
                return depth > 0;
            Value v;
            if (c == '(') {
                ++*at;
                v.kind = List;
                if (!parseItems(wire, at, depth + 1, &v.items) || *at >= wire.size() || wire.at(*at) != ')')
                    return false;
                ++*at;
            } else if (c == '"') {
                v.kind = String;
                ++*at;
                bool closed = false;
                while (*at < wire.size()) {
                    const char q = wire.at((*at)++);
                    if (q == '\\' && *at < wire.size()) {
                        v.text += wire.at((*at)++);
                    } else if (q == '"') {
                        closed = true;
                        break;
                    } else {
                        v.text += q;
                    }
                }
                if (!closed)
                    return false;
            } else if (c == '{') {
                const qsizetype close = wire.indexOf('}', *at);
                if (close < 0 || wire.mid(close + 1, 2) != "\r\n")
                    return false;
                bool ok = false;
                const qint64 n = wire.mid(*at + 1, close - *at - 1).toLongLong(&ok);
                if (!ok || n < 0 || close + 3 + n > wire.size())
                    return false;
                v.kind = String;
                v.text = wire.mid(close + 3, qsizetype(n));
                *at = close + 3 + qsizetype(n);
            } else {
                v.kind = Atom;
                int brackets = 0;
                while (*at < wire.size()) {
                    const char a = wire.at(*at);
                    if (a == '[')
                        ++brackets;
                    else if (a == ']')
                        --brackets;
                    else if (brackets <= 0 && (a == ' ' || a == '(' || a == ')' || a == '\r' || a == '\n'))
                        break;
                    v.text += a;
                    ++*at;
                }
                if (v.text.isEmpty()) {
                    ++*at; // a stray CR or LF
                    continue;
                }
                if (v.text.compare("NIL", Qt::CaseInsensitive) == 0) {
                    v.kind = Nil;
                    v.text.clear();
                }
            }
            out->append(std::move(v));
        }
        return depth == 0;
    }
};

// One response as read: its first line and its whole text with the literals kept in memory.
struct IMAPClient::Response
{
    QByteArray firstLine;
    QByteArray wire;
};

IMAPClient::IMAPClient() = default;

IMAPClient::~IMAPClient()
{
    closeSession();
}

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
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

bool IMAPClient::fail(int code, const QString &reason, const QString &serverText)
{
    m_lastErrorCode = code;
    m_lastReason = reason;
    m_lastError = serverText;
    if (!serverText.isEmpty() && !reason.contains(serverText))
        m_lastReason += QStringLiteral(" (server: %1)").arg(serverText);
    return false;
}

void IMAPClient::closeSession()
{
    m_connected = false;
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

bool IMAPClient::checkMessageSet()
{
    if (!isIMAPMessageSet(m_messageSet))
        return fail(InvalidArgument, QStringLiteral("Invalid message set: %1").arg(m_messageSet.left(80)));
    return true;
}

QByteArray IMAPClient::command(const QByteArray &verb) const
{
    return (m_uidMode ? QByteArray("UID ") : QByteArray()) + verb;
}

void IMAPClient::doEvents()
{
    QCoreApplication::processEvents();
}

void IMAPClient::interrupt()
{
    if (m_busy.load())
        m_interruptRequested = true;
}

bool IMAPClient::waitForBytes()
{
    for (;;) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        if (m_socket->bytesAvailable() > 0) {
            m_input += m_socket->readAll();
            return true;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString reason = m_socket->errorString();
            closeSession();
            return fail(ConnectionFailed, QStringLiteral("Connection closed: %1").arg(reason));
        }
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
    while (m_socket->bytesToWrite() > 0) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString reason = m_socket->errorString();
            closeSession();
            return fail(ConnectionFailed, QStringLiteral("Connection closed: %1").arg(reason));
        }
        m_socket->waitForBytesWritten(kIMAPSliceMs);
        QCoreApplication::processEvents();
    }
    return true;
}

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
            if (m_input.isEmpty() && !waitForBytes())
                return false;
            const qsizetype take = qsizetype(std::min<qint64>(left, m_input.size()));
            const QByteArray piece = m_input.left(take);
            m_input.remove(0, take);
            left -= take;
            received += take;
            if (toFile) {
                const QByteArray decoded = decoder->step(piece);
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
        if (marker + 3 + n > text.size())
            return fail(InvalidArgument, QStringLiteral("Malformed literal in command"));
        sends.append(text.mid(pieceStart, marker + 3 - pieceStart));
        pieceStart = marker + 3;
        from = pieceStart + qsizetype(n);
    }
    sends.append(text.mid(pieceStart) + "\r\n");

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
            if (untagged.items.size() >= 2 && untagged.items.at(1).isAtom("EXISTS"))
                m_messageCount = untagged.items.at(0).text.toInt();
            if (untagged.items.size() >= 1 && untagged.items.at(0).isAtom("BYE") && !commandText.startsWith("LOGOUT")) {
                closeSession();
                return fail(
                    ConnectionFailed, QStringLiteral("The server closed the session"), QString::fromUtf8(first));
            }
            if (handler)
                handler(untagged);
            continue;
        }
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

    m_socket = std::make_unique<QSslSocket>();
    if (m_tls) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
        for (const QByteArray &pem : MailTransport::trustedAuthorities())
            authorities += QSslCertificate::fromData(pem, QSsl::Pem);
        configuration.setCaCertificates(authorities);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket->setSslConfiguration(configuration);
        m_socket->connectToHostEncrypted(m_host, quint16(m_port));
    } else {
        m_socket->connectToHost(m_host, quint16(m_port));
    }
    for (;;) {
        if (m_interruptRequested.load()) {
            closeSession();
            return fail(Interrupted, QStringLiteral("Operation interrupted"));
        }
        if (m_tls ? m_socket->isEncrypted() : m_socket->state() == QAbstractSocket::ConnectedState)
            break;
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            const QString reason = m_socket->errorString();
            closeSession();
            return fail(ConnectionFailed, QStringLiteral("Cannot connect to %1: %2").arg(m_host, reason));
        }
        if (m_tls)
            m_socket->waitForEncrypted(kIMAPSliceMs);
        else
            m_socket->waitForConnected(kIMAPSliceMs);
        QCoreApplication::processEvents();
    }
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
    const QByteArray login = "LOGIN " + astring(m_user, true) + ' ' + astring(m_password, true);
    m_busy = false;
    if (!run(login, nullptr, QStringLiteral("LOGIN ***"))) {
        closeSession();
        return false;
    }
    return true;
}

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

QString IMAPClient::mailboxListFlags(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).flags : QString();
}

QString IMAPClient::mailboxListName(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).name : QString();
}

QString IMAPClient::mailboxListSeparator(int index) const
{
    return index >= 0 && index < m_mailboxes.size() ? m_mailboxes.at(index).separator : QString();
}

bool IMAPClient::listMailboxes()
{
    m_mailboxes.clear();
    const QByteArray pattern = astring(m_mailbox, true);
    if (!isIMAPMailboxText(m_mailbox))
        return fail(InvalidArgument, QStringLiteral("Invalid mailbox pattern"));
    QList<MailboxEntry> found;
    const bool ok = run("LIST \"\" " + pattern, [&](const Value &r) {
        if (r.items.size() < 4 || !r.items.at(0).isAtom("LIST") || r.items.at(1).kind != Value::List)
            return;
        MailboxEntry entry;
        QStringList flags;
        for (const Value &flag : r.items.at(1).items)
            flags << flag.string();
        entry.flags = flags.join(QLatin1Char(' '));
        entry.separator = r.items.at(2).string();
        entry.name = r.items.at(3).string();
        found.append(entry);
    });
    if (ok)
        m_mailboxes = found;
    return ok;
}

bool IMAPClient::selectMailbox()
{
    if (m_mailbox.isEmpty() || !isIMAPMailboxText(m_mailbox))
        return fail(InvalidArgument, QStringLiteral("Invalid mailbox name"));
    const QByteArray name = astring(m_mailbox, true);
    m_messageCount = 0;
    return run("SELECT " + name, nullptr);
}

QString IMAPClient::messageInfoMessageId(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).id : QString();
}

QString IMAPClient::messageInfoFlags(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).flags : QString();
}

QString IMAPClient::messageInfoDate(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).date : QString();
}

QString IMAPClient::messageInfoFrom(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).from : QString();
}

QString IMAPClient::messageInfoSubject(int index) const
{
    return index >= 0 && index < m_infos.size() ? m_infos.at(index).subject : QString();
}

bool IMAPClient::fetchMessageInfo()
{
    m_infos.clear();
    if (!checkMessageSet())
        return false;
    QList<InfoEntry> infos;
    const bool ok
        = run(command("FETCH " + m_messageSet.toLatin1() + " (UID FLAGS INTERNALDATE ENVELOPE BODYSTRUCTURE)"),
            [&](const Value &r) {
                if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                    return;
                const Value &data = r.items.at(2);
                InfoEntry entry;
                const Value *uid = data.field("UID");
                entry.id = m_uidMode ? (uid ? uid->string() : QString()) : r.items.at(0).string();
                if (entry.id.isEmpty())
                    return;
                if (const Value *flags = data.field("FLAGS")) {
                    QStringList list;
                    for (const Value &flag : flags->items)
                        list << flag.string();
                    entry.flags = list.join(QLatin1Char(' '));
                }
                if (const Value *envelope = data.field("ENVELOPE"); envelope && envelope->kind == Value::List) {
                    if (const Value *date = envelope->at(0))
                        entry.date = date->string();
                    if (const Value *subject = envelope->at(1))
                        entry.subject = subject->string();
                    const Value *from = envelope->at(2);
                    if (from && from->kind == Value::List && !from->items.isEmpty()) {
                        const Value &address = from->items.first();
                        const QString name = address.at(0) ? address.at(0)->string() : QString();
                        const QString mailbox = address.at(2) ? address.at(2)->string() : QString();
                        const QString host = address.at(3) ? address.at(3)->string() : QString();
                        const QString email = host.isEmpty() ? mailbox : mailbox + QLatin1Char('@') + host;
                        entry.from = name.isEmpty() ? email : QStringLiteral("%1 <%2>").arg(name, email);
                    }
                }
                if (entry.date.isEmpty()) {
                    if (const Value *internal = data.field("INTERNALDATE")) {
                        // "07-Dec-2026 10:01:00 +0000" in the Date header's form.
                        QString date = internal->string().trimmed();
                        const qsizetype blank = date.indexOf(QLatin1Char(' '));
                        date = date.left(blank).replace(QLatin1Char('-'), QLatin1Char(' ')) + date.mid(blank);
                        entry.date = date;
                    }
                }
                infos.append(entry);
            });
    if (ok)
        m_infos = infos;
    return ok;
}

bool IMAPClient::fetchMessageHeaders()
{
    m_headers.clear();
    if (!checkMessageSet())
        return false;
    QByteArray headers;
    const bool ok = run(command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[HEADER])"), [&](const Value &r) {
        if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
            return;
        if (const Value *block = r.items.at(2).field("BODY[HEADER]"); block && headers.isEmpty())
            headers = block->text;
    });
    if (ok)
        m_headers = headers;
    return ok;
}

bool IMAPClient::fetchBodySection(const QString &section, const QString &headerSection)
{
    if (!checkMessageSet())
        return false;
    if (m_localFile.isEmpty())
        return fail(InvalidArgument, QStringLiteral("No local file"));
    // The section's own header tells how its content is encoded.
    QByteArray headerBlock;
    const QByteArray headerName = "BODY[" + headerSection.toLatin1() + ']';
    m_quietTransfers = true;
    const bool headerRead
        = run(command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[" + headerSection.toLatin1() + "])"),
            [&](const Value &r) {
                if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                    return;
                if (const Value *block = r.items.at(2).field(headerName.constData()))
                    headerBlock = block->text;
            });
    m_quietTransfers = false;
    if (!headerRead)
        return false;

    QFile file(m_localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(WriteFailed, QStringLiteral("Cannot write %1").arg(m_localFile));
    m_sinkFile = &file;
    m_sinkSection = section.toLatin1().toUpper();
    m_sinkEncoding = imapHeaderValue(headerBlock, "Content-Transfer-Encoding");
    m_sinkSeen = false;
    const QByteArray itemName = "BODY[" + section.toLatin1() + ']';
    bool answered = false;
    const bool ok = run(
        command("FETCH " + m_messageSet.toLatin1() + " (BODY.PEEK[" + section.toLatin1() + "])"), [&](const Value &r) {
            if (r.items.size() < 3 || !r.items.at(1).isAtom("FETCH") || r.items.at(2).kind != Value::List)
                return;
            const Value *content = r.items.at(2).field(itemName.constData());
            if (!content)
                return;
            answered = true;
            // A short content may come as a quoted string instead of a literal.
            if (!m_sinkSeen && content->kind == Value::String) {
                MailTransferDecoder decoder(m_sinkEncoding);
                file.write(decoder.step(content->text) + decoder.finish());
                m_sinkSeen = true;
            }
        });
    m_sinkFile = nullptr;
    m_sinkSection.clear();
    file.close();
    if (!ok)
        return false;
    if (!answered)
        return fail(ServerRefused, QStringLiteral("The server sent no content for %1").arg(section));
    return true;
}

bool IMAPClient::fetchMessageText()
{
    return fetchBodySection(QStringLiteral("TEXT"), QStringLiteral("HEADER"));
}

bool IMAPClient::fetchMessagePart(const QString &partID)
{
    if (!isIMAPPartID(partID))
        return fail(InvalidArgument, QStringLiteral("Invalid part: %1").arg(partID.left(40)));
    return fetchBodySection(partID, partID + QStringLiteral(".MIME"));
}

bool IMAPClient::searchMessages(const QByteArray &criteria)
{
    m_infos.clear();
    bool ascii = true;
    for (const char c : criteria) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    QStringList matches;
    const bool ok
        = run(command(ascii ? "SEARCH " + criteria : "SEARCH CHARSET UTF-8 " + criteria), [&](const Value &r) {
              if (r.items.isEmpty() || !r.items.at(0).isAtom("SEARCH"))
                  return;
              for (qsizetype i = 1; i < r.items.size(); ++i)
                  matches << r.items.at(i).string();
          });
    if (ok && !matches.isEmpty())
        m_infos.append(InfoEntry { matches.join(QLatin1Char(',')), {}, {}, {}, {} });
    return ok;
}

bool IMAPClient::addMessageFlags(const QString &flags)
{
    if (!checkMessageSet())
        return false;
    for (const QChar c : flags) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('"'))
            return fail(InvalidArgument, QStringLiteral("Invalid flags"));
    }
    return run(command("STORE " + m_messageSet.toLatin1() + " +FLAGS (" + flags.toLatin1() + ")"), nullptr);
}

bool IMAPClient::sendCommand(const QByteArray &commandText)
{
    return run(commandText, nullptr);
}

} // namespace platform
