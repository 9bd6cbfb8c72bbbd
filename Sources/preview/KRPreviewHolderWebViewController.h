#pragma once

#include "KRPreviewHolderControllerBase.h"
#include "KRWebView.h"

#include "platform/Scheduler.h"

#include <QtCore/QPointer>

// The common base of the holders that show a document in a web view: installs and removes the
// view, loads a document into it under a loading overlay, counts a load as done one second after
// the last finished page load, and lets nothing navigate away from the document.
class KRPreviewHolderWebViewController : public KRPreviewHolderControllerBase, public KRWebViewDelegate
{
    Q_OBJECT

public:
    using KRPreviewHolderControllerBase::KRPreviewHolderControllerBase;
    ~KRPreviewHolderWebViewController() override;

    KRWebView *webView() const { return m_webView.data(); }
    bool isWebViewInstalled() const { return !m_webView.isNull(); }
    KRDocumentInfoPtr documentInfoToLoad() const { return m_documentInfoToLoad; }

    // A new view over the holder's bounds.
    void installWebView();
    // Puts the view in the holder (which takes it); nothing when none is given or one is there.
    void installWebView(KRWebView *webView);
    void uninstallWebView();
    bool loadDocumentInfo(const KRDocumentInfoPtr &documentInfo, platform::ErrorPtr *error = nullptr);
    void stopLoading();

    void installErrorViewWithHeader(const QString &header, const QString &text) override;

    // Hooks of the load's start and end.
    virtual void onDidStartLoading();
    virtual void onDidFinishLoadingWithError(const platform::ErrorPtr &error);

    std::optional<bool> webViewShouldStartLoadWithRequest(
        KRWebView *, const QUrl &URL, platform::WebViewNavigationType type) override;
    void webViewDidStartLoad(KRWebView *) override;
    void webViewDidFinishLoad(KRWebView *) override;
    void webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &error) override;

protected:
    // Cancels the pending end of a load.
    void cancelSettle();

private:
    QPointer<KRWebView> m_webView;
    KRDocumentInfoPtr m_documentInfoToLoad;
    platform::Scheduler::TimerId m_settle = 0;
};
