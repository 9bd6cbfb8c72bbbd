/*
 * Computes the transform that places a photo on the printed page. The image is turned upright,
 * fitted into a box, enlarged if the content mode asks for filling, centred, turned for a
 * landscape picture and scaled, each step being one matrix that transform() multiplies in that
 * order. performDocumentProcessing() stores the result in the processor's own print info and in
 * the input; finishDocumentProcessing() passes it to the output. drawingPrintInfo() reads the
 * transform back from the input, so it has to be called after performDocumentProcessing().
 */
#include "documents/Processors/KRImageDocumentProcessor.h"

#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPageLayoutManager.h"

#include <algorithm>
#include <cmath>

namespace {

// A size larger than the rectangle sticks out evenly on both sides: width 200 in a width of 100 at
// x 0 starts at -50.
QRectF centred(const QSizeF &size, const QRectF &in)
{
    return QRectF(in.x() + (in.width() - size.width()) / 2, in.y() + (in.height() - size.height()) / 2, size.width(),
        size.height());
}

// The smallest rectangle of whole points holding the rectangle.
QRectF integral(const QRectF &rect)
{
    // Edges are rounded outwards, not the size: left 10.4 and right 110.6 become 10 and 111, a
    // width of 101.
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// (x, y) -> (x, height - y): between a top-left and a bottom-left frame.
QTransform flip(double height)
{
    // Applying it twice gives the identity, so the same matrix serves for both directions.
    return QTransform(1, 0, 0, -1, 0, height);
}

} // namespace

KRImageDocumentProcessor::KRImageDocumentProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRDocumentProcessorBase(processorClass, input, context)
{
    const auto print = printContext();
    // setPrintInfo() takes a copy, so the transform written later does not reach the context's
    // settings.
    setPrintInfo(print ? print->printInfo() : nullptr);
}

QImage KRImageDocumentProcessor::image()
{
    // The separate flag also remembers a load that gave a null image, so it is not tried again.
    if (!m_imageLoaded && inputDocumentInfo()) {
        m_image = inputDocumentInfo()->UIImage();
        m_imageLoaded = true;
    }
    return m_image;
}

// The size as seen upright: stored pixels of 4000 by 3000 with a left or right orientation give
// 3000 by 4000. Until image() has loaded a picture, the size comes from the input unchanged, so
// asking for it does not trigger a load.
QSizeF KRImageDocumentProcessor::imageSize()
{
    if (m_imageLoaded && !m_image.isNull()) {
        const QSizeF stored(m_image.size());
        switch (imageOrientation()) {
        case platform::ImageOrientationLeft:
        case platform::ImageOrientationRight:
        case platform::ImageOrientationLeftMirrored:
        case platform::ImageOrientationRightMirrored:
            return stored.transposed();
        default:
            return stored;
        }
    }
    return inputDocumentInfo() ? inputDocumentInfo()->imageSize() : QSizeF();
}

platform::ImageOrientation KRImageDocumentProcessor::imageOrientation()
{
    // Values outside 0 to 7 have no orientation to match and count as upright.
    const int orientation = inputDocumentInfo() ? inputDocumentInfo()->imageOrientation() : 0;
    return orientation >= 0 && orientation <= 7 ? platform::ImageOrientation(orientation)
                                                : platform::ImageOrientationUp;
}

bool KRImageDocumentProcessor::isLandscapeImage()
{
    const QSizeF size = imageSize();
    // A square image counts as portrait and is not turned.
    return size.width() > size.height();
}

bool KRImageDocumentProcessor::hasFixedContentSize() const
{
    const auto composition = m_printInfo ? m_printInfo->contentComposition() : std::nullopt;
    return composition && composition->isContentSizeSpecified();
}

QRectF KRImageDocumentProcessor::mediaBox() const
{
    return QRectF(QPointF(0, 0), m_printInfo ? m_printInfo->paperSize() : QSizeF(0, 0));
}

QRectF KRImageDocumentProcessor::printableArea() const
{
    const QRectF page = m_printInfo ? m_printInfo->pageRect() : QRectF();
    // On paper 842 high, a page rect with top 20 and height 800 ends at 820, so its bottom-left y
    // is 22.
    return QRectF(page.x(), mediaBox().height() - page.bottom(), page.width(), page.height());
}

QRectF KRImageDocumentProcessor::printingPageRect()
{
    const QRectF page = m_printInfo ? m_printInfo->pageRect() : QRectF();
    // A landscape image is laid out in a page lying on its side, which viewRotationCGTransform()
    // later turns upright: (10, 20, 500, 700) becomes (20, 10, 700, 500).
    return isLandscapeImage() ? QRectF(page.y(), page.x(), page.height(), page.width()) : page;
}

QRectF KRImageDocumentProcessor::pageRect()
{
    const QRectF whole = integral(printingPageRect());
    const auto composition = m_printInfo ? m_printInfo->contentComposition() : std::nullopt;
    // A content size that is not custom becomes the page itself; a custom one leaves the page
    // whole and narrows just imageRect().
    if (composition && composition->isContentSizeSpecified() && !composition->isCustomContentSize()) {
        const QSizeF content = composition->contentSize();
        return centred(isLandscapeImage() ? content.transposed() : content, whole);
    }
    return whole;
}

QRectF KRImageDocumentProcessor::imageRect()
{
    const QRectF page = pageRect();
    if (!hasFixedContentSize())
        return page;
    const QSizeF content = m_printInfo->contentComposition()->contentSize();
    // When the page already has the content size, centring changes nothing; for a custom size this
    // is a box inside the page.
    return centred(isLandscapeImage() ? content.transposed() : content, page);
}

// Undoes the rounding of pageRect() to whole points: a page 595.2 wide starting at 0 is laid out
// as 596, so the factor is 595.2 / 596, about 0.9987.
double KRImageDocumentProcessor::scaleFactor()
{
    if (!m_printInfo)
        return 1;
    const auto composition = m_printInfo->contentComposition();
    const bool landscape = isLandscapeImage();
    double numerator, denominator;
    if (composition && composition->isContentSizeSpecified() && !composition->isCustomContentSize()) {
        const QSizeF content = composition->contentSize();
        // Both values are the same side of the content, so a positive size gives exactly 1.
        numerator = landscape ? content.height() : content.width();
        denominator = imageRect().width();
    } else {
        const QRectF page = m_printInfo->pageRect();
        numerator = landscape ? page.height() : page.width();
        denominator = pageRect().width();
    }
    // A sheet without a printable area places nothing rather than dividing by zero.
    return denominator > 0 && numerator > 0 ? numerator / denominator : 1;
}

// QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy). The offsets bring the turned
// image back to the origin: for stored 4000 by 3000 turned left, iw is 3000 and (x, y) goes to
// (3000 - y, x). Mirrored orientations share the turn of their plain ones.
QTransform KRImageDocumentProcessor::imageRotationCGTransform()
{
    const QSizeF size = imageSize();
    const double iw = size.width();
    const double ih = size.height();
    switch (imageOrientation()) {
    case platform::ImageOrientationDown:
    case platform::ImageOrientationDownMirrored:
        return QTransform(-1, 0, 0, -1, iw, ih);
    case platform::ImageOrientationLeft:
    case platform::ImageOrientationLeftMirrored:
        return QTransform(0, 1, -1, 0, iw, 0);
    case platform::ImageOrientationRight:
    case platform::ImageOrientationRightMirrored:
        return QTransform(0, -1, 1, 0, 0, ih);
    default:
        return QTransform();
    }
}

QTransform KRImageDocumentProcessor::imageBaseCGTransform()
{
    const QRectF box = imageRect();
    // The box is taken at the origin; its place on the page is added by centeringCGTransform().
    GBPageLayoutManager layout(QRectF(0, 0, box.width(), box.height()));
    layout.setPreserveEntireImage(true);
    return imageRotationCGTransform() * layout.transformForImageRect(QRectF(QPointF(0, 0), imageSize()));
}

QTransform KRImageDocumentProcessor::imageCGTransform()
{
    // Only content mode 0 fills the page; other modes keep the image as fitted.
    if (!m_printInfo || m_printInfo->contentMode() != 0)
        return QTransform();
    const QSizeF size = imageSize();
    const QRectF page = pageRect();
    if (!(size.width() > 0) || !(size.height() > 0))
        return QTransform();
    const double rw = page.width() / size.width();
    const double rh = page.height() / size.height();
    if (!(std::min(rw, rh) > 0))
        return QTransform();
    // The fitted image touches the page on one axis, and this factor makes the other reach it too.
    // For 300 by 200 on 600 by 600 the ratios are 2 and 3, so k is 1.5 and the fitted 600 by 400
    // grows to 900 by 600.
    const double k = std::max(rw, rh) / std::min(rw, rh);
    // About the centre of the box the image was fitted in (origin at its corner), so that the
    // filled image stays centred whatever the margins.
    const QPointF m(imageRect().width() / 2, imageRect().height() / 2);
    return QTransform(k, 0, 0, k, m.x() - k * m.x(), m.y() - k * m.y());
}

QTransform KRImageDocumentProcessor::centeringCGTransform()
{
    if (!hasFixedContentSize())
        return QTransform();
    const QSizeF page = m_printInfo->pageRect().size();
    const QSizeF content = m_printInfo->contentComposition()->contentSize();
    const double s = scaleFactor();
    // The offsets are divided by the scale because transform() scales last, which multiplies them
    // back.
    const double dx = (page.width() - content.width()) / 2 / s;
    const double dy = (page.height() - content.height()) / 2 / s;
    // On the sideways page the axes are swapped: page 500 by 700 with content 300 by 400 gives dx
    // 100 and dy 150 at scale 1, so a landscape image moves by (150, 100).
    return isLandscapeImage() ? QTransform::fromTranslate(dy, dx) : QTransform::fromTranslate(dx, dy);
}

QTransform KRImageDocumentProcessor::viewRotationCGTransform()
{
    if (!isLandscapeImage() || !m_printInfo)
        return QTransform();
    // Sends (x, y) to (y, H - x), H being the unscaled page height, so the left edge of the
    // picture ends up at the top of the sheet.
    return QTransform(0, -1, 1, 0, 0, m_printInfo->pageRect().height() / scaleFactor());
}

QTransform KRImageDocumentProcessor::transform()
{
    const double s = scaleFactor();
    // QTransform products apply from left to right, so the order of the factors is the order of
    // the steps and cannot be changed freely.
    const QTransform placement = imageBaseCGTransform() * imageCGTransform() * centeringCGTransform()
        * viewRotationCGTransform() * QTransform::fromScale(s, s);
    // The parts are worked out with y up, in the image (stored pixels) and on the page (the
    // printable area); the printing core draws with y down in both.
    const QSizeF shown = imageSize();
    // Of the orientation matrices, just the quarter turns have a zero m11. For those the shown
    // width is the stored height, which the first flip needs.
    const bool turned = imageRotationCGTransform().m11() == 0;
    const double storedHeight = turned ? shown.width() : shown.height();
    const double pageHeight = m_printInfo ? m_printInfo->pageRect().height() : 0.0;
    return flip(storedHeight) * placement * flip(pageHeight);
}

QPointF KRImageDocumentProcessor::drawingOrigin(const GBPrintInfo &printInfo)
{
    const QRectF page = printInfo.pageRect();
    // On paper 595 wide with the page rect ending at 577, x is 18.
    return QPointF(printInfo.paperSize().width() - page.right(), page.top());
}

GBPrintInfo::Ptr KRImageDocumentProcessor::drawingPrintInfo() const
{
    if (!m_printInfo)
        return nullptr;
    // Works on another copy, so the values set for drawing leave m_printInfo as it is.
    const GBPrintInfo::Ptr info = m_printInfo->copyPrintInfo();
    if (const KRDocumentInfoPtr input = inputDocumentInfo()) {
        info->setSelectedPhotoArea(input->imageSelectedArea());
        info->setTransform(input->imageTransform());
        if (input->isEdited())
            info->setContentMode(2);
    }
    return info;
}

void KRImageDocumentProcessor::performDocumentProcessing()
{
    const auto print = printContext();
    // The user's placement is read from the context, since m_printInfo may still hold the
    // transform computed by an earlier run.
    const GBPrintInfo::Ptr contextInfo = print ? print->printInfo() : nullptr;
    if (m_printInfo) {
        // The user's own placement stays; only an unplaced image gets the computed one.
        if (!contextInfo || contextInfo->transform().isIdentity())
            m_printInfo->setTransform(transform());
        else
            m_printInfo->setTransform(contextInfo->transform());
    }
    // drawingPrintInfo() takes the transform from the input, so it is written there before a
    // subclass draws.
    if (inputDocumentInfo() && m_printInfo)
        inputDocumentInfo()->setImageTransform(m_printInfo->transform());
}

void KRImageDocumentProcessor::finishDocumentProcessing()
{
    if (const KRDocumentInfoPtr output = outputDocumentInfo(); output && m_printInfo)
        output->setImageTransform(m_printInfo->transform());
    m_image = QImage();
    // Resetting the flag with the image lets a later run load it again.
    m_imageLoaded = false;
    KRDocumentProcessorBase::finishDocumentProcessing();
}
