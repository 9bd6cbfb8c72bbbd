/*
 * Turns one image into a printable page, drawn once or in several copies. Construction does the
 * costly work: it crops to the selected area and asks the installed composer for the copies'
 * rectangles. Rendering then only clips, transforms and draws those stored results, into a bitmap
 * band or a PDF. The cropper and composer are process-wide and guarded by a mutex, and a document
 * uses those installed when it is constructed. Later installs do not alter existing documents.
 */
#include "GBImageDocument.h"

#include "GBContentComposition.h"

#include "foundation/GBResources.h"
#include "foundation/ImageExtension.h"

#include <QtGui/QColorSpace>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <cmath>
#include <mutex>

namespace {

std::mutex servicesMutex;
GBImageDocument::ImageCropper installedCropper;
GBImageDocument::ImageComposer installedComposer;

// Whole units of a non-negative size.
quint64 wholeUnsignedPixels(double value)
{
    // The upper bound keeps the conversion to quint64 defined, and NaN fails the comparisons and
    // gives 0. Fractions are dropped, so 12.9 becomes 12.
    return value > 0 && value < 1e18 ? quint64(value) : 0;
}

// The part of the image inside the rectangle. Where every row of the part starts on a 32-bit
// boundary it shares the image's pixels instead of copying them: a job is made on the interface
// thread, and copying a photo of tens of megapixels there held it for tens of milliseconds. Pixels
// are copied only if someone writes to the part.
QImage croppedImage(const QImage &image, const QRect &rect)
{
    if (image.depth() != 32 || rect.isEmpty() || !image.rect().contains(rect))
        return image.copy(rect);
    // A heap copy of the QImage shares the pixel buffer and keeps it alive for as long as the
    // part, or a copy of it, uses the pixels. The cleanup function deletes it.
    auto *owner = new QImage(image);
    // constScanLine() avoids the detach, and so the full copy, that scanLine() could cause. A
    // pixel takes 4 bytes, so x = 10 starts 40 bytes into the row.
    const uchar *first = owner->constScanLine(rect.y()) + qsizetype(rect.x()) * 4;
    // The stride is that of the full image, since the part's rows lie inside the longer rows. For
    // an image 4000 pixels wide each step is 16000 bytes, however narrow the part. Passing const
    // data makes QImage copy before a write.
    QImage part(first, rect.width(), rect.height(), owner->bytesPerLine(), owner->format(),
        [](void *held) { delete static_cast<QImage *>(held); }, owner);
    // What copy() carries over.
    part.setDotsPerMeterX(image.dotsPerMeterX());
    part.setDotsPerMeterY(image.dotsPerMeterY());
    part.setDevicePixelRatio(image.devicePixelRatio());
    part.setColorSpace(image.colorSpace());
    for (const QString &key : image.textKeys())
        part.setText(key, image.text(key));
    return part;
}

} // namespace

const QString GBImageDocument::ImageRectsKey = QStringLiteral("KRImageComposerImageRectsKey");
const QString GBImageDocument::ImageShouldBeRotatedKey = QStringLiteral("KRImageComposerImageShouldBeRotatedKey");

void GBImageDocument::setImageCropper(ImageCropper cropper)
{
    std::lock_guard lock(servicesMutex);
    installedCropper = std::move(cropper);
}

void GBImageDocument::setImageComposer(ImageComposer composer)
{
    std::lock_guard lock(servicesMutex);
    installedComposer = std::move(composer);
}

std::shared_ptr<GBImageDocument> GBImageDocument::documentWithImage(
    const QImage &image, GBPrintInfo::Ptr printInfo, platform::ImageOrientation orientation)
{
    if (image.isNull() || !printInfo)
        return nullptr;
    return std::make_shared<GBImageDocument>(image, std::move(printInfo), orientation);
}

