/*
 * Renders a web view into a PDF through its print formatter. A run works out the paper and
 * printable rectangles from the print settings, makes a KRPrintFormatterRenderingOperation with
 * them and starts it from the main run loop. The operation's report puts the file and both
 * rectangles on the output document, and outputDocumentInfoIsValid later compares those rectangles
 * with the current settings. One operation at most is held in m_operation, and reports from
 * another one are ignored. Failures before an operation exists also end the run from the main
 * loop.
 */
#include "documents/Processors/KRWebViewRenderingProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "documents/SavedPages/KRHTMLInfo.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/web/WebView.h"

namespace {
const bool registeredKRWebViewRenderingProcessor = [] {
    static const KRDocumentProcessorClassOf<KRWebViewRenderingProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();
} // namespace

KRDocumentInfoPtr KRWebViewRenderingProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    // A context that is not a print context gives null here, so this processor offers no output
    // outside printing or while local web view rendering is turned off.
    const auto *printContext = dynamic_cast<const KRPrintProcessorsContext *>(&context);
    if (!printContext || !printContext->isLocalWebViewRenderingEnabled() || !input || !input->UTI()
        || !input->UTI()->isUIWebViewUTI())
        return nullptr;
    // Only views of the web layer have a print formatter.
    const auto *info = dynamic_cast<const KRWebViewInfo *>(input.get());
    if (!info || !qobject_cast<platform::WebView *>(info->webView()))
        return nullptr;
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setMIMEType(QStringLiteral("application/pdf"));
    output->setID(input->ID());
    output->setTitle(input->title());
    return output;
}

KRWebViewRenderingProcessor::KRWebViewRenderingProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRDocumentProcessorBase(processorClass, input, context)
{
    setRenderingInMainThread(true);
}

KRWebViewRenderingProcessor::~KRWebViewRenderingProcessor()
{
    // The queued start holds its own reference, so the operation can outlive the processor and
    // must not keep a pointer to it.
    if (m_operation) {
        m_operation->cancel();
        m_operation->setDelegate(nullptr);
    }
}

platform::ErrorPtr KRWebViewRenderingProcessor::unknownError()
{
    // A new object on each call: finishLaterWithError tells failures apart by pointer, not by
    // domain and code.
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0);
}

KRWebViewInfo *KRWebViewRenderingProcessor::webViewInfo() const
{
    return dynamic_cast<KRWebViewInfo *>(inputDocumentInfo().get());
}

platform::WebView *KRWebViewRenderingProcessor::webView() const
{
    const KRWebViewInfo *info = webViewInfo();
    return info ? qobject_cast<platform::WebView *>(info->webView()) : nullptr;
}

KRDocumentInfoPtr KRWebViewRenderingProcessor::contentDocumentInfo() const
{
    const KRWebViewInfo *info = webViewInfo();
    return info ? info->contentDocumentInfo() : nullptr;
}

quint64 KRWebViewRenderingProcessor::defaultOrientation() const
{
    const KRDocumentInfoPtr content = contentDocumentInfo();
    const KRUTIPtr type = content ? content->UTI() : nullptr;
    // Without a web view, content document or type the result is 0, as for content other than
    // PowerPoint.
    return type && type->isMSPowerPointUTI() ? 1 : 0;
}

QRectF KRWebViewRenderingProcessor::paperRectForPrintInfo(const GBPrintInfo &printInfo) const
{
    // A setting of 2 leaves the choice to the content, while other values are used as they stand.
    // With 2 and PowerPoint content the paper size is asked for orientation 1; with 2 and other
    // content, for orientation 0.
    const quint64 orientation = printInfo.printOrientation() == 2 ? defaultOrientation() : printInfo.printOrientation();
    return QRectF(QPointF(0, 0), printInfo.paperSizeForPrintOrientation(orientation));
}

QRectF KRWebViewRenderingProcessor::printableRectForPrintInfo(const GBPrintInfo &printInfo) const
{
    return printableAreaForPrintInfo(printInfo, defaultOrientation());
}

bool KRWebViewRenderingProcessor::outputDocumentInfoIsValid(
    const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    if (!KRDocumentProcessorBase::outputDocumentInfoIsValid(output, context))
        return false;
    const auto printContext = std::dynamic_pointer_cast<KRPrintProcessorsContext>(context);
    if (!printContext || !printContext->printInfo())
        return false;
    const GBPrintInfo &printInfo = *printContext->printInfo();
    const QVariant paper = output->propertyForKey(PaperRectKey);
    const QVariant printable = output->propertyForKey(PrintableRectKey);
    // Unlike a check with a tolerance in points, this accepts only equal rectangles: paper 595
    // wide on the output against 596 in the settings means a new rendering. An output that was
    // never rendered lacks both properties and fails too.
    return paper.isValid() && printable.isValid() && paper.toRectF() == paperRectForPrintInfo(printInfo)
        && printable.toRectF() == printableRectForPrintInfo(printInfo);
}

