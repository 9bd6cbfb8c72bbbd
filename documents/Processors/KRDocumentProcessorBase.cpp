/*
 * Finds which registered classes lead from one document type to another, and carries a processor
 * through its run. The factory searches the catalog and returns null, a single processor or a
 * composite. A run goes from startDocumentProcessing to either a cached output or
 * performDocumentProcessing, and ends in finishDocumentProcessing, which stores the output before
 * telling the delegate. m_started and m_run keep late or repeated finishes from taking effect.
 * Processors must be owned by a shared_ptr, because starting and finishing call shared_from_this.
 */
#include "documents/Processors/KRDocumentProcessorBase.h"

#include "documents/Processors/KRCompositeDocumentProcessor.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/RunLoop.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

const QString ProcessorUnknownDomain = QStringLiteral("NSUnknownDomain");

QList<const KRDocumentProcessorClass *> &catalog()
{
    // Being local to the function, the list is constructed on first use, so classes can register
    // during static initialization whatever the order of the sources.
    static QList<const KRDocumentProcessorClass *> classes;
    return classes;
}

// Lower case makes types that differ only in case count as the same one on a chain; a null info or
// type gives an empty key.
QString typeKey(const KRDocumentInfoPtr &info)
{
    const KRUTIPtr uti = info ? info->UTI() : nullptr;
    return uti ? uti->UTIString().toLower() : QString();
}

