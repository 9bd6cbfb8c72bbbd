/*
 * Serves canned HTTP answers to tests from a worker object living on its own thread. Bytes read
 * from a connection gather in a buffer until they form a whole request, which is recorded, given
 * to a handler chosen by path, and then answered or put in a queue until the test releases it. The
 * test's thread reaches the routes, records and queue under one mutex, while the server and its
 * sockets are touched only on the worker's thread, through blocking calls. Because those calls
 * block, a handler must not release answers or destroy the server: it would wait for its own
 * thread.
 */
#include "LocalHttpServer.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace testsupport {
namespace {

// The head limit applies while the blank line ending the head has not arrived; the body limit
// holds for both announced lengths and chunked bodies.
constexpr qsizetype MaxHeadSize = 64 * 1024;
constexpr qint64 MaxBodySize = 64 * 1024 * 1024;

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 399:
        return "Unassigned";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Gives the first field of that name, whatever its case. A missing field and an empty one look the
// same to the caller.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponse LocalHttpServer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    response.headers.append({ "Content-Type", contentType });
    return response;
}

// The mutex guards the public data below. m_server and m_sockets need no lock, as they are used
// only in code that runs on m_thread.
class LocalHttpServer::Worker : public QObject
{
public:
    Worker()
    {
        m_thread.setObjectName(QStringLiteral("LocalHttpServer"));
        // After the move, calls invoked on this object run in m_thread's event loop.
        moveToThread(&m_thread);
        m_thread.start();
    }

