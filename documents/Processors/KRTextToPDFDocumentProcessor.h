#pragma once

#include "documents/Processors/KRQueueDocumentProcessor.h"
#include "documents/Processors/KRTextRenderingOperation.h"

#include "foundation/KRAutoremovableFile.h"

// Plain text to PDF: the text laid out with a plain 10-point font inside the widened printable
// area of the print settings, on the processor's queue.
class KRTextToPDFDocumentProcessor : public KRQueueDocumentProcessor, public KRTextRenderingOperationDelegate
{
public:
    // The output's property: the text box the PDF was laid out in (QRectF).
    static inline const QString TextBoxKey = QStringLiteral("TextBox");

    KRTextToPDFDocumentProcessor(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);

    static QString className() { return QStringLiteral("KRTextToPDFDocumentProcessor"); }
    static int classCachePolicy() { return 1; }
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);

    // "Helvetica" when the system has it, else the system font; worked out once.
    static QString fontName();
    // A new, empty spool file named after the input's file in the printing folder of the
    // temporary folder, owned by the returned reference; null when none can be made.
    KRAutoremovableFilePtr generateSpoolFile() const;

    // The cached PDF stays good while the printable area moves by no more than 5 points.
    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;

    void textRendererDidCompleteRenderingFile(KRTextRenderingOperation *operation, const QUrl &URL) override;
    void textRendererDidReportError(KRTextRenderingOperation *operation, const platform::ErrorPtr &error) override;

protected:
    void performDocumentProcessing() override;

private:
    KRAutoremovableFilePtr m_spoolFile;
};
