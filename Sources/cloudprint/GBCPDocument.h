#pragma once

#include "Spoolcraft/PrintService/core/GBDocument.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

// What a cloud print job uploads for a document: its bytes, the format name the service is told
// (a file name extension) and its title there.
class GBCPDocumentProtocol
{
public:
    virtual ~GBCPDocumentProtocol() = default;
    // The local file; empty when there is none.
    virtual QUrl documentURL() = 0;
    // Null when the file cannot be read.
    virtual QByteArray data() = 0;
    virtual QString format() const = 0;
    // May be empty: the job's name stands in for it.
    virtual QString title() const = 0;
    virtual void setTitle(const QString &title) = 0;
};

// Any file, uploaded as it is; its format is the extension registered for its MIME type.
class GBCPDocument : public GBDocument, public GBCPDocumentProtocol
{
public:
    // Null without a file URL or a print info.
    static std::shared_ptr<GBCPDocument> documentWithURL(
        const QUrl &url, const QString &MIMEType, GBPrintInfo::Ptr printInfo);
    static std::shared_ptr<GBCPDocument> documentWithFilePrintableContent(
        const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    GBCPDocument(const QUrl &url, const QString &MIMEType, GBPrintInfo::Ptr printInfo);

    QUrl documentURL() override { return m_documentURL; }
    // Read again on every call.
    QByteArray data() override;
    QString format() const override;
    QString title() const override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    QString MIMEType() const { return m_MIMEType; }

    quint64 pageCount() const override { return 0; }
    GBContentRendering *contentRenderer() override { return nullptr; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_filePrintableContent; }

private:
    QUrl m_documentURL;
    QString m_MIMEType;
    QString m_title;
    std::shared_ptr<GBFilePrintableContent> m_filePrintableContent;
};
