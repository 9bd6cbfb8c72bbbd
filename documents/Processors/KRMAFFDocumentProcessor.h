/*
 * Declares the processor that archives a saved page, and that acts as delegate of its own compress
 * operation: the run starts in performDocumentProcessing and ends in archivingDidFinish.
 */
#pragma once

#include "documents/Archives/GBMAFFCompressOperation.h"
#include "documents/Processors/KRQueueDocumentProcessor.h"

class KRHTMLInfo;

// Turns a saved page into a MAFF archive, with the page's resource map stored beside it as
// "^metadata^/x-resource-info.xml".
class KRMAFFDocumentProcessor : public KRQueueDocumentProcessor, public GBArchivingOperationDelegate
{
public:
    KRMAFFDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRMAFFDocumentProcessor() override;

    static QString className() { return QStringLiteral("KRMAFFDocumentProcessor"); }
    static int classCachePolicy() { return 1; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static const KRDocumentProcessorClass *processorClass();

    std::shared_ptr<KRHTMLInfo> HTMLInfo() const;
    // A folder inside the page's own folder; empty when there is no page or it has no file.
    QString metadataFolder() const;
    // Empty until a run claims a file, and again when a later run cannot.
    QString archivePath() const { return m_archivePath; }

    void archivingDidFinish(GBMAFFCompressOperation *operation) override;

protected:
    void performDocumentProcessing() override;

private:
    QString m_archivePath;
    // Holds a bare pointer back to this processor, which the destructor clears.
    std::shared_ptr<GBMAFFCompressOperation> m_operation;
};
