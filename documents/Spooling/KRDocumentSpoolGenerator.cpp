/*
 * Turns one document into a preview or print spool: the factory maps the document to an input and
 * a wanted output, and a processor runs between them unless both are the same object. Requests go
 * through start(), which either updates the running processor or withdraws the old work and begins
 * again. Results return by the processor's delegate calls or by a scheduled completion, and both
 * end in complete(). The questions about respooling and rendering reuse the same mapping without
 * starting any processing.
 */
#include "documents/Spooling/KRDocumentSpoolGenerator.h"

#include "documents/Processors/KRDocumentProcessorBase.h"
#include "documents/Processors/KRProcessorsCache.h"
#include "documents/Types/KRUTIGroup.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/RunLoop.h"

namespace {

platform::ErrorPtr spoolUnknownError()
{
    return std::make_shared<platform::Error>(QStringLiteral("NSUnknownErrorDomain"), 0);
}

// Two nulls do not count as the same type, so a missing output neither lets start() update a
// running processor nor lets needsRespool() keep an old spool.
bool sameType(const KRDocumentInfoPtr &a, const KRDocumentInfoPtr &b)
{
    return a && b && a->typeIsEqual(*b);
}

// Works on a copy so that a question about other print settings leaves the original context
// unchanged. The context must not be null.
std::shared_ptr<KRPrintProcessorsContext> withPrintInfo(
    const std::shared_ptr<KRPrintProcessorsContext> &context, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    auto copy = std::static_pointer_cast<KRPrintProcessorsContext>(context->copy());
    copy->setPrintInfo(printInfo);
    return copy;
}

} // namespace

// The document's ID names its cache both in the context and in the hold taken here, and
// previewJobForDocumentInfo() looks under the same ID. A null document gets neither name nor hold.
KRDocumentSpoolGenerator::KRDocumentSpoolGenerator(const KRDocumentInfoPtr &documentInfo)
    : m_documentInfo(documentInfo)
    , m_factory(KRDocumentInfoFactory::documentInfoFactory())
{
    // Assigned in the body because m_context is declared before m_factory: an initializer would
    // run while the factory pointer is still unset.
    m_context = m_factory->printProcessorsContext();
    m_context->setPreviewJobAvailable(true);
    if (m_documentInfo) {
        m_context->setCacheName(m_documentInfo->ID());
        m_cacheHold = KRProcessorsCache::retainProcessorsCacheWithName(m_documentInfo->ID());
    }
}

KRDocumentSpoolGenerator::~KRDocumentSpoolGenerator()
{
    ++m_generation;
    if (m_documentProcessor) {
        // The delegate goes first, so that nothing the processor reports while being cancelled
        // reaches a generator under destruction.
        m_documentProcessor->setDelegate(nullptr);
        m_documentProcessor->cancelDocumentProcessing();
    }
}

std::shared_ptr<KRDocumentSpoolGenerator> KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(
    const KRDocumentInfoPtr &documentInfo)
{
    return documentInfo ? std::make_shared<KRDocumentSpoolGenerator>(documentInfo) : nullptr;
}

void KRDocumentSpoolGenerator::resetCaches()
{
    KRProcessorsCache::resetProcessorsCaches();
}

void KRDocumentSpoolGenerator::resetCacheForDocumentInfo(const KRDocumentInfoPtr &documentInfo)
{
    if (documentInfo)
        KRProcessorsCache::resetProcessorsCacheWithName(documentInfo->ID());
}

GBPrintService::PreviewJobPtr KRDocumentSpoolGenerator::previewJobForDocumentInfo(const KRDocumentInfoPtr &documentInfo)
{
    if (!documentInfo)
        return nullptr;
    return KRDocumentProcessor::cachedPropertyForKey(QStringLiteral("previewJob"), documentInfo->ID())
        .value<GBPrintService::PreviewJobPtr>();
}

