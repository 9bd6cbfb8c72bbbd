#pragma once

#include "documents/Processors/KRQueueDocumentProcessor.h"
#include "documents/SavedPages/KRRange.h"
#include "platform/Operation.h"

#include <mutex>

class KRHTMLInfo;
class KRBase64EncodingOperation;

// One place in the root file's text and the temporary file holding the data URI that replaces it.
struct KRResourceWithRange
{
    QString resource;
    KRRange range;
};

class KRBase64EncodingOperationDelegate
{
public:
    virtual ~KRBase64EncodingOperationDelegate() = default;
    // On the operation's thread.
    virtual void base64EncodingOperationDidFinish(KRBase64EncodingOperation *operation) { (void)operation; }
};

// Copies a saved page's root file with every saved image written in as a data URI. One resource's
// data is held at a time; the output is streamed.
class KRBase64EncodingOperation : public platform::Operation
{
public:
    KRBase64EncodingOperation(const std::shared_ptr<KRHTMLInfo> &HTMLInfo, const QString &outputPath);

    const std::shared_ptr<KRHTMLInfo> &HTMLInfo() const { return m_HTMLInfo; }
    const QString &outputPath() const { return m_outputPath; }
    KRBase64EncodingOperationDelegate *delegate() const;
    void setDelegate(KRBase64EncodingOperationDelegate *delegate);

    void main() override;

private:
    std::shared_ptr<KRHTMLInfo> m_HTMLInfo;
    QString m_outputPath;
    mutable std::mutex m_delegateLock;
    KRBase64EncodingOperationDelegate *m_delegate = nullptr;
};

// Makes the single HTML file that print-location printers take from a saved page.
class KRBase64EncodingProcessor : public KRQueueDocumentProcessor, public KRBase64EncodingOperationDelegate
{
public:
    using KRQueueDocumentProcessor::KRQueueDocumentProcessor;
    ~KRBase64EncodingProcessor() override;

    static QString className() { return QStringLiteral("KRBase64EncodingProcessor"); }
    static int classCachePolicy() { return 0; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static const KRDocumentProcessorClass *processorClass();

    std::shared_ptr<KRHTMLInfo> HTMLInfo() const;

    void base64EncodingOperationDidFinish(KRBase64EncodingOperation *operation) override;

protected:
    void performDocumentProcessing() override;

private:
    std::shared_ptr<KRBase64EncodingOperation> m_operation;
};
