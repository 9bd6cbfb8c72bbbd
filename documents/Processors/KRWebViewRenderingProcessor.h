#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "documents/Processors/KRPrintFormatterRenderingOperation.h"

class KRWebViewInfo;
class GBPrintInfo;

namespace platform {
class WebView;
}

// Renders a page that is live in a web view into a PDF at the print settings' paper and
// printable rects. Main thread only.
class KRWebViewRenderingProcessor : public KRDocumentProcessorBase, public KRPrintFormatterRenderingOperationDelegate
{
public:
    static inline const QString PaperRectKey = QStringLiteral("PaperRect");
    static inline const QString PrintableRectKey = QStringLiteral("PrintableRect");

    static QString className() { return QStringLiteral("KRWebViewRenderingProcessor"); }
    // A print context with local web-view rendering on and a page live in a web view of the web
    // layer as input: a PDF file.
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static int classCachePolicy() { return 1; }

    KRWebViewRenderingProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRWebViewRenderingProcessor() override;

    KRWebViewInfo *webViewInfo() const;
    virtual platform::WebView *webView() const;
    virtual KRDocumentInfoPtr contentDocumentInfo() const;
    // Landscape (1) for presentations, else portrait (0).
    quint64 defaultOrientation() const;
    QRectF paperRectForPrintInfo(const GBPrintInfo &printInfo) const;
    QRectF printableRectForPrintInfo(const GBPrintInfo &printInfo) const;
    const std::shared_ptr<KRPrintFormatterRenderingOperation> &operation() const { return m_operation; }

    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;
    void cancelDocumentProcessing() override;
    void finishDocumentProcessing() override;
    void printFormatterRenderingOperationDidComplete(KRPrintFormatterRenderingOperation *operation) override;

protected:
    void performDocumentProcessing() override;
    // Renders the web view's page with the print context's settings.
    void startRendering();
    // Ends the current run with the error after the current pass of the main loop.
    void finishLaterWithError(const platform::ErrorPtr &error);
    // The output file with the rects it was made with.
    void setOutputFile(const KRAutoremovableFilePtr &file, const QRectF &paperRect, const QRectF &printableRect);
    static platform::ErrorPtr unknownError();

private:
    void dropOperation();

    std::shared_ptr<KRPrintFormatterRenderingOperation> m_operation;
};
