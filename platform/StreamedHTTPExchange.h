#pragma once

#include "HTTPURLResponse.h"
#include "URLConnection.h"
#include "URLRequest.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkProxy>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QTcpSocket;

namespace platform {

// One HTTP/1.1 exchange over a connection of its own, sent exactly once: a connection that drops
// before the answer ends the exchange with a failure, never with the request sent again (the
// network access layer re-sends such requests, POSTs included). A body stream of known length goes
// with that "Content-Length", one of unknown length with "Transfer-Encoding: chunked", piece by
// piece as the socket takes it; otherwise the request's body goes with its "Content-Length". Only
// the request's own fields are sent, besides Host, the length and "Connection: close". A plain-http
// request that the proxy configuration sends to an HTTP proxy goes to that proxy in absolute form
// (with its credential); https goes through the proxy's tunnel.
// Certificates are verified as for every connection. A server's Basic challenge is offered once
// per answer; with a credential the exchange starts again. Redirects are not followed (a redirect
// is an answer like any other). Lives on the thread it was made on; the owner may abort it from
// inside any of its events.
class StreamedHTTPExchange : public QObject
{
public:
    struct Events
    {
        std::function<void(URLAuthenticationChallenge &)> challenge;
        std::function<void(const HTTPURLResponsePtr &)> response;
        std::function<void(const QByteArray &)> data;
        std::function<void()> finished;
        std::function<void(qint64 code, const QString &description)> failed;
        // Bytes went out or came in: the time-out starts again.
        std::function<void()> activity;
        // Body bytes written so far and the total (-1 for a stream).
        std::function<void(qint64 sent, qint64 total)> bodySent;
    };

    StreamedHTTPExchange(URLRequest request, Events events, QObject *parent = nullptr);
    ~StreamedHTTPExchange() override;

    void start();
    // Nothing is told afterwards.
    void abort();

private:
    enum class Body { None, Length, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    void connectSocket();
    void sendHead();
    void pump();
    void pumpChunked();
    bool bodyMayGoOn() const;
    void readable();
    void socketFailed();
    void closed();
    void parse();
    // Each answers whether there is more to read: false when the exchange ended (aborted, failed,
    // finished or started again) or waits for more bytes.
    bool parseHead();
    bool parseBody();
    // True when the challenge was answered with a credential (the exchange starts again) or the
    // exchange ended meanwhile.
    bool offerChallenge(const QVariantMap &fields);
    void finish();
    void fail(qint64 code, const QString &description);
    void dropSocket();
    bool ended() const { return m_aborted || m_ended; }

    URLRequest m_request;
    Events m_events;
    QTcpSocket *m_socket = nullptr;
    std::unique_ptr<QIODevice> m_body;
    // The body's length, -1 for a body sent chunked; what of it was handed to the socket and what
    // was reported as sent.
    qint64 m_bodyLength = -1;
    qint64 m_bodyQueued = 0;
    qint64 m_bodyWritten = 0;
    // The HTTP proxy a plain-http request goes to, when the proxy configuration names one.
    std::optional<QNetworkProxy> m_forwardingProxy;
    std::optional<URLCredential> m_credential;
    qint64 m_challengeFailures = 0;
    bool m_aborted = false;
    bool m_ended = false;
    bool m_sending = false;
    bool m_certificateRefused = false;
    bool m_headReceived = false;
    QByteArray m_input;
    Body m_bodyKind = Body::None;
    ChunkPart m_chunkPart = ChunkPart::Size;
    qint64 m_remaining = 0;
};

} // namespace platform
