/*
 * Forwards questions about a document to the document itself, except that imageContent() answers
 * with a ready image while one is held. One thread can put the image in or take it out while
 * another asks for it, as a mutex guards it. The remaining answers come straight from the document
 * without that lock.
 */
#pragma once

#include "KRDocumentManagerBinding.h"

#include <QtGui/QImage>

#include <mutex>

// A loaded document as the printer sees it, with its image made beforehand on another thread.
// The image is held only from prepare() until release(), that is while a job is made from it;
// before and after, and when it could not be made, the document answers.
class KRPreparedImageContent : public KRDocumentInfoBinding
{
public:
    // The document must not be null, since it is used unchecked. A null image means that nothing
    // is prepared yet.
    explicit KRPreparedImageContent(KRDocumentInfoBindingPtr document, QImage image = QImage())
        : m_document(std::move(document))
        , m_image(std::move(image))
    { }
    void prepare(QImage image)
    {
        std::lock_guard lock(m_mutex);
        m_image = std::move(image);
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        // Drops only this reference; QImage shares its data, so copies already handed out stay
        // valid.
        m_image = QImage();
    }

    QImage imageContent() const override
    {
        {
            // The inner block ends the lock before the document is asked, so a slow image there
            // does not hold up prepare() or release().
            std::lock_guard lock(m_mutex);
            if (!m_image.isNull())
                return m_image;
        }
        return m_document->imageContent();
    }
    QString contentTitle() const override { return m_document->contentTitle(); }
    bool isImagePrintableContent() const override { return m_document->isImagePrintableContent(); }
    // The transform and the selected area still come from the document, so a prepared image must
    // have the same geometry as the document's own.
    QTransform imageContentTransform() const override { return m_document->imageContentTransform(); }
    QRectF selectedImageArea() const override { return m_document->selectedImageArea(); }
    bool isFilePrintableContent() const override { return m_document->isFilePrintableContent(); }
    QString contentMIMEType() const override { return m_document->contentMIMEType(); }
    std::shared_ptr<KRFile> contentFile() const override { return m_document->contentFile(); }
    bool isValid() const override { return m_document->isValid(); }
    QString MIMEType() const override { return m_document->MIMEType(); }
    quint64 numberOfPages() const override { return m_document->numberOfPages(); }
    QString title() const override { return m_document->title(); }
    bool isPDFUTI() const override { return m_document->isPDFUTI(); }
    bool isImageUTI() const override { return m_document->isImageUTI(); }
    QTransform imageTransform() const override { return m_document->imageTransform(); }
    QString UTIFileNameExtension() const override { return m_document->UTIFileNameExtension(); }
    bool isWebContentUTI() const override { return m_document->isWebContentUTI(); }
    bool isImageDocumentInfo() const override { return m_document->isImageDocumentInfo(); }
    QSizeF imageSize() const override { return m_document->imageSize(); }
    QSizeF DPI() const override { return m_document->DPI(); }
    std::shared_ptr<KRFile> file() const override { return m_document->file(); }
    std::function<QImage()> imageContentLoader() const override { return m_document->imageContentLoader(); }

private:
    const KRDocumentInfoBindingPtr m_document;
    // Mutable because the const imageContent() has to lock it.
    mutable std::mutex m_mutex;
    QImage m_image;
};
