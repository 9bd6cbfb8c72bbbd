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
    QPainter(&image).fillRect(QRect(100, 50, 200, 100), Qt::blue);

    info->setSelectedPhotoArea(QRectF(0, 0, 1, 1));
    EXPECT_EQ(GBImageDocument(image, info).image().size(), QSize(400, 200));
    info->setSelectedPhotoArea(QRectF(0.25, 0.25, 0.5, 0.5));
    const QImage cropped = GBImageDocument(image, info).image();
    EXPECT_EQ(cropped.size(), QSize(200, 100));
    EXPECT_EQ(cropped.pixelColor(0, 0), QColor(Qt::blue));
    // An area reaching outside the image keeps to the image.
    info->setSelectedPhotoArea(QRectF(0.5, 0.5, 0.9, 0.9));
    EXPECT_EQ(GBImageDocument(image, info).image().size(), QSize(200, 100));
}

TEST(GBImageDocumentTest, CopiesOffTheBandAreSkippedInBitmapsButNotInPDFs)
{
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
    document.renderPage(0, &pdfLike, GBContentRendering::PDFContext);
    EXPECT_EQ(document.copies, 2);
}

TEST(GBImageDocumentTest, OneImageIsDrawnThroughThePrintInfoTransform)
{
    auto info = std::make_shared<GBPrintInfo>();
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
