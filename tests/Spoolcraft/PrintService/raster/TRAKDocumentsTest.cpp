#include "TRAKBitmapContext.h"
#include "TRAKImageDocument.h"
#include "TRAKImageEnhancementEngine.h"
#include "TRAKListDocument.h"
#include "TRAKPDFDocument.h"
#include "TRAKPrintJob.h"
#include "TRAKRasterSlice.h"
#include "TRAKRasterizer.h"

#include "platform/StandardPaths.h"

#include "TestSupport.h"

#include "platform/UserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the passes asked of it: an enhancement inverts the bytes, a scaling doubles the size.
class RecordingEngine : public TRAKImageEnhancementEngine
{
public:
    QStringList passes;
    bool changeLayout = false;

    std::optional<Bitmap> process(const Bitmap &input, Pass pass) override
    {
        passes << QStringLiteral("%1 %2x%3")
                      .arg(pass == Pass::Scale ? "scale" : "enhance")
                      .arg(input.size.width())
                      .arg(input.size.height());
        Bitmap output = input;
        if (pass == Pass::Scale) {
            output.size = input.size * 2;
            output.bytesPerRow = quint64(output.size.width()) * 4;
            output.data = QByteArray(qsizetype(output.bytesPerRow) * output.size.height(), '\x40');
        } else {
            for (char &byte : output.data)
                byte = char(~byte);
            if (changeLayout)
                output.bytesPerRow += 4;
        }
        return output;
    }
};

struct TRAKDocumentsTest : ::testing::Test
{
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    GBPrintInfo::Ptr printInfo = std::make_shared<GBPrintInfo>();

    void SetUp() override
    {
        TRAKImageEnhancementEngine::setEngine(engine);
        printInfo->setPaper(GBPaper("iso-a4", QSizeF(595, 842), QRectF(0, 0, 595, 842)), false);
    }
    void TearDown() override
    {
        TRAKImageEnhancementEngine::setEngine(nullptr);
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("enhancement_enabled"));
    }
    static QImage image(int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return picture;
    }
};

TEST_F(TRAKDocumentsTest, SmallImagesAreEnlargedOnceAndMediumOnesEnhancedBandByBand)
{
    struct Case
    {
        QSize size;
        bool scaled;
        bool bands;
    };
    const QList<Case> cases { { { 640, 480 }, true, false }, { { 480, 640 }, true, false },
        { { 641, 480 }, false, true }, { { 1536, 2048 }, false, true }, { { 2049, 1536 }, false, false } };
    for (const Case &c : cases) {
        engine->passes.clear();
        auto document = TRAKImageDocument::documentWithImage(image(c.size.width(), c.size.height()), printInfo);
        ASSERT_TRUE(document);
        document->contentRenderer();
        document->contentRenderer();
        const QString name = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
        EXPECT_EQ(engine->passes, c.scaled ? QStringList { "scale " + name } : QStringList()) << qPrintable(name);
        EXPECT_EQ(document->rasterProcessor() != nullptr, c.bands) << qPrintable(name);
        if (c.scaled) {
            EXPECT_EQ(document->image().size(), c.size * 2);
            // Drawn at the size it was made with.
            EXPECT_EQ(
                document->renderingTransform().mapRect(document->imageRect()), QRectF(QPointF(0, 0), QSizeF(c.size)));
        }
    }
}

TEST_F(TRAKDocumentsTest, BandsTakeTheEngineResultOnlyWithTheSameLayout)
{
    auto document = TRAKImageDocument::documentWithImage(image(800, 600), printInfo);
    auto bitmap = TRAKBitmapContext::bitmapContextWithSize(QSize(4, 2));
    TRAKRasterProcessing *processor = document->rasterProcessor();
    ASSERT_TRUE(processor);
    processor->processData(*bitmap);
    EXPECT_EQ(engine->passes, QStringList { "enhance 4x2" });
    EXPECT_EQ(bitmap->constData()[5], 0xFF);

    engine->changeLayout = true;
    processor->processData(*bitmap);
    EXPECT_EQ(bitmap->constData()[5], 0xFF);

    // Without an engine the band passes unchanged.
    TRAKImageEnhancementEngine::setEngine(nullptr);
    processor->processData(*bitmap);
    EXPECT_EQ(bitmap->constData()[5], 0xFF);
}

