/*
 * Prints small documents through TRAKJobProcessor and TRAKPrintContext to a TCP sink on the local
 * host, then checks the bytes that arrived, the delegate's notifications and the processor's page
 * counts. A job is set up in a fixed order: delegate, output stream, prepareForDataSending, then
 * TRAKRenderJob on a second thread while the test thread waits for the stream to close. The
 * fixture tests draw plain coloured pages whose render hook lets a test cancel at a chosen band.
 * The later tests write real PDFs and compare what one thread and several threads send, or damage
 * the file and expect an error.
 */
#include "TRAKJobProcessor.h"
#include "TRAKPrintContext.h"

#include "GBModelInfo.h"
#include "TRAKDocument.h"
#include "TRAKPDFDocument.h"

#include "platform/StandardPaths.h"

#include "PrintContext.h"

#include "MainQueue.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <sched.h>

namespace {

// Pages filled with one colour each; a hook sees every band drawn.
class ColourDocument : public TRAKDocument, public TRAKRasterBanding, public GBContentRendering
{
public:
    explicit ColourDocument(GBPrintInfo::Ptr info)
        : m_info(std::move(info))
    { }
    // One entry is one page, so changing this list also changes pageCount().
    QList<QColor> pages { Qt::red };
    // Band height handed to the processor through rasterBander(). Setting it to 0 is how a test
    // makes a page that cannot be rendered.
    quint64 band = 128;
    QString message;
    // Bands may be drawn on several threads at once.
    bool concurrent = false;
    // Called on the thread that draws the band, with a page index counted from 0. When concurrent
    // is set, calls can overlap, so whatever the hook touches must then be atomic.
    std::function<void(quint64 page)> onRender;

    GBPrintInfo::Ptr printInfo() const override { return m_info; }
    quint64 pageCount() const override { return quint64(pages.size()); }
    GBContentRendering *contentRenderer() override { return this; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return nullptr; }
    TRAKRasterBanding *rasterBander() override { return this; }
    quint64 bandHeight() const override { return band; }
    TRAKRasterProcessing *rasterProcessor() override { return nullptr; }
    QSizeF pageSize() const override { return m_pageSize; }
    void setPageSize(const QSizeF &size) override { m_pageSize = size; }
    QString progressMessage() const override { return message; }
    bool beginConcurrentRendering() override { return concurrent; }

    using GBContentRendering::renderPage;
    void renderPage(quint64 page, QPainter *painter, unsigned) override
    {
        // The hook runs before anything is painted, so a cancel made in it falls inside the band
        // being drawn, not after it.
        if (onRender)
            onRender(page);
        // The whole page is filled, whatever band is asked for. An index past the list gives a
        // default colour, because value() checks the range.
        painter->fillRect(QRectF(QPointF(0, 0), m_pageSize), pages.value(qsizetype(page)));
    }

private:
    GBPrintInfo::Ptr m_info;
    QSizeF m_pageSize;
};

// Keeps what the context reports so that a test can look at it after the job. The waits below poll
// completed and error to learn that the context is done.
class JobProcessorRecorder : public TRAKPrintContextDelegate
{
public:
    QList<QVariantMap> progress;
    bool completed = false;
    platform::ErrorPtr error;
    void printingDidCompleteForPrintContext(TRAKPrintContext *) override { completed = true; }
    void errorDidOccurInPrintContext(TRAKPrintContext *, const platform::ErrorPtr &e) override { error = e; }
    void notificationReceivedInPrintContext(TRAKPrintContext *, const QVariant &info) override
    {
        // A notification that holds no map is still recorded, as an empty map, so the list size
        // counts every notification.
        progress.append(info.toMap());
    }
};

// One PCLm context, one document and one processor for each test. The print info is a single
// shared object: a change made through info is seen by the document and the processor as well,
// which is how tests alter a job after SetUp.
struct TRAKJobProcessorTest : ::testing::Test
{
    testsupport::TcpSink sink { 1 << 20 };
    std::unique_ptr<TRAKPrintContext> context;
    // Must stay declared before document, whose initialiser takes a copy of this pointer.
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    std::shared_ptr<ColourDocument> document = std::make_shared<ColourDocument>(info);
    std::unique_ptr<TRAKJobProcessor> processor;
    JobProcessorRecorder recorder;

