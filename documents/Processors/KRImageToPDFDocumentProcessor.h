/*
 * Declares the image processor that spools to a PDF, supplying the extension and the drawing that
 * its base class leaves open.
 */
#pragma once

#include "documents/Processors/KRImageFileDocumentProcessor.h"

// Wherever a PDF is wanted: the spool is a one-page PDF of the sheet.
class KRImageToPDFDocumentProcessor : public KRImageFileDocumentProcessor
{
public:
    using KRImageFileDocumentProcessor::KRImageFileDocumentProcessor;

    static QString className() { return QStringLiteral("KRImageToPDFDocumentProcessor"); }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);

    // Runs writeSpool with the processor's own image, orientation and print info; false when no
    // file was committed.
    bool transformToPDFWithPath(const QString &path);

protected:
    QString spoolExtension() const override { return QStringLiteral("pdf"); }
    bool writeSpool(const QString &path, const QImage &image, platform::ImageOrientation orientation,
        const GBPrintInfo::Ptr &printInfo) override;
};
