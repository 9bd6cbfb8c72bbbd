#pragma once

#include "documents/Processors/KRQueueDocumentProcessor.h"
#include "platform/Operation.h"

class KRHTMLInfo;
class KRMHTMLConvertingOperation;

class KRMHTMLConvertingOperationDelegate
{
public:
    virtual ~KRMHTMLConvertingOperationDelegate() = default;
    // On the operation's thread.
    virtual void MHTMLConvertingOperationDidFinish(KRMHTMLConvertingOperation *operation) { (void)operation; }
};

// Writes a saved page as one "multipart/related" message: the page, then one Base64 part per
// resource.
class KRMHTMLConvertingOperation : public platform::Operation
{
public:
    KRMHTMLConvertingOperation(const std::shared_ptr<KRHTMLInfo> &HTMLInfo, const QString &outputPath);

    const std::shared_ptr<KRHTMLInfo> &HTMLInfo() const { return m_HTMLInfo; }
    const QString &outputPath() const { return m_outputPath; }
    KRMHTMLConvertingOperationDelegate *delegate() const;
    void setDelegate(KRMHTMLConvertingOperationDelegate *delegate);

    void main() override;

    // The page text joined into one document: the text before the first "</html>" and the content
    // of every later "<html>" ... "</html>" section. A text without "</html>" is kept whole.
    static QString mergedPageText(const QString &text);

private:
    std::shared_ptr<KRHTMLInfo> m_HTMLInfo;
    QString m_outputPath;
    mutable std::mutex m_delegateLock;
    KRMHTMLConvertingOperationDelegate *m_delegate = nullptr;
};

// Turns a saved page, or a plain HTML file, into an MHTML file.
class KRMHTMLDocumentProcessor : public KRQueueDocumentProcessor, public KRMHTMLConvertingOperationDelegate
{
public:
    KRMHTMLDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRMHTMLDocumentProcessor() override;

    static QString className() { return QStringLiteral("KRMHTMLDocumentProcessor"); }
    static int classCachePolicy() { return 0; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    static const KRDocumentProcessorClass *processorClass();

    // The input page; for an HTML file, a page made of the file's folder with no resources.
    std::shared_ptr<KRHTMLInfo> HTMLInfo() const { return m_HTMLInfo; }

    void MHTMLConvertingOperationDidFinish(KRMHTMLConvertingOperation *operation) override;

protected:
    void performDocumentProcessing() override;

private:
    std::shared_ptr<KRHTMLInfo> m_HTMLInfo;
    std::shared_ptr<KRMHTMLConvertingOperation> m_operation;
};
