/*
 * Drives a print context's job loop with a scripted processor and compares the calls it logs with
 * the expected page order. run() sets the duplex mode, page order, copies and page count, then
 * returns what processJob logged. It does not go through beginJob, so those logs hold pages and
 * blanks but no "begin"; beginJob is tested on its own, with the paper and colour mode it leaves.
 * Context and processor are new for each test but keep their state between runs inside one.
 */
#include "TRAKJobProcessing.h"
#include "TRAKPrintContext.h"

#include "GBModelInfo.h"
#include "GBPrintInfo.h"

#include "PrintContext.h"
#include "SystemServices.h"

#include <gtest/gtest.h>

namespace {

// Records what the context asks of it, as "p<n>" for pages and "blank" for empty backs.
class FakeProcessor : public TRAKJobProcessing
{
public:
    GBPrintInfo info;
    int pages = 0;
    QSet<int> unselected;
    // Zero-based page that fails: beginPage refuses it when the job is cancelled, processPage
    // otherwise. The default -1 matches no page.
    int failingPage = -1;
    bool cancelled = false;
    QStringList log;

    const GBPrintInfo &printInfo() const override { return info; }
    int numberOfPages() const override { return pages; }
    bool isPageSelected(int page) const override { return !unselected.contains(page); }
    bool isCancelled() const override { return cancelled; }
    void cancel() override { cancelled = true; }
    quint64 printedPagesCount() const override { return 0; }
    bool beginWithContext(TRAKPrintContext *) override
    {
        log << "begin";
        return true;
    }
    bool printEmptyPageForContext(TRAKPrintContext *) override
    {
        log << "blank";
        return true;
    }
    bool beginPage(int page, TRAKPrintContext *) override { return !(cancelled && page == failingPage); }
    bool processPage(int page, TRAKPrintContext *) override { return cancelled || page != failingPage; }
    bool finishPage(int page, TRAKPrintContext *) override
    {
        log << QStringLiteral("p%1").arg(page + 1);
        return true;
    }
    bool finishWithContext(TRAKPrintContext *) override
    {
        log << "finish";
        return true;
    }
};

struct TRAKPrintContextJobTest : ::testing::Test
{
    std::unique_ptr<TRAKPrintContext> context;
    FakeProcessor processor;
    void SetUp() override
    {
        const GBModelInfoImpl info({ { "MakeAndModelName", "Orvio Unknown" }, { "TRAKFamilyName", "PCLm" } });
        context = TRAKPrintContext::printContextForModelInfo(&info, {});
        ASSERT_TRUE(context);
    }
    // What is set here stays in force after the call, and failingPage, cancelled and unselected
    // are not reset, so a test that sets them changes its later runs.
    QStringList run(int duplex, int order, int copies, int pages)
    {
        context->trakPrintContext()->SetDuplexMode(duplex);
        processor.info.setPageOrder(order);
        processor.info.setNumberOfCopies(copies);
        processor.pages = pages;
        processor.log.clear();
        EXPECT_TRUE(context->processJob(&processor));
        return processor.log;
    }
};

TEST_F(TRAKPrintContextJobTest, BlankBacksAndPageOrderForTwoSidedCopies)
{
    context->trakPrintContext()->SetDuplexMode(2);
    // The mode is read back because the context may not keep the 2, and the blank backs expected
    // below need two-sided printing.
    if (context->trakPrintContext()->GetDuplexMode() != 2)
        GTEST_SKIP() << "the family prints one side only";
    // Three pages leave one back empty. In reverse order p3 comes first, so its blank back goes
    // ahead of it.
    EXPECT_EQ(run(2, 2, 1, 3), QStringList({ "blank", "p3", "p2", "p1" }));
    // In forward order the blank follows p3, so that the second copy starts on a new sheet; after
    // the last copy none is needed.
    EXPECT_EQ(run(2, 1, 2, 3), QStringList({ "p1", "p2", "p3", "blank", "p1", "p2", "p3" }));
    // One page, one copy: no back to fill.
    EXPECT_EQ(run(2, 2, 1, 1), QStringList({ "p1" }));
    // Index 1 is p2. The two pages left fill one sheet, so no blank is due: selected pages are
    // counted, not all three.
    processor.unselected = { 1 };
    EXPECT_EQ(run(1, 2, 1, 3), QStringList({ "p3", "p1" }));
}

TEST_F(TRAKPrintContextJobTest, OneSidedCopiesAndFailures)
{
    EXPECT_EQ(run(0, 1, 2, 2), QStringList({ "p1", "p2", "p1", "p2" }));
    EXPECT_FALSE(context->processJob(nullptr));
    EXPECT_FALSE(context->beginJob(nullptr));

    // A page that fails part-way fails the job.
    processor.failingPage = 1;
    processor.pages = 3;
    processor.log.clear();
    EXPECT_FALSE(context->processJob(&processor));
    // The copy count is still 2 from run(), so the single "p1" also shows that no second copy is
    // tried after the failure.
    EXPECT_EQ(processor.log, QStringList({ "p1" }));

    // A cancelled job skips the rest of the copy without failing.
    processor.cancelled = true;
    processor.info.setNumberOfCopies(2);
    processor.log.clear();
    EXPECT_TRUE(context->processJob(&processor));
    // beginPage refuses index 1 in both copies: p3 is skipped each time, yet the second copy still
    // starts at p1.
    EXPECT_EQ(processor.log, QStringList({ "p1", "p1" }));
}

TEST_F(TRAKPrintContextJobTest, BeginJobAppliesWhatTheKitTakesAndAlwaysBegins)
{
    processor.info.setValue("normal", "quality");
    processor.info.setValue("plain-paper", "media");
    processor.info.setValue("grayscale", "colorMode");
    processor.info.setPaper(GBPaper("iso-a4", QSizeF(595, 842), QRectF(0, 0, 595, 842)), false);
    EXPECT_TRUE(context->beginJob(&processor));
    EXPECT_EQ(processor.log, QStringList({ "begin" }));
    EXPECT_EQ(context->paperSizeName(), "iso-a4");
    EXPECT_EQ(context->colorModeName(), "grayscale");

    struct Case
    {
        const char *what;
        QVariantMap attributes;
        const char *paper;
        const char *paperAfter;
    } cases[] = {
        // No quality: the mode stays, the paper still changes.
        { "no quality", { { "media", "plain-paper" }, { "colorMode", "color" } }, "na-letter", "na-letter" },
        // A paper the kit refuses: the one in force stays.
        { "refused paper", { { "quality", "normal" }, { "media", "plain-paper" }, { "colorMode", "grayscale" } },
            "iso-a99", "na-letter" },
        // A mode the kit only gets near: its warning does not stop the job.
        { "mode warning", { { "quality", "hires-photo" }, { "media", "cd-dvd" }, { "colorMode", "grayscale" } },
            "iso-a4", "iso-a4" },
    };
    // The cases share one context and their order matters: the refused paper expects the na-letter
    // left by the case before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Settings validation would fill a missing quality in: the attributes are set as they are.
        processor.info.setPaper(GBPaper(c.paper, QSizeF(612, 792), QRectF(0, 0, 612, 792)), false);
        processor.info.attributes() = c.attributes;
        ASSERT_FALSE(context->applyPrintInfo(processor.info));
        processor.log.clear();
        EXPECT_TRUE(context->beginJob(&processor));
        EXPECT_EQ(processor.log, QStringList({ "begin" }));
        EXPECT_EQ(context->paperSizeName(), c.paperAfter);
        // The first beginJob above set grayscale. The "no quality" case asks for color, so finding
        // grayscale shows that its mode was not applied.
        EXPECT_EQ(context->colorModeName(), "grayscale");
    }
}

} // namespace
