/*
 * Drives the spool generator from start to completion, error or cancellation. A start is told to
 * the delegates at once, while the outcome comes on a later pass of the main queue, so the tests
 * flush that queue or wait before they look at the result. A fake processor, chosen by a mark on
 * the web page's info, takes the place of real rendering. Generators of the same document also
 * share one cache, named by the document's ID.
 */
#include "documents/Spooling/KRDocumentSpoolGenerator.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/Processors/KRProcessorsCache.h"
#include "documents/SavedPages/KRHTMLInfo.h"

#include "../Processors/FakeProcessors.h"
#include "MainQueue.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <QtCore/QObject>

#include <gtest/gtest.h>

namespace {

// Writes the callbacks as text in the order they come, so one comparison shows a missing, doubled
// or misplaced call. A completion becomes "done" without an error and "error" plus the domain with
// one.
struct DocumentSpoolGeneratorRecorder : KRDocumentSpoolGeneratorDelegate
{
    QStringList calls;
    void spoolGenerationDidStart(KRDocumentSpoolGenerator *) override { calls << "start"; }
    void spoolGenerationStateDidChange(KRDocumentSpoolGenerator *g) override { calls << "state " + g->state(); }
    void spoolGeneratorDidCompleteWithError(KRDocumentSpoolGenerator *, const platform::ErrorPtr &e) override
    {
        calls << (e ? "error " + e->domain() : QStringLiteral("done"));
    }
};

// Renders live web views marked as fakes into PDF documents, on the next run-loop pass.
class FakeWebViewToPDF : public fakeprocessors::Step<-1, -2>
{
public:
    using Step::Step;
    static QString className() { return QStringLiteral("FakeWebViewToPDF"); }
    static int classCachePolicy() { return 0; }
    // Describes the document this step would produce, or gives null to decline the input.
    static KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &)
    {
        // Registration outlasts a single test, so the mark under "fake" keeps this class from
        // taking web views that were not set up for it.
        if (!input || !input->UTI() || !input->UTI()->isUIWebViewUTI() || !input->propertyForKey("fake").toBool())
            return nullptr;
        auto output = std::make_shared<fakeprocessors::FakeInput>(QStringLiteral("application/pdf"));
        // The result keeps the ID of its source, which the conversion test compares.
        output->setID(input->ID());
        return output;
    }
};

void registerWebViewFake()
{
    // Static, so the object is built once and the registered address stays valid after the
    // function returns; a second test that calls this passes the same pointer.
    static const KRDocumentProcessorClassOf<FakeWebViewToPDF> fake;
    KRDocumentProcessorBase::registerDocumentProcessorClass(&fake);
}

// A web page the fake processor accepts. The view can be a bare QObject because the fake chooses
// by the type and the mark alone. It is declared before the info, so it is destroyed after it.
struct WebPage
{
    QObject view;
    std::shared_ptr<KRWebViewInfo> info = std::make_shared<KRWebViewInfo>();
    WebPage()
    {
        info->setWebView(&view);
        // The value comes first and the key second.
        info->setProperty(true, "fake");
    }
};

} // namespace

TEST(KRDocumentSpoolGeneratorTest, NoConversionCompletesAfterTheRunLoopPass)
{
    const auto image = KRDocumentInfo::documentInfoWithUIImage(QImage(2, 2, QImage::Format_RGB32));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(image);
    DocumentSpoolGeneratorRecorder recorder;
    generator->addDelegate(&recorder);
    // Nothing has been spooled yet, so a respool is needed. The same question with the same print
    // info gives the opposite answer after completion.
    EXPECT_TRUE(generator->needsPreviewRespoolForPrintInfo(printInfo));
    generator->startPreviewSpoolGeneration(printInfo);
    // Even with nothing to convert, the completion is put off until the queue runs, so a caller
    // does not hear it from within its own start call.
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    EXPECT_TRUE(generator->isSpooling());
    testsupport::flushMainQueue();
    EXPECT_EQ(recorder.calls, QStringList({ "start", "done" }));
    // An image needs no conversion here, so the output is the very same object as the input.
    EXPECT_EQ(generator->outputDocumentInfo(), image);
    EXPECT_FALSE(generator->needsPreviewRespoolForPrintInfo(printInfo));
    EXPECT_TRUE(generator->canPerformPreviewSpoolGeneration(printInfo));
    EXPECT_FALSE(generator->canPerformPrintSpoolGeneration(printInfo)); // no printer
    EXPECT_EQ(KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(nullptr), nullptr);
}

