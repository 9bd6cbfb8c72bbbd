#pragma once

#include "documents/Processors/KRImageDocumentProcessor.h"

#include <QtCore/QString>

// Draws the sheet into a spool file ("Image.<extension>", "Image_1.<extension>", ... in the
// private temporary folder) off the main thread and finishes on the main thread.
class KRImageFileDocumentProcessor : public KRImageDocumentProcessor
{
public:
    using KRImageDocumentProcessor::KRImageDocumentProcessor;

protected:
    void performDocumentProcessing() override;
    void finishDocumentProcessing() override;
    virtual QString spoolExtension() const = 0;
    // Draws the sheet into the file at the path (which exists, empty); false when nothing could
    // be written. Runs off the main thread.
    virtual bool writeSpool(const QString &path, const QImage &image, platform::ImageOrientation orientation,
        const GBPrintInfo::Ptr &printInfo)
        = 0;
};
