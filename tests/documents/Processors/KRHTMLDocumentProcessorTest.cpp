/*
 * Runs the HTML and web view processors for real and reads the PDFs they make with command line
 * tools. The common path is to write a file, wrap it as a document, search a processor for it and
 * a wanted PDF, run that to its end, and compare the recorded rects with the PDF itself. The
 * converter program is a process-wide setting, which tests replace with small shell scripts while
 * a guard lives. Outputs are cached under the context's name, and the fixture empties the caches
 * after each test.
 */
#include "documents/Processors/KRHTMLDocumentProcessor.h"

#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "documents/SavedPages/KRHTMLInfo.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/web/OfficeDocumentConverter.h"

#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

namespace {

// Returns the path it was given, so that a call can stand inside another; an empty result means
// the file could not be opened. The file object closes on return, so the content is on disk before
// the path is used.
QString writeInput(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

KRDocumentInfoPtr fileDocument(const QString &path)
{
    return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
}

// The printable rect leaves 18 on each side of the paper: 595 - 18 - 559 = 18 and 842 - 18 - 806 =
// 18. Orientation 0 is portrait, 1 landscape and 2 automatic, where the processor's default
// orientation decides.
std::shared_ptr<GBPrintInfo> htmlPrintInfo(quint64 orientation = 0, const QString &duplex = QStringLiteral("off"))
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setPaper(GBPaper(QStringLiteral("test-a4"), { 595, 842 }, { 18, 18, 559, 806 }), false);
    info->setPrintOrientation(orientation);
    info->setDuplexMode(duplex);
    return info;
}

// Local rendering has to be on, or the HTML processor takes nothing. The cache name is new in each
// call, so a processor does not meet the output of an earlier context. The default argument is
// evaluated per call too, which gives each context a print info of its own.
std::shared_ptr<KRPrintProcessorsContext> htmlContext(const std::shared_ptr<GBPrintInfo> &info = htmlPrintInfo())
{
    auto context = std::make_shared<KRPrintProcessorsContext>();
    context->setLocalWebViewRenderingEnabled(true);
    context->setPrintInfo(info);
    context->setCacheName(MPExtension::generateUUID());
    return context;
}

// The target of a search: it names the PDF type and has no file.
KRDocumentInfoPtr wantedPDF()
{
    auto output = std::make_shared<KRFileDocumentInfo>();
    output->setMIMEType(QStringLiteral("application/pdf"));
    return output;
}

// Gets a class object from the catalog, for tests that make a processor directly instead of
// searching for a chain. Null means that no class of this name is registered.
const KRDocumentProcessorClass *processorClassNamed(const QString &name)
{
    for (const KRDocumentProcessorClass *processorClass : KRDocumentProcessorBase::documentProcessorsClassCatalog()) {
        if (processorClass->name() == name)
            return processorClass;
    }
    return nullptr;
}

// Counts the end calls and keeps the last error; a null error with a count above 0 is a success.
struct Finished : KRDocumentProcessorDelegate
{
    int calls = 0;
    platform::ErrorPtr error;
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *, const platform::ErrorPtr &e) override
    {
        ++calls;
        error = e;
    }
};

// Starts the processor and waits for its end; the delegate never hears of it during the start.
Finished runHTMLDocumentProcessor(const KRDocumentProcessorPtr &processor)
{
    Finished finished;
    processor->setDelegate(&finished);
    processor->startDocumentProcessing();
    EXPECT_EQ(finished.calls, 0);
    // The office suite starts slowly on a busy machine: the wait is generous (its time-out is
    // held off by a manual scheduler where a test runs it).
    EXPECT_TRUE(testsupport::waitUntil([&] { return finished.calls > 0; }, 540000));
    // The delegate is a local of this function while the processor lives on in the caller, so it
    // is detached before returning.
    processor->setDelegate(nullptr);
    return finished;
}

