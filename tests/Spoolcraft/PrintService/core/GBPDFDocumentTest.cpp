/*
 * Checks that PDF pages are drawn with the right turn, offset and scale, by comparing them with
 * what pdftoppm makes of the same file. The fixture is written by hand, passed through qpdf and
 * kept in a temporary directory for each test. Pages are rendered in bands or into a new PDF, and
 * the results are compared pixel by pixel with a small tolerance. The final test covers the layout
 * arithmetic that fits an image on the paper.
 */
#include "GBPDFDocument.h"
#include "GBPageLayoutManager.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

namespace {

// Three pages: a rotated one, one whose media box does not start at the origin, and one with
// a negative origin that qpdf turns a quarter.
QByteArray handWrittenPDF()
{
    // ox and oy repeat the lower left corner of the media box, so the drawing can be placed
    // relative to it; they have to be changed together with mediaBox.
    struct PageSpec
    {
        QByteArray mediaBox;
        QByteArray extra;
        double ox, oy;
    };
    const QList<PageSpec> pages {
        { "0 0 200 100", "/Rotate 90", 0, 0 },
        { "50 30 350 230", "", 50, 30 },
        { "-20 -10 280 140", "", -20, -10 },
    };
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    // Objects are referred to by their place in the list, counted from 1: the catalog is 1, the
    // page tree 2, the pages 3 to 5. The streams are collected apart and appended last, so that
    // page i finds its stream at 6 + i. Another page would shift these numbers.
    QList<QByteArray> contents;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const auto &p = pages[i];
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "] " + p.extra + " /Contents "
            + QByteArray::number(6 + i) + " 0 R >>");
        // Draws two rectangles, a diagonal line and a triangle. The arrangement is not
        // symmetrical, so a page that is mirrored or turned the wrong way cannot match. Adding ox
        // and oy keeps the picture at the same place on the paper: on page 2 the red rectangle
        // starts at 60, 40.
        const QByteArray stream
            = QStringLiteral("1 0 0 rg %1 %2 80 40 re f 0 0 1 rg %3 %4 90 45 re f 0 0.6 0 RG 3 w %5 %6 m %7 %8 l S "
                             "0.5 0.5 0 rg %9 %10 m %11 %12 l %13 %14 l f")
                  .arg(p.ox + 10)
                  .arg(p.oy + 10)
                  .arg(p.ox + 100)
                  .arg(p.oy + 50)
                  .arg(p.ox)
                  .arg(p.oy)
                  .arg(p.ox + 200)
                  .arg(p.oy + 100)
                  .arg(p.ox + 20)
                  .arg(p.oy + 70)
                  .arg(p.ox + 60)
                  .arg(p.oy + 95)
                  .arg(p.ox + 35)
                  .arg(p.oy + 55)
                  .toLatin1();
        // The length counts the stream alone, without the line breaks that separate it from the
        // two keywords.
        contents.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    objects.append(contents);

    return testsupport::pdfWithObjects(objects);
}

// The largest difference of any colour channel, and the share of pixels that differ by more
// than a few levels (edges may round differently).
struct Difference
{
    int maximum = 0;
    double differingShare = 0;
};

// Both images must have the same size and at least one pixel: the second is read at the first
// one's coordinates, and the share is divided by the pixel count. Callers check the sizes
// beforehand.
Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 differing = 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // The worst of the three channels counts for a pixel, so a change of hue is not
            // averaged away.
            const int diff = std::max(
                { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
            d.maximum = std::max(d.maximum, diff);
            if (diff > 8)
                ++differing;
        }
    }
    d.differingShare = double(differing) / double(x.width() * x.height());
    return d;
}

struct GBPDFDocumentTest : ::testing::Test
{
    QTemporaryDir dir { platform::StandardPaths::temporaryDirectory() + QStringLiteral("/pdfdoc-XXXXXX") };
    QString fixture;

