// Road 1: documents handed to the running application by other programs (`orvio report.pdf`, and
// a word-processor letter converted through the office suite), previewed and printed: each to a
// colour laser printer (PCL), the letter also to a PostScript printer. Each printer is found over
// DNS-SD; each stream is read back by an independent reader.
#include "ApplicationRoad.h"
#include "FakeNetworkPrinter.h"
#include "TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::FakeNetworkPrinter;

// The paper the print settings start with, in both trays.
const QList<FakeNetworkPrinter::Tray> A4Trays { { QStringLiteral("Tray1"), QStringLiteral("plain"), QStringLiteral("iso_a4_210x297mm") },
    { QStringLiteral("Tray2"), QStringLiteral("plain"), QStringLiteral("iso_a4_210x297mm") } };

const QColor Red(200, 30, 30);
const QColor Blue(30, 60, 200);

// The share of the page's pixels of the colour's hue (a laser printer's dots average paler).
double shareOf(const QImage &page, const QColor &colour)
{
    qint64 near = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const bool red = c.red() - c.blue() > 60 && c.red() - c.green() > 60;
            const bool blue = c.blue() - c.red() > 60 && c.blue() - c.green() > 40;
            near += (colour == Red ? red : blue) ? 1 : 0;
        }
    return double(near) / std::max<qint64>(1, qint64(page.width()) * page.height());
}

// The mean height of the colour on the page, in parts of the page's height; -1 when absent.
double heightOf(const QImage &page, const QColor &colour)
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const bool match = colour == Red ? c.red() - c.blue() > 60 && c.red() - c.green() > 60
                                             : c.blue() - c.red() > 60 && c.blue() - c.green() > 40;
            if (match) {
                sum += y;
                ++count;
            }
        }
    return count ? sum / count / page.height() : -1;
}

