/*
 * Sends POP3 commands through a MailTransport and parses the answers into counts, identifiers,
 * sizes and header blocks. Connecting and each query first clear the client's own error texts, so
 * that an old failure cannot hide a newer one from the transport. Calls about one message need
 * m_messageNumber set to at least 1 beforehand. Both retrieving calls replace m_headers, while the
 * transport's progress and trail come back through the virtual events.
 */
#include "POP3Client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace platform {

namespace {

// The second word of a "+OK a b" answer.
QByteArray pop3AnswerField(const QByteArray &answer, int index)
{
    // Runs of spaces and the line ending are dropped first, so "+OK 3 1200" has 3 at index 1 and
    // 1200 at index 2.
    const QList<QByteArray> fields = answer.simplified().split(' ');
    return index < fields.size() ? fields.at(index) : QByteArray();
}

// A message's header block: its lines up to the first empty one, which ends a line in CRLF or,
// from a server that sends bare line feeds, in LF alone.
QByteArray pop3HeaderBlock(const QByteArray &message)
{
    qsizetype at = 0;
    while (at < message.size()) {
        const qsizetype end = message.indexOf('\n', at);
        const qsizetype next = end < 0 ? message.size() : end + 1;
        const QByteArrayView line(message.constData() + at, next - at);
        // The line is compared with its ending, and the empty line itself is left out: "A:
        // b\r\n\r\nText" gives the first 6 bytes.
        if (line == "\r\n" || line == "\n")
            return message.left(at);
        at = next;
    }
    return message;
}

} // namespace

POP3Client::POP3Client()
    : m_transport(MailTransport::Protocol::POP3)
{
    // The handlers hold this object's address, so they rely on the client not being copied or
    // moved.
    m_transport.trailHandler
        = [this](int direction, const QByteArray &line) { onPITrail(direction, QString::fromUtf8(line)); };
    m_transport.startTransferHandler = [this] { onStartTransfer(1); };
    m_transport.transferHandler = [this](qint64 received) { onTransfer(1, received); };
}

POP3Client::~POP3Client() = default;

bool POP3Client::fail(const QString &reason)
{
    m_ownError = reason;
    m_ownReason = reason;
    return false;
}

QString POP3Client::lastError() const
{
    // An own error comes first, as the transport knows nothing of a failure found here, such as a
    // malformed answer.
    return m_ownError.isEmpty() ? m_transport.lastError() : m_ownError;
}

QString POP3Client::lastReason() const
{
    return m_ownReason.isEmpty() ? m_transport.lastReason() : m_ownReason;
}

bool POP3Client::connect()
{
    m_ownError.clear();
    m_ownReason.clear();
    return m_transport.connect();
}

void POP3Client::disconnect()
{
    m_transport.disconnect();
}

void POP3Client::doEvents()
{
    QCoreApplication::processEvents();
}

int POP3Client::messageCount()
{
    m_ownError.clear();
    m_ownReason.clear();
    QByteArray answer;
    if (!m_transport.command("STAT", false, &answer))
        return -1;
    bool ok = false;
    const int count = pop3AnswerField(answer, 1).toInt(&ok);
    // An answer without a number gives an empty field, which toInt() refuses; an empty mailbox is
    // a valid 0.
    if (!ok || count < 0) {
        fail(QStringLiteral("Malformed STAT answer: %1").arg(QString::fromUtf8(answer.left(80))));
        return -1;
    }
    return count;
}

QString POP3Client::messageUID()
{
    m_ownError.clear();
    m_ownReason.clear();
    if (m_messageNumber < 1)
        return {};
    QByteArray answer;
    if (!m_transport.command("UIDL " + QByteArray::number(m_messageNumber), false, &answer))
        return {};
    return QString::fromLatin1(pop3AnswerField(answer, 2));
}

qint64 POP3Client::messageSize()
{
    m_ownError.clear();
    m_ownReason.clear();
    if (m_messageNumber < 1)
        return -1;
    QByteArray answer;
    if (!m_transport.command("LIST " + QByteArray::number(m_messageNumber), false, &answer))
        return -1;
    bool ok = false;
    const qint64 size = pop3AnswerField(answer, 2).toLongLong(&ok);
    // A failed conversion yields 0, so ok is checked to tell it from a real size of 0.
    return ok && size >= 0 ? size : -1;
}

bool POP3Client::retrieveHeaders()
{
    m_ownError.clear();
    m_ownReason.clear();
    m_headers.clear();
    if (m_messageNumber < 1)
        return fail(QStringLiteral("No current message"));
    QByteArray body;
    if (!m_transport.command("TOP " + QByteArray::number(m_messageNumber) + " 0", true, nullptr, &body))
        return false;
    m_headers = pop3HeaderBlock(body);
    return true;
}

bool POP3Client::retrieve()
{
    m_ownError.clear();
    m_ownReason.clear();
    m_headers.clear();
    if (m_messageNumber < 1)
        return fail(QStringLiteral("No current message"));
    if (m_localFile.isEmpty())
        return fail(QStringLiteral("No local file"));
    // The message goes to the local file rather than into a byte array, so its headers are read
    // back from there.
    if (!m_transport.command("RETR " + QByteArray::number(m_messageNumber), true, nullptr, nullptr, m_localFile))
        return false;
    // The header block is the start of the file, up to its first empty line.
    QFile file(m_localFile);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray head;
        // Bounds the memory used when no empty line turns up: reading stops once 1 MiB is held,
        // and a line over 64 KiB arrives in pieces.
        while (!file.atEnd() && head.size() < 1024 * 1024) {
            const QByteArray line = file.readLine(64 * 1024);
            if (line == "\r\n" || line == "\n")
                break;
            head += line;
        }
        m_headers = head;
    }
    return true;
}

bool POP3Client::listMessageUIDs()
{
    m_ownError.clear();
    m_ownReason.clear();
    QByteArray body;
    if (!m_transport.command("UIDL", true, nullptr, &body))
        return false;
    for (const QByteArray &line : body.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Skips the empty piece that split() leaves after the last line feed.
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const int number = fields.at(0).toInt(&ok);
        if (ok && number > 0)
            onMessageList(number, QString::fromLatin1(fields.at(1)), 0);
    }
    return true;
}

} // namespace platform
