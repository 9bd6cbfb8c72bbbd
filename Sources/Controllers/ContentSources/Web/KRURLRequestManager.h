#pragma once

#include "KRWebContent.h"

#include "platform/Error.h"
#include "platform/URLConnection.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace platform {
class WebView;
}

class KRURLRequestManager;

// What a download tells; every operation is optional. Calls arrive on the thread that started it.
class KRURLRequestManagerDelegate
{
public:
    virtual ~KRURLRequestManagerDelegate() = default;

    virtual void requestManagerDidSetUp(KRURLRequestManager *) { }
    // Not answered (nullopt) counts as false.
    virtual std::optional<bool> requestManagerCanAuthenticateAgainstProtectionSpace(
        KRURLRequestManager *, const platform::URLProtectionSpace &)
    {
        return std::nullopt;
    }
    // Left unanswered, the request goes on without a credential.
    virtual void requestManagerDidReceiveAuthenticationChallenge(
        KRURLRequestManager *, platform::URLAuthenticationChallenge &)
    { }
    virtual void requestManagerDidStartLoadingURL(KRURLRequestManager *, const QUrl &) { }
    virtual void requestManagerDidObtainTitle(KRURLRequestManager *, const QString &, const QUrl &) { }
    virtual void requestManagerDidChangeProgress(KRURLRequestManager *, float, const QUrl &) { }
    // Exactly once per download that is neither cancelled nor replaced by a refresh follow-up. A
    // failure comes without content and address.
    virtual void requestManagerDidFinishLoadingURL(
        KRURLRequestManager *, const QUrl &, const KRWebContentPtr &, const platform::ErrorPtr &)
    { }
};

// Downloads one document at a time over HTTP(S) without a web view, into the typed web content
// chosen for its response. Starting a download cancels the one before it. One thread.
class KRURLRequestManager : private platform::URLConnectionDelegate
{
public:
    // Default: the word that marks addresses meant for this manager; removed before loading.
    static inline const QString MarkerWordKey = QStringLiteral("KRURLRequestManagerMarkerWord");

    KRURLRequestManager();
    ~KRURLRequestManager() override;
    KRURLRequestManager(const KRURLRequestManager &) = delete;
    KRURLRequestManager &operator=(const KRURLRequestManager &) = delete;

    KRURLRequestManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRURLRequestManagerDelegate *delegate) { m_delegate = delegate; }

    // Called once, without a web view: the manager becomes ready with no extra header fields.
    void setUpWithWebView(platform::WebView *webView = nullptr);
    bool isReady() const { return m_requestHeader.has_value(); }
    // Header fields set on every request the manager starts.
    QVariantMap requestHeader() const { return m_requestHeader.value_or(QVariantMap()); }

    // The address actually started; empty (and nothing started) when the manager is not ready.
    QUrl scheduleRequest(const platform::URLRequest &request, bool store = false);
    // Stops the running download; nothing is reported for it.
    void cancelCurrentRequest();
    KRWebContentPtr currentContent() const { return m_content; }
    bool isLoading() const { return m_connection != nullptr; }

    // The address without the marker word (each occurrence with the character before it).
    static QUrl adjustedURLForURL(const QUrl &URL);

private:
    void startRequest(const platform::URLRequest &request);
    void stopConnection();
    // Each answers false when the delegate destroyed the manager during the call.
    bool reportProgress();
    bool reportCompletion(const platform::ErrorPtr &error);
    // The content says the download is complete at once.
    bool finishIfReady();

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override;
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

    KRURLRequestManagerDelegate *m_delegate = nullptr;
    std::unique_ptr<platform::URLConnection> m_connection;
    KRWebContentPtr m_content;
    std::optional<QVariantMap> m_requestHeader;
    int m_refreshCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