    void SetUp() override
    {
        const GBModelInfoImpl model({ { "MakeAndModelName", "PCLm" }, { "TRAKFamilyName", "PCLm" } });
        context = TRAKPrintContext::printContextForModelInfo(&model, {});
        // A fatal failure here skips the test body but not TearDown, which is why TearDown checks
        // context for null.
        ASSERT_TRUE(context);
        // A small paper keeps the pages short.
        info->setPaper(GBPaper("iso-a6", QSizeF(298, 420), QRectF(0, 0, 298, 420)), false);
        info->setQuality("draft");
        info->setMediaType("plain-paper");
        info->setColorMode("color");
        processor = TRAKJobProcessor::processorWithDocument(document, info);
    }
    // Members are destroyed in reverse order, so recorder goes before context. Detaching it first
    // keeps the context from calling a delegate that no longer exists.
    void TearDown() override
    {
        if (context)
            context->setDelegate(nullptr);
    }
    // Renders the job on a thread of its own and waits for the stream to end.
    platform::ErrorPtr print()
    {
        // Taken at print time, since tests replace the document's pages after SetUp has run.
        info->setDocumentPageCount(document->pageCount());
        // Set before any data can flow, so that no report or completion is missed.
        context->setDelegate(&recorder);
        const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, sink.port());
        context->setInputStream(nullptr, pair.output);
        context->prepareForDataSending();
        platform::ErrorPtr error;
        // Set after error has been assigned, so a waiter that sees true can rely on the renderer
        // being finished with error.
        std::atomic<bool> rendered = false;
        std::thread renderer([&] {
            error = TRAKRenderJob(context.get(), processor.get());
            rendered = true;
        });
        // Three things must have happened: the render call returned, the delegate heard completion
        // or an error, and the sink saw the connection close. Only then is sink.data() the whole
        // stream.
        const bool ended = testsupport::waitUntil(
            [&] { return rendered && (recorder.completed || recorder.error) && sink.peerClosed(); }, 60000);
        // The result of the wait is kept and checked after the join, because destroying a thread
        // that is still joinable would terminate the whole test program.
        renderer.join();
        EXPECT_TRUE(ended);
        return error;
    }
    // The area comes from the paper the context has in force, so the tests ask for it only after
    // applyPrintInfo or a finished print().
    quint64 pageRows() const { return quint64(context->imageablePageArea().height()); }
};

// The factory answers a missing argument with a null processor, so callers can test the result at
// once.
TEST(TRAKJobProcessorArguments, NothingWithoutADocumentOrPrintInfo)
{
    auto info = std::make_shared<GBPrintInfo>();
    EXPECT_FALSE(TRAKJobProcessor::processorWithDocument(nullptr, info));
    EXPECT_FALSE(TRAKJobProcessor::processorWithDocument(std::make_shared<ColourDocument>(info), nullptr));
}

TEST_F(TRAKJobProcessorTest, ProgressComesEverySixtyRowsInStreamOrderAndTheJobEnds)
{
    document->pages = { Qt::red, Qt::blue };
    EXPECT_FALSE(print());
    EXPECT_FALSE(recorder.error);
    EXPECT_EQ(processor->printedPagesCount(), 2u);
    EXPECT_EQ(processor->finishedPagesCount(), 2u);
    // Reports after rows 1, 61, 121, ... of each page.
    const quint64 perPage = (pageRows() - 1) / 60 + 1;
    // A page of 120 rows gives 119 / 60 + 1 = 2 reports, one of 121 rows gives 3, because row 121
    // starts another step. The check is fatal since first() and last() below need a list that is
    // not empty.
    ASSERT_EQ(quint64(recorder.progress.size()), 2 * perPage);
    EXPECT_EQ(recorder.progress.first().value("progressMessage"), "Printing page 1 of 2");
    EXPECT_EQ(recorder.progress.first().value("progressLevel"), 0);
    EXPECT_EQ(recorder.progress.last().value("progressMessage"), "Printing page 2 of 2");
    // The last report is made while page 2 is still being printed, so only page 1 counts as
    // printed.
    EXPECT_EQ(recorder.progress.last().value("printedPagesCount"), 1);
    // The last report can come up to 59 rows before the end of the page, so the level need not
    // reach 100.
    EXPECT_GE(recorder.progress.last().value("progressLevel").toInt(), 95);
    const QByteArray stream = sink.data();
    EXPECT_TRUE(stream.startsWith("%PDF-1.7"));
    EXPECT_TRUE(stream.trimmed().endsWith("%%EOF"));
    // The character after Page is part of both patterns so that the /Type /Pages node of the
    // document is not counted as a page.
    EXPECT_EQ(stream.count("/Type /Page\n") + stream.count("/Type /Page "), 2);
}

