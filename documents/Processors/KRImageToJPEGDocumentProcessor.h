#pragma once

#include "documents/Processors/KRImageFileDocumentProcessor.h"

// For print-location printers: the spool is a JPEG of the whole sheet, drawn at least at the
// image's own resolution.
class KRImageToJPEGDocumentProcessor : public KRImageFileDocumentProcessor
{
public:
    using KRImageFileDocumentProcessor::KRImageFileDocumentProcessor;

    static QString className() { return QStringLiteral("KRImageToJPEGDocumentProcessor"); }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);

    // The sheet's bitmap size for an image of the size on a sheet of the size: the sheet in points
    // times max(1, image width / sheet width, image height / sheet height), rounded.
    static QSize bitmapSizeForImageSize(const QSizeF &imageSize, const QSizeF &sheetSize);

    bool transformToJPEGWithPath(const QString &path);

protected:
    QString spoolExtension() const override { return QStringLiteral("jpg"); }
    bool writeSpool(const QString &path, const QImage &image, platform::ImageOrientation orientation,
        const GBPrintInfo::Ptr &printInfo) override;
};
