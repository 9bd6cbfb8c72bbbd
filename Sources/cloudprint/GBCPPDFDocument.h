#pragma once

#include "GBCPDocument.h"

#include "Spoolcraft/PrintService/core/GBPDFDocument.h"

// A PDF file, uploaded as it is; its bytes are read once.
class GBCPPDFDocument : public GBPDFDocument, public GBCPDocumentProtocol
{
public:
    // Null without a file URL or a print info.
    static std::shared_ptr<GBCPPDFDocument> documentWithFilePrintableContent(
        const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    GBCPPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo);

    QUrl documentURL() override { return GBPDFDocument::documentURL(); }
    QByteArray data() override;
    QString format() const override { return QStringLiteral("pdf"); }
    QString title() const override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_PDFPrintableContent; }

private:
    QByteArray m_data;
    QString m_title;
    std::shared_ptr<GBFilePrintableContent> m_PDFPrintableContent;
};
