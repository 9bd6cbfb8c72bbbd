#pragma once

#include "GBImageDocument.h"
#include "TRAKDocument.h"
#include "TRAKImageEnhancer.h"

#include <QtGui/QTransform>

#include <memory>

// One photo or image as a raster print document, in bands of 128 rows. A medium-sized image has
// its bands enhanced; a small one is enlarged once before its first band instead.
class TRAKImageDocument : public GBImageDocument, public TRAKDocument, public TRAKRasterBanding
{
public:
    static constexpr quint64 BandHeight = 128;

    // Null when the content has no image or there is no print info.
    static std::shared_ptr<TRAKImageDocument> documentWithImagePrintableContent(
        const std::shared_ptr<GBImagePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    static std::shared_ptr<TRAKImageDocument> documentWithImage(const QImage &image, GBPrintInfo::Ptr printInfo);
    TRAKImageDocument(const QImage &image, GBPrintInfo::Ptr printInfo);

    GBPrintInfo::Ptr printInfo() const override { return GBImageDocument::printInfo(); }
    quint64 pageCount() const override { return GBImageDocument::pageCount(); }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_imagePrintableContent; }
    std::shared_ptr<GBImagePrintableContent> imagePrintableContent() const { return m_imagePrintableContent; }

    TRAKRasterBanding *rasterBander() override { return this; }
    quint64 bandHeight() const override { return BandHeight; }
    TRAKRasterProcessing *rasterProcessor() override;
    QSizeF pageSize() const override { return m_pageSize; }
    void setPageSize(const QSizeF &size) override { m_pageSize = size; }
    QString progressMessage() const override { return {}; }

    // Drawing the image only reads it: bands may be drawn at once unless they are enhanced.
    bool beginConcurrentRendering() override { return contentRenderer() && !rasterProcessor(); }

    // The first call with a small image and enhancement on enlarges the image once.
    GBContentRendering *contentRenderer() override;

    TRAKImageEnhancer *imageEnhancer() const { return m_imageEnhancer.get(); }
    bool isScalingNeeded() const;
    QTransform scalingTransform() const { return m_scalingTransform; }
    // The scaling back to the original size, then the print info's placement.
    QTransform renderingTransform() const;

    void drawSingleImageInContext(QPainter *context) override;

private:
    std::shared_ptr<GBImagePrintableContent> m_imagePrintableContent;
    std::unique_ptr<TRAKImageEnhancer> m_imageEnhancer;
    QTransform m_scalingTransform;
    QSizeF m_pageSize;
};
