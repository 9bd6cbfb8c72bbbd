#pragma once

#include "documents/Processors/KRDocumentProcessorBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/ImageOrientation.h"

#include <QtGui/QImage>
#include <QtGui/QTransform>

// The base of the photo processors: works out where and how the image lies on the sheet from a
// copy of the print settings (page rect, content composition, content mode, the image's
// orientation) and writes that placement into the print info and the document infos.
//
// The placement maps the stored pixels (origin top left) to the page, with its origin at the
// top left of the printable area as the sheet is drawn (see drawingOrigin()).
class KRImageDocumentProcessor : public KRDocumentProcessorBase
{
public:
    KRImageDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);

    // Image outputs are never cached or reused.
    static int classCachePolicy() { return 0; }
    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &, const KRProcessorsContextPtr &) override { return false; }

    const GBPrintInfo::Ptr &printInfo() const { return m_printInfo; }
    void setPrintInfo(const GBPrintInfo::Ptr &printInfo)
    {
        m_printInfo = printInfo ? printInfo->copyPrintInfo() : nullptr;
    }
    // Loaded on first use from the input; released when the processing finishes.
    QImage image();

    QSizeF imageSize();
    platform::ImageOrientation imageOrientation();
    QRectF mediaBox() const;
    // The page rect with a bottom-left origin.
    QRectF printableArea() const;
    QRectF pageRect();
    QRectF imageRect();
    double scaleFactor();

    // The parts of the placement, in a bottom-left (y up) frame; transform() brings their product
    // into the top-left frame the printing core draws in.
    QTransform imageRotationCGTransform();
    QTransform imageBaseCGTransform();
    QTransform imageCGTransform();
    QTransform centeringCGTransform();
    QTransform viewRotationCGTransform();
    QTransform transform();

    // Where the placement's origin lies on the sheet of the print info (top-left frame): the sheet
    // is moved by the right margin and the top of the printable area.
    static QPointF drawingOrigin(const GBPrintInfo &printInfo);

protected:
    void performDocumentProcessing() override;
    void finishDocumentProcessing() override;
    // The print info for drawing the sheet: selected area, transform and edit state of the input.
    GBPrintInfo::Ptr drawingPrintInfo() const;
    bool isLandscapeImage();

private:
    bool hasFixedContentSize() const;
    QRectF printingPageRect();

    GBPrintInfo::Ptr m_printInfo;
    QImage m_image;
    bool m_imageLoaded = false;
};
