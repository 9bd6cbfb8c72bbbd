#pragma once

#include "Error.h"
#include "HTTPURLResponse.h"
#include "URLCredentialStorage.h"
#include "URLRequest.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace platform {

class RunLoop;
class URLConnection;

// Error codes of Error::URLDomain that connections report.
namespace URLError {
constexpr qint64 Unknown = -1;
constexpr qint64 Cancelled = -999;
constexpr qint64 BadURL = -1000;
constexpr qint64 TimedOut = -1001;
constexpr qint64 UnsupportedURL = -1002;
constexpr qint64 CannotFindHost = -1003;
constexpr qint64 CannotConnectToHost = -1004;
constexpr qint64 NetworkConnectionLost = -1005;
constexpr qint64 HTTPTooManyRedirects = -1007;
constexpr qint64 NotConnectedToInternet = -1009;
constexpr qint64 BadServerResponse = -1011;
constexpr qint64 RequestBodyStreamExhausted = -1021;
constexpr qint64 UserAuthenticationRequired = -1013;
constexpr qint64 SecureConnectionFailed = -1200;
constexpr qint64 ServerCertificateUntrusted = -1202;
} // namespace URLError

// User-info key of the address a failed request was for.
inline const QString ErrorFailingURLKey = QStringLiteral("NSErrorFailingURLKey");
// User-info key of the proxy ("host:port") a request failed at, when it failed there: a proxy that
// asks for a log-in (407) or refuses the tunnel, or where nothing listens, fails the request with
// CannotConnectToHost; a proxy whose name does not resolve, with CannotFindHost.
inline const QString ErrorFailingProxyKey = QStringLiteral("ErrorFailingProxyKey");
// User-info key of the HTTP status (a number) with which that proxy refused the request, when it
// answered one (407 when it asks for a log-in).
inline const QString ErrorFailingProxyStatusKey = QStringLiteral("ErrorFailingProxyStatusKey");

// A server's request for credentials, answered from inside the delegate's call: with a credential,
// or without one, in which case the exchange ends with the server's refusal as its response.
class URLAuthenticationChallenge
{
public:
    URLAuthenticationChallenge(URLProtectionSpace protectionSpace, qint64 previousFailureCount)
        : m_protectionSpace(std::move(protectionSpace))
        , m_previousFailureCount(previousFailureCount)
    { }

    const URLProtectionSpace &protectionSpace() const { return m_protectionSpace; }
    // How many answers of this exchange the server has already refused.
    qint64 previousFailureCount() const { return m_previousFailureCount; }

    void useCredential(const URLCredential &credential) { m_credential = credential; }
    void continueWithoutCredential() { m_credential.reset(); }
    const std::optional<URLCredential> &credential() const { return m_credential; }

private:
    URLProtectionSpace m_protectionSpace;
    qint64 m_previousFailureCount;
    std::optional<URLCredential> m_credential;
};

// What a connection tells about its request, on the thread of the run loop it is scheduled in.
// The connection may be cancelled or destroyed from inside any of these calls.
class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;

    // The server asks for credentials; unanswered, the exchange goes on without.
    virtual void connectionDidReceiveAuthenticationChallenge(URLConnection *, URLAuthenticationChallenge &) { }
    // The head of the final response (after redirects); may come again for a later response.
    virtual void connectionDidReceiveResponse(URLConnection *, const HTTPURLResponsePtr &) { }
    // Upload progress: bytes of this step, total written so far, total expected.
    virtual void connectionDidSendBodyData(URLConnection *, qint64, qint64, qint64) { }
    virtual void connectionDidReceiveData(URLConnection *, const QByteArray &) { }
    // The exchange ended; an HTTP error status is still a finished exchange.
    virtual void connectionDidFinishLoading(URLConnection *) { }
    // Transport failure: no connection, host not found, time-out, refused certificate...
    virtual void connectionDidFailWithError(URLConnection *, const ErrorPtr &) { }
};

// One HTTP(S) exchange. Server certificates are always verified against the system's trust
// store (and the authorities the application trusts) and the host name; there is no way to switch
// that off. Only http and https addresses are fetched. At most one of finish and failure is
// reported, and nothing after cancel(). The connections of a thread's requests are kept between
// them, and HTTP/2 is spoken where the server offers it (one request at a time on a connection, so
// that a reader who falls behind holds its own server back). Only a GET, HEAD or OPTIONS may go out
// twice; any other request goes over a fresh connection and reaches the server at most once, the
// rounds of a log-in included: when its connection is lost after it went out, it fails with
// NetworkConnectionLost and is never sent again. Each request asks
// for its proxy with its own address: the application's proxy when it set one, else the
// environment's (http_proxy, https_proxy, all_proxy, no_proxy), else the desktop's settings. The
// answer is read on the run loop's thread: while that thread is busy nothing more is read, and the
// server is held back. Every request follows redirects alike (unless told not to; up to 50, never
// from https to http): 303, and 301 or 302 for a POST, go on as a GET without the body; 307 and
// 308 send the same method and body again; the Authorization and Cookie fields given with the
// request go only to its own origin. A server's challenge (Basic, Digest or NTLM) is answered
// first from the address's user and password, then offered to the delegate. A request without a
// body stream whose method is idempotent, and that names no content coding, asks for gzip or
// deflate and gets the body unpacked, without the packed length; any other request goes with its
// own fields only.
class URLConnection
{
public:
    URLConnection(const URLRequest &request, URLConnectionDelegate *delegate);
    ~URLConnection();
    URLConnection(const URLConnection &) = delete;
    URLConnection &operator=(const URLConnection &) = delete;

    // The loop whose thread performs the exchange and receives the delegate calls; the calling
    // thread's run loop when none is set before start().
    void scheduleInRunLoop(RunLoop *runLoop);
    void start();
    void cancel();

    const URLRequest &originalRequest() const { return m_request; }

private:
    class Core;
    URLRequest m_request;
    URLConnectionDelegate *m_delegate;
    QPointer<RunLoop> m_runLoop;
    std::shared_ptr<Core> m_core;
    bool m_started = false;
};

} // namespace platform
