// Mail servers answer the POP3 client. The input is a server's side of a session: pieces split at
// NUL bytes, the first the greeting, each later one the answer to the next line the client sends
// (the capability list, the log-in, STAT, UIDL, LIST, TOP, RETR, UIDL of all). The stand-in runs on
// a thread of its own and closes the connection when the pieces run out or the client stays
// silent after a piece. The client reads status lines and multi-line answers and keeps a
// message's header block. A malformed session must end in failures, never a crash, a hang, or a
// header block that runs past the message's first empty line.
#include "FuzzSupport.h"
#include "ScriptedSessionServer.h"

#include "platform/mail/POP3Client.h"

#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace {

// Answers each line the client sends with the next piece; closes when they run out or the client
// stays silent after one.
void pop3FuzzServe(QTcpSocket *socket, const QList<QByteArray> &pieces)
{
    auto *idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(25);
    QObject::connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto at = std::make_shared<qsizetype>(0);
    auto next = [socket, idle, pieces, at] {
        if (*at >= pieces.size()) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(pieces.at((*at)++));
        idle->start();
    };
    auto line = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, line, next] {
        *line += socket->readAll();
        for (qsizetype end; (end = line->indexOf('\n')) >= 0;) {
            line->remove(0, end + 1);
            next();
        }
    });
    next();
}

// No empty line: the header block ends before the first one.
bool pop3FuzzHeaderBlockEnds(const QByteArray &headers)
{
    return !headers.contains("\n\n") && !headers.contains("\n\r\n") && !headers.startsWith("\r\n")
        && !headers.startsWith('\n');
}

} // namespace

// Each input is a loopback session, and random bytes mostly stall it until the stand-in gives up:
// few pseudo-random inputs in the ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 40;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static orviofuzz::ScriptedSessionServer server(pop3FuzzServe);
    static const QString messageFile = orviofuzz::homeFolder() + QStringLiteral("/message.eml");
    server.setScript(orviofuzz::bytes(data, size).split('\0'));

    platform::POP3Client client;
    client.setMailServer(QStringLiteral("127.0.0.1"));
    client.setMailPort(server.port());
    client.setUser(QStringLiteral("reader"));
    client.setPassword(QStringLiteral("secret"));
    client.setSSLStartMode(3);
    if (!client.connect())
        return 0;
    (void)client.messageCount();
    client.setMessageNumber(1);
    (void)client.messageUID();
    (void)client.messageSize();
    if (client.retrieveHeaders() && !pop3FuzzHeaderBlockEnds(client.messageHeaders()))
        __builtin_trap();
    client.setLocalFile(messageFile);
    if (client.retrieve() && !pop3FuzzHeaderBlockEnds(client.messageHeaders()))
        __builtin_trap();
    (void)client.listMessageUIDs();
    client.disconnect();
    orviofuzz::endInput();
    return 0;
}
