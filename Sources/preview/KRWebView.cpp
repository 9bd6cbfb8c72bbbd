/*
 * Creates web views through a replaceable maker and passes scripts, confinement and document
 * loading on to the platform view beneath.
 */
#include "KRWebView.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"

namespace {
KRWebView::Maker &webViewMaker()
{
    // Built on first use, so a maker can be registered during static initialization of another
    // file.
    static KRWebView::Maker maker;
    return maker;
}
} // namespace

KRWebView *KRWebView::create(const QRectF &frame)
{
    if (const auto &maker = webViewMaker())
        return maker(frame);
    return new KRWebView(frame);
}

void KRWebView::setMaker(Maker maker)
{
    webViewMaker() = std::move(maker);
}

KRWebView::KRWebView(const QRectF &frame)
    : platform::ui::View(frame)
{ }

void KRWebView::stringByEvaluatingJavaScriptFromString(const QString &script, std::function<void(const QString &)> done)
{
    if (platform::WebView *page = printableWebView())
        page->evaluateJavaScript(script, std::move(done));
}

void KRWebView::setConfinedToDocument(bool confined)
{
    // Remembered even while there is no page; loadDocumentInfo() applies it again just before
    // loading.
    m_confinedToDocument = confined;
    if (platform::WebView *page = documentWebView())
        page->setConfinedToDocument(confined);
}

bool KRWebView::loadDocumentInfo(const std::shared_ptr<KRDocumentInfo> &documentInfo, platform::ErrorPtr *error)
{
    if (!documentInfo) {
        platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return false;
    }
    platform::WebView *page = documentWebView();
    if (page)
        page->setConfinedToDocument(m_confinedToDocument);
    // The page may be null here; the document's loader gets it as it is.
    return documentInfo->loadToWebView(page, error);
}
