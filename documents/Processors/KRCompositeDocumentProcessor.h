#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"

// Runs a chain of two or more processor classes step by step, each step's output the next one's
// input, and reports as one processor.
class KRCompositeDocumentProcessor : public KRDocumentProcessorBase, private KRDocumentProcessorDelegate
{
public:
    KRCompositeDocumentProcessor(const KRDocumentInfoPtr &input,
        const QList<const KRDocumentProcessorClass *> &processorClasses, const KRProcessorsContextPtr &context);
    ~KRCompositeDocumentProcessor() override;

    // The step processors, made on first call; empty when a step could not be made.
    QList<std::shared_ptr<KRDocumentProcessorBase>> documentProcessors();
    const QList<const KRDocumentProcessorClass *> &processorClasses() const { return m_processorClasses; }
    std::shared_ptr<KRDocumentProcessorBase> currentDocumentProcessor() const { return m_current; }

    QVariantMap &mutableProperties() override;
    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;
    KRDocumentInfoPtr cachedOutputDocumentInfo() override;
    bool canUpdateWithContext(const KRProcessorsContextPtr &context) override;
    void cancelDocumentProcessing() override;
    void finishDocumentProcessing() override;

protected:
    void performDocumentProcessing() override;

private:
    void setCurrentDocumentProcessor(const std::shared_ptr<KRDocumentProcessorBase> &processor);
    void processNext();
    void documentProcessorStateDidChange(KRDocumentProcessor *processor) override;
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *processor, const platform::ErrorPtr &error) override;

    std::shared_ptr<KRDocumentProcessorBase> m_current;
    QList<const KRDocumentProcessorClass *> m_processorClasses;
    std::optional<QList<std::shared_ptr<KRDocumentProcessorBase>>> m_processors;
    qsizetype m_processorIndex = 0;
};
