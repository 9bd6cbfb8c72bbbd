#pragma once

// A loopback server for the session fuzzers: it lives on a thread of its own (the client blocks
// its thread while it waits for an answer) and hands each connection, with the current input's
// pieces, to the fuzzer's own way of answering.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <functional>
#include <utility>

namespace orviofuzz {

class ScriptedSessionServer : public QObject
{
public:
    using Serve = std::function<void(QTcpSocket *socket, const QList<QByteArray> &pieces)>;

    explicit ScriptedSessionServer(Serve serve)
        : m_serve(std::move(serve))
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(this, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~ScriptedSessionServer() override
    {
        QMetaObject::invokeMethod(this, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    void setScript(const QList<QByteArray> &pieces)
    {
        QMutexLocker lock(&m_mutex);
        m_script = pieces;
    }

private:
    void listen()
    {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                QList<QByteArray> pieces;
                {
                    QMutexLocker lock(&m_mutex);
                    pieces = m_script;
                }
                m_serve(socket, pieces);
            }
        });
    }

    Serve m_serve;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    QMutex m_mutex;
    QList<QByteArray> m_script;
};

} // namespace orviofuzz
