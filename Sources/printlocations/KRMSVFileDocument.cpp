/*
 * Copies the address, MIME type and title out of a file's printable content when the document is
 * made, so later reads need no content.
 */
#include "KRMSVFileDocument.h"

std::shared_ptr<KRMSVFileDocument> KRMSVFileDocument::documentWithFilePrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    const auto file = content ? content->contentFile() : nullptr;
    if (!file || file->URL().isEmpty())
        return nullptr;
    return std::make_shared<KRMSVFileDocument>(content, std::move(printInfo));
}

KRMSVFileDocument::KRMSVFileDocument(const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo)
    : GBDocument(std::move(printInfo))
    , m_filePrintableContent(content)
{
    // Reached with null content only when constructed directly, as the factory refuses it; the
    // copied fields then stay empty.
    if (!content)
        return;
    if (const auto file = content->contentFile())
        m_documentURL = file->URL();
    m_MIMEType = content->contentMIMEType();
    m_title = content->contentTitle();
}