// What the tests need to know of a PDF. A firstWordLeft of -1 means that no word was found, which
// cannot be mistaken for a real position.
struct PDFFacts
{
    int pages = 0;
    QSizeF pageSize;
    QString text;
    double firstWordLeft = -1;
};

// Takes page count and size from pdfinfo, the text from pdftotext, and word positions from a
// second pdftotext run with -bbox. A line such as "Page size: 595 x 842 pts" becomes the size 595
// by 842. Where a pattern does not match, the captures are empty and turn into 0, so a tool that
// gives no output shows up as 0 pages and not as an exception.
PDFFacts readPDF(const QString &path)
{
    PDFFacts facts;
    const QString info = QString::fromUtf8(testsupport::runProcess(QStringLiteral("pdfinfo"), { path }).out);
    facts.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    facts.text
        = QString::fromUtf8(testsupport::runProcess(QStringLiteral("pdftotext"), { path, QStringLiteral("-") }).out);
    const QString boxes = QString::fromUtf8(
        testsupport::runProcess(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), path, QStringLiteral("-") })
            .out);
    // The match stops at the first word box, which is the first word of the document.
    const auto word = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"")).match(boxes);
    if (word.hasMatch())
        facts.firstWordLeft = word.captured(1).toDouble();
    return facts;
}

// Sets the converter program for the length of a scope. The end sets an empty path and does not
// bring back the program set before, so an outer guard has no effect once an inner one has ended.
struct ProgramOverride
{
    explicit ProgramOverride(const QString &path) { platform::OfficeDocumentConverter::setProgram(path); }
    ~ProgramOverride() { platform::OfficeDocumentConverter::setProgram({}); }
};

// Cached outputs hold their files; they go before the test ends, while the background queue that
// removes files still runs.
class KRHTMLDocumentProcessorTest : public testing::Test
{
protected:
    void TearDown() override { KRDocumentProcessor::resetCaches(); }
};

} // namespace

