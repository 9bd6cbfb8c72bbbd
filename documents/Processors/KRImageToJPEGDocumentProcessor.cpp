/*
 * Draws an image onto a white bitmap of the whole sheet and saves it as a JPEG for MSV printers.
 * The bitmap size comes first, from the shown image and the paper size; the scale is then derived
 * from that size, and clipping, scaling and drawing all depend on it. An unusable size or a failed
 * allocation ends the work before the output file is opened.
 */
#include "documents/Processors/KRImageToJPEGDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Factory/KRPrinterKinds.h"
#include "documents/Images/KRImageCropper.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/GBResources.h"

#include "Spoolcraft/PrintService/core/GBImageDocument.h"

#include <QtCore/QSaveFile>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace {

const bool registeredKRImageToJPEGDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRImageToJPEGDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

// Bitmaps beyond this are refused rather than allocated.
constexpr double JPEGMaximumSide = 32767;
// At four bytes a pixel this is a 2 GiB bitmap. It bites before the side limit does: 32767 x 32767
// is about twice as many pixels.
constexpr double JPEGMaximumPixels = 512.0 * 1024 * 1024;

} // namespace

KRDocumentInfoPtr KRImageToJPEGDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    const auto *print = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!input || !print || !print->printInfo() || !input->isImageDocumentInfo()
        || !KRPrinterKinds::isMSVPrinter(print->printInfo()->printer()))
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("image/jpeg")));
    output->setID(input->ID());
    return output;
}

// A 3000 x 2000 image on a 595 x 842 sheet gives ratios 5.04 and 2.38; the larger wins, so the
// bitmap is 3000 x 4245. A 300 x 200 image keeps factor 1 and gives 595 x 842.
QSize KRImageToJPEGDocumentProcessor::bitmapSizeForImageSize(const QSizeF &imageSize, const QSizeF &sheetSize)
{
    const double W = sheetSize.width();
    const double H = sheetSize.height();
    // Written as a negation so that NaN is refused too.
    if (!(W > 0) || !(H > 0))
        return {};
    double factor = 1;
    if (imageSize.width() / W >= 1)
        factor = imageSize.width() / W;
    if (factor <= imageSize.height() / H)
        factor = imageSize.height() / H;
    const double width = std::round(factor * W);
    const double height = std::round(factor * H);
    // Checked while still double, because converting an infinite or oversized value to int is
    // undefined.
    if (!std::isfinite(width) || !std::isfinite(height) || width > JPEGMaximumSide || height > JPEGMaximumSide
        || width * height > JPEGMaximumPixels)
        return {};
    return QSize(int(width), int(height));
}

bool KRImageToJPEGDocumentProcessor::transformToJPEGWithPath(const QString &path)
{
    return writeSpool(path, image(), imageOrientation(), drawingPrintInfo());
}

bool KRImageToJPEGDocumentProcessor::writeSpool(
    const QString &path, const QImage &image, platform::ImageOrientation orientation, const GBPrintInfo::Ptr &info)
{
    if (path.isEmpty() || image.isNull() || !info)
        return false;
    const QSizeF sheet = info ? info->paperSize() : QSizeF();
    // The image as shown decides the resolution.
    const QSize size = bitmapSizeForImageSize(KRImageCropper::shownImageSize(image, orientation), sheet);
    if (size.isEmpty())
        return false;
    // Taken back from the rounded width, so the sheet spans the bitmap's width exactly; the height
    // may be off by a fraction, 4245.38 against 4245 in the example above.
    const double factor = double(size.width()) / sheet.width();
    QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return false;
    // Nothing drawn stays white on paper.
    bitmap.fill(Qt::white);
    const QColorSpace colorSpace = GBResources::newDefaultTargetColorSpace();
    if (colorSpace.isValid())
        bitmap.setColorSpace(colorSpace);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF page = info->pageRect();
        // Set before the painter is scaled, so the page rectangle has to be converted to pixels by
        // hand.
        painter.setClipRect(
            QRectF(page.x() * factor, page.y() * factor, page.width() * factor, page.height() * factor));
        // Scaling comes before the translation, so the drawing origin is given in points.
        painter.scale(factor, factor);
        painter.translate(drawingOrigin(*info));
        GBImageDocument document(image, info, orientation);
        document.renderPage(0, &painter, GBContentRendering::BitmapContext);
    }
    // QSaveFile replaces the file at the path only on commit; an early return leaves what was
    // there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    // A quality of 0.85 becomes 85; values outside 0 to 1 are clamped.
    writer.setQuality(std::clamp(int(std::lround(info->renderQuaility() * 100)), 0, 100));
    if (!writer.write(bitmap.convertToFormat(QImage::Format_RGB32)))
        return false;
    return file.commit();
}
