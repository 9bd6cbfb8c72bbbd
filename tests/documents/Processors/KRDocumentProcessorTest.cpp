/*
 * Tests the processor search, the running of single and composite processors, their output cache
 * and the print helpers, mostly with the made-up types of the fake steps. A search takes an input,
 * a wanted type and a context, and gives a processor or null; the processor then reports to a
 * delegate, partly inside the start call and partly on a later run-loop pass. Tests that use the
 * fake classes register them first. Caching also needs a cache name in the context, here the
 * input's ID.
 */
#include "FakeProcessors.h"

#include "documents/Processors/KRCompositeDocumentProcessor.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "MainQueue.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <gtest/gtest.h>

using namespace fakeprocessors;

namespace {

// Writes each delegate call as a short string, so that a test can compare content and order in one
// list.
struct DocumentProcessorRecorder : KRDocumentProcessorDelegate
{
    QStringList calls;
    void documentProcessorWillStartProcessing(KRDocumentProcessor *) override { calls << "start"; }
    void documentProcessorStateDidChange(KRDocumentProcessor *p) override { calls << "state " + p->state(); }
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &e) override
    {
        calls << (e ? QStringLiteral("fail") : QStringLiteral("finish"));
    }
};

// Makes the start of a chain. FakeInput always says it is valid, so a processor accepts it; 0
// stands for the type that turns into itself.
KRDocumentInfoPtr input(int n)
{
    return std::make_shared<FakeInput>(n == 0 ? QStringLiteral("test/ouro") : QStringLiteral("test/t%1").arg(n));
}

// Makes the end of a chain, of which only the type matters. It is a plain document info, so it
// would not do as an input that has to be valid.
KRDocumentInfoPtr wantedType(int n)
{
    return documentOfType(QStringLiteral("test/t%1").arg(n));
}

} // namespace

TEST(KRDocumentProcessorTest, ChainSearch)
{
    registerAll();
    auto context = std::make_shared<KRProcessorsContext>();
    // Same object: nothing to do. No class for the input: nothing.
    const auto in = input(1);
    EXPECT_EQ(KRDocumentProcessor::documentProcessorForInputDocumentInfo(in, in, context), nullptr);
    EXPECT_EQ(KRDocumentProcessor::documentProcessorForInputDocumentInfo(input(42), wantedType(3), context), nullptr);

    // Two steps: a composite whose first step's output is the second step's input.
    const auto out = wantedType(3);
    // The only way from 1 to 3 leads through 2, so this search has to join two classes.
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(in, out, context);
    auto composite = std::dynamic_pointer_cast<KRCompositeDocumentProcessor>(processor);
    ASSERT_TRUE(composite);
    // After the search the wanted document carries the input's ID, as the outputs of the steps do.
    EXPECT_EQ(out->ID(), in->ID());
    const auto steps = composite->documentProcessors();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.at(1)->inputDocumentInfo(), steps.at(0)->outputDocumentInfo());
    EXPECT_EQ(composite->outputDocumentInfo(), steps.at(1)->outputDocumentInfo());

    // One step wins over two, whatever the catalog order.
    const auto direct = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input(5), wantedType(7), context);
    ASSERT_TRUE(direct);
    // 5 -> 7 exists directly and also through 6; a composite here would mean that the longer way
    // was taken.
    EXPECT_FALSE(std::dynamic_pointer_cast<KRCompositeDocumentProcessor>(direct));

    // Cycles end: a type that turns into itself, and two types that turn into each other.
    EXPECT_EQ(KRDocumentProcessor::documentProcessorForInputDocumentInfo(input(0), wantedType(3), context), nullptr);
    // From 8 the search reaches 9 and then 8 again, never 3; it has to notice the repeat and give
    // up.
    EXPECT_EQ(KRDocumentProcessor::documentProcessorForInputDocumentInfo(input(8), wantedType(3), context), nullptr);
    // The cycle does not hide the step within it: 8 -> 9 is still found.
    EXPECT_TRUE(KRDocumentProcessor::documentProcessorForInputDocumentInfo(input(8), wantedType(9), context));
}