// A downloaded HTML file becomes a PDF on the print settings' paper, laid out in the widened
// printable area; its tracking image is never fetched.
TEST_F(KRHTMLDocumentProcessorTest, RendersAnHTMLFileOnThePrintSettingsPaper)
{
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // Body and paragraph have no margin of their own, so the first word starts right at the left
    // edge of the printable area, and its position can be checked below. The image points to the
    // local server, where a fetch would be counted.
    const QString path = writeInput(testsupport::freshFolder() + QStringLiteral("/Invoice.html"),
        "<html><body style='margin:0'><p style='margin:0'>Invoice</p><img src='"
            + server.url(QStringLiteral("/track.png")).toEncoded() + "'></body></html>");
    const struct
    {
        quint64 orientation;
        const char *duplex;
    } cases[] = { { 0, "off" }, { 1, "long-edge" } };
    // Input, print info and context are new in each pass, so the second PDF is rendered and not
    // taken from the cache.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.duplex);
        const auto input = fileDocument(path);
        input->setTitle(QStringLiteral("Invoice.html"));
        const auto info = htmlPrintInfo(c.orientation, QString::fromLatin1(c.duplex));
        const auto processor
            = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wantedPDF(), htmlContext(info));
        auto *html = dynamic_cast<KRHTMLDocumentProcessor *>(processor.get());
        // The cast gives null when the search picked another class, so this also checks the
        // choice.
        ASSERT_TRUE(html);
        EXPECT_TRUE(html->isRenderingInMainThread());

        const Finished finished = runHTMLDocumentProcessor(processor);
        ASSERT_FALSE(finished.error);
        const KRDocumentInfoPtr output = processor->outputDocumentInfo();
        ASSERT_TRUE(output && output->file());
        EXPECT_TRUE(output->UTI()->isPDFUTI());
        EXPECT_EQ(output->title(), QStringLiteral("Invoice.html"));
        // The processor works with its own copy of the settings.
        const GBPrintInfo &settings = *html->printContext()->printInfo();
        EXPECT_EQ(settings.printOrientation(), c.orientation);
        const QRectF paper = html->paperRectForPrintInfo(settings);
        // The 0 is the default orientation; it matters only for automatic printing, and both cases
        // name theirs.
        const QRectF printable = KRDocumentProcessorBase::printableAreaForPrintInfo(settings, 0);
        EXPECT_EQ(output->propertyForKey(KRWebViewRenderingProcessor::PaperRectKey).toRectF(), paper);
        EXPECT_EQ(output->propertyForKey(KRWebViewRenderingProcessor::PrintableRectKey).toRectF(), printable);
        EXPECT_TRUE(
            output->file()->path().startsWith(platform::StandardPaths::temporaryDirectory() + QLatin1Char('/')));

        const PDFFacts facts = readPDF(output->file()->path());
        EXPECT_EQ(facts.pages, 1);
        EXPECT_NEAR(facts.pageSize.width(), paper.width(), 1.0);
        EXPECT_NEAR(facts.pageSize.height(), paper.height(), 1.0);
        EXPECT_TRUE(facts.text.contains(QStringLiteral("Invoice")));
        // In the first case the printable area starts at 2 * 18 = 36, so the word has to begin
        // between 34 and 38. This shows that the recorded rect was really used for the layout.
        EXPECT_NEAR(facts.firstWordLeft, printable.left(), 2.0);
    }
    // Counted after both renderings: the server listened all along and was never asked for the
    // image.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KRHTMLDocumentProcessorTest, RendersAPageLiveInAWebView)
{
    platform::WebView view;
    struct Loaded : platform::WebViewDelegate
    {
        bool done = false;
        void webViewDidFinishLoad(platform::WebView *) override { done = true; }
    } loaded;
    view.setDelegate(&loaded);
    view.loadHTMLString(QStringLiteral("<html><head><title>Live</title></head><body>Live page</body></html>"), QUrl());
    // The view has to finish its page first, since the processor renders what the view holds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.done; }, 300000));

    // Without a document, the view itself is the input and is wrapped as a KRWebViewInfo; the cast
    // gives null for another kind.
    const auto input
        = std::dynamic_pointer_cast<KRWebViewInfo>(KRDocumentInfo::documentInfoWithDocumentInfo(nullptr, &view));
    ASSERT_TRUE(input);
    input->setTitle(QStringLiteral("Live"));
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wantedPDF(), htmlContext());
    ASSERT_TRUE(dynamic_cast<KRWebViewRenderingProcessor *>(processor.get()));
    // A live page belongs to the plain web view processor, not to the HTML one that handles files.
    EXPECT_FALSE(dynamic_cast<KRHTMLDocumentProcessor *>(processor.get()));

    // Cancelled at once: nothing is told and nothing is made.
    Finished cancelled;
    processor->setDelegate(&cancelled);
    processor->startDocumentProcessing();
    processor->cancelDocumentProcessing();
    // Lets queued work run, so that a late end call would be counted.
    testsupport::flushMainQueue();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_FALSE(processor->outputDocumentInfo()->file());

    // The same processor is started again: a cancel stops the run but leaves the processor usable.
    const Finished finished = runHTMLDocumentProcessor(processor);
    ASSERT_FALSE(finished.error);
    EXPECT_EQ(processor->outputDocumentInfo()->title(), QStringLiteral("Live"));
    EXPECT_TRUE(readPDF(processor->outputDocumentInfo()->file()->path()).text.contains(QStringLiteral("Live page")));

    // An HTML document already shown in the view is rendered from it, not loaded again.
    const auto shown = fileDocument(writeInput(testsupport::freshFolder() + QStringLiteral("/shown.html"), "<p>File text</p>"));
    // The view is stored as a QObject pointer because QVariant keeps the static type. File and
    // view hold different texts, so the PDF tells which of them was rendered.
    shown->setProperty(QVariant::fromValue<QObject *>(&view), KRDocumentInfo::WebViewKey);
    const auto fromView = KRDocumentProcessor::documentProcessorForInputDocumentInfo(shown, wantedPDF(), htmlContext());
    ASSERT_TRUE(dynamic_cast<KRHTMLDocumentProcessor *>(fromView.get()));
    ASSERT_FALSE(runHTMLDocumentProcessor(fromView).error);
    const QString text = readPDF(fromView->outputDocumentInfo()->file()->path()).text;
    EXPECT_TRUE(text.contains(QStringLiteral("Live page")));
    EXPECT_FALSE(text.contains(QStringLiteral("File text")));
    // Rendering borrows the view; the delegate its owner had set must still be there afterwards.
    EXPECT_EQ(view.delegate(), &loaded);

    // A view that is not one of the web layer's has no renderer.
    QObject other;
    const auto foreign = KRDocumentInfo::documentInfoWithDocumentInfo(nullptr, &other);
    EXPECT_FALSE(KRDocumentProcessor::documentProcessorForInputDocumentInfo(foreign, wantedPDF(), htmlContext()));
}

