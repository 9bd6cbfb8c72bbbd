/*
 * Drives a chain of processors as if it were one. The steps are built by feeding each step's
 * expected output to the next class; a run then walks them by index, where processNext starts a
 * step and that step's finish callback leads to the next. Past the end, the last step's output
 * becomes the composite's. The composite is delegate to the current step alone, and m_processors
 * is set only when the whole chain could be built.
 */
#include "documents/Processors/KRCompositeDocumentProcessor.h"

namespace {
// A composite's own outputs are never cached (its steps cache theirs).
class CompositeClass : public KRDocumentProcessorClass
{
public:
    QString name() const override { return QStringLiteral("KRCompositeDocumentProcessor"); }
    KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &, const KRProcessorsContext &) const override
    {
        // No rule here: the composite takes its output from its last step instead.
        return nullptr;
    }
    std::shared_ptr<KRDocumentProcessorBase> makeProcessor(
        const KRDocumentInfoPtr &, const KRProcessorsContextPtr &) const override
    {
        return nullptr;
    }
};
const CompositeClass compositeClass;
} // namespace

KRCompositeDocumentProcessor::KRCompositeDocumentProcessor(const KRDocumentInfoPtr &input,
    const QList<const KRDocumentProcessorClass *> &processorClasses, const KRProcessorsContextPtr &context)
    : KRDocumentProcessorBase(&compositeClass, input, context)
    , m_processorClasses(processorClasses)
{
    documentProcessors();
}

KRCompositeDocumentProcessor::~KRCompositeDocumentProcessor()
{
    // A block queued on the run loop can keep a step alive longer than the composite, so the step
    // must not keep this pointer.
    if (m_current)
        m_current->setDelegate(nullptr);
}

QList<std::shared_ptr<KRDocumentProcessorBase>> KRCompositeDocumentProcessor::documentProcessors()
{
    if (m_processors)
        return *m_processors;
    QList<std::shared_ptr<KRDocumentProcessorBase>> steps;
    KRDocumentInfoPtr input = inputDocumentInfo();
    for (const KRDocumentProcessorClass *processorClass : std::as_const(m_processorClasses)) {
        // A null output from one step leaves the next without input, which fails the whole chain.
        auto step = input ? processorClass->makeProcessor(input, context()) : nullptr;
        if (!step) {
            // A partial chain is dropped together with its properties and output; as m_processors
            // stays unset, the next call tries again.
            m_processors.reset();
            KRDocumentProcessorBase::mutableProperties().clear();
            setOutputDocumentInfo(nullptr);
            return {};
        }
        steps.append(step);
        input = step->outputDocumentInfo();
    }
    m_processors = steps;
    setOutputDocumentInfo(steps.isEmpty() ? nullptr : steps.last()->outputDocumentInfo());
    return steps;
}

void KRCompositeDocumentProcessor::setCurrentDocumentProcessor(
    const std::shared_ptr<KRDocumentProcessorBase> &processor)
{
    if (m_current)
        m_current->setDelegate(nullptr);
    m_current = processor;
    if (m_current)
        m_current->setDelegate(this);
}

QVariantMap &KRCompositeDocumentProcessor::mutableProperties()
{
    // The qualified call avoids recursing into this override. Steps are merged in chain order, so
    // on a shared key the later step wins.
    QVariantMap &own = KRDocumentProcessorBase::mutableProperties();
    if (m_processors) {
        for (const auto &step : std::as_const(*m_processors)) {
            const QVariantMap stepProperties = step->properties();
            for (auto it = stepProperties.constBegin(); it != stepProperties.constEnd(); ++it)
                own.insert(it.key(), it.value());
        }
    }
    return own;
}

void KRCompositeDocumentProcessor::performDocumentProcessing()
{
    processNext();
}

void KRCompositeDocumentProcessor::processNext()
{
    const auto steps = documentProcessors();
    if (m_processorIndex >= steps.size()) {
        // The output set at build time was only expected; the step may have finished with a cached
        // document instead.
        if (m_current)
            setOutputDocumentInfo(m_current->outputDocumentInfo());
        finishDocumentProcessing();
        return;
    }
    // Must be read before setCurrentDocumentProcessor replaces m_current.
    const KRDocumentInfoPtr previousOutput = m_current ? m_current->outputDocumentInfo() : nullptr;
    setCurrentDocumentProcessor(steps.at(m_processorIndex));
    if (previousOutput)
        m_current->setInputDocumentInfo(previousOutput);
    // Advance before starting: a step that finishes within the start call re-enters processNext,
    // which would otherwise pick the same step again. With two steps the third call sees index 2
    // and finishes.
    ++m_processorIndex;
    m_current->startDocumentProcessing();
}

void KRCompositeDocumentProcessor::documentProcessorStateDidChange(KRDocumentProcessor *processor)
{
    setState(processor->state());
}

void KRCompositeDocumentProcessor::documentProcessorDidFinishProcessing(
    KRDocumentProcessor *, const platform::ErrorPtr &error)
{
    if (isCanceled())
        return;
    // The delegate told at the end may drop the last outside reference to the composite.
    const auto self = shared_from_this();
    setError(error);
    if (error)
        finishDocumentProcessing();
    else
        processNext();
}

void KRCompositeDocumentProcessor::finishDocumentProcessing()
{
    // After an error the steps are discarded, so another run builds new ones.
    if (error())
        m_processors.reset();
    // Reset before the base call, whose delegate callback may start a new run at once.
    m_processorIndex = 0;
    setCurrentDocumentProcessor(nullptr);
    KRDocumentProcessorBase::finishDocumentProcessing();
}

void KRCompositeDocumentProcessor::cancelDocumentProcessing()
{
    if (!isStarted())
        return;
    if (m_current) {
        auto current = m_current;
        // Detached first, so that nothing the step does while cancelling comes back here as
        // progress.
        current->setDelegate(nullptr);
        current->cancelDocumentProcessing();
        m_current.reset();
    }
    KRDocumentProcessorBase::cancelDocumentProcessing();
}

bool KRCompositeDocumentProcessor::outputDocumentInfoIsValid(
    const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    const auto steps = documentProcessors();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // With three steps, the first two are checked against their own outputs and only the third
        // against the given one.
        const KRDocumentInfoPtr candidate = i + 1 == steps.size() ? output : steps.at(i)->outputDocumentInfo();
        if (!steps.at(i)->outputDocumentInfoIsValid(candidate, context))
            return false;
    }
    return true;
}

KRDocumentInfoPtr KRCompositeDocumentProcessor::cachedOutputDocumentInfo()
{
    // Uses throwaway steps, so m_processors stays untouched while each step gets the previous
    // one's cached document as input. One miss anywhere means no cached result.
    KRDocumentInfoPtr input = inputDocumentInfo();
    KRDocumentInfoPtr found;
    for (const KRDocumentProcessorClass *processorClass : std::as_const(m_processorClasses)) {
        auto step = input ? processorClass->makeProcessor(input, context()) : nullptr;
        found = step ? step->cachedOutputDocumentInfo() : nullptr;
        if (!found)
            return nullptr;
        input = found;
    }
    return found;
}

bool KRCompositeDocumentProcessor::canUpdateWithContext(const KRProcessorsContextPtr &context)
{
    if (!isStarted())
        return true;
    for (const auto &step : documentProcessors()) {
        if (!step->canUpdateWithContext(context))
            return false;
    }
    return true;
}
