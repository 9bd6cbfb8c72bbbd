/*
 * Converts saved web pages to MAFF archives, MHTML messages and HTML with embedded images, and
 * exercises the gzip and zip operations on their own. MAFF and MHTML results are read back with
 * Python, so the check does not rest on the code that wrote them. Processors and the gzip
 * operation report to a delegate, which the tests wait for. The last three tests reuse or disturb
 * one processor across runs to check that an end or a file from one run is never credited to
 * another. Temporary files share one directory, so their names must not clash between tests.
 */
#include "SavedPageFixture.h"

#include "documents/Archives/GBMAFFCompressOperation.h"
#include "documents/Archives/MPGzipDecompressOperation.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Processors/KRBase64EncodingProcessor.h"
#include "documents/Processors/KRMAFFDocumentProcessor.h"
#include "documents/Processors/KRMHTMLDocumentProcessor.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "documents/Types/KRUTI.h"
#include "foundation/DataExtension.h"
#include "platform/RunLoop.h"

#include <QtCore/QRegularExpression>

#include <functional>
#include <future>

using namespace savedpage;

namespace {

QString temporaryPath(const QString &name)
{
    return platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + name;
}

// Compresses with Python's gzip module, so the decompressor is tested on data from an independent
// encoder. A failed process is recorded but does not stop the caller, which then gets whatever
// output there was.
QByteArray gzipped(const QByteArray &plain)
{
    const auto result = testsupport::runProcess(QStringLiteral("python3"),
        { QStringLiteral("-c"), QStringLiteral("import gzip, sys; sys.stdout.buffer.write(gzip.compress(sys.stdin.buffer.read()))") },
        plain);
    EXPECT_TRUE(result.ok);
    return result.out;
}

// The script sees the given arguments from sys.argv[1] on. On failure the interpreter's error
// output becomes part of the test message.
QByteArray python(const QString &script, const QStringList &arguments)
{
    const auto result = testsupport::runProcess(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + arguments);
    EXPECT_TRUE(result.ok) << result.err.toStdString();
    return result.out;
}

// Counts the reports instead of keeping a flag, because the tests wait for the count to equal
// exactly one. The error is null after a success.
struct GzipReport : MPGzipDecompressOperationDelegate
{
    int reports = 0;
    platform::ErrorPtr error;
    void gzipDecompressOperationDidFinish(MPGzipDecompressOperation *, const platform::ErrorPtr &e) override
    {
        ++reports;
        error = e;
    }
};

} // namespace