GBImageDocument::GBImageDocument(
    const QImage &image, GBPrintInfo::Ptr printInfo, platform::ImageOrientation orientation)
    : GBDocument(std::move(printInfo))
    , m_image(image)
    , m_originalImageOrientation(orientation)
{
    // The functions are copied under the lock and called after it is released, so a slow crop does
    // not block other threads and a callback may install a replacement without deadlocking.
    ImageCropper cropper;
    ImageComposer composer;
    {
        std::lock_guard lock(servicesMutex);
        cropper = installedCropper;
        composer = installedComposer;
    }
    const auto info = this->printInfo();
    if (!info)
        return;
    const QRectF area = info->selectedPhotoArea();
    // The area is in fractions of the image, so a width and height of 1 select everything and need
    // no crop.
    if (area.width() < 1 || area.height() < 1) {
        QRect pixels;
        if (cropper) {
            pixels = cropper(image, orientation, area);
        } else {
            // toAlignedRect() rounds outward so partly covered pixels are kept. On an image 1001
            // pixels wide, x 0.5 and width 0.5 span 500.5 to 1001, which becomes 501 pixels
            // starting at 500.
            pixels = QRectF(area.x() * image.width(), area.y() * image.height(), area.width() * image.width(),
                area.height() * image.height())
                         .toAlignedRect();
        }
        // The area comes from the user's settings: keep it inside the bitmap.
        pixels = pixels.intersected(image.rect());
        // An area that selects no pixels leaves the whole image in place instead of making an
        // empty one.
        if (!pixels.isEmpty())
            m_image = croppedImage(image, pixels);
    }
    if (info->numberOfImages() > 1 && composer)
        m_imageCompositionResult = composer(QSizeF(image.size()), info->pageRect().size(), info->numberOfImages());
}

// Bypasses the cropping constructor. Running that again would apply the area to an already cropped
// image, so half of the width would become a quarter.
GBImageDocument::GBImageDocument(const GBImageDocument &other, GBPrintInfo::Ptr printInfo, CopyTag)
    : GBDocument(std::move(printInfo))
    , m_image(other.m_image)
    , m_imageCompositionResult(other.m_imageCompositionResult)
    , m_originalImageOrientation(other.m_originalImageOrientation)
{ }

std::shared_ptr<GBImageDocument> GBImageDocument::renderingCopy() const
{
    // Already cropped and composed: the copy takes the results, not the work.
    const auto info = printInfo();
    // The print info is copied here, on the calling thread, so the new document does not share the
    // mutable one. The image itself is only shared, as QImage counts its references atomically.
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<GBImageDocument>(
        new GBImageDocument(*this, info ? info->copyPrintInfo() : nullptr, CopyTag {}));
}

QRectF GBImageDocument::imageRect() const
{
    QRectF rect(0, 0, m_image.width(), m_image.height());
    const auto info = printInfo();
    const auto composition = info ? info->contentComposition() : std::nullopt;
    // In this mode the rectangle holds two images and a divider, doubled along the shorter side. A
    // 600 by 800 image gives 1201 by 800, and an 800 by 600 one gives 800 by 1201. A square
    // doubles in height.
    if (composition && composition->compositionMode() == 1) {
        if (m_image.width() < m_image.height())
            rect.setWidth(2.0 * m_image.width() + compositionDividerWidth());
        else
            rect.setHeight(2.0 * m_image.height() + compositionDividerWidth());
    }
    return rect;
}

quint64 GBImageDocument::imageWidth() const
{
    return wholeUnsignedPixels(imageRect().width());
}

quint64 GBImageDocument::imageHeight() const
{
    return wholeUnsignedPixels(imageRect().height());
}

QRectF GBImageDocument::contentRect() const
{
    const auto info = printInfo();
    const auto composition = info ? info->contentComposition() : std::nullopt;
    const QSizeF content = composition ? composition->contentSize() : QSizeF(0, 0);
    const QSizeF page = info ? info->pageRect().size() : QSizeF(0, 0);
    // Centres the content on the page: 500 by 700 on a 612 by 792 page starts at (56, 46). Without
    // a composition this is an empty rectangle at the page's centre.
    return QRectF((page.width() - content.width()) * 0.5, (page.height() - content.height()) * 0.5, content.width(),
        content.height());
}

QTransform GBImageDocument::renderingTransform() const
{
    const auto info = printInfo();
    return info ? info->transform() : QTransform();
}

void GBImageDocument::renderPage(quint64 pageIndex, QPainter *context, unsigned contextType)
{
    Q_UNUSED(pageIndex);
    if (!context)
        return;
    context->save();
    // Clipping comes before any drawing transform because contentRect() is in page coordinates.
    // The surrounding save and restore hand the painter back unchanged.
    clipContentInContext(context);
    const auto info = printInfo();
    if (!info || info->numberOfImages() < 2)
        drawSingleImageInContext(context);
    else
        drawMultipleImagesInContext(context, contextType);
    context->restore();
}

