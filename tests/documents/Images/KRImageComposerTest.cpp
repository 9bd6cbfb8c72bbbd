#include "documents/Images/KRImageComposer.h"
#include "documents/Images/KRImageCropper.h"

#include <gtest/gtest.h>

namespace {

void expectRects(const QList<QRectF> &actual, const QList<QRectF> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-9) << i;
        EXPECT_NEAR(actual[i].width(), expected[i].width(), 1e-9) << i;
        EXPECT_NEAR(actual[i].height(), expected[i].height(), 1e-9) << i;
    }
}

} // namespace

TEST(KRImageCropperTest, CropAreaBecomesStoredPixelRectangle)
{
    using namespace platform;
    struct Case
    {
        QSizeF shown;
        ImageOrientation orientation;
        QRectF area;
        QRectF pixels;
    };
    const Case cases[] = {
        // Shown 100 x 50, stored 50 x 100 turned right: the left half is the stored bottom square.
        { { 100, 50 }, ImageOrientationRight, { 0, 0, 0.5, 1 }, { 0, 50, 50, 50 } },
        // The whole image, its size rounded half away from zero.
        { { 100.4, 50.5 }, ImageOrientationUp, { 0, 0, 1, 1 }, { 0, 0, 100, 51 } },
        // A negative extent counts by its size.
        { { 200, 100 }, ImageOrientationUp, { 0.25, 0.5, -0.5, -0.5 }, { 50, 50, 100, 50 } },
        // Each orientation moves the top-left quarter (shown 200 x 100) to where its pixels are stored.
        { { 200, 100 }, ImageOrientationDown, { 0, 0, 0.5, 0.5 }, { 100, 50, 100, 50 } },
        { { 200, 100 }, ImageOrientationLeft, { 0, 0, 0.5, 0.5 }, { 50, 0, 50, 100 } },
        { { 200, 100 }, ImageOrientationRight, { 0, 0, 0.5, 0.5 }, { 0, 100, 50, 100 } },
        { { 200, 100 }, ImageOrientationUpMirrored, { 0, 0, 0.5, 0.5 }, { 100, 0, 100, 50 } },
        { { 200, 100 }, ImageOrientationDownMirrored, { 0, 0, 0.5, 0.5 }, { 0, 50, 100, 50 } },
        { { 200, 100 }, ImageOrientationLeftMirrored, { 0, 0, 0.5, 0.5 }, { 0, 0, 50, 100 } },
        { { 200, 100 }, ImageOrientationRightMirrored, { 0, 0, 0.5, 0.5 }, { 50, 100, 50, 100 } },
        // Values outside the list count as up.
        { { 200, 100 }, ImageOrientation(9), { 0, 0, 0.5, 0.5 }, { 0, 0, 100, 50 } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KRImageCropper::imageCroppingRectForImageSize(c.shown, c.orientation, c.area), c.pixels)
            << "orientation " << int(c.orientation);
    }
    // From a bitmap: the shown size exchanges the stored sides for a quarter turn.
    const QImage stored(50, 100, QImage::Format_RGB32);
    EXPECT_EQ(KRImageCropper::imageCroppingRectForImage(stored, ImageOrientationRight, QRectF(0, 0, 0.5, 1)),
        QRectF(0, 50, 50, 50));
}

TEST(KRImageComposerTest, LaysOutCopiesOnTheSheet)
{
    struct Case
    {
        QSizeF image;
        quint64 n;
        QSizeF sheet;
        quint64 perRow, perColumn;
        bool rotated;
        QList<QRectF> rects;
    };
    const Case cases[] = {
        // One column of two on a portrait sheet, not turned.
        { { 3000, 2000 }, 2, { 612, 792 }, 1, 2, false, { { 9, 0, 594, 396 }, { 9, 396.5, 594, 396 } } },
        // Side by side on a landscape sheet, turned.
        { { 3000, 2000 }, 2, { 792, 612 }, 2, 1, true, { { 0, 9, 396, 594 }, { 396.5, 9, 396, 594 } } },
        // Two by two, 1-unit gaps, turned.
        { { 3000, 2000 }, 4, { 612, 792 }, 2, 2, true,
            { { 21, 0, 264, 396 }, { 327.5, 0, 264, 396 }, { 21, 396.5, 264, 396 }, { 327.5, 396.5, 264, 396 } } },
        // An odd number gives 2 * floor(n / 2) cells.
        { { 3000, 2000 }, 5, { 612, 792 }, 2, 2, true, {} },
        // A square image is turned only on a landscape sheet.
        { { 100, 100 }, 2, { 612, 792 }, 1, 2, false, { { 108, 0, 396, 396 }, { 108, 396.5, 396, 396 } } },
        { { 100, 100 }, 2, { 792, 612 }, 2, 1, true, { { 0, 108, 396, 396 }, { 396.5, 108, 396, 396 } } },
        // Fewer than two: one copy over the whole sheet, or none; no division by zero.
        { { 3000, 2000 }, 1, { 612, 792 }, 1, 1, true, { { 42, 0, 528, 792 } } },
        { { 3000, 2000 }, 0, { 612, 792 }, 0, 0, false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " of " << c.image.width() << "x" << c.image.height() << " on "
                                        << c.sheet.width() << "x" << c.sheet.height());
        const KRImageComposer composer(c.image);
        const KRImageCompositionOption option = composer.bestImageCompositionOptionForNumberOfImages(c.n, c.sheet);
        EXPECT_EQ(option.imagesPerRow(), c.perRow);
        EXPECT_EQ(option.imagesPerColumn(), c.perColumn);
        const QVariantMap result = composer.imageRectsToFitSize(c.sheet, c.n);
        EXPECT_EQ(result.value(KRImageComposer::ImageShouldBeRotatedKey).toBool(), c.rotated);
        const auto rects = result.value(KRImageComposer::ImageRectsKey).value<QList<QRectF>>();
        if (c.n == 5)
            EXPECT_EQ(rects.size(), 4);
        else
            expectRects(rects, c.rects);
    }
    // An image without area places nothing.
    EXPECT_TRUE(KRImageComposer(QSizeF(0, 0))
                    .imageRectsToFitSize(QSizeF(612, 792), 2)
                    .value(KRImageComposer::ImageRectsKey)
                    .value<QList<QRectF>>()
                    .isEmpty());
}

TEST(KRImageComposerTest, CellAspectRatioFollowsTheImage)
{
    // A landscape image measures its cells landscape, a portrait one portrait.
    EXPECT_DOUBLE_EQ(KRImageCompositionOption(QSizeF(305, 100), 1, 1, 1.5).imageAspectRatio(), 3.05);
    EXPECT_DOUBLE_EQ(KRImageCompositionOption(QSizeF(100, 200), 1, 1, 1.5).imageAspectRatio(), 2.0);
    EXPECT_DOUBLE_EQ(KRImageCompositionOption(QSizeF(200, 100), 1, 1, 0.5).imageAspectRatio(), 0.5);
    EXPECT_DOUBLE_EQ(KRImageCompositionOption(QSizeF(612, 792), 2, 1, 1.5).imageWidth(), 305.5);
}
