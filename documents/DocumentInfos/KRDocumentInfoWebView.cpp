#include "documents/DocumentInfos/KRDocumentInfoWebView.h"

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "platform/web/WebView.h"

#include <QtCore/QPointer>

namespace KRDocumentInfoWebView {

QObject *webView(const KRDocumentInfo &documentInfo)
{
    const QVariant value = documentInfo.propertyForKey(KRDocumentInfo::WebViewKey);
    if (value.canConvert<QPointer<QObject>>())
        return value.value<QPointer<QObject>>().data();
    return value.value<QObject *>();
}

void setWebView(KRDocumentInfo &documentInfo, QObject *webView)
{
    // Weak: the screen showing the view owns it.
    documentInfo.setProperty(
        webView ? QVariant::fromValue(QPointer<QObject>(webView)) : QVariant(), KRDocumentInfo::WebViewKey);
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