TEST(KRDocumentSpoolGeneratorTest, CancelWithdrawsEveryScheduledCompletion)
{
    const auto printInfo = std::make_shared<GBPrintInfo>();
    // No conversion, then cancelled: nothing is told.
    auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(
        KRDocumentInfo::documentInfoWithUIImage(QImage(2, 2, QImage::Format_RGB32)));
    DocumentSpoolGeneratorRecorder recorder;
    generator->addDelegate(&recorder);
    generator->startPreviewSpoolGeneration(printInfo);
    // Comes before the queue has run, so the completion is still pending; the flush that follows
    // would deliver it if it had not been withdrawn.
    generator->cancelSpoolGeneration();
    testsupport::flushMainQueue();
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    EXPECT_FALSE(generator->isSpooling());

    // An invalid document: the error is told after the pass, unless cancelled first.
    auto invalid = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(KRDocumentInfo::documentInfo());
    DocumentSpoolGeneratorRecorder told;
    invalid->addDelegate(&told);
    invalid->startPreviewSpoolGeneration(printInfo);
    // The error is not told from within the start call either.
    EXPECT_EQ(told.calls, QStringList({ "start" }));
    testsupport::flushMainQueue();
    EXPECT_EQ(told.calls, QStringList({ "start", "error NSUnknownErrorDomain" }));
    // A failed run leaves nothing to show, so the respool is still needed.
    EXPECT_TRUE(invalid->needsPreviewRespoolForPrintInfo(printInfo));

    DocumentSpoolGeneratorRecorder withdrawn;
    // The recorders are exchanged so that the second run is written to an empty list. It also
    // shows that a generator can be started again after an error.
    invalid->removeDelegate(&told);
    invalid->addDelegate(&withdrawn);
    invalid->startPreviewSpoolGeneration(printInfo);
    invalid->cancelSpoolGeneration();
    testsupport::flushMainQueue();
    EXPECT_EQ(withdrawn.calls, QStringList({ "start" }));
    EXPECT_FALSE(invalid->isSpooling());
}

TEST(KRDocumentSpoolGeneratorTest, ConversionRunsTheProcessorAndUpdatesInsteadOfRestarting)
{
    registerWebViewFake();
    WebPage page;
    const auto printInfo = std::make_shared<GBPrintInfo>();
    auto generator = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(page.info);
    DocumentSpoolGeneratorRecorder recorder;
    generator->addDelegate(&recorder);
    generator->startPreviewSpoolGeneration(printInfo);
    generator->startPreviewSpoolGeneration(printInfo); // same types, running: goes on
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("done"); }));
    // One "start" for two start calls shows that the second neither restarted the work nor
    // announced it again.
    EXPECT_EQ(recorder.calls, QStringList({ "start", "state working", "done" }));
    ASSERT_TRUE(generator->outputDocumentInfo());
    EXPECT_TRUE(generator->outputDocumentInfo()->UTI()->isPDFUTI());
    EXPECT_EQ(generator->outputDocumentInfo()->ID(), page.info->ID());
    EXPECT_FALSE(generator->needsPreviewRespoolForPrintInfo(printInfo));
    EXPECT_TRUE(generator->isColorSelectionSupported());

    // A web view nobody can render has no processor: an error after the pass.
    WebPage unknown;
    // An empty value takes the mark away: toBool gives false for it, so the fake processor
    // declines the page.
    unknown.info->setProperty(QVariant(), "fake");
    auto failing = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(unknown.info);
    DocumentSpoolGeneratorRecorder told;
    failing->addDelegate(&told);
    // The question already says no. Starting all the same is allowed and leads to a start followed
    // by an error.
    EXPECT_FALSE(failing->canPerformPreviewSpoolGeneration(printInfo));
    failing->startPreviewSpoolGeneration(printInfo);
    testsupport::flushMainQueue();
    EXPECT_EQ(told.calls, QStringList({ "start", "error NSUnknownErrorDomain" }));
    EXPECT_EQ(failing->documentProcessor(), nullptr);
}

TEST(KRDocumentSpoolGeneratorTest, TheDocumentCacheLivesAsLongAsItsGenerators)
{
    registerWebViewFake();
    WebPage page;
    // The cache goes by the document's ID, so both generators below work with the same one.
    const QString name = page.info->ID();
    auto preview = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(page.info);
    auto print = KRDocumentSpoolGenerator::spoolGeneratorWithDocumentInfo(page.info);
    // A marker put in by hand; whether it can still be read tells whether the cache is alive.
    KRProcessorsCache::processorsCacheWithName(name)->cacheProperty(QStringLiteral("kept"), QStringLiteral("marker"));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    // Processors made for questions come and go without touching the cache.
    EXPECT_FALSE(preview->isExternalPreviewRenderingRequiredForPrintInfo(printInfo));
    // Nothing has been spooled, so there is no finished output to hand back.
    EXPECT_EQ(preview->cachedPreviewOutputDocumentInfoForPrintInfo(printInfo), nullptr);
    EXPECT_EQ(KRDocumentProcessor::cachedPropertyForKey(QStringLiteral("marker"), name), QStringLiteral("kept"));
    // One generator of the document is left, so the cache must stay.
    print.reset();
    EXPECT_EQ(KRDocumentProcessor::cachedPropertyForKey(QStringLiteral("marker"), name), QStringLiteral("kept"));
    // With the last generator the cache goes too, and the marker reads as an invalid value.
    preview.reset();
    EXPECT_FALSE(KRDocumentProcessor::cachedPropertyForKey(QStringLiteral("marker"), name).isValid());
}
