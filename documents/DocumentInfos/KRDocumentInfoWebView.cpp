#include "documents/DocumentInfos/KRDocumentInfoWebView.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "platform/web/WebView.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

// The document info's hold on its view. While a screen shows the view, the screen's view tree
// owns it; once it is in none, the last document info keeping it lets it go.
struct KRKeptDocumentWebView
{
    QPointer<QObject> view;
    ~KRKeptDocumentWebView()
    {
        if (view && !view->parent())
            view->deleteLater();
    }
};

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<KRKeptDocumentWebView>)

namespace KRDocumentInfoWebView {

QObject *webView(const KRDocumentInfo &documentInfo)
{
    const QVariant value = documentInfo.propertyForKey(KRDocumentInfo::WebViewKey);
    if (value.canConvert<std::shared_ptr<KRKeptDocumentWebView>>()) {
        const auto kept = value.value<std::shared_ptr<KRKeptDocumentWebView>>();
        return kept ? kept->view.data() : nullptr;
    }
    if (value.canConvert<QPointer<QObject>>())
        return value.value<QPointer<QObject>>().data();
    return value.value<QObject *>();
}

void setWebView(KRDocumentInfo &documentInfo, QObject *webView)
{
    if (!webView) {
        documentInfo.setProperty(QVariant(), KRDocumentInfo::WebViewKey);
        return;
    }
    auto kept = std::make_shared<KRKeptDocumentWebView>();
    kept->view = webView;
    documentInfo.setProperty(QVariant::fromValue(kept), KRDocumentInfo::WebViewKey);
}

platform::WebView *printableWebView(const KRDocumentInfo &documentInfo)
{
    QObject *view = webView(documentInfo);
    if (auto *page = qobject_cast<platform::WebView *>(view))
        return page;
    if (auto *source = dynamic_cast<KRPrintableWebViewSource *>(view))
        return source->printableWebView();
    return nullptr;
}

} // namespace KRDocumentInfoWebView
