// Mail servers answer the IMAP client. The input is a server's side of a session: pieces split at
// NUL bytes, the first the greeting, each later one the answer to the next line the client sends:
// LOGIN, LIST, SELECT, UID FETCH of the message infos, FETCH of a header, of a text (its header,
// then its content to a file), of a part (its MIME header, then its content), a SEARCH with a
// literal (the go-ahead, then the answer) and a STORE. The stand-in runs on a thread of its own;
// when a piece does not end the command it answers (no tagged response, no go-ahead) it closes
// the connection, and it closes once the pieces run out, so the client never waits on it. The
// client reads lines and "{n}" literals, keeps or decodes them, and hands the responses to the
// commands' readers. A malformed session must end in failures, never a crash or a hang.
#include "FuzzSupport.h"
#include "ScriptedSessionServer.h"

#include "platform/mail/IMAPClient.h"

#include <QtNetwork/QTcpSocket>

namespace {

// "{n}" at the end of a line, as the client reads it: n, else -1.
qint64 imapFuzzTrailingLiteral(const QByteArray &line)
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

// Whether the text holds a whole response that ends the client's wait: the tagged one, a
// go-ahead, or (no tag: the greeting) any response.
bool imapFuzzAnswers(const QByteArray &text, const QByteArray &tag)
{
    qsizetype at = 0;
    for (;;) {
        QByteArray first;
        bool firstLine = true;
        for (;;) {
            const qsizetype end = text.indexOf("\r\n", at);
            if (end < 0)
                return false;
            const QByteArray line = text.mid(at, end - at);
            if (firstLine)
                first = line;
            firstLine = false;
            at = end + 2;
            const qint64 n = imapFuzzTrailingLiteral(line);
            if (n < 0)
                break;
            if (n > text.size() - at)
                return false;
            at += qsizetype(n);
        }
        if (tag.isEmpty() || first.startsWith('+') || first.startsWith(tag + ' '))
            return true;
    }
}

// A command line's tag ("A" and four digits), else empty (a literal's octets).
QByteArray imapFuzzTag(const QByteArray &line)
{
    if (line.size() < 6 || line.at(0) != 'A' || line.at(5) != ' ')
        return {};
    for (int i = 1; i < 5; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return {};
    }
    return line.left(5);
}

// Answers each line the client sends with the next piece; closes when they run out or a piece
// does not finish the command it answers.
void imapFuzzServe(QTcpSocket *socket, const QList<QByteArray> &pieces)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    struct Session
    {
        QList<QByteArray> pieces;
        qsizetype next = 0;
        QByteArray received;
        QByteArray tag;
    };
    auto session = std::make_shared<Session>();
    session->pieces = pieces;
    auto answer = [socket, session] {
        if (session->next >= session->pieces.size()) {
            socket->disconnectFromHost();
            return;
        }
        const QByteArray piece = session->pieces.at(session->next++);
        socket->write(piece);
        if (!imapFuzzAnswers(piece, session->tag))
            socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, session, answer] {
        session->received += socket->readAll();
        for (qsizetype end; (end = session->received.indexOf("\r\n")) >= 0;) {
            const QByteArray line = session->received.left(end);
            session->received.remove(0, end + 2);
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            if (const QByteArray tag = imapFuzzTag(line); !tag.isEmpty())
                session->tag = tag;
            answer();
        }
    });
    answer();
}

} // namespace

// Each input is a loopback session: few pseudo-random inputs in the ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 40;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static orviofuzz::ScriptedSessionServer server(imapFuzzServe);
    static const QString contentFile = orviofuzz::homeFolder() + QStringLiteral("/content.bin");
    server.setScript(orviofuzz::bytes(data, size).split('\0'));

    platform::IMAPClient client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(server.port());
    client.setUser(QStringLiteral("reader"));
    client.setPassword(QStringLiteral("secret"));
    client.setSSLStartMode(3);
    // Only a backstop: the stand-in closes whenever the client would wait on it.
    client.setIdleTimeout(std::chrono::milliseconds(3000));
    if (!client.connect()) {
        if (client.connected())
            __builtin_trap();
        orviofuzz::endInput();
        return 0;
    }
    client.setMailbox(QStringLiteral("*"));
    if (client.listMailboxes()) {
        for (int i = 0; i < client.mailboxListCount(); ++i) {
            (void)client.mailboxListName(i);
            (void)client.mailboxListFlags(i);
            (void)client.mailboxListSeparator(i);
        }
    }
    client.setMailbox(QStringLiteral("INBOX"));
    (void)client.selectMailbox();
    (void)client.messageCount();
    client.setUIDMode(true);
    client.setMessageSet(QStringLiteral("1:*"));
    if (client.fetchMessageInfo()) {
        for (int i = 0; i < client.messageInfoCount(); ++i) {
            if (client.messageInfoMessageId(i).isEmpty())
                __builtin_trap();
            (void)client.messageInfoFlags(i);
            (void)client.messageInfoDate(i);
            (void)client.messageInfoFrom(i);
            (void)client.messageInfoSubject(i);
        }
    }
    client.setUIDMode(false);
    client.setMessageSet(QStringLiteral("1"));
    (void)client.fetchMessageHeaders();
    client.setLocalFile(contentFile);
    (void)client.fetchMessageText();
    (void)client.fetchMessagePart(QStringLiteral("1.2"));
    (void)client.searchMessages("SUBJECT {4}\r\nnote");
    (void)client.addMessageFlags(QStringLiteral("\\Seen"));
    client.disconnect();
    orviofuzz::endInput();
    return 0;
}