TEST_F(TRAKDocumentsTest, TheUserDefaultSwitchesEnhancementOff)
{
    platform::UserDefaults::standard().setBool(false, QStringLiteral("enhancement_enabled"));
    auto small = TRAKImageDocument::documentWithImage(image(64, 48), printInfo);
    auto medium = TRAKImageDocument::documentWithImage(image(800, 600), printInfo);
    small->contentRenderer();
    EXPECT_FALSE(medium->rasterProcessor());
    EXPECT_TRUE(engine->passes.isEmpty());
    platform::UserDefaults::standard().setBool(true, QStringLiteral("enhancement_enabled"));
    EXPECT_TRUE(TRAKImageDocument::documentWithImage(image(800, 600), printInfo)->rasterProcessor());
}

TEST_F(TRAKDocumentsTest, PDFPagesAreLaidOutOnTheJobsPaper)
{
    TRAKPDFDocument document(QUrl::fromLocalFile("/nonexistent.pdf"), printInfo);
    document.setPageSize(QSizeF(300, 400));

    // Portrait: the page fits the page rectangle, not turned.
    QTransform m = document.renderingTransformForPageSize(QSizeF(595, 842));
    EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(0, 0));
    EXPECT_EQ(m.map(QPointF(595, 842)), QPointF(595, 842));

    // Landscape print of a wide page: turned a quarter so that it stands on the portrait paper.
    printInfo->setPrintOrientation(1);
    m = document.renderingTransformForPageSize(QSizeF(842, 595));
    EXPECT_EQ(m.map(QPointF(0, 0)), QPointF(0, 842));
    EXPECT_EQ(m.map(QPointF(842, 595)), QPointF(595, 0));
    // A page higher than wide is not turned.
    m = document.renderingTransformForPageSize(QSizeF(595, 842));
    EXPECT_EQ(m.m12(), 0.0);

    // Two-sided printing lays the page out on the paper the job processor gave.
    printInfo->setPrintOrientation(0);
    printInfo->setDuplexMode("long-edge-binding");
    printInfo->setContentMode(1);
    m = document.renderingTransformForPageSize(QSizeF(600, 800));
    EXPECT_EQ(m.mapRect(QRectF(0, 0, 600, 800)), QRectF(0, 0, 300, 400));
}

// A one-page PDF of the given media box, /Rotate, content and resources; further objects are
// numbered from 5.
QByteArray onePagePDF(int width, int height, int rotate, const QByteArray &content,
    const QByteArray &resources = "<< >>", const QList<QByteArray> &more = {})
{
    const auto n = [](double value) { return QByteArray::number(value); };
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + n(width) + " " + n(height) + "] /Rotate " + n(rotate)
            + " /Contents 4 0 R /Resources " + resources + " >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    objects += more;
    return testsupport::pdfWithObjects(objects);
}

// A one-page PDF written by hand (the fonts are the PDF library's own, no font system is needed):
// a heading, small type, thin rules over the whole page, a grey box, a picture and a note along
// the right edge.
QByteArray handWrittenPDF(int width, int height, int rotate)
{
    const auto n = [](double value) { return QByteArray::number(value); };
    QByteArray content = "0.8 g 50 " + n(height - 90) + " 100 40 re f 0 g 0.3 w\n";
    for (double y = height - 110; y > 30; y -= 17.3)
        content += "40 " + n(y) + " m " + n(width - 40) + " " + n(y) + " l S\n";
    content += "BT /F1 7 Tf 60 " + n(height - 120) + " Td (Small type on a rule, fitted to another paper) Tj ET\n"
        + "BT /F2 14 Tf 60 " + n(height - 40) + " Td (A heading) Tj ET\n" + "BT /F1 9 Tf 0 1 -1 0 " + n(width - 50)
        + " 60 Tm (A note along the edge) Tj ET\n" + "q 200 0 0 150 " + n(width - 300)
        + " 40 cm BI /W 4 /H 3 /CS /RGB /BPC 8 ID\n";
    for (int i = 0; i < 12; ++i)
        content += char(i * 20), content += char(255 - i * 20), content += char(128);
    content += "\nEI Q\n";
    return onePagePDF(width, height, rotate, content, "<< /Font << /F1 5 0 R /F2 6 0 R >> >>",
        { "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>" });
}