TEST(SavedPageArchivesTest, GzipDecompression)
{
    // An empty path on either side yields no operation at all, so callers have to check the result
    // of create.
    EXPECT_EQ(MPGzipDecompressOperation::create(QString(), QStringLiteral("x")), nullptr);
    EXPECT_EQ(MPGzipDecompressOperation::create(QStringLiteral("x"), QString()), nullptr);

    // The numbers and their separating spaces come to 25592 bytes, well beyond the 4096-byte
    // prefix that the damaged case has to deliver.
    QByteArray large;
    for (int i = 0; i < 3000; ++i)
        large += QByteArray::number(i * 7919) + ' ';
    const QByteArray compressed = gzipped(large);
    // Damage in the middle of the deflate data: the blocks before it arrive, then the error.
    QByteArray damaged = compressed;
    // The last 8 bytes, the gzip trailer with checksum and length, stay as they were, so the
    // failure has to come from the deflate data itself.
    for (qsizetype i = damaged.size() / 2; i < damaged.size() - 8; ++i)
        damaged[i] = char(0xA5);

    struct Case
    {
        const char *name;
        QByteArray input;
        QByteArray expected; // the whole output, or a prefix when failing
        bool fails;
    };
    // Input that is not gzip at all counts as a success and is copied through unchanged, while an
    // empty gzip stream gives empty output.
    const Case cases[] = {
        { "several blocks", compressed, large, false },
        { "empty", gzipped({}), {}, false },
        { "not compressed", "plain bytes", "plain bytes", false },
        { "damaged", damaged, large.left(4096), true },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = temporaryPath(QStringLiteral("in-%1.gz").arg(n));
        // The output lies in folders that do not exist yet, such as deep/er-0, so the operation
        // has to create them. The counter advances only here, after the input name has used it,
        // which gives both files of a case the same number.
        const QString output = temporaryPath(QStringLiteral("deep/er-%1/out-%1").arg(n++));
        ASSERT_TRUE(writeFile(input, c.input));
        auto operation = MPGzipDecompressOperation::create(input, output, { { "URL", "http://a/b" } });
        GzipReport report;
        operation->setDelegate(&report);
        operation->start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return report.reports == 1; }));
        EXPECT_EQ(bool(report.error), c.fails);
        // The compressed source must survive, both after success and after failure.
        EXPECT_TRUE(QFile::exists(input));
        // The values handed to create come back unchanged through context(), so a delegate can
        // tell which download an operation belongs to.
        EXPECT_EQ(operation->context().value("URL").toString(), "http://a/b");
        if (c.fails) {
            EXPECT_EQ(report.error->domain(), "NSUnknownErrorDomain");
            // After damaged data the part already decompressed stays on disk. This differs from
            // the output limit below, where a failure removes the file.
            EXPECT_TRUE(readFile(output).startsWith(c.expected));
        } else {
            EXPECT_EQ(readFile(output), c.expected);
        }
    }

    // Content that expands past the output limit fails and leaves nothing behind; up to it, it
    // arrives whole.
    ASSERT_TRUE(writeFile(temporaryPath("bomb.gz"), compressed));
    // The limits are 25591 and 25592 bytes, one below the content's size and exactly at it. The
    // failing limit has to come first: both rounds write the same path, and a file left by the
    // passing round would spoil the check that nothing remains.
    for (const qint64 limit : { qint64(large.size()) - 1, qint64(large.size()) }) {
        SCOPED_TRACE(limit);
        auto operation = MPGzipDecompressOperation::create(temporaryPath("bomb.gz"), temporaryPath("bomb"));
        operation->setMaximumOutputSize(limit);
        GzipReport report;
        operation->setDelegate(&report);
        operation->start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return report.reports == 1; }));
        const bool fits = limit >= large.size();
        EXPECT_EQ(bool(report.error), !fits);
        EXPECT_EQ(QFile::exists(temporaryPath("bomb")), fits);
        if (report.error) {
            EXPECT_TRUE(report.error->localizedDescription().contains(QString::number(limit)));
        }
    }

    // An absent input does not stop create. The error arrives through the delegate, like any other
    // failure of a run.
    auto missing = MPGzipDecompressOperation::create(temporaryPath("absent.gz"), temporaryPath("absent"));
    GzipReport report;
    missing->setDelegate(&report);
    missing->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return report.reports == 1; }));
    EXPECT_TRUE(report.error);
}