// Depth-first search for a chain ending in the output's type. For input A and output C with
// classes A to B, B to A and B to C, no candidate reaches C directly, so the search goes on from
// B, where B to C matches, and returns A to B, B to C. An empty list means no chain was found.
QList<const KRDocumentProcessorClass *> search(const QList<const KRDocumentProcessorClass *> &chain,
    const KRDocumentInfoPtr &input, const KRDocumentInfoPtr &output, const KRProcessorsContext &context,
    QSet<QString> &typesOnChain)
{
    const QList<const KRDocumentProcessorClass *> candidates
        = KRDocumentProcessorBase::documentProcessorClassesForInputDocumentInfo(input, context);
    // Direct matches are tried before going deeper, so a candidate that ends the chain here wins
    // over a longer way through an earlier one. The first chain found is taken, which need not be
    // the shortest overall.
    for (const KRDocumentProcessorClass *candidate : candidates) {
        const KRDocumentInfoPtr step = candidate->outputDocumentWithInputDocument(input, context);
        if (step && step->typeIsEqual(*output))
            return chain + QList<const KRDocumentProcessorClass *> { candidate };
    }
    for (const KRDocumentProcessorClass *candidate : candidates) {
        const KRDocumentInfoPtr step = candidate->outputDocumentWithInputDocument(input, context);
        if (!step)
            continue;
        const QString key = typeKey(step);
        // Going back to a type already on the chain, such as B to A above, would recurse without
        // end.
        if (typesOnChain.contains(key))
            continue;
        typesOnChain.insert(key);
        const auto found = search(
            chain + QList<const KRDocumentProcessorClass *> { candidate }, step, output, context, typesOnChain);
        // The type is blocked only along the current path; another branch may still pass through
        // it.
        typesOnChain.remove(key);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

KRDocumentProcessorPtr KRDocumentProcessor::documentProcessorForInputDocumentInfo(
    const KRDocumentInfoPtr &input, const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    return KRDocumentProcessorBase::documentProcessorForInputDocumentInfo(input, output, context);
}

void KRDocumentProcessor::resetCacheWithName(const QString &name)
{
    KRProcessorsCache::resetProcessorsCacheWithName(name);
}
void KRDocumentProcessor::resetCaches()
{
    KRProcessorsCache::resetProcessorsCaches();
}

QVariant KRDocumentProcessor::cachedPropertyForKey(const QString &key, const QString &cacheName)
{
    if (cacheName.isEmpty())
        return {};
    return KRProcessorsCache::processorsCacheWithName(cacheName)->cachedPropertyForKey(key);
}

// The context is copied, and a null one is replaced by a default, so the methods here can
// dereference m_context after construction.
KRDocumentProcessorBase::KRDocumentProcessorBase(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : m_class(processorClass)
    , m_input(input)
    , m_context(context ? context->copy() : std::make_shared<KRProcessorsContext>())
{ }

// The document's cache outlives its processors: its holders are the spool generators.
KRDocumentProcessorBase::~KRDocumentProcessorBase() = default;

void KRDocumentProcessorBase::registerDocumentProcessorClass(const KRDocumentProcessorClass *processorClass)
{
    // Null and repeated registrations are ignored. Registration order matters: it is the order in
    // which the search tries candidates.
    if (processorClass && !catalog().contains(processorClass))
        catalog().append(processorClass);
}

const QList<const KRDocumentProcessorClass *> &KRDocumentProcessorBase::documentProcessorsClassCatalog()
{
    return catalog();
}

QList<const KRDocumentProcessorClass *> KRDocumentProcessorBase::documentProcessorClassesForInputDocumentInfo(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &context)
{
    QList<const KRDocumentProcessorClass *> classes;
    if (!input)
        return classes;
    for (const KRDocumentProcessorClass *processorClass : catalog()) {
        if (processorClass->canProcessDocument(input, context))
            classes.append(processorClass);
    }
    return classes;
}

QList<const KRDocumentProcessorClass *> KRDocumentProcessorBase::setupDocumentProcessorClasses(
    const QList<const KRDocumentProcessorClass *> &chain, const KRDocumentInfoPtr &input,
    const KRDocumentInfoPtr &output, const KRProcessorsContext &context)
{
    if (!input || !output)
        return {};
    QSet<QString> typesOnChain { typeKey(input) };
    return search(chain, input, output, context, typesOnChain);
}

KRDocumentProcessorPtr KRDocumentProcessorBase::documentProcessorForInputDocumentInfo(
    const KRDocumentInfoPtr &input, const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context)
{
    if (!input || !output || input == output)
        return nullptr;
    // The caller's output object is changed here, even if no chain is found afterwards. Sharing
    // the input's ID is what outputDocumentInfoIsValid later checks.
    output->setID(input->ID());
    const KRProcessorsContextPtr ctx = context ? context : std::make_shared<KRProcessorsContext>();
    const auto chain = setupDocumentProcessorClasses({}, input, output, *ctx);
    if (chain.isEmpty())
        return nullptr;
    if (chain.size() == 1)
        return chain.first()->makeProcessor(input, ctx);
    return std::make_shared<KRCompositeDocumentProcessor>(input, chain, ctx);
}

KRProcessorsCachePtr KRDocumentProcessorBase::cache() const
{
    return m_context ? KRProcessorsCache::processorsCacheWithName(m_context->cacheName()) : nullptr;
}

KRDocumentInfoPtr KRDocumentProcessorBase::outputDocumentInfo()
{
    // Worked out on first request and then kept, unless a finished run puts a cached document in
    // its place.
    if (!m_output && m_class && m_input)
        m_output = m_class->outputDocumentWithInputDocument(m_input, *m_context);
    return m_output;
}

void KRDocumentProcessorBase::setState(const QString &state)
{
    // A null and an empty QString compare equal, so the isNull test is needed for a change between
    // the two to be reported.
    if (state == m_state && state.isNull() == m_state.isNull())
        return;
    m_state = state;
    if (m_delegate)
        m_delegate->documentProcessorStateDidChange(this);
}

bool KRDocumentProcessorBase::outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &)
{
    if (!output || !m_input || !m_class || output->ID() != m_input->ID())
        return false;
    // The expected type comes from the processor's present context, not from the one passed in.
    const KRDocumentInfoPtr expected = m_class->outputDocumentWithInputDocument(m_input, *m_context);
    return expected && output->typeIsEqual(*expected);
}

bool KRDocumentProcessorBase::canUpdateWithContext(const KRProcessorsContextPtr &context)
{
    if (!m_started)
        return true;
    if (!context || !m_class)
        return false;
    // The new context is acceptable when it would give an output of the same type as the present
    // context does, so a running job can go on under it.
    const KRDocumentInfoPtr output = m_class->outputDocumentWithInputDocument(m_input, *context);
    return output && outputDocumentInfoIsValid(output, context);
}

bool KRDocumentProcessorBase::updateWithContext(const KRProcessorsContextPtr &context)
{
    const bool can = canUpdateWithContext(context);
    if (can)
        setContext(context);
    return can;
}

KRDocumentInfoPtr KRDocumentProcessorBase::cachedOutputDocumentInfo()
{
    const KRProcessorsCachePtr c = cache();
    if (!c)
        return nullptr;
    // The first valid entry wins, in the order the cache lists them.
    for (const KRDocumentInfoPtr &output : c->cachedDocumentInfoForProcessor(this)) {
        if (outputDocumentInfoIsValid(output, m_context))
            return output;
    }
    return nullptr;
}

void KRDocumentProcessorBase::cacheOutputDocumentInfo(const KRDocumentInfoPtr &output)
{
    if (const KRProcessorsCachePtr c = cache())
        c->cacheDocumentInfo(output, this);
}

void KRDocumentProcessorBase::startDocumentProcessing()
{
    if (m_started)
        return;
    m_started = true;
    m_canceled = false;
    m_error.reset();
    // Lets a queued block tell whether its run is still the current one. After start, cancel and
    // start again, m_run is 2, so the block queued by run 1 does nothing.
    const quint64 run = ++m_run;
    // Keeps the processor alive through the delegate call below and, once captured, until the
    // queued block has run.
    const auto self = shared_from_this();
    if (m_delegate)
        m_delegate->documentProcessorWillStartProcessing(this);
    if (!m_started)
        return; // cancelled by the delegate
    if (!m_input || !m_input->isValid()) {
        m_error = std::make_shared<platform::Error>(ProcessorUnknownDomain, 0);
        platform::RunLoop::main()->perform([self, run] {
            if (self->m_run == run)
                self->finishDocumentProcessing();
        });
        return;
    }
    const KRDocumentInfoPtr cached = cachedOutputDocumentInfo();
    if (cached && cached->isValid()) {
        platform::RunLoop::main()->perform([self, cached, run] {
            if (self->m_run == run)
                self->finishDocumentProcessingWithCachedOutputDocumentInfo(cached);
        });
        return;
    }
    // Subclasses do the work from here and must end it with finishDocumentProcessing, or the
    // processor stays started and ignores further starts.
    performDocumentProcessing();
}

void KRDocumentProcessorBase::finishDocumentProcessingWithCachedOutputDocumentInfo(const KRDocumentInfoPtr &output)
{
    if (!m_started)
        return;
    // Set before finishing, so that finishDocumentProcessing finds the output equal to the cached
    // one and does not store it again.
    m_output = output;
    finishDocumentProcessing();
}

void KRDocumentProcessorBase::finishDocumentProcessing()
{
    // Makes a second finish harmless, for example one arriving after a cancel.
    if (!m_started)
        return;
    const auto self = shared_from_this();
    if (!m_error && !m_canceled) {
        const KRDocumentInfoPtr output = outputDocumentInfo();
        // Compared by pointer: an output that came from the cache is neither stored again nor
        // retitled.
        if (output && output != cachedOutputDocumentInfo()) {
            cacheOutputDocumentInfo(output);
            if (m_input && !m_input->title().isEmpty())
                output->setTitle(m_input->title());
        }
    }
    // Cleared before the callback, so the delegate can start the processor again from inside it.
    m_started = false;
    if (!m_canceled && m_delegate)
        m_delegate->documentProcessorDidFinishProcessing(this, m_error);
}

void KRDocumentProcessorBase::cancelDocumentProcessing()
{
    if (!m_started)
        return;
    // Set before finishing, which then skips both the cache and the delegate. The finish call is
    // virtual, so an override's cleanup also runs on cancel.
    m_canceled = true;
    finishDocumentProcessing();
}

std::shared_ptr<KRPrintProcessorsContext> KRDocumentProcessorBase::printContext() const
{
    return std::dynamic_pointer_cast<KRPrintProcessorsContext>(m_context);
}

bool KRDocumentProcessorBase::isExternalRenderingRequired()
{
    // Read through the virtual mutableProperties, so a composite also answers with the flags of
    // its steps. The setter writes only to this processor's own map.
    return mutableProperties().value(ExternalRenderingRequiredKey).toBool();
}

void KRDocumentProcessorBase::setExternalRenderingRequired(bool required)
{
    // False is stored as a missing key, so a composite merging its steps never overwrites one
    // step's true with another's false.
    if (required)
        m_properties.insert(ExternalRenderingRequiredKey, true);
    else
        m_properties.remove(ExternalRenderingRequiredKey);
}

bool KRDocumentProcessorBase::isRenderingInMainThread()
{
    return mutableProperties().value(RenderingInMainThreadKey).toBool();
}

void KRDocumentProcessorBase::setRenderingInMainThread(bool inMainThread)
{
    if (inMainThread)
        m_properties.insert(RenderingInMainThreadKey, true);
    else
        m_properties.remove(RenderingInMainThreadKey);
}

GBPrintService::PreviewJobPtr KRDocumentProcessorBase::previewJob()
{
    return mutableProperties().value(PreviewJobKey).value<GBPrintService::PreviewJobPtr>();
}

void KRDocumentProcessorBase::setPreviewJob(const GBPrintService::PreviewJobPtr &job)
{
    if (job)
        m_properties.insert(PreviewJobKey, QVariant::fromValue(job));
    else
        m_properties.remove(PreviewJobKey);
}

// Insets the page rectangle within the paper by multiples of its margins. An orientation of 2 in
// the print info means that defaultOrientation decides.
QRectF KRDocumentProcessorBase::printableAreaForPrintInfo(const GBPrintInfo &printInfo, quint64 defaultOrientation)
{
    const quint64 orientation = printInfo.printOrientation() == 2 ? defaultOrientation : printInfo.printOrientation();
    const QRectF page = printInfo.pageRectForPrintOrientation(orientation);
    const QSizeF paper = printInfo.paperSizeForPrintOrientation(orientation);
    double x = page.x(), y = page.y();
    const double w = page.width(), h = page.height();
    const double W = paper.width(), H = paper.height();
    // Swaps the left and right margins: with W 600, x 10 and w 570 the right margin is 20, so x
    // becomes 20 and the right margin 10.
    if (orientation == 1)
        x = W - (x + w);
    const double fx = orientation == 0 ? 2.0 : 1.5;
    const double fy = orientation == 0 ? 1.5 : 2.0;
    // Without duplex each side keeps its own margin. For orientation 0, paper 600 by 800 and a
    // page at 10, 10 of 570 by 760, the margins are left 10, top 10, right 20 and bottom 30. Left,
    // top and right are doubled and bottom is taken 1.5 times, giving 20, 20, 540, 735.
    if (printInfo.duplexMode() == QLatin1String("off"))
        return QRectF(fx * x, 2 * y, W - fx * x - 2 * (W - (x + w)), H - 2 * y - fy * (H - (y + h)));
    // With duplex the larger of two opposite margins is used on both sides, which centres the area
    // on the paper. The same page gives y 30 and x 20, and so the rectangle 40, 45, 520, 710.
    y = std::max(y, H - (y + h));
    x = std::max(x, W - (x + w));
    return QRectF(fx * x, fy * y, W - 2 * fx * x, H - 2 * fy * y);
}