// A page and its mark land where the layout puts them, worked out by hand in paper points: a wide
// page turns so that its top meets the paper's left edge, a page its /Rotate key turns is laid out
// as shown, and a back side turns half round on top. Rendered in bands at square and non-square
// resolutions, both straight into rows and through the painter, each judged on its own.
TEST_F(TRAKDocumentsTest, PDFPagesRenderedInBandsLandTurnedWhereTheLayoutPutsThem)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakpdf-XXXXXX"));
    // 2 x 3 inches, the page fitted whole.
    const QSizeF paper(144, 216);
    printInfo->setPaper(GBPaper("custom", paper, QRectF(QPointF(0, 0), paper)), false);
    printInfo->setContentMode(1);
    // Blue pages with a red 72 x 24 point mark at the top left of their content: a wide one, and a
    // tall one that its /Rotate key may turn.
    const QSize wide(288, 144), tall(144, 288);
    const struct
    {
        const char *what;
        QSize mediaBox;
        int rotate;
        quint64 orientation;
        bool backSide;
        QRectF page; // on the paper, in points
        QRectF mark;
    } cases[] = {
        // Fitted to the paper's width at half size, centred down it.
        { "portrait print of a wide page", wide, 0, 0, false, { 0, 72, 144, 72 }, { 0, 72, 36, 12 } },
        // Its top to the paper's left edge, the mark at the bottom left; at 3/4 size, centred across.
        { "landscape print of a wide page", wide, 0, 1, false, { 18, 0, 108, 216 }, { 18, 162, 18, 54 } },
        { "wide page in the document's orientation", wide, 0, 2, false, { 18, 0, 108, 216 }, { 18, 162, 18, 54 } },
        { "back side of a wide page", wide, 0, 2, true, { 18, 0, 108, 216 }, { 108, 0, 18, 54 } },
        // Shown wide with the mark at its top right, which goes to the paper's top left.
        { "page its /Rotate key turns clockwise", tall, 90, 2, false, { 18, 0, 108, 216 }, { 18, 0, 54, 18 } },
        // Shown wide with the mark at its bottom left, which goes to the paper's bottom right.
        { "page its /Rotate key turns counter-clockwise", tall, 270, 2, false, { 18, 0, 108, 216 },
            { 72, 198, 54, 18 } },
        // Upright at 3/4 size; the half turn takes the mark to the bottom right.
        { "back side of an upright page", tall, 0, 2, true, { 18, 0, 108, 216 }, { 72, 198, 54, 18 } },
    };
    // Left, top, right and bottom (exclusive) of the inked and of the red pixels.
    const auto boxes = [](const QImage &image) {
        int inked[4] = { INT_MAX, INT_MAX, -1, -1 }, red[4] = { INT_MAX, INT_MAX, -1, -1 };
        const auto add = [](int *box, int x, int y) {
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x + 1), box[3] = std::max(box[3], y + 1);
        };
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
                if (r < 200 || g < 200 || b < 200)
                    add(inked, x, y);
                if (r > 200 && g < 60 && b < 60)
                    add(red, x, y);
            }
        }
        const auto text = [](const int *box) {
            return box[2] < 0 ? QStringLiteral("none")
                              : QStringLiteral("%1,%2 to %3,%4").arg(box[0]).arg(box[1]).arg(box[2]).arg(box[3]);
        };
        return (text(inked) + QStringLiteral(", mark ") + text(red)).toStdString();
    };

    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(++index));
        const int h = c.mediaBox.height();
        ASSERT_TRUE(testsupport::writeFile(path,
            onePagePDF(c.mediaBox.width(), h, c.rotate,
                "0 0 1 rg 0 0 " + QByteArray::number(c.mediaBox.width()) + " " + QByteArray::number(h)
                    + " re f 1 0 0 rg 0 " + QByteArray::number(h - 24) + " 72 24 re f")));
        printInfo->setPrintOrientation(c.orientation);
        // A back side is laid out on the paper the job processor gives, here the whole paper.
        printInfo->setDuplexMode(c.backSide ? "long-edge-binding" : "off");
        TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
        ASSERT_EQ(document.pageCount(), 1u);
        document.setPageSize(paper);

        for (const QSizeF dpi : { QSizeF(144, 144), QSizeF(600, 300), QSizeF(300, 600) }) {
            SCOPED_TRACE(QStringLiteral("%1 x %2 dpi").arg(dpi.width()).arg(dpi.height()).toStdString());
            const QTransform toPixels = QTransform::fromScale(dpi.width() / 72, dpi.height() / 72);
            const QSize area = toPixels.mapRect(QRectF(QPointF(0, 0), paper)).toRect().size();
            const QTransform extra = c.backSide ? QTransform(-1, 0, 0, -1, area.width(), area.height()) : QTransform();
            TRAKRasterizer rasterizer(&document, dpi, QSizeF(area), 0, extra);

            QImage direct(area, QImage::Format_RGB32), painted(area, QImage::Format_RGB32);
            for (int offset = 0; offset < area.height(); offset += int(TRAKPDFDocument::BandHeight)) {
                const int rows = std::min(int(TRAKPDFDocument::BandHeight), area.height() - offset);
                const QTransform toDevice = rasterizer.deviceTransformForOffset(quint64(offset));
                std::vector<uint8_t> rgb(size_t(rows * area.width() * 3), 0);
                ASSERT_EQ(document.renderBandRGB(
                              0, toDevice, quint64(area.width()), quint64(rows), rgb.data(), quint64(area.width()) * 3),
                    TRAKDocument::BandRendering::Rendered)
                    << offset;
                for (int y = 0; y < rows; ++y) {
                    QRgb *row = reinterpret_cast<QRgb *>(direct.scanLine(offset + y));
                    const uint8_t *from = rgb.data() + size_t(y * area.width() * 3);
                    for (int x = 0; x < area.width(); ++x)
                        row[x] = qRgb(from[x * 3], from[x * 3 + 1], from[x * 3 + 2]);
                }

                // The same band through the painter, as the rasteriser draws one.
                QImage band(area.width(), rows, QImage::Format_ARGB32_Premultiplied);
                band.fill(Qt::white);
                {
                    QPainter painter(&band);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setWorldTransform(toDevice);
                    document.renderPage(0, &painter, GBContentRendering::BitmapContext);
                }
                for (int y = 0; y < rows; ++y)
                    std::memcpy(painted.scanLine(offset + y), band.constScanLine(y), size_t(area.width()) * 4);
            }
            EXPECT_FALSE(document.hasRenderingFailed());

            const auto expected = [&](const QRectF &points) {
                const QRect r = toPixels.mapRect(points).toRect();
                return QStringLiteral("%1,%2 to %3,%4")
                    .arg(r.left())
                    .arg(r.top())
                    .arg(r.right() + 1)
                    .arg(r.bottom() + 1);
            };
            const std::string want = (expected(c.page) + QStringLiteral(", mark ") + expected(c.mark)).toStdString();
            EXPECT_EQ(boxes(direct), want) << "straight into rows";
            EXPECT_EQ(boxes(painted), want) << "through the painter";
        }
    }
}