TEST(SavedPageArchivesTest, MAFFArchiveLayoutMetadataAndNumbers)
{
    Page page(QStringLiteral("root.htm"));
    page.info->setTitle(QStringLiteral("Fish & <Chips>"));
    auto context = std::make_shared<KRProcessorsContext>();
    ASSERT_TRUE(KRMAFFDocumentProcessor::outputDocumentWithInputDocument(page.info, *context));

    const auto firstOutput = run(KRMAFFDocumentProcessor::processorClass()->makeProcessor(page.info, context));
    ASSERT_TRUE(firstOutput);
    const QString first = firstOutput->file()->path();
    EXPECT_TRUE(first.endsWith(".maff"));
    // unzip -t reads every entry and compares its checksum, so this covers the contents as well as
    // the directory.
    EXPECT_TRUE(testsupport::runProcess("unzip", { "-t", first }).ok);

    const QString listing = QString::fromUtf8(python(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "for n in sorted(z.namelist()): print(n)\n",
        { first }));
    const QStringList names = listing.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(names.size(), 5) << listing.toStdString();
    // All entries sit under one top folder whose name is a number. It differs from run to run, so
    // the expected names are built from the first entry instead of being fixed.
    const QString number = names.first().section('/', 0, 0);
    EXPECT_EQ(names, QStringList({ number + "/^metadata^/x-resource-info.xml", number + "/index.html", number + "/index.rdf",
                         number + "/resources/a.png", number + "/resources/s.css" }));

    const QByteArray rdf = python("import sys, zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n",
        { first, number + "/index.rdf" });
    // Title and address are written as XML attributes, so the ampersand and angle brackets have to
    // be escaped. Unescaped, they would also make the xmllint check below fail.
    EXPECT_TRUE(rdf.contains("<MAF:title RDF:resource=\"Fish &amp; &lt;Chips&gt;\"/>")) << rdf.toStdString();
    EXPECT_TRUE(rdf.contains("<MAF:originalurl RDF:resource=\"http://example.test/a?b=1&amp;c=2\"/>"));
    EXPECT_TRUE(rdf.contains("<MAF:charset RDF:resource=\"utf-8\"/>"));
    EXPECT_TRUE(rdf.startsWith("<?xml version=\"1.0\"?>\n<RDF:RDF xmlns:MAF="));
    const QString rdfPath = temporaryPath("check.rdf");
    ASSERT_TRUE(writeFile(rdfPath, rdf));
    EXPECT_TRUE(testsupport::runProcess("xmllint", { "--noout", rdfPath }).ok);
    const QByteArray html = python("import sys, zipfile\nsys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n",
        { first, number + "/index.html" });
    // The root file is renamed from root.htm to index.html in the archive, but its bytes stay the
    // same.
    EXPECT_EQ(html, readFile(page.folder + "/root.htm"));

    // A second conversion: the next page number, a name of its own, the earlier map file kept.
    ASSERT_TRUE(writeFile(page.folder + "/^metadata^/x-resource-info.xml", "earlier"));
    const auto secondOutput = run(KRMAFFDocumentProcessor::processorClass()->makeProcessor(page.info, context));
    ASSERT_TRUE(secondOutput);
    const QString second = secondOutput->file()->path();
    EXPECT_NE(second, first);
    // Prints three lines: the top folder of the first entry, the text of the map file and the name
    // of the RDF entry. The map text "earlier" has no line break, which keeps the RDF name at
    // index 2.
    const QString secondListing = QString::fromUtf8(python(
        "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nprint(z.namelist()[0].split('/')[0])\n"
        "print(z.read([n for n in z.namelist() if n.endswith('x-resource-info.xml')][0]).decode())\n"
        "print([n for n in z.namelist() if n.endswith('index.rdf')][0])\n",
        { second }));
    const QStringList lines = secondListing.split('\n');
    EXPECT_EQ(lines.value(0).toLongLong(), number.toLongLong() + 1);
    EXPECT_EQ(lines.value(1), "earlier");
    EXPECT_TRUE(lines.value(2).endsWith("/index.rdf"));
    // Without a title or an address the elements are left out altogether, not written with empty
    // values.
    const QByteArray untitled = GBMAFFCompressOperation::metaDataWithURL(QString(), QString(), QString());
    EXPECT_FALSE(untitled.contains("MAF:title"));
    EXPECT_FALSE(untitled.contains("MAF:originalurl"));
}

TEST(SavedPageArchivesTest, ZipFailuresAreReported)
{
    const QString archive = temporaryPath("broken.zip");
    auto operation = std::make_shared<GBZipCompressOperation>(archive);
    ASSERT_TRUE(writeFile(temporaryPath("present.txt"), "here"));
    operation->addFilePath(temporaryPath("present.txt"), "a.txt");
    // Adding the same source path again replaces its entry name, so three calls leave two entries
    // and "a.txt" is gone.
    operation->addFilePath(temporaryPath("present.txt"), "renamed.txt");
    operation->addFilePath(temporaryPath("missing.txt"), "b.txt");
    ASSERT_EQ(operation->contentPaths().size(), 2);
    EXPECT_EQ(operation->contentPaths().first().second, "renamed.txt");
    // The outcome is read right after start() returns, with no waiting. One missing source fails
    // the whole archive, and no partial file with present.txt in it may remain.
    operation->start();
    EXPECT_FALSE(operation->succeeded());
    EXPECT_FALSE(QFile::exists(archive));

    // The folder for this archive is absent, which is a failure here, whereas the gzip operation
    // creates the folders it needs.
    auto unwritable = std::make_shared<GBZipCompressOperation>(temporaryPath("no/such/folder/x.zip"));
    unwritable->addFilePath(temporaryPath("present.txt"), "a.txt");
    unwritable->start();
    EXPECT_FALSE(unwritable->succeeded());
}