TEST(KRDocumentProcessorTest, CompositeRunsStepsOnceAndReportsOnce)
{
    registerAll();
    DocumentProcessorRecorder recorder;
    auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(
        input(1), wantedType(3), std::make_shared<KRProcessorsContext>());
    ASSERT_TRUE(processor);
    processor->setDelegate(&recorder);
    processor->startDocumentProcessing();
    // A second start while the first is under way must have no effect; the list below would show a
    // second "start".
    processor->startDocumentProcessing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));
    // Both steps set the state to "working", yet the composite tells it once, and the end of the
    // first step is not reported as an end.
    EXPECT_EQ(recorder.calls, QStringList({ "start", "state working", "finish" }));
    EXPECT_EQ(processor->outputDocumentInfo()->MIMEType(), QStringLiteral("test/t3"));

    // A cancel of a running composite tells nothing.
    DocumentProcessorRecorder quiet;
    processor->setDelegate(&quiet);
    // The finished processor is started again, this time with a recorder that has no entries.
    processor->startDocumentProcessing();
    processor->cancelDocumentProcessing();
    // Lets queued work run, so that a finish arriving after the cancel would show up in the list.
    testsupport::flushMainQueue();
    EXPECT_EQ(quiet.calls, QStringList({ "start" }));
}

TEST(KRDocumentProcessorTest, InvalidInputFailsAfterTheRunLoopPass)
{
    registerAll();
    DocumentProcessorRecorder recorder;
    auto invalid = documentOfType(QStringLiteral("test/t5")); // a plain document info is never valid
    // The search goes by type and finds 5 -> 7; that the input is not valid comes out only when
    // the processor runs.
    auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(
        invalid, wantedType(7), std::make_shared<KRProcessorsContext>());
    ASSERT_TRUE(processor);
    processor->setDelegate(&recorder);
    processor->startDocumentProcessing();
    // The failure must not arrive inside the start call, so a caller can rely on start returning
    // first.
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    testsupport::flushMainQueue();
    EXPECT_EQ(recorder.calls, QStringList({ "start", "fail" }));
    EXPECT_EQ(processor->error()->domain(), QStringLiteral("NSUnknownDomain"));
}

TEST(KRDocumentProcessorTest, CachedOutputsOutliveTheirProcessors)
{
    registerAll();
    auto context = std::make_shared<KRProcessorsContext>();
    const auto doc = input(10);
    context->setCacheName(doc->ID());
    // Held to the end of the test, so that the cache does not depend on the processor of the inner
    // block.
    const auto hold = KRProcessorsCache::retainProcessorsCacheWithName(doc->ID());
    using Cached = Step<10, 11, 2>;
    // The counter is static and grows across tests, so only the difference counts: one real run
    // for two processors.
    const int before = Cached::performed;
    KRDocumentInfoPtr first;
    {
        DocumentProcessorRecorder recorder;
        auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(doc, wantedType(11), context);
        processor->setDelegate(&recorder);
        processor->startDocumentProcessing();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));
        first = processor->outputDocumentInfo();
    }
    // The processor is gone; its output is still cached and is handed back without work.
    DocumentProcessorRecorder recorder;
    auto again = KRDocumentProcessor::documentProcessorForInputDocumentInfo(doc, wantedType(11), context);
    again->setDelegate(&recorder);
    again->startDocumentProcessing();
    // Even with the output at hand, the finish comes after the start call has returned.
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish"); }));
    EXPECT_EQ(again->outputDocumentInfo(), first);
    EXPECT_EQ(Cached::performed, before + 1);
    // Handing back the cached output does not store it again.
    EXPECT_EQ(KRProcessorsCache::processorsCacheWithName(doc->ID())
                  ->cachedDocumentInfoForProcessor(static_cast<KRDocumentProcessorBase *>(again.get()))
                  .size(),
        1);
}

