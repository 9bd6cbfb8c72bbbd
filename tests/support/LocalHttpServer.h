#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace testsupport {

struct HttpRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    // Decoded when it came chunked; the sizes of its chunks, in order, then.
    QByteArray body;
    QList<qsizetype> chunkSizes;

    QByteArray header(const QByteArray &name) const;
    QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Decoded when it came chunked; the sizes of its chunks, in order, then.
    QByteArray body;
    QList<qsizetype> chunkSizes;
    // Sends the head and this many body bytes, then drops the connection (a broken transfer).
    qsizetype truncateAfter = -1;
    // Drops the connection without a byte of answer, after the whole request was read (a service
    // that acted on the request and then lost its connection).
    bool dropWithoutAnswer = false;
};

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving from a thread of its own.
// One request per connection. Handlers run on the server's thread. Responses can be held back
// and released by the test, so that it decides when each request ends.
class LocalHttpServer
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &pathAndQuery) const;

    // Handlers by exact path (without the query); everything else gets the fallback, which
    // answers 404 with a short text unless set.
    void route(const QByteArray &path, Handler handler);
    void setFallback(Handler handler);

    // While holding, answers wait until released, oldest first.
    void setHoldResponses(bool hold);
    // Holds only the answers to the requests the predicate picks; an empty one holds none.
    void holdResponsesTo(std::function<bool(const HttpRequest &)> which);
    int heldCount() const;
    void releaseOne();
    void releaseAll();

    // Every complete request received so far, in arrival order.
    QList<HttpRequest> requests() const;
    int requestCount() const;
    // Connections the server saw closed by the client before it answered.
    int abandonedCount() const;
    // Requests that repeat, byte for byte (method, target, fields and body), a request whose
    // answer never reached the client: a client that sends a request again after a dropped
    // connection. One action is one request.
    int resentCount() const;

    static HttpResponse text(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
    quint16 m_port = 0;
};

} // namespace testsupport