TEST_F(TRAKJobProcessorTest, ProgressFiguresAndMessages)
{
    // No job runs in this test, so the paper has to be applied by hand before pageRows() means
    // anything.
    ASSERT_TRUE(context->applyPrintInfo(*info));
    const quint64 rows = pageRows();
    info->setDocumentPageCount(2);
    document->pages = { Qt::red, Qt::blue };
    // Half of the first of two pages: a quarter of the job.
    QVariantMap state = processor->progressForProcessedRows(rows / 2 + 1, context.get());
    // With 1000 rows to a page, 501 rows of 2000 are 25.05 percent, reported as 25.
    EXPECT_EQ(state.value("progressLevel"), 25);
    EXPECT_EQ(state.value("progressMessage"), "Printing page 1 of 2");
    // More rows than the page has count as the page.
    EXPECT_EQ(processor->progressForProcessedRows(rows * 3, context.get()).value("progressLevel"), 50);

    // With a single page the message drops the page numbers. Both the document and the print info
    // are brought down to one page so that they agree.
    document->pages = { Qt::red };
    info->setDocumentPageCount(1);
    EXPECT_EQ(processor->progressForProcessedRows(1, context.get()).value("progressMessage"), "Printing…");
    // A message from the document replaces the built one, even where its numbers differ from the
    // page count in the print info.
    document->message = "Printing 1 of 6";
    EXPECT_EQ(processor->progressForProcessedRows(1, context.get()).value("progressMessage"), "Printing 1 of 6");
}

TEST_F(TRAKJobProcessorTest, APageThatCannotBeRenderedFailsTheJobAndTheEndIsStillWritten)
{
    document->pages = { Qt::red, Qt::blue };
    // Zero rows to a band leaves the processor nothing to render by, so the job fails on its first
    // page and no page counts as printed.
    document->band = 0;
    const platform::ErrorPtr error = print();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription(), "We couldn't complete your print job");
    EXPECT_EQ(processor->printedPagesCount(), 0u);
    EXPECT_TRUE(sink.data().trimmed().endsWith("%%EOF"));
}

// A processor that cannot begin its job (the kit refuses its row widths, say).
class TRAKJobProcessorThatCannotBegin : public TRAKJobProcessor
{
public:
    using TRAKJobProcessor::TRAKJobProcessor;
    bool beginWithContext(TRAKPrintContext *) override { return false; }
};

TEST_F(TRAKJobProcessorTest, AJobThatCannotBeginFailsAndEndsTheStream)
{
    // Takes the place of the processor made in SetUp; print() uses whichever one the fixture
    // holds.
    processor = std::make_unique<TRAKJobProcessorThatCannotBegin>(document, info);
    const platform::ErrorPtr error = print();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 32);
    // The failure is returned by TRAKRenderJob, yet the delegate still hears completion. No byte
    // reaches the sink, so even the document header must wait until beginWithContext has
    // succeeded.
    EXPECT_TRUE(recorder.completed);
    EXPECT_EQ(sink.received(), 0);
}

TEST_F(TRAKJobProcessorTest, APaperTheKitRefusesLeavesThePaperInForceAndTheJobPrints)
{
    // Puts A6 in force first. The refused paper set next then has something to fall back on, and
    // the name checked at the end shows that it did.
    ASSERT_TRUE(context->applyPrintInfo(*info));
    info->setPaper(GBPaper("iso-a99", QSizeF(10, 10), QRectF(0, 0, 10, 10)), false);
    document->pages = { Qt::red };
    EXPECT_FALSE(print());
    EXPECT_FALSE(recorder.error);
    EXPECT_EQ(processor->printedPagesCount(), 1u);
    EXPECT_EQ(context->paperSizeName(), "iso-a6");
    EXPECT_TRUE(sink.data().trimmed().endsWith("%%EOF"));
}

