#pragma once

class KRDocumentInfo;
class QObject;
namespace platform {
class WebView;
}

// A view that shows its page through a platform web view (the preview's web view), so that a
// processor can render the page the user sees.
class KRPrintableWebViewSource
{
public:
    virtual ~KRPrintableWebViewSource() = default;
    virtual platform::WebView *printableWebView() const = 0;
};

// The view a document is shown in as the user left it (a workbook on the sheet chosen), kept in
// the document's properties under "webView". A screen that shows the view owns it; a view taken
// out of every screen stays with the document info for the next screen, until the last copy of
// the info lets it go. A screen that closes hands a kept view back instead of deleting it.
namespace KRDocumentInfoWebView {

QObject *webView(const KRDocumentInfo &documentInfo);
// Null clears it.
void setWebView(KRDocumentInfo &documentInfo, QObject *webView);
// The platform page of the kept view: the view itself or the page it shows; null for none.
platform::WebView *printableWebView(const KRDocumentInfo &documentInfo);

} // namespace KRDocumentInfoWebView
