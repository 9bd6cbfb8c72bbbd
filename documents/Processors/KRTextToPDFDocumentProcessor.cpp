/*
 * Converts plain text to a PDF by giving a KRTextRenderingOperation to the processor's queue. A
 * run makes a spool file, works out the text box from the print settings, and starts the operation
 * with the processor as its delegate. On completion the spool file passes to the output document,
 * on an error it is let go, and both ways end the run. The text box is stored on the output so
 * that outputDocumentInfoIsValid can later tell whether a cached PDF still fits the print
 * settings.
 */
#include "documents/Processors/KRTextToPDFDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Bundle.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

#include <cmath>

namespace {

const bool registeredKRTextToPDFDocumentProcessor = [] {
    // Static because the registry is given only its address, which has to stay good after this
    // initializer returns.
    static const KRDocumentProcessorClassOf<KRTextToPDFDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

constexpr double FontSize = 10.0;
constexpr double TextBoxTolerance = 5.0;

} // namespace

KRTextToPDFDocumentProcessor::KRTextToPDFDocumentProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRQueueDocumentProcessor(processorClass, input, context)
{
    setExternalRenderingRequired(false);
}

KRDocumentInfoPtr KRTextToPDFDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &)
{
    const KRUTIPtr uti = input ? input->UTI() : nullptr;
    if (!uti || !uti->isEqualToUTI(KRUTI::plainTextUTI()))
        return nullptr;
    // The output starts as a description without a file; textRendererDidCompleteRenderingFile
    // attaches the PDF once it is written.
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setUTI(KRUTI::PDFUTI());
    output->setID(input->ID());
    return output;
}

QString KRTextToPDFDocumentProcessor::fontName()
{
    // The first call fixes the name for the life of the process, so it must come after the GUI
    // application exists, and fonts installed later are not noticed.
    static const QString name = [] {
        const QString helvetica = QStringLiteral("Helvetica");
        if (QFontDatabase::families().contains(helvetica))
            return helvetica;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return name;
}

KRAutoremovableFilePtr KRTextToPDFDocumentProcessor::generateSpoolFile() const
{
    const auto input = inputDocumentInfo();
    const auto file = input ? input->file() : nullptr;
    // For an input "notes.txt" the suggested name is "notes.txt_Spool.pdf".
    if (!file || file->path().isEmpty())
        return nullptr;
    // In this run's own printing folder: it goes with the run, and no other run's start or quit
    // takes it.
    const QUrl spool = GBPrintingEnvironment::environment().uniqueTemporaryURLForSuggestedFileName(
        QStringLiteral("%1_Spool.pdf").arg(QFileInfo(file->path()).fileName()));
    return spool.isLocalFile() ? KRAutoremovableFile::fileWithURL(spool) : nullptr;
}

bool KRTextToPDFDocumentProcessor::outputDocumentInfoIsValid(
    const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    if (!KRQueueDocumentProcessor::outputDocumentInfoIsValid(output, context))
        return false;
    const auto print = std::dynamic_pointer_cast<KRPrintProcessorsContext>(context);
    if (!print || !print->printInfo())
        return false;
    const QRectF area = printableAreaForPrintInfo(*print->printInfo(), 0);
    const QVariant box = output->propertyForKey(TextBoxKey);
    // An output that was never given a text box holds an invalid value here and counts as not
    // valid.
    if (!box.canConvert<QRectF>())
        return false;
    const QRectF laidOut = box.toRectF();
    // Width and height are compared separately, and the origin is not compared. For a PDF laid out
    // in 500 by 700, an area of 504 by 697 differs by 4 and 3 and passes; 506 by 700 differs by 6
    // and fails.
    return std::abs(area.width() - laidOut.width()) <= TextBoxTolerance
        && std::abs(area.height() - laidOut.height()) <= TextBoxTolerance;
}

void KRTextToPDFDocumentProcessor::performDocumentProcessing()
{
    const auto print = printContext();
    const auto info = print ? print->printInfo() : nullptr;
    const auto input = inputDocumentInfo();
    const auto inputFile = input ? input->file() : nullptr;
    // Replaces the reference to a spool file left from an earlier run.
    m_spoolFile = generateSpoolFile();
    // Without a text file or a spool file there is nothing to start: end at once rather than
    // never.
    if (!info || !inputFile || inputFile->path().isEmpty() || !m_spoolFile) {
        m_spoolFile.reset();
        setError(std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        finishDocumentProcessing();
        return;
    }
    const QSizeF paper = info->paperSize();
    const QRectF textBox = printableAreaForPrintInfo(*info, 0);
    // Recorded from the same rectangle the operation gets, so the later validity check compares
    // against the box really used.
    if (const KRDocumentInfoPtr output = outputDocumentInfo())
        output->setProperty(textBox, TextBoxKey);
    const auto operation = std::make_shared<KRTextRenderingOperation>(QUrl::fromLocalFile(inputFile->path()),
        m_spoolFile->URL(), fontName(), FontSize, QRectF(QPointF(0, 0), paper), textBox);
    // The operation keeps a plain pointer to this processor, so it has to be cancelled before the
    // processor goes; the base destructor does that through the queue.
    operation->setDelegate(this);
    addOperation(operation);
    setState(platform::localizedString(QStringLiteral("cRenderingEllipsis")));
}

void KRTextToPDFDocumentProcessor::textRendererDidCompleteRenderingFile(
    KRTextRenderingOperation *operation, const QUrl &URL)
{
    // After an error the run has already finished, so the completion that still follows stops here
    // and cannot finish it twice.
    if (!isStarted())
        return;
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    if (output && m_spoolFile && m_spoolFile->URL() == URL) {
        output->setProperty(operation->textBox(), TextBoxKey);
        // The output takes its own reference before m_spoolFile is reset; in the other order the
        // last reference could go and the PDF with it.
        output->setFile(m_spoolFile);
    }
    m_spoolFile.reset();
    finishDocumentProcessing();
}

void KRTextToPDFDocumentProcessor::textRendererDidReportError(
    KRTextRenderingOperation *, const platform::ErrorPtr &error)
{
    if (!isStarted())
        return;
    setError(error);
    // The spool file goes with its reference.
    m_spoolFile.reset();
    finishDocumentProcessing();
}
