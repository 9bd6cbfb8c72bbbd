// Photos to print come from anywhere. The input is an image file (JPEG, PNG or anything the
// image readers take): its properties are read as the document layer reads them (size, dots per
// inch from the JPEG and PNG headers, EXIF orientation), it is decoded with the pixel limit, and a
// decoded image goes through the raster print path onto a small page. A file that declares more
// pixels than allowed must be refused before decoding.
#include "FuzzSupport.h"

#include "GBPageLayoutManager.h"
#include "GBPaper.h"
#include "GBPrintInfo.h"
#include "TRAKImageDocument.h"
#include "TRAKRasterSlice.h"
#include "TRAKRasterizer.h"

#include "documents/DocumentInfos/ImageAttributes.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "foundation/KRFile.h"

namespace {

// Small enough that an input decodes in milliseconds; the limit path is the same at any size.
constexpr qint64 kImageFuzzMaximumPixels = qint64(1) << 20;

QString imageFuzzFileName(const uint8_t *data, size_t size)
{
    if (size >= 2 && data[0] == 0xff && data[1] == 0xd8)
        return QStringLiteral("input.jpg");
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return QStringLiteral("input.png");
    return QStringLiteral("input.img");
}

void imageFuzzPrint(const QImage &image)
{
    auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPaper(GBPaper(QStringLiteral("custom"), QSizeF(144, 216), QRectF(9, 9, 126, 198)), false);
    GBPageLayoutManager layout(QRectF(QPointF(0, 0), printInfo->pageRect().size()));
    layout.setPreserveEntireImage(image.width() > image.height());
    printInfo->setTransform(layout.transformForImageRect(QRectF(QPointF(0, 0), QSizeF(image.size()))));
    printInfo->setDocumentPageCount(1);
    const auto document = TRAKImageDocument::documentWithImage(image, printInfo);
    if (!document)
        return;
    document->setPageSize(QSizeF(144, 216));
    TRAKRasterizer rasterizer(document.get(), QSizeF(36, 36), QSizeF(72, 108), 0);
    while (rasterizer.nextRasterSlice()) { }
}

} // namespace

// Each input is written to a file and probed by every image reader: fewer pseudo-random inputs
// in the ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 1500;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = orviofuzz::inputFile(data, size, imageFuzzFileName(data, size));

    const QVariantMap properties = ImageAttributes::propertiesOfImageFile(path);
    (void)ImageAttributes::imageSize(properties);
    (void)ImageAttributes::imageDPI(properties);
    (void)ImageAttributes::imageOrientation(properties);

    KRFileDocumentInfo info;
    info.setFile(KRFile::fileWithPath(path));
    (void)info.isImageDocumentInfo();
    (void)info.imageOrientation();
    (void)info.DPI();
    (void)info.numberOfPages();

    platform::ErrorPtr error;
    const QImage image = ImageAttributes::imageOfFile(path, &error, kImageFuzzMaximumPixels);
    if (image.isNull() != bool(error))
        __builtin_trap();
    if (!image.isNull()) {
        if (qint64(image.width()) * image.height() > kImageFuzzMaximumPixels)
            __builtin_trap();
        imageFuzzPrint(image);
    }
    return 0;
}
