#pragma once

#include "documents/Processors/KRImageDocumentProcessor.h"

// For printers whose raster path prints the image itself: the spool is a copy of the image
// document info carrying the placement.
class KRImageToImageDocumentProcessor : public KRImageDocumentProcessor
{
public:
    using KRImageDocumentProcessor::KRImageDocumentProcessor;

    static QString className() { return QStringLiteral("KRImageToImageDocumentProcessor"); }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);

protected:
    void performDocumentProcessing() override;
};
