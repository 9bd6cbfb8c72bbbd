#pragma once

#include "documents/Processors/KRWebViewRenderingProcessor.h"
#include "platform/web/WebView.h"

#include <QtCore/QPointer>

namespace platform {
class OfficeDocumentConverter;
}
class KRAutoremovableFile;

// Renders a document into PDF: HTML, text, saved pages and notes through an off-screen web view
// confined to the document; word-processing, spreadsheet, presentation and RTF documents, which
// no web view renders here, through the office document converter. Main thread only.
class KRHTMLDocumentProcessor : public KRWebViewRenderingProcessor, public platform::WebViewDelegate
{
public:
    static QString className() { return QStringLiteral("KRHTMLDocumentProcessor"); }
    // A print context with local web-view rendering on, a document it may render locally and, for
    // office documents, a converter installed: a PDF file. Without a converter an office document
    // is left to another renderer (the cloud print service); RTF, which has none, is taken and
    // ends with an error that names the missing converter.
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static int classCachePolicy() { return 1; }
    // Whether the document goes through the office document converter: an office document that
    // is not shown in a kept view (a workbook on the sheet the user chose renders from its view).
    static bool needsOfficeConversion(const KRDocumentInfo &documentInfo);

    KRHTMLDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRHTMLDocumentProcessor() override;

    platform::WebView *webView() const override { return m_webView.data(); }
    KRDocumentInfoPtr contentDocumentInfo() const override { return inputDocumentInfo(); }

    // A converted document fits whatever the paper; a rendered one needs the same rects.
    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;
    void cancelDocumentProcessing() override;
    void finishDocumentProcessing() override;

    std::optional<bool> webViewShouldStartLoadWithRequestNavigationType(
        platform::WebView *, const QUrl &, platform::WebViewNavigationType) override
    {
        return true;
    }
    void webViewDidFinishLoad(platform::WebView *webView) override;
    void webViewDidFailLoadWithError(platform::WebView *webView, const platform::ErrorPtr &error) override;

protected:
    void performDocumentProcessing() override;

private:
    void convertOfficeDocument();
    // The rect of the PDF's first page, in points.
    static std::optional<QRectF> firstPageRect(const QString &pdfPath);
    static platform::ErrorPtr noConverterError();
    void releaseWebView();

    QPointer<platform::WebView> m_webView;
    // The view the processor made (a view the document is already shown in is not its own).
    std::unique_ptr<platform::WebView> m_ownWebView;
    std::unique_ptr<platform::OfficeDocumentConverter> m_converter;
    std::shared_ptr<KRAutoremovableFile> m_conversionFolder;
};