    ~Worker() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Open connections are closed before the server that parents them goes: a socket
                // dying inside the server's destructor would still signal its handlers.
                for (auto &socket : m_sockets) {
                    if (!socket)
                        continue;
                    // Without this, deleting the socket would run the disconnected handler, which
                    // removes entries from the very list this loop walks and may count an
                    // abandoned connection.
                    socket->disconnect(this);
                    delete socket.data();
                }
                m_sockets.clear();
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        // The thread must have ended before m_thread is destroyed; destroying a running QThread
        // aborts the program.
        m_thread.wait();
    }

    quint16 listen()
    {
        quint16 port = 0;
        QMetaObject::invokeMethod(
            this,
            [this, &port] {
                // Created inside the call so that the server, and the sockets it hands out, belong
                // to the worker's thread.
                m_server = new QTcpServer;
                QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
                // If listening fails the port stays 0, which isListening() reports as false.
                if (m_server->listen(QHostAddress(QHostAddress::LocalHost), 0))
                    port = m_server->serverPort();
            },
            Qt::BlockingQueuedConnection);
        return port;
    }

    mutable QMutex mutex;
    QHash<QByteArray, Handler> routes;
    Handler fallback;
    bool hold = false;
    std::function<bool(const HttpRequest &)> holdWhich;
    QList<HttpRequest> received;
    int abandoned = 0;
    int resent = 0;
    // Requests whose answer was dropped, as fingerprints.
    QSet<QByteArray> unanswered;

    // Field names are lowered but their order and values are kept: "Host: a" and "host: a" match,
    // while the same fields in another order do not.
    static QByteArray fingerprint(const HttpRequest &request)
    {
        QByteArray print = request.method + ' ' + request.target + '\n';
        for (const auto &field : request.headers)
            print += field.first.toLower() + ':' + field.second + '\n';
        return print + '\n' + request.body;
    }

    struct Held
    {
        // Turns null when the socket is deleted, so a late release cannot touch a dead connection.
        QPointer<QTcpSocket> socket;
        HttpResponse response;
    };
    QList<Held> held;

    void release(int count)
    {
        // Blocks until the answers have been handed to their sockets, so heldCount() is already
        // lower when the caller goes on.
        QMetaObject::invokeMethod(
            this,
            [this, count] {
                for (int i = 0; i < count; ++i) {
                    Held next;
                    {
                        // The lock ends before send(): aborting a socket there can run the
                        // disconnected handler at once, and that handler takes this same mutex,
                        // which is not recursive.
                        QMutexLocker lock(&mutex);
                        if (held.isEmpty())
                            return;
                        next = held.takeFirst();
                    }
                    if (next.socket)
                        send(next.socket, next.response);
                }
            },
            Qt::BlockingQueuedConnection);
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting connections, so all are taken.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_sockets.append(socket);
            // Buffer and flag are shared by the connection's handlers and live as long as they do.
            auto buffer = std::make_shared<QByteArray>();
            auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
                // Bytes after the first request are read and dropped, which keeps it to one
                // request per connection.
                if (*answered) {
                    socket->readAll();
                    return;
                }
                buffer->append(socket->readAll());
                parse(socket, *buffer, *answered);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket, answered] {
                {
                    QMutexLocker lock(&mutex);
                    const auto before = held.size();
                    held.removeIf([socket](const Held &h) { return h.socket == socket; });
                    // Counts a client that left before its request was complete or refused, or
                    // while its answer was held. A released answer is already off the list, so a
                    // later close is not counted.
                    if (!*answered || held.size() != before)
                        ++abandoned;
                }
                m_sockets.removeOne(socket);
                // Deletion is put off because this runs inside a signal of the socket itself.
                socket->deleteLater();
            });
        }
    }

    // Runs again from the start of the buffer after each read and takes nothing out of it. A
    // return that leaves answered false means that more bytes are awaited.
    void parse(QTcpSocket *socket, QByteArray &buffer, bool &answered)
    {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > MaxHeadSize)
                refuse(socket, answered, 400);
            return;
        }
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            refuse(socket, answered, 400);
            return;
        }
        HttpRequest request;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon and one with nothing before it.
            if (colon <= 0) {
                refuse(socket, answered, 400);
                return;
            }
            request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        const QByteArray transfer = request.header("Transfer-Encoding");
        // Chunked is looked at before Content-Length, so the length is ignored when both are sent.
        if (transfer.compare("chunked", Qt::CaseInsensitive) == 0) {
            switch (dechunk(buffer.mid(headEnd + 4), request)) {
            case Dechunked::Incomplete:
                return;
            case Dechunked::Malformed:
                refuse(socket, answered, 400);
                return;
            case Dechunked::Complete:
                answer(socket, request, answered);
                return;
            }
        }
        if (!transfer.isEmpty()) {
            refuse(socket, answered, 501);
            return;
        }
        // Without a Content-Length the body is empty, and the request is complete as soon as its
        // head is.
        qint64 length = 0;
        if (!request.header("Content-Length").isEmpty()) {
            bool ok = false;
            length = request.header("Content-Length").toLongLong(&ok);
            // Checked before waiting for the body, so an oversized request is refused without
            // being collected.
            if (!ok || length < 0 || length > MaxBodySize) {
                refuse(socket, answered, 413);
                return;
            }
        }
        if (buffer.size() - (headEnd + 4) < length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        answer(socket, request, answered);
    }

    enum class Dechunked { Incomplete, Malformed, Complete };

    // The body of a chunked request, when all of it is there; trailer fields are skipped.
    static Dechunked dechunk(const QByteArray &data, HttpRequest &request)
    {
        // Example: "4\r\nWiki\r\n0\r\n\r\n" reads size 4 and moves to 3, takes "Wiki" and moves on
        // by 6 to 9, reads size 0 and moves to 12, where the empty line ends it. The request gets
        // the body "Wiki" and the sizes {4}. It is filled in only on Complete, so an early return
        // leaves no partial body.
        QByteArray body;
        QList<qsizetype> sizes;
        qsizetype at = 0;
        for (;;) {
            const qsizetype lineEnd = data.indexOf("\r\n", at);
            if (lineEnd < 0)
                return data.size() - at > 1024 ? Dechunked::Malformed : Dechunked::Incomplete;
            QByteArray line = data.mid(at, lineEnd - at);
            // A chunk extension, from the semicolon on, is ignored.
            if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                line.truncate(semicolon);
            bool ok = false;
            // At most eight hex digits are accepted, so the size stays below 2^32 and the sum in
            // the next check cannot overflow. An empty line fails the conversion.
            const qint64 size = line.trimmed().size() <= 8 ? line.trimmed().toLongLong(&ok, 16) : -1;
            if (!ok || size < 0 || body.size() + size > MaxBodySize)
                return Dechunked::Malformed;
            at = lineEnd + 2;
            if (size == 0) {
                // Trailer fields up to an empty line.
                for (;;) {
                    const qsizetype end = data.indexOf("\r\n", at);
                    if (end < 0)
                        return Dechunked::Incomplete;
                    // A line that ends where it starts is the empty one closing the trailer.
                    const bool last = end == at;
                    at = end + 2;
                    if (last) {
                        request.body = body;
                        request.chunkSizes = sizes;
                        return Dechunked::Complete;
                    }
                }
            }
            // The two extra bytes are the line break after the data; the chunk is not taken until
            // that has come too.
            if (data.size() - at < size + 2)
                return Dechunked::Incomplete;
            if (data.mid(at + size, 2) != "\r\n")
                return Dechunked::Malformed;
            body += data.mid(at, size);
            sizes.append(qsizetype(size));
            at += size + 2;
        }
    }

    void answer(QTcpSocket *socket, const HttpRequest &request, bool &answered)
    {
        answered = true;

        Handler handler;
        bool holdIt;
        {
            // The lock is let go before the handler runs, so a handler may call requests() or
            // route(). The holdWhich predicate runs under the lock and must not call methods that
            // take it.
            QMutexLocker lock(&mutex);
            received.append(request);
            // Looked up before this request's own fingerprint can be added, so a first sending
            // never counts as a repeat.
            if (unanswered.contains(fingerprint(request)))
                ++resent;
            handler = routes.value(request.path(), fallback);
            // Settled before the handler runs; a handler that changes holding affects later
            // requests only.
            holdIt = hold || (holdWhich && holdWhich(request));
        }
        HttpResponse response = handler ? handler(request) : text(404, "No such page\n");
        // A cut-off answer counts as unanswered just like a dropped one.
        if (response.dropWithoutAnswer || response.truncateAfter >= 0) {
            QMutexLocker lock(&mutex);
            unanswered.insert(fingerprint(request));
        }
        if (holdIt) {
            QMutexLocker lock(&mutex);
            // The response is already made; a drop or cut it asks for takes place at its release.
            held.append({ QPointer<QTcpSocket>(socket), response });
            return;
        }
        send(socket, response);
    }

    // Refused input reaches no handler, is not held and does not appear in requests().
    void refuse(QTcpSocket *socket, bool &answered, int status)
    {
        answered = true;
        send(socket, text(status, reasonFor(status) + "\n"));
    }

    void send(QTcpSocket *socket, const HttpResponse &response)
    {
        // The client may have left while its answer was held.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (response.dropWithoutAnswer) {
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonFor(response.status) + "\r\n";
        bool hasLength = false;
        for (const auto &h : response.headers) {
            head += h.first + ": " + h.second + "\r\n";
            // A length set by the handler is kept, so a test can announce one that differs from
            // the body.
            hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        }
        if (!hasLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // The head still announces the full length: with a 10-byte body and truncateAfter 4, the
        // client is promised 10 bytes and gets at most 4. Zero sends the head alone.
        if (response.truncateAfter >= 0) {
            socket->write(response.body.left(response.truncateAfter));
            // abort() throws away unsent data, so the bytes are pushed out first.
            socket->flush();
            socket->abort();
            return;
        }
        socket->write(response.body);
        // Unlike abort(), this closes only after the pending data has been written.
        socket->disconnectFromHost();
    }

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

LocalHttpServer::LocalHttpServer()
    : m_worker(std::make_unique<Worker>())
{
    m_port = m_worker->listen();
}

// Defined here because the unique_ptr needs the complete Worker type to delete it.
LocalHttpServer::~LocalHttpServer() = default;

QUrl LocalHttpServer::url(const QString &pathAndQuery) const
{
    // The text is appended right after the port, so it should begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

void LocalHttpServer::route(const QByteArray &path, Handler handler)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->routes.insert(path, std::move(handler));
}

void LocalHttpServer::setFallback(Handler handler)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->fallback = std::move(handler);
}

void LocalHttpServer::setHoldResponses(bool hold)
{
    // Turning holding off does not send what is already held; that takes a release.
    QMutexLocker lock(&m_worker->mutex);
    m_worker->hold = hold;
}

void LocalHttpServer::holdResponsesTo(std::function<bool(const HttpRequest &)> which)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->holdWhich = std::move(which);
}

int LocalHttpServer::heldCount() const
{
    QMutexLocker lock(&m_worker->mutex);
    return int(m_worker->held.size());
}

void LocalHttpServer::releaseOne()
{
    m_worker->release(1);
}

void LocalHttpServer::releaseAll()
{
    // The loop ends when the queue is empty, so the large count just means all of them.
    m_worker->release(INT_MAX);
}

QList<HttpRequest> LocalHttpServer::requests() const
{
    // Returns a copy taken under the lock, which later requests do not change.
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->received;
}

int LocalHttpServer::requestCount() const
{
    QMutexLocker lock(&m_worker->mutex);
    return int(m_worker->received.size());
}

int LocalHttpServer::resentCount() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->resent;
}

int LocalHttpServer::abandonedCount() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->abandoned;
}

} // namespace testsupport