void KRWebViewRenderingProcessor::performDocumentProcessing()
{
    setState(platform::localizedString(QStringLiteral("cRenderingEllipsis")));
    startRendering();
}

void KRWebViewRenderingProcessor::startRendering()
{
    const auto context = printContext();
    const std::shared_ptr<GBPrintInfo> printInfo = context ? context->printInfo() : nullptr;
    platform::WebView *view = webView();
    std::shared_ptr<KRPrintFormatterRenderingOperation> operation;
    // The rectangles are fixed when the operation is made, so later changes to the print settings
    // do not reach a rendering under way.
    if (printInfo && view)
        operation = KRPrintFormatterRenderingOperation::create(
            view->viewPrintFormatter(), paperRectForPrintInfo(*printInfo), printableRectForPrintInfo(*printInfo));
    if (!operation)
        return finishLaterWithError(unknownError());
    // A newer rendering replaces one still running.
    dropOperation();
    m_operation = operation;
    operation->setDelegate(this);
    // The task's own reference keeps the operation alive until it is started, even if the
    // processor has dropped it by then.
    platform::RunLoop::main()->perform([operation] { operation->start(); });
}

void KRWebViewRenderingProcessor::finishLaterWithError(const platform::ErrorPtr &error)
{
    setError(error);
    // A weak reference, so a queued failure does not keep the processor alive; if it is gone by
    // then, nothing is left to finish.
    const std::weak_ptr<KRDocumentProcessorBase> weak = shared_from_this();
    platform::RunLoop::main()->perform([weak, error] {
        const auto self = weak.lock();
        // Only the run that failed: a cancel or a newer start makes this stale.
        if (self && self->isStarted() && self->error() == error)
            self->finishDocumentProcessing();
    });
}

void KRWebViewRenderingProcessor::setOutputFile(
    const KRAutoremovableFilePtr &file, const QRectF &paperRect, const QRectF &printableRect)
{
    const auto output = std::dynamic_pointer_cast<KRFileDocumentInfo>(outputDocumentInfo());
    // Without a file document to hold the PDF the run ends with an error; the caller still
    // finishes it.
    if (!output) {
        setError(unknownError());
        return;
    }
    output->setFile(file);
    // These are the rectangles the operation rendered with, not ones worked out anew, so the
    // validity check judges the PDF as it was made.
    output->setProperty(paperRect, PaperRectKey);
    output->setProperty(printableRect, PrintableRectKey);
}

void KRWebViewRenderingProcessor::printFormatterRenderingOperationDidComplete(
    KRPrintFormatterRenderingOperation *operation)
{
    // Lets through only the operation now held, and only during a run, so a replaced rendering
    // cannot end its successor's run.
    if (!m_operation || operation != m_operation.get() || !isStarted())
        return;
    // Set on success as well, where it is null and replaces an error set before.
    setError(operation->error());
    if (!operation->error())
        setOutputFile(operation->outputFile(), operation->paperRect(), operation->printableRect());
    // Comes last because finishing drops m_operation; the file and the rectangles have to be read
    // from the operation before that.
    finishDocumentProcessing();
}

void KRWebViewRenderingProcessor::dropOperation()
{
    if (!m_operation)
        return;
    // Cleared before the cancel, so nothing the cancel sets off can report back to this processor.
    m_operation->setDelegate(nullptr);
    m_operation->cancel();
    m_operation.reset();
}

void KRWebViewRenderingProcessor::finishDocumentProcessing()
{
    // Lets the operation go without cancelling it, unlike dropOperation, and clears the delegate
    // in case another reference keeps it alive.
    if (m_operation) {
        m_operation->setDelegate(nullptr);
        m_operation.reset();
    }
    KRDocumentProcessorBase::finishDocumentProcessing();
}

void KRWebViewRenderingProcessor::cancelDocumentProcessing()
{
    // Dropped before the base class ends the run, so no rendering is left that could report to a
    // cancelled one.
    if (isStarted())
        dropOperation();
    KRDocumentProcessorBase::cancelDocumentProcessing();
}
