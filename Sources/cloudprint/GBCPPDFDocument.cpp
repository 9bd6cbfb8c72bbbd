/*
 * Presents a local PDF file as a cloud print document, handing out the file's bytes without
 * conversion.
 */
#include "GBCPPDFDocument.h"

#include "foundation/KRFile.h"

#include <QtCore/QFile>

std::shared_ptr<GBCPPDFDocument> GBCPPDFDocument::documentWithFilePrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    const auto file = content ? content->contentFile() : nullptr;
    if (!file || !file->URL().isLocalFile() || !printInfo)
        return nullptr;
    auto document = std::make_shared<GBCPPDFDocument>(file->URL(), std::move(printInfo));
    document->m_PDFPrintableContent = content;
    return document;
}

GBCPPDFDocument::GBCPPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo)
    : GBPDFDocument(url, std::move(printInfo))
{ }

QByteArray GBCPPDFDocument::data()
{
    // A file that cannot be opened leaves the cache null, so the next call tries again. Once bytes
    // are held, later changes to the file go unseen.
    if (m_data.isNull()) {
        QFile file(documentURL().toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            m_data = file.readAll();
    }
    return m_data;
}