TEST_F(TRAKJobProcessorTest, CancellingStopsAtTheNextRowWithoutAnError)
{
    document->pages = { Qt::red, Qt::blue, Qt::green };
    // A plain int is enough because the document does not allow concurrent drawing here; the
    // threaded variant below needs an atomic.
    int bands = 0;
    // Page 1 is the second page. The && leaves the bands of other pages uncounted, so the cancel
    // falls in the second band of that page, after page 1 of the job has been printed whole.
    document->onRender = [&](quint64 page) {
        // Cancelled while page 2 renders, as the job's abort does from the main thread.
        if (page == 1 && ++bands == 2)
            processor->cancel();
    };
    EXPECT_FALSE(print());
    EXPECT_EQ(processor->printedPagesCount(), 1u);
    // Cancelling lasts: after the job has ended the processor still refuses to begin another page.
    EXPECT_FALSE(processor->beginPage(2, context.get()));
    EXPECT_FALSE(recorder.error);
}

TEST_F(TRAKJobProcessorTest, CancellingWhileBandsRenderAtOnceStopsThePageWithoutAnError)
{
    // The document has to agree to concurrent drawing and the processor needs more than one
    // worker, so both are set before print().
    document->concurrent = true;
    processor->setWorkerThreads(4);
    document->pages = { Qt::red, Qt::blue, Qt::green };
    // Several workers may run the hook at once. Each increment returns a different value, so
    // exactly one of them sees 2 and cancels.
    std::atomic<int> bands = 0;
    document->onRender = [&](quint64 page) {
        if (page == 1 && ++bands == 2)
            processor->cancel();
    };
    EXPECT_FALSE(print());
    EXPECT_EQ(processor->printedPagesCount(), 1u);
    EXPECT_FALSE(processor->beginPage(2, context.get()));
    EXPECT_FALSE(recorder.error);
}

TEST_F(TRAKJobProcessorTest, ACancelledPCLmJobIsEndedOnlyWhenNoPageWasCutShort)
{
    // As the job's abort while rendering: the processor stops and the stream counts as cancelling.
    // The PCLm page object names every strip before they come, so a page cut short cannot be ended
    // into a valid document: the family writes no trailer then. Between pages it ends the job.
    for (const int cancelAtBand : { 2, 1 }) {
        // Each round needs its own connection, context and processor, as the earlier ones have
        // been used up by a cancelled job. That is also why print(), which is tied to the
        // fixture's sink, is not used here.
        testsupport::TcpSink fresh(1 << 20);
        const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, fresh.port());
        const GBModelInfoImpl model({ { "MakeAndModelName", "PCLm" }, { "TRAKFamilyName", "PCLm" } });
        context = TRAKPrintContext::printContextForModelInfo(&model, {});
        processor = TRAKJobProcessor::processorWithDocument(document, info);
        // Clears completed from the round before; otherwise the wait below could be satisfied too
        // early.
        recorder = JobProcessorRecorder();
        document->pages = { Qt::red, Qt::blue };
        int bands = 0;
        // The hook runs before its band is painted. With cancelAtBand 1 no row of the second page
        // exists yet, so the job stands between pages; with 2 the page has already had a band
        // drawn and is cut short.
        document->onRender = [&](quint64 page) {
            if (page == 1 && ++bands == cancelAtBand) {
                processor->cancel();
                context->enterCancelMode();
            }
        };
        info->setDocumentPageCount(2);
        info->setPageOrder(1);
        context->setDelegate(&recorder);
        context->setInputStream(nullptr, pair.output);
        context->prepareForDataSending();
        std::atomic<bool> rendered = false;
        platform::ErrorPtr error;
        std::thread renderer([&] {
            error = TRAKRenderJob(context.get(), processor.get());
            rendered = true;
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return rendered && recorder.completed && fresh.peerClosed(); }));
        renderer.join();
        EXPECT_FALSE(error);
        // Both rounds finish the first page and lose the second, so the count alone does not tell
        // them apart; only the end of the stream does.
        EXPECT_EQ(processor->printedPagesCount(), 1u);
        const QByteArray stream = fresh.data();
        EXPECT_EQ(stream.trimmed().endsWith("%%EOF"), cancelAtBand == 1) << cancelAtBand;
    }
}

