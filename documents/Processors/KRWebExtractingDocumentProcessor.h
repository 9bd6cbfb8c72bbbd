#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "documents/SavedPages/KRHTMLDOMBuilder.h"

#include "platform/Scheduler.h"

class KRWebViewInfo;

// Saves the page live in a web view as a page folder, for the processors that need one.
// Main thread only.
class KRWebExtractingDocumentProcessor : public KRDocumentProcessorBase, private KRHTMLDOMBuilderDelegate
{
public:
    static QString className() { return QStringLiteral("KRWebExtractingDocumentProcessor"); }
    // A saved page for a page live in a web view of the web layer.
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static int classCachePolicy() { return 1; }

    KRWebExtractingDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRWebExtractingDocumentProcessor() override;

    KRWebViewInfo *webViewInfo() const;
    KRDocumentInfoPtr HTMLInfo() { return outputDocumentInfo(); }
    KRHTMLDOMBuilder *DOMBuilder() const { return m_DOMBuilder.get(); }
    void setDOMBuilder(std::unique_ptr<KRHTMLDOMBuilder> builder);

    void cancelDocumentProcessing() override;
    void finishDocumentProcessing() override;

protected:
    void performDocumentProcessing() override;
    // The builder for the page; tests give one over a scripted page.
    virtual std::unique_ptr<KRHTMLDOMBuilder> makeDOMBuilder();

private:
    void start();
    void DOMBuilderDidFinishDocument(KRHTMLDOMBuilder *, const QString &path, const platform::ErrorPtr &error) override;

    std::unique_ptr<KRHTMLDOMBuilder> m_DOMBuilder;
    platform::Scheduler::TimerId m_startTimer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