// Policy 0 keeps nothing, 1 only the latest output, 2 every output, oldest first; the lookup
// hands back the first that is still valid.
TEST(KRDocumentProcessorTest, CachePoliciesKeepNoneTheLatestOrAll)
{
    registerAll();
    // One registered one-step class for each policy. A composite would fail the cast below.
    const struct
    {
        int from;
        int to;
        int policy;
    } cases[] = { { 1, 2, 0 }, { 5, 7, 1 }, { 10, 11, 2 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << c.policy);
        const auto doc = input(c.from);
        auto context = std::make_shared<KRProcessorsContext>();
        context->setCacheName(doc->ID());
        const auto hold = KRProcessorsCache::retainProcessorsCacheWithName(doc->ID());
        const auto processor = std::dynamic_pointer_cast<KRDocumentProcessorBase>(
            KRDocumentProcessor::documentProcessorForInputDocumentInfo(doc, wantedType(c.to), context));
        ASSERT_TRUE(processor);
        ASSERT_EQ(processor->cachePolicy(), c.policy);
        const KRProcessorsCachePtr cache = KRProcessorsCache::processorsCacheWithName(doc->ID());
        ASSERT_TRUE(cache);

        // The two outputs agree in type and ID, so the comparisons tell them apart by object
        // alone. Both are valid, which leaves the choice to their order.
        const auto older = input(c.to);
        const auto newer = input(c.to);
        older->setID(doc->ID());
        newer->setID(doc->ID());
        // The outputs go straight into the cache and the processor is never started, so only the
        // policy decides what stays.
        cache->cacheDocumentInfo(older, processor.get());
        cache->cacheDocumentInfo(newer, processor.get());
        const QList<KRDocumentInfoPtr> kept = cache->cachedDocumentInfoForProcessor(processor.get());
        const QList<KRDocumentInfoPtr> expected = c.policy == 0 ? QList<KRDocumentInfoPtr> {}
            : c.policy == 1                                     ? QList<KRDocumentInfoPtr> { newer }
                                                                : QList<KRDocumentInfoPtr> { older, newer };
        EXPECT_EQ(kept, expected);
        // Policy 0 gives null, policy 1 the newer output and policy 2 the older one, as the first
        // in its list.
        EXPECT_EQ(processor->cachedOutputDocumentInfo(), expected.isEmpty() ? nullptr : expected.first());
    }
}

TEST(KRDocumentProcessorTest, PrintContextRenderingPaths)
{
    KRPrintProcessorsContext context;
    context.setExternalRenderingEnabled(true);
    context.setLocalWebViewRenderingEnabled(true);
    KRDocumentInfo word;
    word.setMIMEType(QStringLiteral("application/msword"));
    KRDocumentInfo text;
    text.setMIMEType(QStringLiteral("text/plain"));
    // Switching external rendering on is not enough without an authorization check that agrees;
    // until then the Word document is rendered locally.
    EXPECT_FALSE(context.externalRenderingAvailableForDocumentInfo(word));
    EXPECT_TRUE(context.localWebViewRenderingAvailableForDocumentInfo(word));
    KRPrintProcessorsContext::setAuthorizationCheck([] { return true; });
    EXPECT_TRUE(context.externalRenderingAvailableForDocumentInfo(word));
    // The two ways exclude each other: once the external one is open, the local one closes for the
    // same document.
    EXPECT_FALSE(context.localWebViewRenderingAvailableForDocumentInfo(word));
    EXPECT_FALSE(context.externalRenderingAvailableForDocumentInfo(text));
    // The check is static and would otherwise reach into later tests.
    KRPrintProcessorsContext::setAuthorizationCheck(nullptr);
}

TEST(KRDocumentProcessorTest, PrintableAreaWidensTheMargins)
{
    GBPrintInfo info;
    info.setPaper(GBPaper("test-a4", { 595, 842 }, { 18, 18, 559, 806 }), false);
    info.setPrintOrientation(0);
    info.setDuplexMode("off");
    // The paper leaves a margin of 18 on each side. It is doubled to 36 at the left, top and right
    // and multiplied by 1.5 to 27 at the bottom: 595 - 36 - 36 = 523 and 842 - 36 - 27 = 779.
    EXPECT_EQ(KRDocumentProcessorBase::printableAreaForPrintInfo(info, 0), QRectF(36, 36, 523, 779));
    info.setDuplexMode("long-edge");
    // Two-sided printing lowers the top factor to 1.5 as well, so the area starts at 27 and is 842
    // - 27 - 27 = 788 high.
    EXPECT_EQ(KRDocumentProcessorBase::printableAreaForPrintInfo(info, 0), QRectF(36, 27, 523, 788));
    // Automatic orientation takes the default one: the landscape factors.
    info.setPrintOrientation(2);
    info.setDuplexMode("off");
    const QRectF landscape = KRDocumentProcessorBase::printableAreaForPrintInfo(info, 1);
    // The left factor is now 1.5, which gives 27, while the top one stays at 2 and gives 36.
    EXPECT_EQ(landscape.left(), 1.5 * 18);
    EXPECT_EQ(landscape.top(), 2 * 18);
}