// The output is derived from the mapped input, not from the document, so the input must come
// first. Callers compare the two pointers: equal ones mean the input already is the spool.
KRDocumentSpoolGenerator::Mapping KRDocumentSpoolGenerator::map(const KRDocumentInfoFactory &factory, Request request,
    const KRDocumentInfoPtr &document, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    Mapping mapping;
    if (request == Request::Preview) {
        mapping.input = factory.previewInputDocumentInfoForDocumentInfo(document, printInfo);
        mapping.output = factory.previewOutputDocumentInfoForInputDocumentInfo(mapping.input, printInfo);
    } else {
        mapping.input = factory.printInputDocumentInfoForDocumentInfo(document, printInfo);
        mapping.output = factory.printOutputDocumentInfoForInputDocumentInfo(mapping.input, printInfo);
    }
    return mapping;
}

void KRDocumentSpoolGenerator::startPreviewSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    start(Request::Preview, printInfo);
}

void KRDocumentSpoolGenerator::startPrintSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    start(Request::Print, printInfo);
}

// Listeners hear of the start even when the input then proves invalid or no processor is found.
// Those failures, like a pass-through, are answered by a scheduled completion and not from inside
// this call.
void KRDocumentSpoolGenerator::start(Request request, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    m_context->setPrintInfo(printInfo);
    const Mapping mapping = map(*m_factory, request, m_documentInfo, printInfo);
    // A running processor is kept only if both ends keep their types and it accepts the context,
    // which already carries the new print info. No second start is announced, and the generation
    // stays the same.
    if (m_spooling && m_documentProcessor && sameType(mapping.output, m_outputDocumentInfo)
        && sameType(mapping.input, m_inputDocumentInfo) && m_documentProcessor->canUpdateWithContext(m_context)) {
        m_documentProcessor->updateWithContext(m_context);
        return;
    }
    cancelSpoolGeneration();
    // cancelSpoolGeneration() returns early when nothing is running, so the generation is raised
    // here as well. A first start goes from 0 to 1; a restart while it runs goes to 2 in the
    // cancel and to 3 here.
    ++m_generation;
    const auto self = shared_from_this();
    m_spooling = true;
    m_delegates.makeDelegatesPerform(&KRDocumentSpoolGeneratorDelegate::spoolGenerationDidStart, this);
    if (!mapping.input || !mapping.input->isValid()) {
        scheduleCompletion(spoolUnknownError());
        return;
    }
    m_inputDocumentInfo = mapping.input;
    if (mapping.output == mapping.input) {
        setDocumentProcessor(nullptr);
        m_outputDocumentInfo = mapping.input;
        scheduleCompletion(nullptr);
        return;
    }
    const KRDocumentProcessorPtr processor
        = KRDocumentProcessor::documentProcessorForInputDocumentInfo(mapping.input, mapping.output, m_context);
    if (!processor) {
        setDocumentProcessor(nullptr);
        scheduleCompletion(spoolUnknownError());
        return;
    }
    setDocumentProcessor(processor);
    // Set before processing starts: a finish reported from inside startDocumentProcessing()
    // replaces this value and must not be overwritten afterwards.
    m_outputDocumentInfo = mapping.output;
    processor->startDocumentProcessing();
}

// Detaches the old processor before attaching the new one. The delegate methods rely on this, as
// they do not check which processor is calling.
void KRDocumentSpoolGenerator::setDocumentProcessor(const KRDocumentProcessorPtr &processor)
{
    if (m_documentProcessor == processor)
        return;
    if (m_documentProcessor)
        m_documentProcessor->setDelegate(nullptr);
    m_documentProcessor = processor;
    if (m_documentProcessor)
        m_documentProcessor->setDelegate(this);
}

// The weak pointer lets the generator die while the completion waits, and the captured number
// drops an outdated one: scheduled at generation 1, it finds 2 after a cancel and does nothing.
void KRDocumentSpoolGenerator::scheduleCompletion(const platform::ErrorPtr &error)
{
    const std::weak_ptr<KRDocumentSpoolGenerator> weak = weak_from_this();
    const quint64 generation = m_generation;
    platform::RunLoop::current()->perform([weak, generation, error] {
        const auto self = weak.lock();
        if (self && self->m_generation == generation)
            self->complete(error);
    });
}

