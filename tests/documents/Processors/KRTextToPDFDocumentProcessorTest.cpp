/*
 * Checks how plain text is laid out as a PDF, both through the processor that a request for PDF
 * leads to and through single rendering operations, and reads the results back with command line
 * tools. render runs one KRTextRenderingOperation on a queue and returns the delegate calls in the
 * order they came, so a success or a failure can be compared as a short list. pageTexts and
 * pageCount ask two different programs about the same file, and their page totals have to agree.
 * The last test renders nothing and only compares printable areas.
 */
#include "ProcessorTestSupport.h"

#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/Processors/KRTextToPDFDocumentProcessor.h"

#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Bundle.h"
#include "platform/OperationQueue.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace processortests;

namespace {

bool haveTools()
{
    return testsupport::haveProgram("pdftotext") && testsupport::haveProgram("pdfinfo");
}

QString write(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile closes as the function returns, so the content is written out before the caller
    // uses the path.
    return file.fileName();
}

int pageCount(const QString &pdf)
{
    const auto info = testsupport::runProcess("pdfinfo", { pdf });
    const auto match = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.out));
    // Without a Pages line, as when the tool fails or cannot read the file, the answer is -1,
    // which no real count can equal.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of each page.
QStringList pageTexts(const QString &pdf)
{
    // The -layout option keeps the arrangement of lines, which the line by line comparison of line
    // ends relies on; the final dash sends the text to standard output.
    const auto result = testsupport::runProcess("pdftotext", { "-layout", pdf, "-" });
    // pdftotext ends each page with a form feed, so two pages "a\fb\f" split into a, b and an
    // empty rest. Only that rest is dropped: a single blank page, "\f", still gives one entry.
    QStringList pages = QString::fromUtf8(result.out).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct TextToPDFDocumentProcessorRecorder : KRTextRenderingOperationDelegate
{
    QStringList calls;
    platform::ErrorPtr error;
    void textRendererDidBeginRendering(KRTextRenderingOperation *) override { calls << "begin"; }
    void textRendererDidCompleteRenderingFile(KRTextRenderingOperation *, const QUrl &) override
    {
        calls << "complete";
    }
    void textRendererDidReportError(KRTextRenderingOperation *, const platform::ErrorPtr &e) override
    {
        // The code goes into the list as well, so one comparison checks both which error came and
        // that it came before the completion.
        calls << QStringLiteral("error %1").arg(e->code());
        error = e;
    }
};

// Runs one rendering operation on a queue and answers what its delegate heard.
QStringList render(const QString &input, const QString &output, const QRectF &textBox = QRectF(36, 36, 540, 720))
{
    // Declared before the operation and the queue, so it is destroyed after them and the delegate
    // pointer stays valid to the end.
    TextToPDFDocumentProcessorRecorder recorder;
    // The default text box leaves 36 points on each side of the 612 by 792 page: 36 + 540 + 36
    // across and 36 + 720 + 36 down.
    auto operation = std::make_shared<KRTextRenderingOperation>(QUrl::fromLocalFile(input), QUrl::fromLocalFile(output),
        KRTextToPDFDocumentProcessor::fontName(), 10.0, QRectF(0, 0, 612, 792), textBox);
    operation->setDelegate(&recorder);
    platform::OperationQueue queue;
    queue.addOperation(operation);
    // A failed operation reports completion too, after its error, so this one condition ends the
    // wait in both cases.
    EXPECT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("complete"); }, 60000));
    // The completion is announced from inside the operation, which may still be running then.
    // Draining the queue makes sure that it has returned before its file is read.
    queue.waitUntilAllOperationsAreFinished();
    if (recorder.error) {
        EXPECT_EQ(recorder.error->domain(), "KRTextRenderingErrorDomain");
    }
    return recorder.calls;
}

} // namespace

