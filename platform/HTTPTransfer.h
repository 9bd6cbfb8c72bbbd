#pragma once

#include "HTTPURLResponse.h"
#include "URLCredentialStorage.h"
#include "URLRequest.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class TransferEngine;

// One HTTP(S) exchange over libcurl, on the thread it is made on; the transfers of a thread share
// one engine, so connections are kept between them and HTTP/2 is spoken where the server offers it,
// one transfer at a time on each connection.
// It sends the request's own fields only (besides Host and the body's length or chunking), its
// body from memory or read piece by piece from its stream, and follows no redirect. The answer it
// reports is the server's final one: interim 1xx answers are passed over, and so is a challenge
// that it answers itself with the credential it was given (the server's, or the proxy's from its
// address or settings, in a scheme the proxy offered). Only a GET, HEAD or OPTIONS may go out twice
// (once more when its connection is lost before any answer); any other request reaches the
// server at most once over all the connections of the transfer, the rounds of a log-in included,
// and its first goes over a fresh connection: a connection lost after it went out fails it. The
// proxy is chosen per request (HTTPProxyChoice). Certificates are always verified against the
// system's authorities and those the application trusts, and the host name. The body is handed on
// as sent (a content coding is the caller's to unpack). The response is told when its head ends; the
// body is read on this thread only as fast as the events take it: while they are behind, the
// transfer is paused and the server held back. Events are never told from inside the engine, so
// any of them may abort the transfer or start others.
class HTTPTransfer : public QObject
{
public:
    struct Events
    {
        std::function<void(const HTTPURLResponsePtr &)> response;
        std::function<void(const QByteArray &)> data;
        std::function<void()> finished;
        std::function<void(qint64 code, const QString &description)> failed;
        // Bytes went out or came in: a time-out of idle time starts again.
        std::function<void()> activity;
        // Body bytes written so far and the total; told only for a body of known length.
        std::function<void(qint64 sent, qint64 total)> bodySent;
    };

    // Authentication schemes a credential is offered for.
    enum AuthScheme { Basic = 1, Digest = 2, NTLM = 4 };

    struct Options
    {
        // The credential for the server's challenge, and the schemes it may answer.
        std::optional<URLCredential> credential;
        int authSchemes = Basic;
    };

    HTTPTransfer(URLRequest request, Options options, Events events, QObject *parent = nullptr);
    ~HTTPTransfer() override;

    void start();
    // Ends the transfer at once; nothing is told afterwards.
    void abort();

    // Whether a connection was made that the request could go out on.
    bool hasConnected() const;
    // The proxy ("host:port") while the request has not got past it: no connection to it yet, or
    // no answer to the tunnel asked of it; empty otherwise, and without a proxy.
    QString unreachedProxy() const;
    // What the error of a failure carries beside its code and description: the proxy it failed at
    // (ErrorFailingProxyKey, with ErrorFailingProxyStatusKey when the proxy answered a refusal) and
    // the system's error beneath it (Error::UnderlyingErrorKey).
    QVariantMap failureUserInfo() const;
    // The schemes (AuthScheme bits) the server's last challenge offered that a credential can answer.
    int offeredAuthSchemes() const;

private:
    friend class TransferEngine;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
