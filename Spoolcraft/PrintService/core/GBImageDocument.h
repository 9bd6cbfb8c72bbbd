#pragma once

#include "GBDocument.h"

#include "platform/ImageOrientation.h"

#include <QtCore/QRectF>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <functional>
#include <memory>

// An image as a print document of one page: cropped to the print info's selected area, placed
// by its transform, or laid out in several copies on the page.
class QIODevice;

class GBImageDocument : public GBDocument, public GBContentRendering
{
public:
    // The pixel rectangle of an area of the unit square in the image's bitmap, in the bitmap's
    // own orientation; and the placement of several copies on a page. The documents subsystem
    // installs both at start-up.
    using ImageCropper = std::function<QRect(const QImage &image, platform::ImageOrientation, const QRectF &area)>;
    // Answers "KRImageComposerImageRectsKey" (QList<QRectF>) and
    // "KRImageComposerImageShouldBeRotatedKey" (bool).
    using ImageComposer
        = std::function<QVariantMap(const QSizeF &imageSize, const QSizeF &pageSize, quint64 numberOfImages)>;
    static void setImageCropper(ImageCropper cropper);
    static void setImageComposer(ImageComposer composer);

    static const QString ImageRectsKey; // "KRImageComposerImageRectsKey"
    static const QString ImageShouldBeRotatedKey; // "KRImageComposerImageShouldBeRotatedKey"

    // Null when the image is empty or there is no print info.
    static std::shared_ptr<GBImageDocument> documentWithImage(const QImage &image, GBPrintInfo::Ptr printInfo,
        platform::ImageOrientation orientation = platform::ImageOrientationUp);
    GBImageDocument(const QImage &image, GBPrintInfo::Ptr printInfo,
        platform::ImageOrientation orientation = platform::ImageOrientationUp);

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QVariantMap imageCompositionResult() const { return m_imageCompositionResult; }
    platform::ImageOrientation originalImageOrientation() const { return m_originalImageOrientation; }

    quint64 pageCount() const override { return 1; }
    GBContentRendering *contentRenderer() override { return this; }

    QRectF imageRect() const;
    quint64 imageWidth() const;
    quint64 imageHeight() const;
    QRectF contentRect() const;
    QTransform renderingTransform() const;
    double compositionDividerWidth() const { return 1.0; }

    using GBContentRendering::renderPage;
    void renderPage(quint64 pageIndex, QPainter *context, unsigned contextType) override;
    virtual void clipContentInContext(QPainter *context);
    virtual void drawSingleImageInContext(QPainter *context);
    virtual void drawMultipleImagesInContext(QPainter *context, unsigned contextType);
    virtual void drawImageInContext(QPainter *context, const QRectF &rect, bool shouldRotate);

    // The page as a one-page PDF of the media box, drawn from the printable area's corner and
    // clipped to it, the pixels in the default target colour space; false when nothing was drawn.
    bool writeOnePagePDF(QIODevice *device, const QRectF &mediaBox, const QRectF &printableArea);
    // A document that draws the same page from a print info of its own, to be drawn on another
    // thread while this one stays in use here. Made on the thread that uses this document.
    std::shared_ptr<GBImageDocument> renderingCopy() const;

private:
    struct CopyTag
    {
    };
    GBImageDocument(const GBImageDocument &other, GBPrintInfo::Ptr printInfo, CopyTag);

    QImage m_image;
    QVariantMap m_imageCompositionResult;
    platform::ImageOrientation m_originalImageOrientation;
};