// m_spooling is cleared before listeners are told, so one of them can start a new spool from its
// callback. The local reference keeps the generator alive until the calls are over.
void KRDocumentSpoolGenerator::complete(const platform::ErrorPtr &error)
{
    const auto self = shared_from_this();
    m_spooling = false;
    m_delegates.makeDelegatesPerform(
        &KRDocumentSpoolGeneratorDelegate::spoolGeneratorDidCompleteWithError, this, error);
}

// Does nothing once a spool has completed, so the finished processor stays for needsRespool() to
// ask.
void KRDocumentSpoolGenerator::cancelSpoolGeneration()
{
    if (!m_spooling)
        return;
    // Withdraws any scheduled completion, with or without error.
    ++m_generation;
    if (m_documentProcessor) {
        const KRDocumentProcessorPtr processor = m_documentProcessor;
        processor->cancelDocumentProcessing();
        setDocumentProcessor(nullptr);
    }
    m_spooling = false;
}

void KRDocumentSpoolGenerator::documentProcessorStateDidChange(KRDocumentProcessor *processor)
{
    m_state = processor->state();
    m_delegates.makeDelegatesPerform(&KRDocumentSpoolGeneratorDelegate::spoolGenerationStateDidChange, this);
}

void KRDocumentSpoolGenerator::documentProcessorDidFinishProcessing(
    KRDocumentProcessor *processor, const platform::ErrorPtr &error)
{
    // Replaces the wanted output set by start(). After an error it is null, which makes
    // needsRespool() answer true.
    m_outputDocumentInfo = error ? nullptr : processor->outputDocumentInfo();
    complete(error);
}

bool KRDocumentSpoolGenerator::needsPreviewRespoolForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    return needsRespool(Request::Preview, printInfo);
}

bool KRDocumentSpoolGenerator::needsPrintRespoolForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    return needsRespool(Request::Print, printInfo);
}

// Inputs are compared as objects, outputs by type, and the processor has the last word on whether
// its output still holds. Outside a pass-through, a missing processor means a new spool is needed.
bool KRDocumentSpoolGenerator::needsRespool(Request request, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (!m_documentInfo || !m_documentInfo->isValid())
        return true;
    const Mapping mapping = map(*m_factory, request, m_documentInfo, printInfo);
    if (!m_outputDocumentInfo || !m_inputDocumentInfo || mapping.input != m_inputDocumentInfo)
        return true;
    // The given settings need no conversion, so the present spool fits only if it was a
    // pass-through too.
    if (mapping.output == m_inputDocumentInfo)
        return m_outputDocumentInfo != m_inputDocumentInfo;
    if (!m_documentProcessor)
        return true;
    const auto context
        = withPrintInfo(std::static_pointer_cast<KRPrintProcessorsContext>(m_documentProcessor->context()
                                ? std::dynamic_pointer_cast<KRPrintProcessorsContext>(m_documentProcessor->context())
                                : m_context),
            printInfo);
    if (!sameType(mapping.output, m_documentProcessor->outputDocumentInfo()))
        return true;
    return !m_documentProcessor->outputDocumentInfoIsValid(m_documentProcessor->outputDocumentInfo(), context);
}

// Needs no generator, as it makes its own context. A pass-through is possible without a processor;
// otherwise an empty list of processor classes means there is no way from input to output.
bool KRDocumentSpoolGenerator::generalTest(const Mapping &mapping, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    if (!mapping.input || !mapping.output)
        return false;
    if (mapping.output == mapping.input)
        return true;
    auto context = KRDocumentInfoFactory::documentInfoFactory()->printProcessorsContext();
    context->setPrintInfo(printInfo);
    // The search alone decides; the wanted output is not touched.
    const KRDocumentInfoPtr output = mapping.output->copy();
    return !KRDocumentProcessorBase::setupDocumentProcessorClasses({}, mapping.input, output, *context).isEmpty();
}

