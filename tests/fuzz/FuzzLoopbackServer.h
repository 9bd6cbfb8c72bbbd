// A loopback HTTP peer for the targets that feed a client's reading of an answer: it reads each
// connection's request head and hands the socket on once the head is complete (once a
// connection); what is sent back is the target's. Needs QtNetwork.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>

namespace orviofuzz {

class LoopbackHTTPPeer
{
public:
    using HeadReceived = std::function<void(QTcpSocket *socket)>;

    explicit LoopbackHTTPPeer(HeadReceived headReceived)
        : m_headReceived(std::move(headReceived))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
                    socket->setProperty("received", received);
                    if (socket->property("answered").toBool() || !received.contains("\r\n\r\n"))
                        return;
                    socket->setProperty("answered", true);
                    m_headReceived(socket);
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    HeadReceived m_headReceived;
};

// The answer a stand-in sends for an input: one that starts like a status line as it stands,
// anything else as the body of a "200 OK" of the given type that closes the connection.
inline QByteArray httpAnswerFor(const QByteArray &input, const QByteArray &type)
{
    if (input.startsWith("HTTP/"))
        return input;
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(input.size())
        + "\r\nConnection: close\r\n\r\n" + input;
}

// A stand-in that answers every request with the current answer and closes.
class AnsweringHTTPPeer
{
public:
    quint16 port() const { return m_peer.port(); }
    void setAnswer(const QByteArray &answer) { m_answer = answer; }

private:
    QByteArray m_answer;
    LoopbackHTTPPeer m_peer { [this](QTcpSocket *socket) {
        socket->write(m_answer);
        socket->disconnectFromHost();
    } };
};

// Serves events until done() holds or the time is up; a peer that never answers ends the wait.
inline void spinUntil(const std::function<bool()> &done, int ms = 2000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace orviofuzz
