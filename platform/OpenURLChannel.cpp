/*
 * Implements both ends of a short exchange over a local socket. sendToRunningInstance writes its
 * URLs and an empty line, then collects one answer per URL; on the other side listen lets
 * connections in, and readRequest takes complete lines as they arrive and asks the handler about
 * each. m_pending holds the unread bytes and URL count of each connection, and readRequest ignores
 * a socket that has no entry there.
 */
#include "OpenURLChannel.h"

#include "StandardPaths.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

namespace platform {

OpenURLChannel::OpenURLChannel(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{ }

OpenURLChannel::~OpenURLChannel()
{
    if (m_server)
        m_server->close();
}

QString OpenURLChannel::defaultSocketPath()
{
    return StandardPaths::temporaryDirectory() + QStringLiteral("/open-url.socket");
}

bool OpenURLChannel::isListening() const
{
    return m_server && m_server->isListening();
}

bool OpenURLChannel::listen(const QString &socketPath)
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // Must be set before listening, as the access rights are applied when the socket is
        // created.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &OpenURLChannel::acceptConnections);
    }
    // Listening would take the socket over from an instance that answers there.
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    if (probe.waitForConnected(1000)) {
        probe.disconnectFromServer();
        m_errorString = QStringLiteral("Another instance listens at %1.").arg(socketPath);
        return false;
    }
    // Nobody answers: a file there was left by an instance that ended without closing it.
    if (QFileInfo::exists(socketPath))
        QLocalServer::removeServer(socketPath);
    if (m_server->listen(socketPath))
        return true;
    m_errorString = m_server->errorString();
    return false;
}

void OpenURLChannel::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // The entry must exist before any read, or readRequest would ignore the socket.
        m_pending.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before the signal was connected would not be announced again.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void OpenURLChannel::readRequest(QLocalSocket *socket)
{
    auto found = m_pending.find(socket);
    if (found == m_pending.end())
        return;
    found->buffer += socket->readAll();
    QByteArray answers;
    bool finished = false;
    qsizetype end;
    while (!finished && (end = found->buffer.indexOf('\n')) >= 0) {
        const QByteArray line = found->buffer.left(end);
        found->buffer.remove(0, end + 1);
        // The empty line is tested first and so is not counted. With a limit of 256, the 257th URL
        // ends the request without an answer.
        if (line.isEmpty() || ++found->received > MaxURLsPerConnection) {
            finished = true;
            // A count of zero means the empty line came first, so the request held no URL.
            if (line.isEmpty() && found->received == 0 && m_activationHandler) {
                m_activationHandler();
                found = m_pending.find(socket);
                if (found == m_pending.end())
                    return;
            }
            break;
        }
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        bool taken = false;
        if (url.isValid() && !url.isRelative() && m_handler)
            taken = m_handler(url);
        // A refused or invalid URL still gets its line, because the sender matches answers to URLs
        // by position.
        answers += taken ? "1\n" : "0\n";
        // The handler may have run a nested event loop in which the peer left.
        found = m_pending.find(socket);
        if (found == m_pending.end())
            return;
    }
    if (!answers.isEmpty())
        socket->write(answers);
    // What remains in the buffer is an unfinished line, so this bounds what a peer can make it
    // hold without sending a line end.
    if (finished || found->buffer.size() > MaxLineLength) {
        m_pending.remove(socket);
        socket->disconnectFromServer();
    }
}

std::optional<QList<bool>> OpenURLChannel::sendToRunningInstance(
    const QList<QUrl> &urls, const QString &socketPath, int timeoutMs)
{
    // One deadline covers connecting and all the reads, so the time-out is for the whole exchange.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    QByteArray request;
    for (const QUrl &url : urls)
        request += url.toEncoded() + '\n';
    // With no URLs this is the entire request, and the function returns an empty list without
    // waiting for an answer.
    request += '\n';
    socket.write(request);
    socket.flush();

    QList<bool> answers;
    QByteArray buffer;
    while (answers.size() < urls.size()) {
        qsizetype end;
        while (answers.size() < urls.size() && (end = buffer.indexOf('\n')) >= 0) {
            answers << (buffer.left(end) == "1");
            buffer.remove(0, end + 1);
        }
        if (answers.size() == urls.size() || deadline.hasExpired())
            break;
        // Waits only when nothing is buffered, since waitForReadyRead waits for new data.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        buffer += socket.readAll();
    }
    // Pads the list to one answer per URL: three URLs with one "1" received give true, false,
    // false.
    while (answers.size() < urls.size())
        answers << false;
    socket.disconnectFromServer();
    return answers;
}

} // namespace platform