// Rows drawn straight into packed RGB against the same band through the painter: upright, turned
// a quarter for the document's own orientation (a wide page, a page its /Rotate key turns), and
// the half turn of a back side on top of either.
TEST_F(TRAKDocumentsTest, PDFBandsDrawnStraightIntoRowsMatchThePaintersBands)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakpdf-XXXXXX"));
    const struct
    {
        const char *what;
        QSize mediaBox;
        int rotate;
        QTransform extra; // in band pixels of the page below
    } cases[] = {
        // Fitted to A4, the page lies at a fractional offset, and bands at any row meet it.
        { "upright Letter page", { 612, 792 }, 0, {} },
        { "wide page", { 792, 612 }, 0, {} },
        { "page turned by its /Rotate key", { 612, 792 }, 90, {} },
        { "page turned the other way by its /Rotate key", { 612, 792 }, 270, {} },
        { "back side of an upright page", { 612, 792 }, 0, QTransform(-1, 0, 0, -1, 2479, 3508) },
        { "back side of a wide page", { 792, 612 }, 0, QTransform(-1, 0, 0, -1, 2479, 3508) },
    };
    printInfo->setPrintOrientation(2);
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(++index));
        ASSERT_TRUE(testsupport::writeFile(path, handWrittenPDF(c.mediaBox.width(), c.mediaBox.height(), c.rotate)));
        TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
        ASSERT_EQ(document.pageCount(), 1u);
        document.setPageSize(QSizeF(595, 842));

        // 300 dpi over A4: 2479 x 3508 band pixels.
        const QSizeF area(2479, 3508);
        TRAKRasterizer rasterizer(&document, QSizeF(300, 300), area, 0, c.extra);
        const quint64 width = quint64(area.width());
        // Across the page's edges, and bands with type, rules and the picture in them.
        qsizetype inkedBands = 0;
        for (const quint64 offset :
            { quint64(0), quint64(145), quint64(330), quint64(1500), quint64(2200), quint64(3400) }) {
            const quint64 rows = std::min<quint64>(128, quint64(area.height()) - offset);
            std::vector<uint8_t> direct(size_t(rows * width * 3), 0);
            ASSERT_EQ(document.renderBandRGB(
                          0, rasterizer.deviceTransformForOffset(offset), width, rows, direct.data(), width * 3),
                TRAKDocument::BandRendering::Rendered)
                << offset;

            // The same band through the painter: white, then the page drawn on it.
            QImage band(int(width), int(rows), QImage::Format_ARGB32_Premultiplied);
            band.fill(Qt::white);
            {
                QPainter painter(&band);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setWorldTransform(rasterizer.deviceTransformForOffset(offset));
                document.renderPage(0, &painter, GBContentRendering::BitmapContext);
            }
            qsizetype differing = 0, inked = 0;
            for (quint64 y = 0; y < rows; ++y) {
                const QRgb *painted = reinterpret_cast<const QRgb *>(band.constScanLine(int(y)));
                const uint8_t *row = direct.data() + y * width * 3;
                for (quint64 x = 0; x < width; ++x) {
                    const QRgb want = painted[x];
                    differing
                        += row[x * 3] != qRed(want) || row[x * 3 + 1] != qGreen(want) || row[x * 3 + 2] != qBlue(want);
                    inked += want != qRgb(255, 255, 255);
                }
            }
            EXPECT_EQ(differing, 0) << "band at row " << offset << " of " << inked << " inked pixels";
            inkedBands += inked > 0 ? 1 : 0;
        }
        // Not blank bands that would match anything.
        EXPECT_GE(inkedBands, 3);
    }
}

