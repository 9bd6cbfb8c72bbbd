/*
 * Presents one file both as a print service document and as an upload. The address, type and title
 * are copies that the setters may replace, while the content itself stays shared and unchanged.
 */
#pragma once

#include "KRMSVDocument.h"

#include "Spoolcraft/PrintService/core/GBDocument.h"

#include <memory>

// A file uploaded as it is.
class KRMSVFileDocument : public GBDocument, public KRMSVDocument
{
public:
    // Null when the content's file has no URL.
    static std::shared_ptr<KRMSVFileDocument> documentWithFilePrintableContent(
        const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    // Unlike the factory, accepts content without a file and leaves the address empty.
    KRMSVFileDocument(const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo);

    std::shared_ptr<GBFilePrintableContent> filePrintableContent() const { return m_filePrintableContent; }

    QUrl documentURL() override { return m_documentURL; }
    // Changes what is uploaded, not what filePrintableContent returns.
    void setDocumentURL(const QUrl &url) override { m_documentURL = url; }
    QString MIMEType() const override { return m_MIMEType; }
    void setMIMEType(const QString &MIMEType) override { m_MIMEType = MIMEType; }
    QString title() override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }

    // Nothing is rendered here, so there is no renderer and the page count is 0 whatever the file
    // holds.
    quint64 pageCount() const override { return 0; }
    GBContentRendering *contentRenderer() override { return nullptr; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_filePrintableContent; }

private:
    std::shared_ptr<GBFilePrintableContent> m_filePrintableContent;
    QUrl m_documentURL;
    QString m_MIMEType;
    QString m_title;
};
