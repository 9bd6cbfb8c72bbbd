/*
 * Checks how an image document crops its bitmap, works out the size of its page and draws one or
 * several copies. The print info is filled first, because the document takes the crop and the
 * layout from it while it is constructed; the tests then read the results or render into small
 * images and probe single pixels. A subclass that counts draw calls shows which copies are
 * skipped.
 */
#include "GBImageDocument.h"
#include "GBContentComposition.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

QImage solid(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Counts the copies it is asked to draw.
class CountingImageDocument : public GBImageDocument
{
public:
    using GBImageDocument::GBImageDocument;
    int copies = 0;
    // Counts first and then lets the base class draw, so that a test can check both the number of
    // calls and the pixels.
    void drawImageInContext(QPainter *context, const QRectF &rect, bool shouldRotate) override
    {
        ++copies;
        GBImageDocument::drawImageInContext(context, rect, shouldRotate);
    }
};

TEST(GBImageDocumentTest, TwoUpCompositionDoublesTheNarrowerSide)
{
    auto info = std::make_shared<GBPrintInfo>();
    // Set as it stands: which compositions a paper offers is not the point here.
    info->setValue(
        QVariant::fromValue(*GBContentComposition::compositionWithName(QStringLiteral("two-2.5x3.25-composition"))),
        GBPrintInfo::ContentCompositionKey);
    ASSERT_TRUE(info->contentComposition());
    ASSERT_EQ(info->contentComposition()->compositionMode(), 1);
    // The shorter side is doubled and one pixel is added: 2 * 500 + 1 = 1001. The longer side
    // stays at 1000.
    EXPECT_EQ(GBImageDocument(solid(1000, 500), info).imageRect(), QRectF(0, 0, 1000, 1001));
    EXPECT_EQ(GBImageDocument(solid(500, 1000), info).imageRect(), QRectF(0, 0, 1001, 1000));
    EXPECT_EQ(GBImageDocument(solid(500, 1000), info).imageWidth(), 1001u);
    EXPECT_FALSE(GBImageDocument::documentWithImage(QImage(), info));
    EXPECT_FALSE(GBImageDocument::documentWithImage(solid(2, 2), nullptr));
}

TEST(GBImageDocumentTest, SelectedAreaCropsTheBitmap)
{
    auto info = std::make_shared<GBPrintInfo>();
    QImage image = solid(400, 200, Qt::white);
    // The unnamed painter is destroyed at the end of this statement, so painting is finished
    // before the image is read.
    QPainter(&image).fillRect(QRect(100, 50, 200, 100), Qt::blue);

    // The area is given in fractions of the image, so the unit square keeps all of it.
    info->setSelectedPhotoArea(QRectF(0, 0, 1, 1));
    EXPECT_EQ(GBImageDocument(image, info).image().size(), QSize(400, 200));
    // On 400 by 200 pixels this is the rectangle at 100, 50 of size 200 by 100, exactly the blue
    // one. A blue pixel at 0, 0 therefore shows that the crop starts in the right place.
    info->setSelectedPhotoArea(QRectF(0.25, 0.25, 0.5, 0.5));
    const QImage cropped = GBImageDocument(image, info).image();
    EXPECT_EQ(cropped.size(), QSize(200, 100));
    EXPECT_EQ(cropped.pixelColor(0, 0), QColor(Qt::blue));
    // An area reaching outside the image keeps to the image.
    info->setSelectedPhotoArea(QRectF(0.5, 0.5, 0.9, 0.9));
    // 0.5 + 0.9 goes past 1 and is cut there, which leaves the lower right quarter.
    EXPECT_EQ(GBImageDocument(image, info).image().size(), QSize(200, 100));
}

// The crop is made on the interface thread when a job is made: a 32-bit picture's crop shares its
// pixels (a photo of many megapixels is not copied there), other formats are copied; every crop has
// the same pixels and resolution as a copy.
TEST(GBImageDocumentTest, ACropOfA32BitPictureSharesItsPixels)
{
    auto info = std::make_shared<GBPrintInfo>();
    info->setSelectedPhotoArea(QRectF(0.25, 0.2, 0.5, 0.6));
    QImage picture(401, 203, QImage::Format_RGB32);
    // The colour depends on the position, so a crop shifted by one pixel would not compare equal.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    // The two resolutions differ, so that mixing up the axes would show.
    picture.setDotsPerMeterX(11811);
    picture.setDotsPerMeterY(5906);
    struct Case
    {
        const char *name;
        QImage::Format format;
        bool shared;
    };
    for (const Case &c : { Case { "RGB32", QImage::Format_RGB32, true }, Case { "ARGB32", QImage::Format_ARGB32, true },
             Case { "RGB888", QImage::Format_RGB888, false }, Case { "Grayscale8", QImage::Format_Grayscale8, false } }) {
        const QImage image = picture.convertToFormat(c.format);
        // The area falls between pixels and is widened to whole ones: x from 100.25 to 300.75
        // becomes 100 to 301, y from 40.6 to 162.4 becomes 40 to 163, giving 201 by 123.
        const QRect rect = QRectF(0.25 * 401, 0.2 * 203, 0.5 * 401, 0.6 * 203).toAlignedRect();
        const QImage expected = image.copy(rect);
        QImage cropped;
        {
            // The document is gone before the crop is examined, so the crop has to keep its pixels
            // alive by itself.
            const GBImageDocument document(image, info);
            cropped = document.image();
        }
        ASSERT_EQ(cropped.size(), expected.size()) << c.name;
        EXPECT_EQ(cropped.format(), image.format()) << c.name;
        EXPECT_EQ(cropped.dotsPerMeterX(), 11811) << c.name;
        EXPECT_EQ(cropped.dotsPerMeterY(), 5906) << c.name;
        EXPECT_EQ(cropped, expected) << c.name;
        // Sharing is recognised by address: the crop's first byte lies inside the picture's
        // buffer. constBits() is needed, since bits() could detach and copy the pixels.
        const uchar *begin = image.constBits();
        const bool inside = cropped.constBits() >= begin && cropped.constBits() < begin + image.sizeInBytes();
        EXPECT_EQ(inside, c.shared) << c.name;
        // Writing to the crop leaves the picture as it was.
        cropped.setPixel(0, 0, 0);
        EXPECT_EQ(image.pixel(rect.topLeft()), expected.pixel(0, 0)) << c.name;
    }
}

TEST(GBImageDocumentTest, CopiesOffTheBandAreSkippedInBitmapsButNotInPDFs)
{
    // The composer belongs to the class and not to one document. It is taken away right after
    // construction, by which time the document already has its two rectangles, and so it does not
    // reach other tests.
    GBImageDocument::setImageComposer([](const QSizeF &, const QSizeF &, quint64) {
        return QVariantMap { { GBImageDocument::ImageRectsKey,
                                 QVariant::fromValue(
                                     QList<QRectF> { QRectF(0, 0, 100, 100), QRectF(0, 200, 100, 100) }) },
            { GBImageDocument::ImageShouldBeRotatedKey, false } };
    });
    auto info = std::make_shared<GBPrintInfo>();
    info->setNumberOfImages(2);
    CountingImageDocument document(solid(10, 10), info);
    GBImageDocument::setImageComposer(nullptr);

    // A band over the lower half of the page.
    QImage band(100, 150, QImage::Format_RGB32);
    band.fill(Qt::white);
    QPainter painter(&band);
    // Page rows 150 to 299 become band rows 0 to 149. The copy at 0 to 100 falls above the band,
    // the one at 200 to 300 lands on rows 50 to 150. Row 100 is therefore red, and row 20, page
    // row 170, is the gap.
    painter.translate(0, -150);
    document.renderPage(0, &painter, GBContentRendering::BitmapContext);
    painter.end();
    EXPECT_EQ(document.copies, 1);
    EXPECT_EQ(band.pixelColor(50, 100), QColor(Qt::red)) << "the second copy lands at 200..300";
    EXPECT_EQ(band.pixelColor(50, 20), QColor(Qt::white));

    document.copies = 0;
    QImage page(100, 300, QImage::Format_RGB32);
    QPainter pdfLike(&page);
    pdfLike.translate(0, -150);
    // The same shift puts the first copy outside again, yet it must be drawn, because a PDF
    // context is not treated as a band.
    document.renderPage(0, &pdfLike, GBContentRendering::PDFContext);
    EXPECT_EQ(document.copies, 2);
}

TEST(GBImageDocumentTest, OneImageIsDrawnThroughThePrintInfoTransform)
{
    auto info = std::make_shared<GBPrintInfo>();
    // The scale acts on the image first and the shift second, so x becomes 20 + 2x and y becomes
    // 10 + 2y. The 10 by 5 image covers 20 to 40 by 10 to 20, and the probes sit just inside and
    // just outside two opposite corners.
    info->setTransform(QTransform::fromTranslate(20, 10).scale(2, 2));
    GBImageDocument document(solid(10, 5), info);
    QImage page(60, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    document.renderPage(0, &painter);
    painter.end();
    EXPECT_EQ(page.pixelColor(21, 11), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(39, 19), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(41, 21), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(19, 9), QColor(Qt::white));
}

} // namespace