TEST_F(TRAKJobProcessorTest, BackSidesOfLongEdgePrintingAreTurned)
{
    ASSERT_TRUE(context->applyPrintInfo(*info));
    // Begins the job directly, without TRAKRenderJob, so the test can step from page to page
    // itself.
    ASSERT_TRUE(processor->beginWithContext(context.get()));
    context->trakPrintContext()->SetDuplexMode(2);
    // The turn is expected only where the printer binds on the long edge and does not rotate back
    // sides by itself.
    if (context->duplexModeName() != "long-edge-binding" || context->isLongEdgeDuplexAutorotationEnabled())
        GTEST_SKIP() << "the family turns back sides itself or prints one side";
    EXPECT_TRUE(processor->extraContentTransformForContext(context.get()).isIdentity());
    // An empty page uses up the front side, so the next transform asked for belongs to a back
    // side.
    ASSERT_TRUE(processor->printEmptyPageForContext(context.get()));
    const QSizeF area = context->imageablePageArea();
    // A half turn about the centre of the area takes (x, y) to (width - x, height - y), so (1, 2)
    // lands at (width - 1, height - 2).
    EXPECT_EQ(processor->extraContentTransformForContext(context.get()).map(QPointF(1, 2)),
        QPointF(area.width() - 1, area.height() - 2));
    // The job is still at the same back side and only the mode changes, which shows that the turn
    // depends on the mode as well as on the side.
    context->trakPrintContext()->SetDuplexMode(1);
    EXPECT_TRUE(processor->extraContentTransformForContext(context.get()).isIdentity());
}

TEST_F(TRAKJobProcessorTest, AJobsOwnContextIsNotChangedBySettingsQueries)
{
    std::unique_ptr<TRAKPrintContext> job = context->printContextForJob();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->trakPrinterType(), context->trakPrinterType());
    EXPECT_EQ(job->modelName(), context->modelName());
    // The job's context has the same model but a data sender of its own, so its stream is apart
    // from that of the context it came from.
    EXPECT_NE(job->dataSender(), context->dataSender());
    ASSERT_TRUE(job->applyPrintInfo(*info));
    // Read before the original context is changed, then compared with the job's paper after the
    // change.
    const QString paper = job->paperSizeName();
    EXPECT_TRUE(context->setPaperSizeNamed("iso-a3"));
    context->buildAvailablePapers();
    EXPECT_EQ(job->paperSizeName(), paper);
    EXPECT_EQ(paper, "iso-a6");
}

// Filled shapes, thin lines and text across the bands of an A6 page, written as a PDF to `path`;
// with `textPage`, a second page of coloured text lines with white rows between them.
bool writeBandTestPdf(const QString &path, bool textPage = false)
{
    QByteArray content;
    // Twelve blocks in three columns and four rows, with colours worked out from the index so that
    // each run draws the same page. For i = 5 the column is 2 and the row 1, giving x 196, y 108
    // and the colour 0.85 0.65 0.55. The last block ends at 280 by 388, inside the 298 by 420
    // page.
    for (int i = 0; i < 12; ++i)
        content += QStringLiteral("%1 %2 %3 rg %4 %5 84 88 re f\n")
                       .arg((i * 37 % 100) / 100.0)
                       .arg((i * 53 % 100) / 100.0)
                       .arg((i * 71 % 100) / 100.0)
                       .arg(12 + (i % 3) * 92)
                       .arg(12 + (i / 3) * 96)
                       .toLatin1();
    content += "0.3 w 0 0 1 RG\n";
    // Forty spokes a twentieth of pi apart make one full turn about the page centre. Their ends
    // lie on an ellipse 140 wide and 200 high to each side, so they stay on the page and cross
    // many bands at varied slopes. Fixed notation matters: PDF numbers may not have an exponent.
    for (int i = 0; i < 40; ++i) {
        const double a = i * M_PI / 20;
        content += QStringLiteral("149 210 m %1 %2 l S\n")
                       .arg(149 + 140 * std::cos(a), 0, 'f', 1)
                       .arg(210 + 200 * std::sin(a), 0, 'f', 1)
                       .toLatin1();
    }
    content += "0 0 0 rg BT /F1 9 Tf 16 20 Td (The quick brown fox jumps over the lazy dog.) Tj ET\n";
    // Lines sit off the half points: a glyph origin on a half pixel rounds either way with the
    // offset of the band it is drawn in, and several threads cut the page into other bands.
    QByteArray text;
    // Sizes run from 8 to 11 and the baselines step down by 32.1, from 396.3 for the first line to
    // 43.2 for the twelfth, which leaves the white rows between them.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral(
            "%1 %2 %3 rg BT /F1 %4 Tf 16 %5 Td (Line %6: a page of text with gaps between its lines.) Tj ET\n")
                    .arg((i * 29 % 100) / 100.0)
                    .arg((i * 61 % 100) / 100.0)
                    .arg((i * 83 % 100) / 100.0)
                    .arg(8 + i % 4)
                    .arg(396.3 - i * 32.1)
                    .arg(i)
                    .toLatin1();
    // The objects refer to each other by number, and the number is the place in this list counted
    // from 1: catalog 1, page tree 2, page 3, its content 4, font 5. Inserting one in the middle
    // would break the references.
    QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        textPage ? "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>" : "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    // Appended last so that the second page becomes object 6 and its content object 7, as the page
    // tree and /Contents say.
    if (textPage) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 298 420] /Contents 7 0 R "
                       "/Resources << /Font << /F1 5 0 R >> >> >>");
        objects.append("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream");
    }
    return testsupport::writeFile(path, testsupport::pdfWithObjects(objects));
}

