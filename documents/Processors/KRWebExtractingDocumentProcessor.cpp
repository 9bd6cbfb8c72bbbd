/*
 * Saves a web view's page through a KRHTMLDOMBuilder and hands the saved page on as the output
 * document. Starting a run only sets a timer; when it fires, start makes the builder, becomes its
 * delegate and sets it going. The builder's report supplies the output or the error and ends the
 * run. Cancelling has to cover both stages, the waiting timer and the working builder, and each
 * builder is let go through setDOMBuilder so that its delegate is cleared first.
 */
#include "documents/Processors/KRWebExtractingDocumentProcessor.h"

#include "documents/SavedPages/KRHTMLInfo.h"

#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/web/WebView.h"

namespace {
const bool registeredKRWebExtractingDocumentProcessor = [] {
    static const KRDocumentProcessorClassOf<KRWebExtractingDocumentProcessor> processorClass;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&processorClass);
    return true;
}();

// The wait between the start of a run and the making of the builder.
constexpr std::chrono::milliseconds StartDelay(500);
} // namespace

KRDocumentInfoPtr KRWebExtractingDocumentProcessor::outputDocumentWithInputDocument(
    const KRDocumentInfoPtr &input, const KRProcessorsContext &)
{
    // The cast also gives null for a null input, so the test of info below protects the later uses
    // of input.
    const auto *info = dynamic_cast<const KRWebViewInfo *>(input.get());
    // Only the web layer's views can run the page walk.
    if (!info || !input->UTI() || !input->UTI()->isUIWebViewUTI() || !qobject_cast<platform::WebView *>(info->webView()))
        return nullptr;
    auto output = std::make_shared<KRHTMLInfo>();
    output->setID(input->ID());
    output->setCanBeConvertedToMHTML(info->canBeConvertedToMHTML());
    output->setCanBeConvertedToHTMLWithEmbeddedImages(info->canBeConvertedToHTMLWithEmbeddedImages());
    return output;
}

KRWebExtractingDocumentProcessor::KRWebExtractingDocumentProcessor(const KRDocumentProcessorClass *processorClass,
    const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context)
    : KRDocumentProcessorBase(processorClass, input, context)
{ }

KRWebExtractingDocumentProcessor::~KRWebExtractingDocumentProcessor()
{
    *m_alive = false;
    if (m_startTimer)
        platform::Scheduler::current().cancel(m_startTimer);
    // The builder is destroyed after this body, with the members; clearing the delegate keeps it
    // from calling a processor that is partly gone.
    if (m_DOMBuilder)
        m_DOMBuilder->setDelegate(nullptr);
}

KRWebViewInfo *KRWebExtractingDocumentProcessor::webViewInfo() const
{
    return dynamic_cast<KRWebViewInfo *>(inputDocumentInfo().get());
}

void KRWebExtractingDocumentProcessor::setDOMBuilder(std::unique_ptr<KRHTMLDOMBuilder> builder)
{
    if (m_DOMBuilder) {
        // The old builder may live on until the main loop deletes it, and must not report to this
        // processor meanwhile. Passing null for the new builder just lets the old one go.
        m_DOMBuilder->setDelegate(nullptr);
        // The old builder may be the caller: let its call return first.
        auto *old = m_DOMBuilder.release();
        platform::RunLoop::main()->perform([old] { delete old; });
    }
    m_DOMBuilder = std::move(builder);
    if (m_DOMBuilder)
        m_DOMBuilder->setDelegate(this);
}

void KRWebExtractingDocumentProcessor::performDocumentProcessing()
{
    setState(platform::localizedString(QStringLiteral("cRetrievingEllipsis")));
    const std::weak_ptr<bool> alive = m_alive;
    m_startTimer = platform::Scheduler::current().schedule(StartDelay, nullptr, [this, alive] {
        // The weak pointer expires with the processor, so this test has to come before any member
        // is touched.
        if (alive.expired())
            return;
        // The timer has fired, so its ID is cleared and neither a cancel nor the destructor tries
        // to cancel it again.
        m_startTimer = 0;
        start();
    });
}

std::unique_ptr<KRHTMLDOMBuilder> KRWebExtractingDocumentProcessor::makeDOMBuilder()
{
    KRWebViewInfo *info = webViewInfo();
    auto *view = info ? qobject_cast<platform::WebView *>(info->webView()) : nullptr;
    if (!view)
        return nullptr;
    return std::make_unique<KRHTMLDOMBuilder>(view, info->headers());
}

void KRWebExtractingDocumentProcessor::start()
{
    if (isCanceled())
        return;
    auto builder = makeDOMBuilder();
    if (!builder) {
        // Without a web view there is no page to save.
        setError(platform::makeError(QStringLiteral("NSUnknownDomain"), 0));
        finishDocumentProcessing();
        return;
    }
    // The delegate is set here, before building starts, so that even an early report from the
    // builder is received.
    setDOMBuilder(std::move(builder));
    m_DOMBuilder->startDOMBuilding();
}

void KRWebExtractingDocumentProcessor::DOMBuilderDidFinishDocument(
    KRHTMLDOMBuilder *builder, const QString &, const platform::ErrorPtr &error)
{
    setError(error);
    if (!error) {
        // Taken from the builder before setDOMBuilder(nullptr) lets it go. It replaces the output
        // document made in advance, so the input's ID is set on it again.
        const auto output = builder->HTMLInfo();
        output->setID(inputDocumentInfo()->ID());
        setOutputDocumentInfo(output);
    }
    setDOMBuilder(nullptr);
    finishDocumentProcessing();
}

void KRWebExtractingDocumentProcessor::finishDocumentProcessing()
{
    setState(QString());
    KRDocumentProcessorBase::finishDocumentProcessing();
}

void KRWebExtractingDocumentProcessor::cancelDocumentProcessing()
{
    if (!isStarted())
        return;
    setState(QString());
    // Without this the timer would still fire and call start for a cancelled run.
    if (m_startTimer) {
        platform::Scheduler::current().cancel(m_startTimer);
        m_startTimer = 0;
    }
    // Stopped first, while m_DOMBuilder still points to it; the next call empties the pointer and
    // leaves only the deferred deletion.
    if (m_DOMBuilder)
        m_DOMBuilder->stopDOMBuilding();
    setDOMBuilder(nullptr);
    KRDocumentProcessorBase::cancelDocumentProcessing();
}