bool KRDocumentSpoolGenerator::canPerform(
    Request request, const KRDocumentInfoPtr &document, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    const auto factory = KRDocumentInfoFactory::documentInfoFactory();
    const Mapping mapping = map(*factory, request, document, printInfo);
    if (request == Request::Preview)
        return generalTest(mapping, printInfo);
    // Printing also needs a printer that accepts at least one MIME type of the output. If only the
    // second of two types is accepted, the loop passes over the first and lets generalTest()
    // decide at the second. An output without MIME types cannot be printed.
    const auto printer = printInfo ? std::dynamic_pointer_cast<GBPrinter>(printInfo->printer()) : nullptr;
    if (!printer || !mapping.output || !mapping.output->UTI())
        return false;
    for (const QString &type : mapping.output->UTI()->MIMETypes()) {
        if (printer->canPrintContentOfMIMEType(type))
            return generalTest(mapping, printInfo);
    }
    return false;
}

bool KRDocumentSpoolGenerator::canPerformPreviewSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    return canPerform(Request::Preview, m_documentInfo, printInfo);
}

bool KRDocumentSpoolGenerator::canPerformPrintSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    return canPerform(Request::Print, m_documentInfo, printInfo);
}

bool KRDocumentSpoolGenerator::canPerformPreviewSpoolGenerationForDocumentInfo(
    const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    return canPerform(Request::Preview, documentInfo, printInfo);
}

bool KRDocumentSpoolGenerator::canPerformPrintSpoolGenerationForDocumentInfo(
    const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo)
{
    return canPerform(Request::Print, documentInfo, printInfo);
}

// Builds a processor only to question it: it gets a copy of the context, no delegate and no start,
// and m_documentProcessor is left alone. Null when either end of the mapping is missing.
KRDocumentProcessorPtr KRDocumentSpoolGenerator::questionProcessor(
    Request request, const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto context = withPrintInfo(m_context, printInfo);
    const Mapping mapping = map(*m_factory, request, m_documentInfo, printInfo);
    if (!mapping.input || !mapping.output)
        return nullptr;
    return KRDocumentProcessor::documentProcessorForInputDocumentInfo(mapping.input, mapping.output, context);
}

bool KRDocumentSpoolGenerator::isExternalPreviewRenderingRequiredForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    // The cast gives null both for no processor and for one not derived from
    // KRDocumentProcessorBase; either way the answer is false.
    const auto p = std::dynamic_pointer_cast<KRDocumentProcessorBase>(questionProcessor(Request::Preview, printInfo));
    return p && p->isExternalRenderingRequired();
}

bool KRDocumentSpoolGenerator::isExternalPrintRenderingRequiredForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto p = std::dynamic_pointer_cast<KRDocumentProcessorBase>(questionProcessor(Request::Print, printInfo));
    return p && p->isExternalRenderingRequired();
}

bool KRDocumentSpoolGenerator::isPreviewRenderingInMainThreadForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto p = std::dynamic_pointer_cast<KRDocumentProcessorBase>(questionProcessor(Request::Preview, printInfo));
    return p && p->isRenderingInMainThread();
}

bool KRDocumentSpoolGenerator::isPrintRenderingInMainThreadForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto p = std::dynamic_pointer_cast<KRDocumentProcessorBase>(questionProcessor(Request::Print, printInfo));
    return p && p->isRenderingInMainThread();
}

KRDocumentInfoPtr KRDocumentSpoolGenerator::cachedPreviewOutputDocumentInfoForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto p = questionProcessor(Request::Preview, printInfo);
    return p ? p->cachedOutputDocumentInfo() : nullptr;
}

KRDocumentInfoPtr KRDocumentSpoolGenerator::cachedPrintOutputDocumentInfoForPrintInfo(
    const std::shared_ptr<GBPrintInfo> &printInfo) const
{
    const auto p = questionProcessor(Request::Print, printInfo);
    return p ? p->cachedOutputDocumentInfo() : nullptr;
}

bool KRDocumentSpoolGenerator::isColorSelectionSupported() const
{
    // Goes by the input kept by start(), so the answer is false until a start has found a valid
    // input.
    const KRUTIPtr uti = m_inputDocumentInfo ? m_inputDocumentInfo->UTI() : nullptr;
    if (!uti)
        return false;
    return uti->isMSOfficeUTI() || uti->isDirectoryHTMLUTI() || uti->isUIWebViewUTI() || uti->isPDFUTI()
        || uti->isHTMLUTI();
}