class RoadDocumentsTest : public testsupport::ApplicationRoad
{
protected:
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        prefix = QStringLiteral("ROAD-01");
        ASSERT_TRUE(folder.isValid());
    }

    // A two-page report: a red band at the top of the first page, a blue band at the foot of the
    // second, each with a heading.
    QString writeReport()
    {
        const QString path = folder.filePath(QStringLiteral("report.pdf"));
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.fillRect(QRect(40, 40, 515, 200), Red);
        painter.drawText(QPointF(60, 320), QStringLiteral("Quarterly report"));
        writer.newPage();
        painter.fillRect(QRect(40, 560, 515, 200), Blue);
        painter.drawText(QPointF(60, 320), QStringLiteral("Second page"));
        painter.end();
        return path;
    }

    // A letter as the word processor saves it, made from a page of text and a blue band by the
    // office suite itself.
    QString writeLetter()
    {
        const QString html = folder.filePath(QStringLiteral("letter.html"));
        QFile file(html);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><body><h1>Dear reader</h1>"
                   "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td bgcolor=\"#1e3cc8\" height=\"300\">"
                   "&nbsp;</td></tr></table><p>With kind regards.</p></body></html>");
        file.close();
        const auto converted = testsupport::runProcess(QStringLiteral("soffice"),
            { QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("office-profile")),
                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx:MS Word 2007 XML"),
                QStringLiteral("--outdir"), folder.path(), html },
            {}, 240000); // the office suite's first start in a fresh profile is slow on a busy machine
        EXPECT_TRUE(converted.ok) << converted.err.constData();
        return folder.filePath(QStringLiteral("letter.docx"));
    }

    // The letter's printed page: the blue band in its upper half, its heading and closing line read
    // off the page.
    static void expectTheLetter(const QImage &page)
    {
        EXPECT_GT(shareOf(page, Blue), 0.05);
        EXPECT_LT(heightOf(page, Blue), 0.5);
        QString error;
        const QString text = testsupport::pageText(page, &error);
        EXPECT_TRUE(text.contains(QStringLiteral("Dear reader"))) << qPrintable(text) << qPrintable(error);
        EXPECT_TRUE(text.contains(QStringLiteral("kind regards"))) << qPrintable(text);
    }

    // The document handed over by `orvio FILE` opens its preview, with the printer under it.
    void handOverAndSeeThePreview(const QString &path, const QString &hintsShot, const QString &previewShot)
    {
        QString output;
        const int code = runOrvio({ path }, &output);
        ASSERT_EQ(code, 0) << qPrintable(output);
        ASSERT_TRUE(waitForShown(QStringLiteral("Print"), 120000)) << qPrintable(shownTextsJoined());
        ASSERT_NO_FATAL_FAILURE(putAwayPreviewHints(hintsShot));
        // An office document is converted first: Print takes taps once its pages are drawn.
        ASSERT_TRUE(waitForEnabled(QStringLiteral("Print"), 180000)) << qPrintable(shownTextsJoined());
        shot(previewShot);
    }

    // Print, its progress and its end; Done goes back.
    void printAndSeeItPrinted(FakeNetworkPrinter &printer, const QString &progressShot, const QString &printedShot,
        testsupport::StallWatchdog &watchdog)
    {
        tapText(QStringLiteral("Print"));
        ASSERT_TRUE(waitForShown(QStringLiteral("Print in background"), 60000)) << qPrintable(shownTextsJoined());
        shot(progressShot);
        ASSERT_NO_FATAL_FAILURE(seePrintingComplete(printer));
        shot(printedShot);
        Q_UNUSED(watchdog);
        tapText(QStringLiteral("Done"));
        ASSERT_TRUE(waitForGone(QStringLiteral("Printing complete")));
    }

    // `orvio DOCUMENT` while the application runs: its preview ("1 of N"), the colour laser found
    // over DNS-SD, printed; the PCL stream's pages read back by the reference reader. The job is
    // then looked for in the history under its name.
    void printOnAColourLaser(const QString &document, const QString &pageBadge, const char *road, QList<QImage> *pages)
    {
        FakeNetworkPrinter::Options laserOptions = FakeNetworkPrinter::colorLaser();
        laserOptions.announceName = QStringLiteral("Office Laser");
        laserOptions.trays = A4Trays;
        laser = std::make_unique<FakeNetworkPrinter>(laserOptions);
        ASSERT_NO_FATAL_FAILURE(startPrinter(*laser));
        ASSERT_TRUE(QFile::exists(document)) << qPrintable(document);

        setDevice(false);
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_NO_FATAL_FAILURE(listenForOpenedURLs());
        ASSERT_TRUE(waitForText(QStringLiteral("Office Laser"), 30000)) << qPrintable(shownTextsJoined());
        shot(QStringLiteral("01-home"));
        testsupport::StallWatchdog watchdog;

        ASSERT_NO_FATAL_FAILURE(handOverAndSeeThePreview(document, QStringLiteral("02-preview-hints"), QStringLiteral("03-preview")));
        EXPECT_TRUE(waitForShown(pageBadge, 5000)) << qPrintable(shownTextsJoined());
        ASSERT_NO_FATAL_FAILURE(
            choosePrinterFromPreview(QStringLiteral("Office Laser"), QStringLiteral("05-printers"), QStringLiteral("04-printers-hints")));
        ASSERT_NO_FATAL_FAILURE(printAndSeeItPrinted(*laser, QStringLiteral("06-progress"), QStringLiteral("07-printed"), watchdog));
        watchdog.report(road);

        QString error;
        *pages = testsupport::pclPages(laser->sink().data(), &error);
        ASSERT_FALSE(pages->isEmpty()) << qPrintable(error);
    }

    // The ended job's row in the history.
    void seeEndedInHistory(const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(openHistory());
        ASSERT_TRUE(waitForText(name)) << qPrintable(shownTextsJoined());
        expectEndedRow(name);
        shot(QStringLiteral("08-history"));
    }

    QTemporaryDir folder;
    std::unique_ptr<FakeNetworkPrinter> laser;
};