// A .docx becomes a PDF of its own pages through the office document converter.
TEST_F(KRHTMLDocumentProcessorTest, RendersAWordDocumentThroughTheConverter)
{
    if (!platform::OfficeDocumentConverter::isAvailable())
        GTEST_SKIP() << "no office document converter installed";
    platform::ScopedManualScheduler scheduler;
    const QString path = testsupport::freshFolder() + QStringLiteral("/Quarterly report.docx");
    // The test works on a copy, which leaves the sample in the source tree alone.
    ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("tests/platform/web/data/report.docx")), path));
    const auto input = fileDocument(path);
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wantedPDF(), htmlContext());
    ASSERT_TRUE(dynamic_cast<KRHTMLDocumentProcessor *>(processor.get()));

    const Finished finished = runHTMLDocumentProcessor(processor);
    ASSERT_FALSE(finished.error);
    const KRDocumentInfoPtr output = processor->outputDocumentInfo();
    ASSERT_TRUE(output->file());
    const PDFFacts facts = readPDF(output->file()->path());
    EXPECT_EQ(facts.pages, 2);
    // The print info asks for 595 by 842, but the document's size wins: 148 mm / 25.4 * 72 = 419.5
    // and 210 mm / 25.4 * 72 = 595.3.
    EXPECT_NEAR(facts.pageSize.width(), 419.5, 1.0); // A5, the document's own paper
    EXPECT_NEAR(facts.pageSize.height(), 595.3, 1.0);
    EXPECT_TRUE(facts.text.contains(QStringLiteral("Quarterly report")));
    // Only the PDF is left in the private folder: the conversion's own folder is gone.
    EXPECT_TRUE(testsupport::waitUntil([] {
        // Files are removed in the background, so the empty folder is waited for. The filter
        // counts files as well as folders, and a folder that does not exist lists as empty too.
        return QDir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/OfficeDocuments"))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
            .isEmpty();
    }));
}