void GBImageDocument::clipContentInContext(QPainter *context)
{
    const auto info = printInfo();
    const auto composition = info ? info->contentComposition() : std::nullopt;
    if (composition && composition->isContentSizeSpecified() && !composition->isCustomContentSize())
        context->setClipRect(contentRect(), Qt::IntersectClip);
}

void GBImageDocument::drawSingleImageInContext(QPainter *context)
{
    // Combines with the painter's existing transform instead of replacing it, so an offset set by
    // the caller, as in writeOnePagePDF, still applies.
    context->setWorldTransform(renderingTransform(), true);
    context->drawImage(imageRect(), m_image);
}

void GBImageDocument::drawMultipleImagesInContext(QPainter *context, unsigned contextType)
{
    // Without a composition result the list is empty and no copies are drawn.
    const QList<QRectF> rects = m_imageCompositionResult.value(ImageRectsKey).value<QList<QRectF>>();
    const bool rotate = m_imageCompositionResult.value(ImageShouldBeRotatedKey).toBool();
    const QPaintDevice *device = context->device();
    const QRectF bounds(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    for (const QRectF &rect : rects) {
        // A bitmap context is one band of the page: copies off the band are not drawn.
        if (contextType == BitmapContext && !context->worldTransform().mapRect(rect).intersects(bounds))
            continue;
        drawImageInContext(context, rect, rotate);
    }
}

void GBImageDocument::drawImageInContext(QPainter *context, const QRectF &rect, bool shouldRotate)
{
    context->save();
    // The clip and the move to the corner both use page coordinates, so they must precede the
    // rotation.
    context->setClipRect(rect, Qt::IntersectClip);
    context->translate(rect.topLeft());
    QSizeF size = rect.size();
    if (shouldRotate) {
        // Moving to the bottom left corner first makes the quarter turn land inside the rectangle:
        // the new x axis runs up and the new y axis runs right. A 200 by 300 rectangle is then
        // filled as 300 by 200.
        context->translate(0, rect.height());
        context->rotate(-90.0);
        size = size.transposed();
    }
    // The transform is worked out from the upright size. Only afterwards are the sides swapped,
    // for orientations whose stored bitmap lies on its side.
    const QTransform orientation
        = GBExtension::rotationCGTransformForImageOrientation(m_originalImageOrientation, size);
    if (GBExtension::isOriginalImageSizeDifferrentForOrientation(m_originalImageOrientation))
        size = size.transposed();
    context->setWorldTransform(orientation, true);
    context->drawImage(QRectF(QPointF(0, 0), size), m_image);
    context->restore();
}

bool GBImageDocument::writeOnePagePDF(QIODevice *device, const QRectF &mediaBox, const QRectF &printableArea)
{
    if (!device || mediaBox.isEmpty())
        return false;
    QPdfWriter writer(device);
    // One unit is one point.
    writer.setResolution(72);
    // Zero margins keep the painter's origin at the page corner, which the clip and the
    // translation below count from.
    writer.setPageLayout(QPageLayout(
        QPageSize(mediaBox.size(), QPageSize::Point), QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    writer.setCreator(QString());

    const QImage original = image();
    const QColorSpace target = GBResources::newDefaultTargetColorSpace();
    // renderPage draws the member image, so the converted pixels are swapped in for the drawing
    // and the original is put back below. Until then other users of this document would see the
    // converted image. An image with no valid colour space is drawn as it is.
    if (target.isValid() && original.colorSpace().isValid() && original.colorSpace() != target)
        setImage(original.convertedToColorSpace(target));

    bool drawn = false;
    QPainter painter;
    if (painter.begin(&writer)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The page rectangle counts from the top, as the painter does.
        painter.setClipRect(printableArea);
        // Drawn from the printable rectangle's corner, so the content stays inside its clip
        // whatever the margins.
        painter.translate(printableArea.topLeft());
        renderPage(0, &painter, GBContentRendering::PDFContext);
        // Ending the painter completes the PDF, and its result decides whether the page counts as
        // drawn.
        drawn = painter.end();
    }
    setImage(original);
    return drawn;
}
