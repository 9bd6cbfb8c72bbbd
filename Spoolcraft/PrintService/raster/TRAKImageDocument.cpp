/*
 * Chooses how a single image is improved for printing by its size. Up to 640 x 480 it is enlarged
 * once, up to 2048 x 1536 its bands are enhanced, and beyond that it is drawn as it is. The
 * enhancer's state carries that choice: disabled for large images, released after an enlargement.
 * Call contentRenderer() before rasterProcessor(), because the first call may enlarge the image
 * and so end band processing.
 */
#include "TRAKImageDocument.h"

#include <QtGui/QPainter>

namespace {

// Whether the size fits inside long x short in either orientation.
bool fitsWithin(quint64 width, quint64 height, quint64 longSide, quint64 shortSide)
{
    // For 2048 x 1536, a 1536 x 2048 portrait fits by the second test, but 2000 x 1600 fails both,
    // as 1600 exceeds the short side.
    return (width <= longSide && height <= shortSide) || (width <= shortSide && height <= longSide);
}

} // namespace

std::shared_ptr<TRAKImageDocument> TRAKImageDocument::documentWithImagePrintableContent(
    const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    if (!content)
        return nullptr;
    auto document = documentWithImage(content->imageContent(), std::move(printInfo));
    if (document)
        document->m_imagePrintableContent = content;
    return document;
}

std::shared_ptr<TRAKImageDocument> TRAKImageDocument::documentWithImage(const QImage &image, GBPrintInfo::Ptr printInfo)
{
    if (image.isNull() || !printInfo)
        return nullptr;
    return std::make_shared<TRAKImageDocument>(image, std::move(printInfo));
}

TRAKImageDocument::TRAKImageDocument(const QImage &image, GBPrintInfo::Ptr printInfo)
    : GBImageDocument(image, std::move(printInfo))
    , m_imageEnhancer(std::make_unique<TRAKImageEnhancer>())
{
    // Band enhancement is for images up to 2048 x 1536.
    if (!fitsWithin(imageWidth(), imageHeight(), 2048, 1536))
        m_imageEnhancer->setEnabled(false);
}

TRAKRasterProcessing *TRAKImageDocument::rasterProcessor()
{
    return m_imageEnhancer && m_imageEnhancer->isEnabled() ? m_imageEnhancer.get() : nullptr;
}

bool TRAKImageDocument::isScalingNeeded() const
{
    return fitsWithin(imageWidth(), imageHeight(), 640, 480);
}

GBContentRendering *TRAKImageDocument::contentRenderer()
{
    // The image is replaced here, so this has to happen before bands are drawn on several threads;
    // beginConcurrentRendering() sees to it by calling this method first.
    if (m_imageEnhancer && m_imageEnhancer->isEnabled() && isScalingNeeded()) {
        const QImage original = image();
        const QImage scaled = m_imageEnhancer->newScaledImageForImage(original);
        // An equal cache key means the enhancer handed back the same image, so there is nothing to
        // replace or scale back.
        if (scaled.width() > 0 && scaled.height() > 0 && scaled.cacheKey() != original.cacheKey()) {
            setImage(scaled);
            // If 320 x 240 became 640 x 480, the factors are 0.5 and 0.5, and the larger image
            // covers the same area on the page as the original.
            m_scalingTransform = QTransform::fromScale(
                double(original.width()) / scaled.width(), double(original.height()) / scaled.height());
        }
        // Enlarged once; no band processing follows.
        m_imageEnhancer.reset();
    }
    return this;
}

QTransform TRAKImageDocument::renderingTransform() const
{
    return m_scalingTransform * GBImageDocument::renderingTransform();
}

void TRAKImageDocument::drawSingleImageInContext(QPainter *context)
{
    // Combined with the painter's current transform, not put in its place, so the band's offset
    // and scale set by the caller still apply.
    context->setWorldTransform(renderingTransform(), true);
    context->drawImage(imageRect(), image());
}