// `orvio report.pdf` while the application runs: its preview, a colour laser printer found over
// DNS-SD, the PCL stream read back by the reference reader.
TEST_F(RoadDocumentsTest, HandedOverPDFPrintsOnAColourLaser)
{
    prefix = QStringLiteral("ROAD-01-pdf");
    QList<QImage> pages;
    ASSERT_NO_FATAL_FAILURE(printOnAColourLaser(writeReport(), QStringLiteral("1 of 2"), "on the PDF road", &pages));
    ASSERT_EQ(pages.size(), 2);
    // The red band at the top of the first page, the blue one at the foot of the second.
    EXPECT_GT(shareOf(pages[0], Red), 0.1);
    EXPECT_LT(heightOf(pages[0], Red), 0.4);
    EXPECT_EQ(shareOf(pages[0], Blue), 0);
    EXPECT_GT(shareOf(pages[1], Blue), 0.1);
    EXPECT_GT(heightOf(pages[1], Blue), 0.6);
    // Their headings, read off the printed pages.
    QString error;
    const QString first = testsupport::pageText(pages[0], &error);
    EXPECT_TRUE(first.contains(QStringLiteral("Quarterly report"))) << qPrintable(first) << qPrintable(error);
    const QString second = testsupport::pageText(pages[1], &error);
    EXPECT_TRUE(second.contains(QStringLiteral("Second page"))) << qPrintable(second);
    ASSERT_NO_FATAL_FAILURE(seeEndedInHistory(QStringLiteral("report")));
}

// A word-processor letter handed over while the application runs, converted through the office
// suite, printed on a colour laser printer; the PCL stream read back by the reference reader.
TEST_F(RoadDocumentsTest, HandedOverLetterPrintsOnAColourLaser)
{
    prefix = QStringLiteral("ROAD-01-docx-pcl");
    QList<QImage> pages;
    ASSERT_NO_FATAL_FAILURE(printOnAColourLaser(writeLetter(), QStringLiteral("1 of 1"),
        "on the office-document road to the colour laser", &pages));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(shareOf(pages[0], Red), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheLetter(pages[0]));
    ASSERT_NO_FATAL_FAILURE(seeEndedInHistory(QStringLiteral("letter")));
}

// The same letter printed on a PostScript printer; the stream read back by ghostscript.
TEST_F(RoadDocumentsTest, HandedOverLetterPrintsOnAPostScriptPrinter)
{
    prefix = QStringLiteral("ROAD-01-docx");
    FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();
    options.deviceID = QStringLiteral("MFG:NQ;MDL:NQ Corin PS 5100;CLS:PRINTER;CMD:POSTSCRIPT;");
    options.announceName = QStringLiteral("Hall PostScript");
    options.trays = A4Trays;
    FakeNetworkPrinter postScript(options);
    ASSERT_NO_FATAL_FAILURE(startPrinter(postScript));
    const QString letter = writeLetter();
    ASSERT_TRUE(QFile::exists(letter));

    setDevice(false);
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(listenForOpenedURLs());
    ASSERT_TRUE(waitForText(QStringLiteral("Hall PostScript"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;

    ASSERT_NO_FATAL_FAILURE(handOverAndSeeThePreview(letter, QStringLiteral("02-preview-hints"), QStringLiteral("03-preview")));
    ASSERT_NO_FATAL_FAILURE(
        printAndSeeItPrinted(postScript, QStringLiteral("04-progress"), QStringLiteral("05-printed"), watchdog));
    watchdog.report("on the office-document road to the PostScript printer");

    QString error;
    const QByteArray stream = postScript.sink().data();
    ASSERT_TRUE(stream.contains("%!PS")) << stream.left(64).constData();
    const QList<QImage> pages = testsupport::postScriptPages(stream, 150, &error);
    ASSERT_EQ(pages.size(), 1) << qPrintable(error);
    ASSERT_NO_FATAL_FAILURE(expectTheLetter(pages[0]));
}

} // namespace