TEST(KRTextToPDFDocumentProcessorTest, LongTextContinuesAcrossPagesWithoutLosingAWord)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils are needed";
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/text-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    QStringList words;
    QByteArray text;
    for (int i = 1; i <= 4000; ++i) {
        // Padding to four digits gives unique words of equal length, w0001 to w4000, so a lost,
        // repeated or misplaced one shows in the final comparison.
        words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        // A line feed follows every 23rd word. That makes 173 full lines, up to word 3979, and a
        // last line of 21 words that ends in a space.
        text += words.last().toLatin1() + (i % 23 == 0 ? "\n" : " ");
    }
    auto input = std::make_shared<KRFileDocumentInfo>();
    input->setFile(KRFile::fileWithPath(write(folder, "notes.txt", text)));
    const auto info = printInfo();
    info->setDuplexMode("off");
    const auto processor
        = KRDocumentProcessor::documentProcessorForInputDocumentInfo(input, wanted("application/pdf"), context(info));
    ASSERT_TRUE(processor);
    // An invalid QVariant is what a missing key gives, so the property has to be absent, not
    // merely false.
    EXPECT_EQ(processor->properties().value("ExternalRenderingRequired"), QVariant());
    Listener run;
    ASSERT_TRUE(runToEnd(processor, run));
    ASSERT_FALSE(run.error);
    EXPECT_EQ(run.states, QStringList { platform::localizedString("cRenderingEllipsis") });
    const auto output = processor->outputDocumentInfo();
    const QString pdf = output->file()->path();
    EXPECT_TRUE(QFileInfo(pdf).fileName().startsWith("tmp_"));
    EXPECT_TRUE(pdf.endsWith("notes.txt_Spool.pdf"));
    // In this run's own printing folder, which goes with the run and no other run takes.
    EXPECT_EQ(QFileInfo(pdf).path(), GBPrintingEnvironment::environment().temporaryFolderPath());
    EXPECT_EQ(QFileInfo(QFileInfo(pdf).path()).path(), platform::StandardPaths::temporaryDirectory() + "/Printing");
    EXPECT_EQ(
        output->propertyForKey("TextBox").toRectF(), KRDocumentProcessorBase::printableAreaForPrintInfo(*info, 0));

    const QStringList pages = pageTexts(pdf);
    // With three pages or more, at least one page has a break both before and after it.
    ASSERT_GT(pages.size(), 2);
    EXPECT_EQ(pageCount(pdf), pages.size());
    QStringList found;
    for (const QString &page : pages) {
        const QStringList onPage = page.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        // Comparing the joined words alone would not notice a blank page in between.
        EXPECT_FALSE(onPage.isEmpty());
        found += onPage;
    }
    // Each page starts right after the last word of the one before: nothing lost, nothing twice.
    EXPECT_EQ(found, words);
}

TEST(KRTextToPDFDocumentProcessorTest, LineEndsEmptyFilesAndFailures)
{
    if (!haveTools())
        GTEST_SKIP() << "poppler-utils are needed";
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/text-XXXXXX");
    ASSERT_TRUE(folder.isValid());

    // Windows line ends are laid out as plain line feeds.
    const QString crlf = write(folder, "crlf.txt", "alpha\r\nbeta\r\n\r\ngamma");
    const QString lf = write(folder, "lf.txt", "alpha\nbeta\n\ngamma");
    EXPECT_EQ(render(crlf, folder.filePath("crlf.pdf")), QStringList({ "begin", "complete" }));
    EXPECT_EQ(render(lf, folder.filePath("lf.pdf")), QStringList({ "begin", "complete" }));
    const QStringList windows = pageTexts(folder.filePath("crlf.pdf"));
    EXPECT_EQ(windows, pageTexts(folder.filePath("lf.pdf")));
    ASSERT_EQ(windows.size(), 1);
    // trimmed strips only the two ends, so the empty entry between beta and gamma proves that the
    // doubled line end was kept as a blank line.
    EXPECT_EQ(windows.first().trimmed().split('\n'), QStringList({ "alpha", "beta", "", "gamma" }));
    // The pictures are compared as well because extracted text may not show a mark drawn for a
    // carriage return.
    const QImage windowsPage = renderFirstPage(folder.filePath("crlf.pdf"), folder.path());
    // Two null images compare as equal, so the render must be known to have worked before the
    // comparison means anything.
    EXPECT_FALSE(windowsPage.isNull());
    EXPECT_EQ(windowsPage, renderFirstPage(folder.filePath("lf.pdf"), folder.path()));

    // An empty file gives one blank page.
    EXPECT_EQ(
        render(write(folder, "empty.txt", ""), folder.filePath("empty.pdf")), QStringList({ "begin", "complete" }));
    EXPECT_EQ(pageCount(folder.filePath("empty.pdf")), 1);
    EXPECT_TRUE(testsupport::runProcess("qpdf", { "--check", folder.filePath("empty.pdf") }).ok);

    // Failures: the code, then the completion the processor ignores.
    EXPECT_EQ(render(folder.filePath("missing.txt"), folder.filePath("m.pdf")),
        QStringList({ "begin", "error -1", "complete" }));
    // The codes tell the causes apart: -1 for an input that is not there, -2 for an output whose
    // folder does not exist, and -4 below for a box 2 points high, too low for a line at size 10.
    EXPECT_EQ(render(lf, folder.filePath("no/such/folder.pdf")), QStringList({ "begin", "error -2", "complete" }));
    EXPECT_EQ(render(lf, folder.filePath("tiny.pdf"), QRectF(36, 36, 540, 2)),
        QStringList({ "begin", "error -4", "complete" }));
}

