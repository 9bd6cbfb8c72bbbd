#include "KRPreviewHolderWebViewController.h"

#include "documents/DocumentInfos/KRDocumentInfoWebView.h"
#include "documents/Types/KRUTI.h"
#include "platform/Bundle.h"
#include "platform/ui/View.h"

using namespace std::chrono_literals;

namespace {

// Frames and redirects finish several times; the load counts as done this long after the last.
constexpr std::chrono::milliseconds kPreviewWebLoadSettleDelay = 1000ms;

// Only local content loads: files and the empty page (inline content the holder loads comes with
// its base address). A data address carries whatever a page puts in it.
bool isPreviewableWebAddress(const QUrl &URL)
{
    return URL.isLocalFile() || URL.toString() == QLatin1String("about:blank");
}

// A view the document info keeps (a workbook on its chosen sheet) goes back to it still loaded,
// out of this holder's views, and is not deleted. It may already show in another holder.
bool handBackKeptPreviewWebView(
    KRWebView *webView, platform::ui::View *holderView, const KRDocumentInfoPtr &document, KRWebViewDelegate *holder)
{
    if (!document || KRDocumentInfoWebView::webView(*document) != webView)
        return false;
    if (webView->delegate() == holder)
        webView->setDelegate(nullptr);
    if (holderView && webView->superview() == holderView)
        webView->removeFromSuperview();
    return true;
}

} // namespace

KRPreviewHolderWebViewController::~KRPreviewHolderWebViewController()
{
    cancelSettle();
    if (m_webView
        && handBackKeptPreviewWebView(m_webView.data(), isViewLoaded() ? view() : nullptr, documentInfo(), this))
        return;
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
        m_webView->removeFromSuperview();
        m_webView->deleteLater();
    }
}

void KRPreviewHolderWebViewController::installWebView()
{
    if (!m_webView)
        installWebView(KRWebView::create(view()->bounds()));
}

void KRPreviewHolderWebViewController::installWebView(KRWebView *webView)
{
    if (!webView || m_webView)
        return;
    m_webView = webView;
    // The document is shown, never browsed: nothing but the document itself may load.
    webView->setConfinedToDocument(true);
    webView->setFrame(view()->bounds());
    webView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    webView->setDelegate(this);
    view()->addSubview(webView);
}

void KRPreviewHolderWebViewController::uninstallWebView()
{
    if (!m_webView)
        return;
    KRWebView *webView = m_webView.data();
    m_webView.clear();
    m_documentInfoToLoad.reset();
    if (handBackKeptPreviewWebView(webView, isViewLoaded() ? view() : nullptr, documentInfo(), this))
        return;
    webView->stopLoading();
    webView->removeFromSuperview();
    webView->setDelegate(nullptr);
    // The view may be telling this holder something right now.
    webView->deleteLater();
}

bool KRPreviewHolderWebViewController::loadDocumentInfo(
    const KRDocumentInfoPtr &documentInfo, platform::ErrorPtr *error)
{
    if (documentInfo && documentInfo == m_documentInfoToLoad)
        return true;
    stopLoading();
    uninstallWebView();
    installWebView();
    m_documentInfoToLoad = documentInfo;
    return m_webView && m_webView->loadDocumentInfo(documentInfo, error);
}

void KRPreviewHolderWebViewController::stopLoading()
{
    cancelSettle();
    if (m_webView)
        m_webView->stopLoading();
}

void KRPreviewHolderWebViewController::installErrorViewWithHeader(const QString &header, const QString &text)
{
    uninstallWebView();
    KRPreviewHolderControllerBase::installErrorViewWithHeader(header, text);
}

void KRPreviewHolderWebViewController::onDidStartLoading()
{
    installProgressFullScreen(false);
    setProgressMessage(platform::localizedString(QStringLiteral("cLoadingEllipsis")));
}

void KRPreviewHolderWebViewController::onDidFinishLoadingWithError(const platform::ErrorPtr &error)
{
    if (error) {
        m_documentInfoToLoad.reset();
    } else {
        const KRDocumentInfoPtr shown = m_documentInfoToLoad ? m_documentInfoToLoad : documentInfo();
        const KRUTIPtr type = shown ? shown->UTI() : nullptr;
        // A long press on office content offers no callout.
        if (type && type->isMSOfficeUTI() && m_webView)
            m_webView->stringByEvaluatingJavaScriptFromString(
                QStringLiteral("document.body.style.webkitTouchCallout='none';"));
    }
    uninstallProgress();
}

std::optional<bool> KRPreviewHolderWebViewController::webViewShouldStartLoadWithRequest(
    KRWebView *, const QUrl &URL, platform::WebViewNavigationType type)
{
    const bool byUser = type == platform::WebViewNavigationType::LinkClicked
        || type == platform::WebViewNavigationType::FormSubmitted;
    return isPreviewableWebAddress(URL) && !byUser;
}

void KRPreviewHolderWebViewController::webViewDidStartLoad(KRWebView *)
{
    cancelSettle();
    onDidStartLoading();
}

void KRPreviewHolderWebViewController::webViewDidFinishLoad(KRWebView *)
{
    cancelSettle();
    m_settle = platform::Scheduler::current().schedule(kPreviewWebLoadSettleDelay, this, [this] {
        m_settle = 0;
        onDidFinishLoadingWithError(nullptr);
    });
}

void KRPreviewHolderWebViewController::webViewDidFailLoadWithError(KRWebView *, const platform::ErrorPtr &error)
{
    // A failure without its reason is still a failure.
    onDidFinishLoadingWithError(
        error ? error : std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
}

void KRPreviewHolderWebViewController::cancelSettle()
{
    if (m_settle)
        platform::Scheduler::current().cancel(std::exchange(m_settle, 0));
}