// An A6 print info for a PDF.
GBPrintInfo::Ptr a6PrintInfo(int pages, std::optional<int> contentMode = std::nullopt)
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setPaper(GBPaper("iso-a6", QSizeF(298, 420), QRectF(0, 0, 298, 420)), false);
    info->setQuality("normal");
    info->setMediaType("plain-paper");
    info->setColorMode("color");
    // Left alone when no mode is given, so that the default of GBPrintInfo applies.
    if (contentMode)
        info->setContentMode(*contentMode);
    info->setDocumentPageCount(pages);
    return info;
}

// The printer's stream of a PDF document printed to the family with the given threads, and the
// job's error; an empty stream when the family has no print context.
QByteArray printPdfDocument(
    const std::shared_ptr<TRAKPDFDocument> &document, const char *family, int threads, platform::ErrorPtr &error)
{
    // The print info is taken from the document, so the document and the processor work from the
    // same object.
    auto processor = TRAKJobProcessor::processorWithDocument(document, document->printInfo());
    processor->setWorkerThreads(threads);
    const GBModelInfoImpl model({ { "MakeAndModelName", family }, { "TRAKFamilyName", family } });
    const auto context = TRAKPrintContext::printContextForModelInfo(&model, {});
    // Returns before anything is connected and leaves error as it was. A caller has to notice the
    // empty stream, since error does not show this case.
    if (!context)
        return {};
    testsupport::TcpSink sink(1 << 20);
    JobProcessorRecorder recorder;
    context->setDelegate(&recorder);
    const auto pair = platform::createStreamPairToHost(QHostAddress::LocalHost, sink.port());
    context->setInputStream(nullptr, pair.output);
    context->prepareForDataSending();
    std::atomic<bool> rendered = false;
    std::thread renderer([&] {
        // Assigned on success too, so an error left in the caller's variable by an earlier print
        // does not survive this one.
        error = TRAKRenderJob(context.get(), processor.get());
        rendered = true;
    });
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return rendered && (recorder.completed || recorder.error) && sink.peerClosed(); }, 60000));
    renderer.join();
    // recorder and sink are declared after context and so are destroyed before it; the delegate
    // must be gone by then.
    context->setDelegate(nullptr);
    return sink.data();
}

// The printer's stream of an A6 PDF printed to the family with the given threads; empty when
// the family has no print context.
QByteArray printPdfToFamily(
    const QString &path, const char *family, int pages, int threads, std::optional<int> contentMode = std::nullopt)
{
    auto info = a6PrintInfo(pages, contentMode);
    platform::ErrorPtr error;
    const QByteArray stream
        = printPdfDocument(std::make_shared<TRAKPDFDocument>(QUrl::fromLocalFile(path), info), family, threads, error);
    // A family without a context passes this check as well, so the callers test the stream for
    // being empty or too short.
    EXPECT_FALSE(error) << family;
    return stream;
}

} // namespace

TEST(TRAKJobProcessorThreads, WorkersFollowTheProcessorsTheProcessMayUse)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    int first = 0;
    // The first processor allowed need not be number 0, since the process may already be limited
    // to a few; pinning to one outside the mask could fail.
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    // This thread alone pinned to one processor: one worker, whatever the machine has.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int pinned = TRAKJobProcessor::defaultWorkerThreads();
    // The old mask is put back before the result is checked, so a wrong count does not leave this
    // thread pinned for the tests that follow.
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(pinned, 1);
    // The count follows the mask but stays between 1 and 8: four processors give 4 workers,
    // sixteen give 8.
    EXPECT_EQ(TRAKJobProcessor::defaultWorkerThreads(), std::clamp(CPU_COUNT(&before), 1, 8));
}