TEST(KRTextToPDFDocumentProcessorTest, WithoutATextFileTheProcessorEndsWithAnError)
{
    // The MIME type is enough to be given a processor. That there is no file behind the text comes
    // out only in the run, which must then end with an error and not hang.
    auto memoryText = std::make_shared<KRMemoryDocumentInfo>();
    memoryText->setMIMEType("text/plain");
    memoryText->setDocumentData(QStringLiteral("not a file"));
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(
        memoryText, wanted("application/pdf"), context(printInfo()));
    ASSERT_TRUE(processor);
    Listener run;
    ASSERT_TRUE(runToEnd(processor, run));
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->domain(), "NSUnknownDomain");
}

TEST(KRTextToPDFDocumentProcessorTest, CachedPDFFitsPrintableAreasWithinFivePoints)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/text-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    auto input = std::make_shared<KRFileDocumentInfo>();
    input->setFile(KRFile::fileWithPath(write(folder, "a.txt", "a")));
    const auto oneSided = printInfo();
    oneSided->setDuplexMode("off");
    const auto processor = KRDocumentProcessor::documentProcessorForInputDocumentInfo(
        input, wanted("application/pdf"), context(oneSided));
    ASSERT_TRUE(processor);
    const auto output = processor->outputDocumentInfo();
    // The processor is never run here, so the test stores by hand the text box that a finished run
    // would have recorded.
    output->setProperty(KRDocumentProcessorBase::printableAreaForPrintInfo(*oneSided, 0), "TextBox");

    // Name and paper size stay the same in every call, so a changed answer can come only from the
    // page rect or the duplex mode.
    const auto withPageRect = [](const QRectF &pageRect, const QString &duplex) {
        auto info = std::make_shared<GBPrintInfo>();
        info->setPaper(GBPaper("test-letter", QSizeF(612, 792), pageRect), false);
        info->setDuplexMode(duplex);
        return context(info);
    };
    // Letter's page rect is (18, 9, 576, 747); one-sided, the bottom margin counts 1.5 times.
    EXPECT_TRUE(processor->outputDocumentInfoIsValid(output, withPageRect(QRectF(18, 9, 576, 747), "off")));
    // The bottom margin grows from 36 to 39 points, which at 1.5 times moves the edge by 4.5 and
    // stays within five. At a height of 740 it is 43, and the edge moves by 10.5.
    EXPECT_TRUE(processor->outputDocumentInfoIsValid(output, withPageRect(QRectF(18, 9, 576, 744), "off")));
    EXPECT_FALSE(processor->outputDocumentInfoIsValid(output, withPageRect(QRectF(18, 9, 576, 740), "off")));
    // Here the left edge moves from 18 to 24, which is 6 points and so just too far.
    EXPECT_FALSE(processor->outputDocumentInfoIsValid(output, withPageRect(QRectF(24, 9, 564, 747), "off")));
    // Two-sided printing evens the margins out: a different area.
    EXPECT_FALSE(processor->outputDocumentInfoIsValid(output, withPageRect(QRectF(18, 9, 576, 747), "long-edge")));
}