    void SetUp() override
    {
        // Missing tools skip the tests instead of failing them, as there is then nothing to
        // compare with.
        if (!testsupport::haveProgram("qpdf") || !testsupport::haveProgram("pdftoppm"))
            GTEST_SKIP() << "qpdf and pdftoppm are needed";
        ASSERT_TRUE(dir.isValid());
        const QString raw = dir.filePath("raw.pdf");
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(handWrittenPDF());
        // Closing flushes the file, so that qpdf reads all of it.
        file.close();
        fixture = dir.filePath("fixture.pdf");
        // Turns page 3 only. Page 1 already has its own /Rotate entry, so a written rotation and
        // one added by qpdf are both covered.
        const auto made = testsupport::runProcess("qpdf", { raw, "--rotate=+90:3", fixture });
        ASSERT_TRUE(made.ok) << made.err.constData();
    }

    QImage pdftoppmBand(int page, int dpi, const QRect &band)
    {
        // The file name holds only the page and x, so the two bands of page 1 share a name. This
        // works because each image is loaded before the next one is written.
        const QString prefix = dir.filePath(QStringLiteral("ref-%1-%2").arg(page).arg(band.x()));
        const auto result = testsupport::runProcess("pdftoppm",
            { "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page), "-x",
                QString::number(band.x()), "-y", QString::number(band.y()), "-W", QString::number(band.width()), "-H",
                QString::number(band.height()), "-png", "-singlefile", fixture, prefix });
        EXPECT_TRUE(result.ok) << result.err.constData();
        return QImage(prefix + ".png");
    }

    QImage ourBand(GBPDFDocument &document, int page, int dpi, const QRect &band)
    {
        QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
        // pdftoppm draws on white paper, so our band has to start white too.
        image.fill(Qt::white);
        QPainter painter(&image);
        // The band offset is in pixels, so the shift must be set before the scale: a point p lands
        // at p * dpi / 72 - offset. In the other order the offset would be scaled as well.
        painter.translate(-band.x(), -band.y());
        painter.scale(dpi / 72.0, dpi / 72.0);
        // pdftoppm counts pages from 1, renderPage() from 0.
        document.renderPage(quint64(page - 1), &painter);
        painter.end();
        return image;
    }
};

TEST_F(GBPDFDocumentTest, PageDrawnIntoABandMatchesTheSameBandFromPdftoppm)
{
    GBPDFDocument document(QUrl::fromLocalFile(fixture), std::make_shared<GBPrintInfo>());
    ASSERT_EQ(document.pageCount(), 3u);
    EXPECT_EQ(document.pageMediaBox(), QRectF(0, 0, 100, 200)) << "page 1 is turned a quarter";

    struct Case
    {
        int page;
        int dpi;
        // In pixels at the given resolution. The turned page 1 is 100 points wide, and 100 * 150 /
        // 72 = 208.3 rounds up to 209; page 2 is 300 points wide, which gives 417 at 100 dpi.
        QRect band;
    };
    const QList<Case> cases {
        { 1, 150, QRect(0, 0, 209, 60) }, // rotated page, top band
        { 1, 150, QRect(0, 180, 209, 90) }, // and a band in the middle
        { 2, 100, QRect(0, 130, 417, 100) }, // media box away from the origin
        { 3, 120, QRect(20, 100, 150, 200) }, // negative origin, turned by qpdf, a sub-rectangle
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("page %1 band %2,%3").arg(c.page).arg(c.band.x()).arg(c.band.y()).toStdString());
        const QImage reference = pdftoppmBand(c.page, c.dpi, c.band);
        ASSERT_EQ(reference.size(), c.band.size());
        const QImage ours = ourBand(document, c.page, c.dpi, c.band);
        const Difference d = compare(ours, reference);
        // For the first band, 209 * 60 = 12540 pixels, this allows 25 that differ.
        EXPECT_LE(d.differingShare, 0.002) << "max " << d.maximum;
        // Something was drawn: the band is not plain white.
        EXPECT_NE(ours.convertToFormat(QImage::Format_RGB32).pixel(c.band.width() / 2, c.band.height() / 2), 0u);
    }
}

