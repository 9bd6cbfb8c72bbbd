/*
 * Makes cloud print documents from local files and supplies their bytes and format name. Both
 * factories meet in documentWithURL, which holds the checks; the constructor makes none.
 */
#include "GBCPDocument.h"

#include "foundation/KRFile.h"
#include "foundation/MIMETypeStringExtension.h"

#include <QtCore/QFile>

std::shared_ptr<GBCPDocument> GBCPDocument::documentWithURL(
    const QUrl &url, const QString &MIMEType, GBPrintInfo::Ptr printInfo)
{
    if (!url.isLocalFile() || !printInfo)
        return nullptr;
    return std::make_shared<GBCPDocument>(url, MIMEType, std::move(printInfo));
}

std::shared_ptr<GBCPDocument> GBCPDocument::documentWithFilePrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    const auto file = content ? content->contentFile() : nullptr;
    // Missing content or a missing file gives null here, and documentWithURL can still refuse the
    // URL or the print info.
    auto document = file ? documentWithURL(file->URL(), content->contentMIMEType(), std::move(printInfo)) : nullptr;
    // Kept so that printableContent() can return it; a document made from a bare URL returns null
    // there.
    if (document)
        document->m_filePrintableContent = content;
    return document;
}

GBCPDocument::GBCPDocument(const QUrl &url, const QString &MIMEType, GBPrintInfo::Ptr printInfo)
    : GBDocument(std::move(printInfo))
    , m_documentURL(url)
    , m_MIMEType(MIMEType)
{ }

QByteArray GBCPDocument::data()
{
    QFile file(m_documentURL.toLocalFile());
    // A failed open gives a null array, which GBCPHTTPRequest::uploadRequest refuses.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString GBCPDocument::format() const
{
    return MPMIMETypeStringExtension::pathExtensionFromMIMEType(m_MIMEType);
}
