/*
 * Draws an image onto a one-page PDF of the paper's size. Sheet geometry is used as it is, in
 * points, because the writer runs at 72 units to the inch. The bytes go through a QSaveFile, so
 * the target changes only when the last step commits.
 */
#include "documents/Processors/KRImageToPDFDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"

#include "Spoolcraft/PrintService/core/GBImageDocument.h"

#include <QtCore/QSaveFile>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace {

const bool registeredKRImageToPDFDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRImageToPDFDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

} // namespace

KRDocumentInfoPtr KRImageToPDFDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &)
{
    // The context is ignored: an image type is enough, whatever the printer.
    if (!input || !input->isImageUTI())
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setUTI(KRUTI::PDFUTI());
    output->setID(input->ID());
    return output;
}

bool KRImageToPDFDocumentProcessor::transformToPDFWithPath(const QString &path)
{
    return writeSpool(path, image(), imageOrientation(), drawingPrintInfo());
}

bool KRImageToPDFDocumentProcessor::writeSpool(
    const QString &path, const QImage &image, platform::ImageOrientation orientation, const GBPrintInfo::Ptr &info)
{
    const QSizeF sheet = info ? info->paperSize() : QSizeF();
    if (path.isEmpty() || image.isNull() || !info || sheet.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        // The inner block destroys the painter and the writer before the commit, so nothing still
        // refers to the file by then.
        QPdfWriter writer(&file);
        // One unit is one point.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(sheet, QPageSize::Point));
        // Without margins the origin is the corner of the sheet, which the page rectangle and
        // drawing origin are measured from.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Clipped before the translation, because the page rectangle is in sheet coordinates and
        // must not move with the drawing origin.
        painter.setClipRect(info->pageRect());
        painter.translate(drawingOrigin(*info));
        GBImageDocument document(image, info, orientation);
        document.renderPage(0, &painter, GBContentRendering::PDFContext);
        painter.end();
    }
    // False as well when an earlier write to the file failed, in which case the target is left as
    // it was.
    return file.commit();
}