TEST_F(GBPDFDocumentTest, PageDrawnIntoAPDFContextLooksLikeTheOriginal)
{
    GBPDFDocument document(QUrl::fromLocalFile(fixture), std::make_shared<GBPrintInfo>());
    const QString out = dir.filePath("out.pdf");
    {
        // The inner block ends the painter and then the writer, which completes the file before
        // pdftoppm opens it.
        QPdfWriter writer(out);
        // At 72 dpi one painter unit is one point, the unit in which the page is drawn.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(300, 200), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        document.renderPage(1, &painter, GBContentRendering::PDFContext);
    }
    const QString prefix = dir.filePath("out");
    const auto rendered = testsupport::runProcess("pdftoppm", { "-r", "72", "-png", "-singlefile", out, prefix });
    ASSERT_TRUE(rendered.ok) << rendered.err.constData();
    const QImage ours(prefix + ".png");
    // Index 1 above is page 2 here. Its box of 300 by 200 points is just as many pixels at 72 dpi,
    // so the band is the whole page.
    const QImage reference = pdftoppmBand(2, 72, QRect(0, 0, 300, 200));
    ASSERT_EQ(ours.size(), reference.size());
    // Vector output rounds its edges its own way; the shapes must agree.
    EXPECT_LE(compare(ours, reference).differingShare, 0.01);
}

TEST_F(GBPDFDocumentTest, PageIndexAtThePageCountDrawsNothingAndMissingFilesHaveNoPages)
{
    GBPDFDocument document(QUrl::fromLocalFile(fixture), std::make_shared<GBPrintInfo>());
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The copy shares its pixels only until something is painted, so it keeps the blank state for
    // the comparison.
    const QImage before = image;
    QPainter painter(&image);
    // Three pages have the indexes 0 to 2, so 3 is the first one past the end.
    document.renderPage(3, &painter);
    painter.end();
    EXPECT_EQ(image, before);

    GBPDFDocument missing(QUrl::fromLocalFile(dir.filePath("none.pdf")), std::make_shared<GBPrintInfo>());
    // A file that is not there still gives a document, with no pages and an empty box; only
    // missing print info makes documentWithURL() return nothing.
    EXPECT_EQ(missing.pageCount(), 0u);
    EXPECT_EQ(missing.pageMediaBox(), QRectF(0, 0, 0, 0));
    EXPECT_FALSE(GBPDFDocument::documentWithURL(QUrl::fromLocalFile(fixture), nullptr));
}

TEST(GBPageLayoutManagerTest, FillsOrPreservesCentred)
{
    GBPageLayoutManager manager(QRectF(0, 0, 612, 792));
    EXPECT_TRUE(manager.fillEntirePaper());
    // The image has the proportions of the paper, so both sides ask for 0.5 and filling and
    // preserving agree.
    EXPECT_FLOAT_EQ(manager.imageScaleForImageRect(QRectF(0, 0, 1224, 1584)), 0.5f);
    EXPECT_EQ(manager.transformForImageRect(QRectF(0, 0, 1224, 1584)), QTransform(0.5, 0, 0, 0.5, 0, 0));
    // The width asks for 612 / 612 = 1 and the height for 792 / 396 = 2. Filling takes the larger,
    // so the image becomes 1224 wide and is centred by moving it (612 - 1224) / 2 = -306.
    EXPECT_FLOAT_EQ(manager.imageScaleForImageRect(QRectF(0, 0, 612, 396)), 2.0f);
    EXPECT_EQ(manager.transformForImageRect(QRectF(0, 0, 612, 396)), QTransform(2, 0, 0, 2, -306, 0));
    manager.setPreserveEntireImage(true);
    EXPECT_FALSE(manager.fillEntirePaper());
    EXPECT_FLOAT_EQ(manager.imageScaleForImageRect(QRectF(0, 0, 1224, 1584)), 0.5f);
    // Preserving takes the smaller of the two ratios, so the whole image stays on the paper.
    EXPECT_FLOAT_EQ(manager.imageScaleForImageRect(QRectF(0, 0, 612, 396)), 1.0f);
}

} // namespace