TEST(SavedPageArchivesTest, MHTMLMessageParsesWithEveryResource)
{
    Page page;
    auto context = std::make_shared<KRProcessorsContext>();
    const auto output = run(KRMHTMLDocumentProcessor::processorClass()->makeProcessor(page.info, context));
    ASSERT_TRUE(output);
    const QString path = output->file()->path();
    EXPECT_TRUE(path.endsWith("/page.mht") || QFileInfo(path).fileName().startsWith("page_")) << path.toStdString();

    // Python's email parser prints one line for the message and one for each part: type, location,
    // decoded length, number of closing html tags and the last seven characters, the length of
    // "</html>".
    const QByteArray parsed = python(
        "import sys, email, base64\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
        "print(m.get_content_type(), m.get_param('type'))\n"
        "for p in m.get_payload():\n"
        "    body = p.get_payload(decode=True)\n"
        "    print(p.get_content_type(), p.get('Content-Location'), len(body), body.count(b'</html>'), body.decode('latin-1').strip()[-7:])\n",
        { path });
    const QStringList lines = QString::fromUtf8(parsed).split('\n', Qt::SkipEmptyParts);
    // One line for the message itself and three for its parts: page text, image and style sheet.
    ASSERT_EQ(lines.size(), 4) << parsed.toStdString();
    EXPECT_EQ(lines[0], "multipart/related text/html");
    EXPECT_TRUE(lines[1].startsWith("text/html None ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" 1 </html>")) << lines[1].toStdString();
    // The last field of this line comes from raw image bytes and cannot be predicted, so the line
    // is matched by its start: type, location and exact decoded size.
    EXPECT_TRUE(lines.contains(QStringLiteral("image/png resources/a.png %1 0 ").arg(page.png.size()).trimmed())
        || lines.filter(QStringLiteral("image/png resources/a.png %1 ").arg(page.png.size())).size() == 1)
        << parsed.toStdString();
    EXPECT_EQ(lines.filter("text/css resources/s.css 16 ").size(), 1) << parsed.toStdString();

    // A saved page that refuses MHTML never gets the processor.
    page.info->setCanBeConvertedToMHTML(false);
    EXPECT_FALSE(KRMHTMLDocumentProcessor::outputDocumentWithInputDocument(page.info, *context));
}

TEST(SavedPageArchivesTest, MHTMLPageTextMerging)
{
    // Merging joins several documents in one text: closing html tags go, and so does what stands
    // between or after the documents, including the second opening tag. The merged text therefore
    // has no closing tag, while the finished message part above must contain exactly one.
    const struct
    {
        const char *text;
        const char *merged;
    } cases[] = {
        { "<html><body>one</body></html>", "<html><body>one</body>" },
        { "<html><b>1</b></html>\n<html><i>2</i></html>junk", "<html><b>1</b><i>2</i>" },
        // Without a lower-case closing tag the whole text is kept.
        { "<HTML><BODY>upper</BODY></HTML>", "<HTML><BODY>upper</BODY></HTML>" },
        { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KRMHTMLConvertingOperation::mergedPageText(QString::fromUtf8(c.text)), QString::fromUtf8(c.merged)) << c.text;
}

TEST(SavedPageArchivesTest, EmbeddedImagesReplaceEveryImageReference)
{
    Page page;
    const QString output = temporaryPath("embedded.html");
    auto operation = std::make_shared<KRBase64EncodingOperation>(page.info, output);
    operation->start();
    const QString html = QString::fromUtf8(readFile(output));
    const QString dataURI = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(MPExtension::base64StringFromData(page.png));
    // The page refers to its image twice, and both references must become data URIs. The style
    // sheet link is no image and has to stay a plain reference.
    EXPECT_EQ(html.count(dataURI), 2) << html.toStdString();
    EXPECT_FALSE(html.contains("resources/a.png"));
    EXPECT_TRUE(html.contains("href=\"resources/s.css\""));
    // An accented letter shows that the text is decoded and encoded again without loss.
    EXPECT_TRUE(html.contains(QStringLiteral("caf\u00e9")));
    EXPECT_TRUE(html.endsWith("</body></html>"));

    // No images: the root file as it is. A reference at the very start is left alone.
    Page plain(QStringLiteral("index.html"), QStringLiteral("resources/a.png is named first"));
    plain.info->resourceMap()->resourcesInfo();
    const QString copy = temporaryPath("copy.html");
    auto again = std::make_shared<KRBase64EncodingOperation>(plain.info, copy);
    again->start();
    EXPECT_EQ(readFile(copy), readFile(plain.folder + "/index.html"));

    // The processor is only for print-location printers.
    KRPrintProcessorsContext printing;
    EXPECT_FALSE(KRBase64EncodingProcessor::outputDocumentWithInputDocument(page.info, printing));
    EXPECT_FALSE(KRBase64EncodingProcessor::outputDocumentWithInputDocument(page.info, KRProcessorsContext()));
}

// The end of an operation that is not the run's own (a cancelled earlier run's, arriving after the
// restart) never ends the run under way: the run ends when its own operation does, with its file.
TEST(SavedPageArchivesTest, AnEarlierRunsEndNeverEndsTheRunUnderWay)
{
    Page page;
    auto context = std::make_shared<KRProcessorsContext>();
    const QString stray = temporaryPath("stray-output");
    const struct
    {
        const char *name;
        const KRDocumentProcessorClass *processorClass;
        // Calls the processor's own finish callback with an operation of the right type that the
        // processor did not create. Only comparing the operation itself, not its type, can tell it
        // from the real one.
        std::function<void(KRDocumentProcessorBase &)> endOfAnotherRun;
    } cases[] = {
        { "MHTML", KRMHTMLDocumentProcessor::processorClass(),
            [&](KRDocumentProcessorBase &processor) {
                auto other = std::make_shared<KRMHTMLConvertingOperation>(page.info, stray);
                dynamic_cast<KRMHTMLDocumentProcessor &>(processor).MHTMLConvertingOperationDidFinish(other.get());
            } },
        { "MAFF", KRMAFFDocumentProcessor::processorClass(),
            [&](KRDocumentProcessorBase &processor) {
                auto other = std::make_shared<GBMAFFCompressOperation>(QStringLiteral("stray"), temporaryPath(""));
                dynamic_cast<KRMAFFDocumentProcessor &>(processor).archivingDidFinish(other.get());
            } },
        { "embedded images", KRBase64EncodingProcessor::processorClass(),
            [&](KRDocumentProcessorBase &processor) {
                auto other = std::make_shared<KRBase64EncodingOperation>(page.info, stray);
                dynamic_cast<KRBase64EncodingProcessor &>(processor).base64EncodingOperationDidFinish(other.get());
            } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto processor = c.processorClass->makeProcessor(page.info, context);
        ASSERT_TRUE(processor);
        if (!processor->outputDocumentInfo()) {
            // Made for print-location printers only; the output a print to one would have.
            auto output = std::make_shared<KRFileDocumentInfo>();
            output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/html")));
            processor->setOutputDocumentInfo(output);
        }
        // The run's own operation waits behind one the test lets go.
        auto &queue = dynamic_cast<KRQueueDocumentProcessor &>(*processor).queue();
        // With one slot, the blocking operation keeps the processor's own operation waiting. Both
        // the limit and the blocker must be in place before the processing starts, or the real
        // operation could finish before the foreign end is delivered.
        queue.setMaxConcurrentOperationCount(1);
        std::promise<void> letGo;
        std::shared_future<void> held = letGo.get_future().share();
        queue.addOperation([held] { held.wait(); });

        Finish finish;
        processor->setDelegate(&finish);
        processor->startDocumentProcessing();
        c.endOfAnotherRun(*processor);
        // Handles what the callback may have posted to the main loop, so a wrongly reported end
        // would show before the check.
        platform::RunLoop::main()->runFor(0);
        EXPECT_FALSE(finish.finished);

        letGo.set_value();
        EXPECT_TRUE(testsupport::waitUntil([&] { return finish.finished; }));
        EXPECT_FALSE(finish.error);
        const auto output = processor->outputDocumentInfo();
        ASSERT_TRUE(output && output->file());
        // A file with content shows that the run ended with its own output, since the foreign
        // operation is never started and writes nothing.
        EXPECT_GT(QFileInfo(output->file()->path()).size(), 0);
        // The delegate is declared after the processor and so destroyed before it; detaching keeps
        // the processor from holding a dangling pointer.
        processor->setDelegate(nullptr);
    }
}

// A cancelled run's end, queued before the restart, never ends the restarted run, also when that
// run makes no operation of its own (its input gone, or its output found in the cache). A check
// queued between the two ends sees the restarted run still under way.
TEST(SavedPageArchivesTest, ACancelledRunsLateEndNeverEndsARestartWithoutAnOperation)
{
    Page page;
    // The saved page's folder as a plain file: the processors start no operation for it.
    auto folderOnly = std::make_shared<KRFileDocumentInfo>();
    folderOnly->setFile(KRFile::fileWithPath(page.folder));
    folderOnly->setUTI(KRUTI::directoryHTMLUTI());
    const QString cacheName = QStringLiteral("late-end-cache");
    auto context = std::make_shared<KRProcessorsContext>();
    // A named cache lets a restart find an earlier output, and lets the end of each case empty it
    // by that name.
    context->setCacheName(cacheName);
    const QString earlierArchive = temporaryPath("earlier.maff");
    ASSERT_TRUE(writeFile(earlierArchive, "an archive made before"));

    // The two ways a restart can end without an operation: with an error because it has no input,
    // or successfully with a cached document.
    enum Restart { InputGone, OutputCached };
    const struct
    {
        const char *name;
        const KRDocumentProcessorClass *processorClass;
        KRDocumentInfoPtr input;
        Restart restart;
    } cases[] = {
        { "MHTML", KRMHTMLDocumentProcessor::processorClass(), page.info, InputGone },
        { "embedded images", KRBase64EncodingProcessor::processorClass(), page.info, InputGone },
        { "embedded images, first run without operation", KRBase64EncodingProcessor::processorClass(), folderOnly,
            InputGone },
        { "MAFF", KRMAFFDocumentProcessor::processorClass(), page.info, InputGone },
        { "MAFF, cached", KRMAFFDocumentProcessor::processorClass(), page.info, OutputCached },
        { "MAFF, first run without operation, cached", KRMAFFDocumentProcessor::processorClass(), folderOnly,
            OutputCached },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto processor
            = std::dynamic_pointer_cast<KRQueueDocumentProcessor>(c.processorClass->makeProcessor(c.input, context));
        ASSERT_TRUE(processor);
        if (!processor->outputDocumentInfo()) {
            // Made for print-location printers only; the output a print to one would have.
            auto output = std::make_shared<KRFileDocumentInfo>();
            output->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("text/html")));
            processor->setOutputDocumentInfo(output);
        }
        Finish finish;
        processor->setDelegate(&finish);
        processor->startDocumentProcessing();
        // The first run's end is queued, then the run is cancelled.
        processor->queue().waitUntilAllOperationsAreFinished();
        processor->cancelDocumentProcessing();

        KRDocumentInfoPtr cached;
        if (c.restart == OutputCached) {
            auto archive = std::make_shared<KRFileDocumentInfo>();
            archive->setID(c.input->ID());
            archive->setUTI(KRUTI::UTIWithMIMEType(QStringLiteral("application/maff")));
            archive->setFile(KRFile::fileWithPath(earlierArchive));
            processor->cacheOutputDocumentInfo(archive);
            cached = archive;
        } else {
            processor->setInputDocumentInfo(nullptr);
        }
        // Starts as false, so the test also fails if the queued check never runs.
        bool underWayAfterTheEarlierEnd = false;
        // The main loop takes its work in order: the cancelled run's end, this check, then the
        // restart's end. If the first of them ended the restarted run, finished would already be
        // true here.
        platform::RunLoop::main()->perform(
            [&] { underWayAfterTheEarlierEnd = processor->isStarted() && !finish.finished; });
        processor->startDocumentProcessing();
        EXPECT_TRUE(testsupport::waitUntil([&] { return finish.finished; }));
        EXPECT_TRUE(underWayAfterTheEarlierEnd);
        if (c.restart == OutputCached) {
            EXPECT_FALSE(finish.error);
            // The very same document object must come back, which shows that no new archive was
            // made.
            EXPECT_EQ(processor->outputDocumentInfo(), cached);
        } else {
            EXPECT_TRUE(finish.error);
        }
        processor->setDelegate(nullptr);
        // Emptying the cache keeps an output of this case from answering a later one with the same
        // input and processor.
        KRDocumentProcessor::resetCacheWithName(cacheName);
    }
}

// A run whose input is no saved page fails, also after an earlier run of the same processor made
// an archive: nothing of the earlier run's file is taken for the new one.
TEST(SavedPageArchivesTest, AMAFFRunWithoutAPageFailsAfterAnEarlierArchive)
{
    Page page;
    auto context = std::make_shared<KRProcessorsContext>();
    const auto processor = KRMAFFDocumentProcessor::processorClass()->makeProcessor(page.info, context);
    ASSERT_TRUE(processor);
    Finish finish;
    processor->setDelegate(&finish);
    processor->startDocumentProcessing();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finish.finished; }));
    ASSERT_FALSE(finish.error);

    auto folderOnly = std::make_shared<KRFileDocumentInfo>();
    folderOnly->setFile(KRFile::fileWithPath(page.folder));
    folderOnly->setUTI(KRUTI::directoryHTMLUTI());
    // The processor is reused on purpose: it has already produced an archive, and that file must
    // not make this run look successful.
    processor->setInputDocumentInfo(folderOnly);
    // The flag and the error are not cleared by a new run. Left set, the flag would end the wait
    // below at once with the first run's result.
    finish.finished = false;
    finish.error.reset();
    processor->startDocumentProcessing();
    EXPECT_TRUE(testsupport::waitUntil([&] { return finish.finished; }));
    EXPECT_TRUE(finish.error);
    processor->setDelegate(nullptr);
}