// Which documents the processor takes: office documents only while a converter is installed;
// without one they are left to the cloud service or reported as not renderable.
// The converter lays a document out on its own paper: the output records the page the PDF has
// (here A5, printed on A4) and stays good for any paper. RTF without a converter says so.
TEST_F(KRHTMLDocumentProcessorTest, AConvertedDocumentRecordsThePageItHas)
{
    platform::ScopedManualScheduler scheduler;
    const QString folder = testsupport::freshFolder();
    const QString a5 = folder + QStringLiteral("/a5.pdf");
    {
        // The block ends painter and writer, which completes the file before the script copies it.
        QPdfWriter writer(a5);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Letter"));
    }
    // Stands in for the office suite: puts the PDF where the suite would.
    const QString converter = writeInput(folder + QStringLiteral("/soffice"),
        QStringLiteral("#!/bin/sh\nwhile [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                       "cp '%1' \"$out/document.pdf\"\n")
            .arg(a5)
            .toUtf8());
    // The script walks through its arguments, keeps the one after --outdir and copies the A5 file
    // there as document.pdf. With "--outdir /t in" it sees --outdir, keeps /t, shifts twice and
    // stops at the last argument. It needs the execute permission to be started as a program, and
    // the read permission because the shell reads it.
    QFile::setPermissions(converter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ProgramOverride override(converter);

    const auto input = fileDocument(writeInput(folder + QStringLiteral("/letter.rtf"), "{\\rtf1 Letter}"));
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wantedPDF(), htmlContext());
    ASSERT_TRUE(dynamic_cast<KRHTMLDocumentProcessor *>(processor.get()));
    const Finished finished = runHTMLDocumentProcessor(processor);
    ASSERT_FALSE(finished.error);
    const KRDocumentInfoPtr output = processor->outputDocumentInfo();
    ASSERT_TRUE(output->file());
    // The recorded paper is the page of the PDF, not the 595 by 842 of the print info.
    const QRectF paper = output->propertyForKey(KRWebViewRenderingProcessor::PaperRectKey).toRectF();
    EXPECT_NEAR(paper.width(), 419.5, 1.0);
    EXPECT_NEAR(paper.height(), 595.3, 1.0);
    // No margins are widened here: the converted page counts as printable to its edges, because
    // the document brings its own margins.
    EXPECT_EQ(output->propertyForKey(KRWebViewRenderingProcessor::PrintableRectKey).toRectF(), paper);
    const QSizeF made = readPDF(output->file()->path()).pageSize;
    // The recorded size has to come from the PDF itself and is held to 0.01; the comparison with
    // the nominal A5 size above allows 1.
    EXPECT_NEAR(made.width(), paper.width(), 0.01);
    EXPECT_NEAR(made.height(), paper.height(), 0.01);
    auto letter = htmlPrintInfo();
    letter->setPaper(GBPaper(QStringLiteral("test-letter"), { 612, 792 }, { 18, 18, 576, 756 }), false);
    // The same change to letter paper makes a PDF rendered from HTML unfit, as
    // ACachedPDFFitsOnlyTheSameRects shows, because that one is laid out for the paper.
    for (const auto &info : { htmlPrintInfo(), letter })
        EXPECT_TRUE(processor->outputDocumentInfoIsValid(output, htmlContext(info)));

    // This path names no file, so from here on no converter is available. The first guard is still
    // alive, but the later setting counts.
    ProgramOverride none(folder + QStringLiteral("/none"));
    const auto rtf = KRDocumentProcessor::documentProcessorForInputDocumentInfo(
        fileDocument(writeInput(folder + QStringLiteral("/memo.rtf"), "{\\rtf1 Memo}")), wantedPDF(), htmlContext());
    ASSERT_TRUE(dynamic_cast<KRHTMLDocumentProcessor *>(rtf.get()));
    const Finished missing = runHTMLDocumentProcessor(rtf);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->domain(), platform::OfficeDocumentConverter::ErrorDomain);
    EXPECT_EQ(missing.error->code(), platform::OfficeDocumentConverter::NoConverter);
    EXPECT_TRUE(missing.error->localizedDescription().contains(QStringLiteral("RTF")));
    EXPECT_EQ(
        missing.error->localizedDescription(), platform::localizedString(QStringLiteral("cNoOfficeDocumentConverter")));
    // The failed run leaves the output document without a file.
    EXPECT_FALSE(rtf->outputDocumentInfo()->file());
}