TEST(TRAKJobProcessorThreads, BandsRenderedAtOnceMakeThePageOneThreadMakes)
{
    if (!testsupport::haveProgram("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is missing";
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakthreads-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    ASSERT_TRUE(writeBandTestPdf(path));

    // The page printed to PCLm with the given threads, read back at the printer's resolution.
    const auto print = [&](int threads) {
        const QByteArray bytes = printPdfToFamily(path, "PCLm", 1, threads, 1);
        // A null image stands for no stream and is caught by the check on single below.
        if (bytes.isEmpty())
            return QImage();
        // Named by the thread count, so the second run does not write over the files of the first.
        const QString stream = dir.filePath(QStringLiteral("threads%1.pdf").arg(threads));
        EXPECT_TRUE(testsupport::writeFile(stream, bytes));
        const QString prefix = dir.filePath(QStringLiteral("threads%1").arg(threads));
        // With -singlefile the output name is the prefix plus .ppm, without a page number.
        const auto decoded = testsupport::runProcess("pdftoppm", { "-r", "600", "-singlefile", stream, prefix });
        EXPECT_TRUE(decoded.ok) << decoded.err.constData();
        return QImage(prefix + ".ppm");
    };
    const QImage single = print(1);
    const QImage several = print(4);
    ASSERT_FALSE(single.isNull());
    // Equal sizes are required before the rows are compared, as the loop reads both images by the
    // measures of the first.
    ASSERT_EQ(single.size(), several.size());
    // Not a blank page that would match any other.
    EXPECT_NE(single.pixel(single.width() / 2, single.height() / 2), qRgb(255, 255, 255));
    qsizetype differing = 0;
    // Adds one for each row that differs anywhere, so the figure reported counts rows and not
    // pixels.
    for (int y = 0; y < single.height(); ++y)
        differing += std::memcmp(single.constScanLine(y), several.constScanLine(y), size_t(single.bytesPerLine())) != 0;
    EXPECT_EQ(differing, 0) << "rows differ";
}

TEST(TRAKJobProcessorThreads, PCLFamiliesWriteTheSameBytesOnSeveralThreadsAsOnOne)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakthreads-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("page.pdf");
    ASSERT_TRUE(writeBandTestPdf(path, true));
    // The printer's stream of the page with the given threads.
    const auto print = [&](const char *family, int threads) {
        // Latin-1 turns each byte into one character and back, so binary rows pass unchanged
        // through the text replacement. A header such as NAME = "job 7" becomes plain NAME in both
        // streams.
        const QByteArray bytes = printPdfToFamily(path, family, 2, threads);
        // Laser jobs are named by a counter: the name is not the page's.
        return QString::fromLatin1(bytes)
            .replace(QRegularExpression(QStringLiteral("NAME = \"[^\"]*\"")), QStringLiteral("NAME"))
            .toLatin1();
    };
    // Colour matched and halftoned inkjet rows (colour matching and halftoning on the stage threads,
    // a second page after the first one's end; method 9 picks its seed by the halftoner's plane
    // row), VIP rows, and the colour laser's delta rows.
    for (const char *family : { "RBSpruce", "RBAlder", "GenericVIP", "ColorLaser" }) {
        const QByteArray single = print(family, 1);
        const QByteArray several = print(family, 4);
        // Two empty streams would compare equal, so the size is checked first. The comparison
        // below is made as a bool to print the sizes on failure and not the binary data.
        ASSERT_GT(single.size(), 4096) << family;
        EXPECT_TRUE(single == several) << family << ": " << single.size() << " and " << several.size() << " bytes";
    }
}

// A PDF that gives nothing to print fails the job before anything is sent: no document without a
// page goes to the printer.
TEST(TRAKJobProcessorPdfFiles, AFileWithNothingToPrintFailsTheJobAndSendsNothing)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakempty-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.pdf");
    ASSERT_TRUE(writeBandTestPdf(good));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    struct Case
    {
        const char *name;
        // A null array means that no file is written at all, which is not the same as an empty
        // file.
        QByteArray bytes;
    };
    QList<Case> cases {
        { "not a PDF", "this is not a PDF at all\n" },
        { "no pages",
            testsupport::pdfWithObjects(
                { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>" }) },
        { "cut short", goodBytes.left(20) },
        { "missing", {} },
    };
    // Only the password case depends on qpdf; without the program the other cases still run.
    if (testsupport::haveProgram("qpdf")) {
        const QString locked = dir.filePath("locked.pdf");
        const auto encrypted
            = testsupport::runProcess("qpdf", { "--encrypt", "user", "owner", "256", "--", good, locked });
        ASSERT_TRUE(encrypted.ok) << encrypted.err.constData();
        QFile lockedFile(locked);
        ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
        cases.append({ "locked", lockedFile.readAll() });
    }
    for (const Case &c : cases) {
        for (const int threads : { 1, 4 }) {
            const QString path = dir.filePath(QStringLiteral("case.pdf"));
            // Each case uses the same path, so the file of the one before has to go, or the
            // missing case would find it.
            QFile::remove(path);
            if (!c.bytes.isNull()) {
                ASSERT_TRUE(testsupport::writeFile(path, c.bytes));
            }
            platform::ErrorPtr error;
            const QByteArray stream = printPdfDocument(
                std::make_shared<TRAKPDFDocument>(QUrl::fromLocalFile(path), a6PrintInfo(1)), "PCLm", threads, error);
            // Checked before the stream, because an empty stream alone could also mean that the
            // family has no context.
            ASSERT_TRUE(error) << c.name;
            EXPECT_EQ(error->localizedDescription(), "We couldn't complete your print job") << c.name;
            EXPECT_TRUE(stream.isEmpty()) << c.name << ": " << stream.size() << " bytes sent";
        }
    }
}

// The bands are drawn from the file the document opened: one put in its place afterwards is not
// printed, and one written over in place fails the job instead of printing blank pages.
TEST(TRAKJobProcessorPdfFiles, TheBandsReadTheFileTheDocumentOpened)
{
    if (!testsupport::haveProgram("qpdf"))
        GTEST_SKIP() << "qpdf is missing";
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakswap-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.pdf");
    ASSERT_TRUE(writeBandTestPdf(good));
    const QString locked = dir.filePath("locked.pdf");
    const auto encrypted = testsupport::runProcess("qpdf", { "--encrypt", "user", "owner", "256", "--", good, locked });
    ASSERT_TRUE(encrypted.ok) << encrypted.err.constData();
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
    const QByteArray lockedBytes = lockedFile.readAll();

    for (const int threads : { 1, 4 }) {
        platform::ErrorPtr error;
        // The reference is printed afresh for each thread count, so the replaced document is
        // compared with a job run the same way.
        const QByteArray expected = printPdfDocument(
            std::make_shared<TRAKPDFDocument>(QUrl::fromLocalFile(good), a6PrintInfo(1)), "PCLm", threads, error);
        ASSERT_FALSE(error);
        ASSERT_GT(expected.size(), 4096);

        // Replaced by another file under the same name after the document opened it.
        const QString path = dir.filePath("document.pdf");
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        auto document = std::make_shared<TRAKPDFDocument>(QUrl::fromLocalFile(path), a6PrintInfo(1));
        // Asking for the page count confirms that the document has read the good file before it is
        // swapped.
        ASSERT_EQ(document->pageCount(), 1u);
        // Removing and copying creates a new file under the old name, while the one already open
        // stays readable through its handle. QFile::copy does not write over an existing file, so
        // the removal has to come first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(locked, path));
        const QByteArray replaced = printPdfDocument(document, "PCLm", threads, error);
        EXPECT_FALSE(error) << threads;
        EXPECT_TRUE(replaced == expected) << threads << " threads: the page printed is not the one opened";

        // Written over in place (the same file, other bytes).
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(good, path));
        document = std::make_shared<TRAKPDFDocument>(QUrl::fromLocalFile(path), a6PrintInfo(1));
        ASSERT_EQ(document->pageCount(), 1u);
        {
            // Truncating keeps the same file, so the open document now reads the other bytes. The
            // block closes the file, and so flushes it, before the print starts.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(lockedBytes), lockedBytes.size());
        }
        // The stream is ignored because only the error matters here.
        printPdfDocument(document, "PCLm", threads, error);
        ASSERT_TRUE(error) << threads;
        EXPECT_EQ(error->localizedDescription(), "We couldn't complete your print job");
    }
}
