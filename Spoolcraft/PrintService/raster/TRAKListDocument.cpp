/*
 * Prints a list of images as one document, with one page per image. Only one image document exists
 * at a time: currentDocument() builds it on demand, and the bander, processor, page size and
 * drawing calls all go through it. renderPage() moves to another image by changing the index and
 * dropping the old document, so the next request builds the new one.
 */
#include "TRAKListDocument.h"

#include "platform/Bundle.h"

std::shared_ptr<TRAKListDocument> TRAKListDocument::documentWithPrintableContent(
    const QList<std::shared_ptr<GBPrintableContentProtocol>> &contents, GBPrintInfo::Ptr printInfo)
{
    if (!printInfo)
        return nullptr;
    QList<std::shared_ptr<GBImagePrintableContent>> images;
    for (const auto &content : contents) {
        // Contents of other kinds are skipped, so page indexes count only the images kept here.
        auto image = std::dynamic_pointer_cast<GBImagePrintableContent>(content);
        if (image && image->isImagePrintableContent())
            images.append(image);
    }
    if (images.isEmpty())
        return nullptr;
    return std::make_shared<TRAKListDocument>(images, std::move(printInfo));
}

TRAKListDocument::TRAKListDocument(
    const QList<std::shared_ptr<GBImagePrintableContent>> &contents, GBPrintInfo::Ptr printInfo)
    : GBDocument(std::move(printInfo))
    , m_printableContentList(contents)
{ }

// Null when the index is past the list or the image document cannot be made. A failed attempt is
// not remembered, so the next call tries again.
TRAKImageDocument *TRAKListDocument::currentDocument()
{
    if (!m_currentDocument && m_currentDocumentIndex < quint64(m_printableContentList.size())) {
        const auto &item = m_printableContentList.at(qsizetype(m_currentDocumentIndex));
        const GBPrintInfo::Ptr shared = printInfo();
        if (!item || !shared)
            return nullptr;
        // The item's placement goes into a copy: the job's print info is read by other threads.
        GBPrintInfo::Ptr info = shared->copyPrintInfo();
        info->setTransform(item->imageContentTransform());
        info->setSelectedPhotoArea(item->selectedImageArea());
        m_currentDocument = TRAKImageDocument::documentWithImage(item->imageContent(), info);
        // A page size set earlier, while another image was current, is carried over to this one.
        if (m_currentDocument && !m_pageSize.isEmpty())
            m_currentDocument->setPageSize(m_pageSize);
    }
    return m_currentDocument.get();
}

TRAKRasterBanding *TRAKListDocument::rasterBander()
{
    TRAKImageDocument *document = currentDocument();
    return document ? document->rasterBander() : nullptr;
}

// The result belongs to the current image, so it has to be asked for again after the page changes.
TRAKRasterProcessing *TRAKListDocument::rasterProcessor()
{
    TRAKImageDocument *document = currentDocument();
    return document ? document->rasterProcessor() : nullptr;
}

QSizeF TRAKListDocument::pageSize() const
{
    return m_currentDocument ? m_currentDocument->pageSize() : m_pageSize;
}

void TRAKListDocument::setPageSize(const QSizeF &size)
{
    // Stored before currentDocument() runs, because a document built there takes its size from
    // this field.
    m_pageSize = size;
    if (TRAKImageDocument *document = currentDocument())
        document->setPageSize(size);
}

QString TRAKListDocument::progressMessage() const
{
    const qsizetype items = m_printableContentList.size();
    if (items < 2)
        return platform::localizedString(QStringLiteral("cPrintingEllipsis"));
    const GBPrintInfo::Ptr info = printInfo();
    const quint64 copies = info ? info->numberOfCopies() : 1;
    // Before the first page is drawn the count is 0 and shown as 1. With three images and two
    // copies, the second page drawn reads as 2 of 6.
    return platform::localizedString(QStringLiteral("cPrintingNumberOfNumber"))
        .arg(m_numberOfRenderedPages == 0 ? 1 : m_numberOfRenderedPages)
        .arg(quint64(items) * copies);
}

void TRAKListDocument::renderPage(quint64 pageIndex, QPainter *context, unsigned contextType)
{
    // Drawing the same index again keeps the document and the count, so a page drawn in several
    // passes counts once: indexes 0, 0, 1, 1 give 1, 1, 2, 2.
    if (pageIndex == m_currentDocumentIndex) {
        if (m_numberOfRenderedPages == 0)
            m_numberOfRenderedPages = 1;
    } else {
        m_currentDocumentIndex = pageIndex;
        ++m_numberOfRenderedPages;
        // Without this, currentDocument() would keep returning the previous image, as it builds
        // only when none is held.
        m_currentDocument.reset();
    }
    // The image's own page drawing: list images are never enlarged.
    if (TRAKImageDocument *document = currentDocument())
        document->GBImageDocument::renderPage(0, context, contextType);
}