// The file is opened for bands once for each kind of renderer a page needs, not once a band, one
// band at a time as after bands rendered side by side: upright and turned bands draw straight into
// rows, a mirrored one goes on to the painter's renderer.
TEST_F(TRAKDocumentsTest, PDFBandsOpenTheFileOnceForEachKindOfRenderer)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakpdf-XXXXXX"));
    const QString path = dir.filePath("wide.pdf");
    ASSERT_TRUE(testsupport::writeFile(path, handWrittenPDF(792, 612, 0)));
    // A4 at 100 dpi: 826 x 1169 pixels, ten bands.
    const QSizeF area(826, 1169);
    const QTransform mirror(-1, 0, 0, 1, area.width(), 0);
    const struct
    {
        const char *what;
        quint64 orientation;
        QTransform extra;
        quint64 opened;
    } cases[] = {
        { "upright", 0, {}, 1 },
        { "turned", 2, {}, 1 },
        { "mirrored", 2, mirror, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        printInfo->setPrintOrientation(c.orientation);
        TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
        document.setPageSize(QSizeF(595, 842));
        TRAKRasterizer rasterizer(&document, QSizeF(100, 100), area, 0, c.extra);
        int bands = 0;
        while (rasterizer.nextRasterSlice())
            ++bands;
        EXPECT_FALSE(rasterizer.hasFailed());
        EXPECT_EQ(bands, 10);
        EXPECT_EQ(document.bandRenderersOpened(), c.opened);
    }

    // Bands side by side open what they need; the renderers of each kind outlast them.
    printInfo->setPrintOrientation(2);
    TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
    document.setPageSize(QSizeF(595, 842));
    const auto renderBoth = [&] {
        for (const QTransform &extra : { QTransform(), mirror }) {
            TRAKRasterizer rasterizer(&document, QSizeF(100, 100), area, 0, extra);
            ASSERT_TRUE(rasterizer.rasterSliceAtOffset(512));
        }
    };
    ASSERT_TRUE(document.beginConcurrentRendering());
    renderBoth();
    document.endConcurrentRendering();
    EXPECT_EQ(document.bandRenderersOpened(), 2u);
    renderBoth();
    EXPECT_EQ(document.bandRenderersOpened(), 2u);
}