TEST_F(KRHTMLDocumentProcessorTest, TakesOfficeDocumentsOnlyWithAConverter)
{
    const QString folder = testsupport::freshFolder();
    // The script is never run in this test; it only has to exist and be executable for a converter
    // to count as installed.
    const QString fakeConverter = writeInput(folder + QStringLiteral("/soffice"), "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(fakeConverter, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Each row gives a file name, whether a converter is installed and whether the processor
    // should take the file. The .docx stands in two rows because the converter alone turns its
    // answer around.
    const struct
    {
        const char *file;
        bool converter;
        bool taken;
    } cases[] = {
        { "a.html", false, true }, { "a.docx", true, true }, { "a.docx", false, false },
        { "a.rtf", false, true }, // no other renderer: taken, to say what is missing
        { "a.xlsx", true, true }, { "a.txt", true, false }, // plain text has a processor of its own
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << (c.converter ? " with" : " without") << " converter");
        ProgramOverride converter(c.converter ? fakeConverter : folder + QStringLiteral("/none"));
        // The content is a mere "x" for each name, so the type can come only from the extension.
        const auto input = fileDocument(writeInput(folder + QLatin1Char('/') + QLatin1String(c.file), "x"));
        // The class is asked directly, without making a processor: null means that it does not
        // take the document.
        const auto output = KRHTMLDocumentProcessor::outputDocumentWithInputDocument(input, *htmlContext());
        EXPECT_EQ(output != nullptr, c.taken);
        if (output) {
            EXPECT_TRUE(output->UTI()->isPDFUTI());
            // The output keeps the input's ID.
            EXPECT_EQ(output->ID(), input->ID());
        }
    }
    // Local rendering switched off takes nothing.
    auto off = htmlContext();
    off->setLocalWebViewRenderingEnabled(false);
    EXPECT_FALSE(KRHTMLDocumentProcessor::outputDocumentWithInputDocument(
        fileDocument(writeInput(folder + QStringLiteral("/b.html"), "x")), *off));
}

