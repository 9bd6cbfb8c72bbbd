#pragma once

#include "platform/Error.h"
#include "platform/HTTPURLResponse.h"
#include "platform/URLConnection.h"
#include "platform/URLRequest.h"

#include <QtCore/QMetaType>

#include <memory>

class KRWebURLProtocol;

// The marker error of a caught document: not a fault. Its user info holds the response's address
// under NSURLErrorKey, the response and the request the load was started for.
inline const QString KRWebURLProtocolErrorDomain = QStringLiteral("kKRWebURLProtocolErrorDomain");
inline const QString KRWebURLProtocolErrorResponse = QStringLiteral("kKRWebURLProtocolErrorResponse");
inline const QString KRWebURLProtocolErrorRequest = QStringLiteral("kKRWebURLProtocolErrorRequest");
inline const QString KRWebURLProtocolURLErrorKey = QStringLiteral("NSURLErrorKey");
constexpr qint64 KRWebURLProtocolCaughtDocumentError = 1;

// Marks a request the protocol sends itself; its value is the request's own absolute address.
inline const QString KRWebURLProtocolRecursiveRequestHeader = QStringLiteral("KR-Recursive-Request");

enum class KRURLCacheStoragePolicy { Allowed = 0, AllowedInMemoryOnly = 1, NotAllowed = 2 };

// The loader the protocol works for (the web view's side): told what it would have received.
class KRWebURLProtocolClient
{
public:
    virtual ~KRWebURLProtocolClient() = default;
    virtual void URLProtocolWasRedirectedToRequest(
        KRWebURLProtocol *, const platform::URLRequest &, const platform::HTTPURLResponsePtr &)
    { }
    // Left unanswered, the load goes on without a credential.
    virtual void URLProtocolDidReceiveAuthenticationChallenge(
        KRWebURLProtocol *, platform::URLAuthenticationChallenge &)
    { }
    virtual void URLProtocolDidReceiveResponse(
        KRWebURLProtocol *, const platform::HTTPURLResponsePtr &, KRURLCacheStoragePolicy)
    { }
    virtual void URLProtocolDidLoadData(KRWebURLProtocol *, const QByteArray &) { }
    virtual void URLProtocolDidFinishLoading(KRWebURLProtocol *) { }
    virtual void URLProtocolDidFailWithError(KRWebURLProtocol *, const platform::ErrorPtr &) { }
};

// Sends a web view's load itself, looks at the response's document type and either passes the
// response on to its client or fails the load with the marker error, before any of the body, so
// that the document is printed instead of shown. Redirects are followed here, one step at a time,
// so that the navigation pool follows them. Lives on one thread; the client may destroy the
// protocol from inside any of its calls.
class KRWebURLProtocol : private platform::URLConnectionDelegate
{
public:
    KRWebURLProtocol(const platform::URLRequest &request, KRWebURLProtocolClient *client);
    ~KRWebURLProtocol() override;
    KRWebURLProtocol(const KRWebURLProtocol &) = delete;
    KRWebURLProtocol &operator=(const KRWebURLProtocol &) = delete;

    // Whether the protocol takes a load: an http(s) address of a web engine's request that is not
    // the protocol's own re-sent request.
    static bool canInitWithRequest(const platform::URLRequest &request);
    static platform::URLRequest canonicalRequestForRequest(const platform::URLRequest &request) { return request; }

    // A navigation a web view allowed, tried before the view loads it: the response's head decides,
    // then the probe stops. A passed response is told with URLProtocolDidReceiveResponse (the
    // view then loads the address, marked so that it is not probed again); a caught one with the
    // marker error. Null when catching is off, the protocol does not take the request, or the
    // method is not GET (a form would be sent twice).
    static std::unique_ptr<KRWebURLProtocol> probeNavigation(
        const platform::URLRequest &request, KRWebURLProtocolClient *client);

    void startLoading();
    void stopLoading();

    // The request the load is for (the follow-up after a redirect).
    const platform::URLRequest &request() const { return m_request; }
    bool isProbe() const { return m_probe; }

    // The response's document type decides: documents the application prints are caught, web
    // pages and unknown types pass, images and text are caught only as navigations.
    static bool shouldCatchResponse(const platform::HTTPURLResponse &response, bool isNavigation);
    static QString absoluteAddress(const QUrl &URL) { return URL.toString(QUrl::FullyEncoded); }

private:
    void sendRequest(platform::URLRequest request, const platform::HTTPURLResponsePtr &redirectResponse);
    bool followRedirect(const platform::HTTPURLResponsePtr &response);
    void catchDocument(const platform::HTTPURLResponsePtr &response);
    void failWithError(const platform::ErrorPtr &error);

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override;
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

    platform::URLRequest m_request;
    KRWebURLProtocolClient *m_client;
    std::unique_ptr<platform::URLConnection> m_connection;
    int m_redirectCount = 0;
    bool m_probe = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

Q_DECLARE_METATYPE(platform::HTTPURLResponsePtr)
Q_DECLARE_METATYPE(platform::URLRequest)