TEST_F(TRAKDocumentsTest, APDFBandThatCannotBeDrawnFailsThePageInsteadOfPrintingWhite)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/trakpdf-XXXXXX"));
    const QString path = dir.filePath("gone.pdf");
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.fillRect(QRectF(0, 0, 100, 100), Qt::black);
    }
    TRAKPDFDocument document(QUrl::fromLocalFile(path), printInfo);
    ASSERT_EQ(document.pageCount(), 1u);
    document.setPageSize(QSizeF(595, 842));
    // The document is open; the file its bands read is written over in place.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a document any more");
    }
    TRAKRasterizer rasterizer(&document, QSizeF(72, 72), QSizeF(595, 842), 0);
    EXPECT_EQ(rasterizer.nextRasterSlice(), nullptr);
    EXPECT_TRUE(rasterizer.hasFailed());
}

TEST_F(TRAKDocumentsTest, ListDocumentsCountPageChangesAndKeepTheJobsPrintInfo)
{
    QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
    for (int i = 0; i < 3; ++i) {
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image(10 + i, 10));
        content->setImageContentTransform(QTransform::fromTranslate(i, i));
        contents.append(content);
    }
    auto file = std::make_shared<GBPrintableContent>();
    file->setContentFile(KRFile::fileWithPath("/nonexistent.pdf"));
    EXPECT_FALSE(TRAKListDocument::documentWithPrintableContent({ file }, printInfo));
    contents.append(file);

    printInfo->setNumberOfCopies(2);
    auto document = TRAKListDocument::documentWithPrintableContent(contents, printInfo);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 3u);
    EXPECT_EQ(document->progressMessage(), "Printing 1 of 6");

    QImage band(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&band);
    const QList<quint64> pages { 0, 0, 1, 1, 2, 0, 1 };
    for (const quint64 page : pages)
        document->renderPage(page, &painter);
    EXPECT_EQ(document->numberOfRenderedPages(), 5u);
    EXPECT_EQ(document->progressMessage(), "Printing 5 of 6");
    ASSERT_TRUE(document->currentDocument());
    EXPECT_EQ(document->currentDocument()->image().width(), 11);
    EXPECT_EQ(document->currentDocument()->printInfo()->transform(), QTransform::fromTranslate(1, 1));
    // The item's placement went into a copy: the job's print info is as it was.
    EXPECT_TRUE(printInfo->transform().isIdentity());
}

// A photo whose every decode is counted.
class CountedPhoto : public GBPrintableContent
{
public:
    explicit CountedPhoto(const QString &title)
    {
        setContentTitle(title);
        setImageContent(TRAKDocumentsTest::image(8, 6));
    }
    QImage imageContent() const override
    {
        ++decodes;
        return GBPrintableContent::imageContent();
    }
    mutable std::atomic<int> decodes { 0 };
};

// A job of several photos tells what it prints (names, count) without decoding one; printing
// still makes a document per photo.
TEST_F(TRAKDocumentsTest, AListJobsContentsAreToldWithoutDecodingThePhotos)
{
    QList<std::shared_ptr<CountedPhoto>> photos;
    QList<std::shared_ptr<GBPrintableContentProtocol>> contents;
    for (const char *name : { "beach.jpg", "hill.jpg", "boat.jpg", "dog.jpg" }) {
        photos << std::make_shared<CountedPhoto>(QString::fromLatin1(name));
        contents << photos.last();
    }
    const auto job
        = TRAKPrintJob::create(TRAKListDocument::documentWithPrintableContent(contents, printInfo), printInfo);
    ASSERT_TRUE(job);
    for (const auto &photo : photos)
        photo->decodes = 0;
    QStringList names;
    for (const auto &content : job->jobDocumentsContents())
        names << (content ? content->contentTitle() : QString());
    EXPECT_EQ(names, QStringList({ "beach.jpg", "hill.jpg", "boat.jpg", "dog.jpg" }));
    for (const auto &photo : photos)
        EXPECT_EQ(photo->decodes.load(), 0);

    EXPECT_EQ(job->jobDocuments().size(), 4);
    for (const auto &photo : photos)
        EXPECT_EQ(photo->decodes.load(), 1);
}

} // namespace