// A cached PDF fits while the paper and printable rects are the same: a new copy count keeps it,
// another paper or duplex mode does not. Presentations printed with automatic orientation lie
// on landscape paper.
TEST_F(KRHTMLDocumentProcessorTest, ACachedPDFFitsOnlyTheSameRects)
{
    const QString folder = testsupport::freshFolder();
    const auto input = fileDocument(writeInput(folder + QStringLiteral("/page.html"), "<p>x</p>"));
    const KRDocumentProcessorClass *processorClass = processorClassNamed(KRHTMLDocumentProcessor::className());
    ASSERT_TRUE(processorClass);
    const auto base = htmlPrintInfo();
    const auto processor
        = std::dynamic_pointer_cast<KRHTMLDocumentProcessor>(processorClass->makeProcessor(input, htmlContext(base)));
    ASSERT_TRUE(processor);
    const KRDocumentInfoPtr output = processor->outputDocumentInfo();
    // The processor is not run here. The two rects are set by hand, as a real rendering records
    // them, so that only the comparison is tested.
    output->setProperty(processor->paperRectForPrintInfo(*base), KRWebViewRenderingProcessor::PaperRectKey);
    output->setProperty(processor->printableRectForPrintInfo(*base), KRWebViewRenderingProcessor::PrintableRectKey);

    auto copies = htmlPrintInfo();
    copies->setNumberOfCopies(3);
    auto letter = htmlPrintInfo();
    letter->setPaper(GBPaper(QStringLiteral("test-letter"), { 612, 792 }, { 18, 18, 576, 756 }), false);
    const auto twoSided = htmlPrintInfo(0, QStringLiteral("long-edge"));
    const auto landscape = htmlPrintInfo(1);
    // The base rects are 0, 0, 595, 842 for the paper and 36, 36, 523, 779 for the printable area.
    // Three copies change neither. Long-edge duplex keeps the paper but moves the printable area
    // to 36, 27, 523, 788, and that alone makes the PDF unfit.
    const struct
    {
        const char *name;
        std::shared_ptr<GBPrintInfo> info;
        bool valid;
    } cases[] = { { "same", base, true }, { "copies", copies, true }, { "paper", letter, false },
        { "duplex", twoSided, false }, { "orientation", landscape, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(processor->outputDocumentInfoIsValid(output, htmlContext(c.info)), c.valid);
    }
    // A plain context brings no print settings to compare with, so the cached PDF is not accepted.
    EXPECT_FALSE(processor->outputDocumentInfoIsValid(output, std::make_shared<KRProcessorsContext>()));

    // Office files are taken only while a converter is installed. An empty script is enough, since
    // the slides are never converted here.
    ProgramOverride converter(writeInput(folder + QStringLiteral("/soffice"), "#!/bin/sh\n"));
    QFile::setPermissions(folder + QStringLiteral("/soffice"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto slides = std::dynamic_pointer_cast<KRHTMLDocumentProcessor>(
        processorClass->makeProcessor(fileDocument(writeInput(folder + QStringLiteral("/deck.pptx"), "x")), htmlContext()));
    ASSERT_TRUE(slides);
    EXPECT_EQ(slides->defaultOrientation(), 1u);
    const auto automatic = htmlPrintInfo(2);
    // Automatic orientation falls back on the landscape default of slides, which swaps the sides
    // of the paper: 595 by 842 becomes 842 by 595.
    EXPECT_EQ(slides->paperRectForPrintInfo(*automatic), QRectF(0, 0, 842, 595));
    EXPECT_EQ(slides->printableRectForPrintInfo(*automatic),
        KRDocumentProcessorBase::printableAreaForPrintInfo(*automatic, 1));
    // With the same settings the HTML page stays upright, because its own default is portrait.
    EXPECT_EQ(processor->paperRectForPrintInfo(*automatic), QRectF(0, 0, 595, 842));
}

TEST_F(KRHTMLDocumentProcessorTest, FailuresEndWithAnUnknownError)
{
    const QString folder = testsupport::freshFolder();
    // A saved page whose root file is missing, and an office document whose conversion fails.
    auto page = std::make_shared<KRHTMLInfo>();
    // The page's file is the folder, and the root name is a file within it; index.html is never
    // written there.
    page->setFile(KRFile::fileWithPath(folder));
    page->setRootFileName(QStringLiteral("index.html"));
    ProgramOverride converter(writeInput(folder + QStringLiteral("/soffice"), "#!/bin/sh\nexit 1\n"));
    QFile::setPermissions(folder + QStringLiteral("/soffice"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto sheet = fileDocument(writeInput(folder + QStringLiteral("/sheet.xlsx"), "x"));

    // The page is converted by hand because a braced list needs one type for its elements.
    for (const KRDocumentInfoPtr &input : { KRDocumentInfoPtr(page), sheet }) {
        SCOPED_TRACE(input->UTI()->UTIString().toStdString());
        const auto processor
            = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wantedPDF(), htmlContext());
        // Both inputs are taken, so the failure arises in the run and not in the search.
        ASSERT_TRUE(dynamic_cast<KRHTMLDocumentProcessor *>(processor.get()));
        const Finished finished = runHTMLDocumentProcessor(processor);
        ASSERT_TRUE(finished.error);
        // A converter that is present but fails ends in this general error. Only a missing one is
        // reported with the converter's own domain, as in the RTF case above.
        EXPECT_EQ(finished.error->domain(), QStringLiteral("NSUnknownDomain"));
        EXPECT_EQ(finished.error->code(), 0);
        EXPECT_FALSE(processor->outputDocumentInfo()->file());
    }

    // A printable rect reaching outside the paper makes no rendering.
    platform::WebView view;
    // The rect ends at 36 + 600 = 636, beyond the paper's 595. Its lower edge at 36 + 700 = 736 is
    // still within 842, so the width alone rules it out.
    EXPECT_FALSE(KRPrintFormatterRenderingOperation::create(
        view.viewPrintFormatter(), QRectF(0, 0, 595, 842), QRectF(36, 36, 600, 700)));
    // Here the rects fit, and the missing formatter is the only reason for null; the same rects
    // with a formatter are accepted below.
    EXPECT_FALSE(KRPrintFormatterRenderingOperation::create(nullptr, QRectF(0, 0, 595, 842), QRectF(36, 36, 100, 100)));
    EXPECT_TRUE(KRPrintFormatterRenderingOperation::create(
        view.viewPrintFormatter(), QRectF(0, 0, 595, 842), QRectF(36, 36, 100, 100)));
}
