/*
 * Covers orientation transforms, stretchable caps, the box blur, screen scaling and names attached
 * to images. The blur is compared pixel for pixel with referenceBlur(), a slow direct computation,
 * on images from noise(), which repeat for a given seed. Image dimensions are in pixels, while
 * caps and the main screen are in points, related to them by a pixel ratio. The scaling test
 * changes the shared platform::Device and clears the screen again at its end.
 */
#include "foundation/ImageExtension.h"

#include "platform/Device.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GBExtension;

namespace {

QImage filled(int width, int height, QColor color, qreal ratio = 1)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The blur as written out: each pixel the rounded mean of its box along the row, then of that
// along the column, edge pixels repeated beyond the border.
QImage referenceBlur(const QImage &image, int box)
{
    // box has to be odd, so that half on either side plus the pixel itself make up the box: 5 is 2
    // + 1 + 2.
    const int half = box / 2;
    auto pass = [&](const QImage &in, bool alongRows) {
        QImage out(in.size(), in.format());
        for (int y = 0; y < in.height(); ++y) {
            for (int x = 0; x < in.width(); ++x) {
                int sums[4] = { 0, 0, 0, 0 };
                for (int i = -half; i <= half; ++i) {
                    // Clamping repeats the border pixel, so a sum has box terms even at the edge
                    // and the divisor can stay constant.
                    const int sx = alongRows ? std::clamp(x + i, 0, in.width() - 1) : x;
                    const int sy = alongRows ? y : std::clamp(y + i, 0, in.height() - 1);
                    const QRgb pixel = reinterpret_cast<const QRgb *>(in.constScanLine(sy))[sx];
                    for (int c = 0; c < 4; ++c)
                        sums[c] += (pixel >> (8 * c)) & 0xFF;
                }
                QRgb mean = 0;
                // Adding half before the integer division rounds to the nearest value: a sum of
                // 255 over a box of 5 gives 257 / 5 = 51.
                for (int c = 0; c < 4; ++c)
                    mean |= QRgb((sums[c] + half) / box) << (8 * c);
                reinterpret_cast<QRgb *>(out.scanLine(y))[x] = mean;
            }
        }
        return out;
    };
    // The row means are rounded to whole bytes before the column pass reads them, so the order of
    // the passes and that rounding are part of the expected result.
    return pass(pass(image, true), false);
}

// Translucent noise, premultiplied as the blur takes it.
QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed);
        }
    // setPixel() stored alpha and colour independently; the conversion scales each colour by its
    // alpha, so none exceeds it.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

TEST(ImageExtension, OrientationsThatExchangeWidthAndHeight)
{
    for (int value = -1; value <= 8; ++value) {
        const bool exchanged = value == 2 || value == 3 || value == 6 || value == 7;
        EXPECT_EQ(isOriginalImageSizeDifferrentForOrientation(platform::ImageOrientation(value)), exchanged) << value;
    }
}

TEST(ImageExtension, OrientationTransformMapsPointsUpright)
{
    // a and b are the size of the upright result. Orientation 2 maps (x, y) to (a - y, x), so (3,
    // 5) lands on (35, 3). Values outside 0 to 7 leave the point alone.
    const qreal a = 40, b = 30;
    const QPointF p(3, 5);
    const std::pair<int, QPointF> cases[] = {
        { 0, { 3, 5 } },
        { 1, { a - 3, b - 5 } },
        { 2, { a - 5, 3 } },
        { 3, { 5, b - 3 } },
        { 4, { a - 3, 5 } },
        { 5, { 3, b - 5 } },
        { 6, { a - 5, b - 3 } },
        { 7, { 5, 3 } },
        { 8, { 3, 5 } },
        { -3, { 3, 5 } },
    };
    for (const auto &[orientation, expected] : cases) {
        const QTransform transform
            = rotationCGTransformForImageOrientation(platform::ImageOrientation(orientation), QSizeF(a, b));
        EXPECT_EQ(transform.map(p), expected) << orientation;
    }
}

TEST(ImageExtension, StretchableImageLeavesTheMiddleToStretch)
{
    // Each cap is (size - 1) / 2 rounded down: 21 gives 10 and leaves 1 point in the middle, 20
    // gives 9 and leaves 2. An empty image gets zero caps, not negative ones.
    const std::tuple<int, int, qreal, qreal> cases[]
        = { { 21, 20, 10, 9 }, { 20, 21, 9, 10 }, { 1, 2, 0, 0 }, { 0, 0, 0, 0 } };
    for (const auto &[width, height, horizontal, vertical] : cases) {
        const auto stretchable = stretchableImage(filled(width, height, Qt::red));
        EXPECT_EQ(stretchable.capInsets, QMarginsF(horizontal, vertical, horizontal, vertical)) << width;
    }
    // Caps are in points: a 42-pixel image at two pixels per point is 21 points wide.
    EXPECT_EQ(stretchableImage(filled(42, 40, Qt::red, 2)).capInsets, QMarginsF(10, 9, 10, 9));
}

TEST(ImageExtension, BlurSpreadsEachPixelOverItsBox)
{
    QImage dot = filled(21, 21, Qt::black);
    dot.setPixelColor(10, 10, Qt::white);
    // 0.075 gives n = 7 and a box of 5: the dot becomes a 5 by 5 square of 1/25 of its value.
    const QImage blurred = applyBlurWithRadius(dot, 0.075);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_EQ(blurred.size(), dot.size());
    // Along the row 255 / 5 = 51, then along the column (51 + 2) / 5 = 10. The point (8, 12) is a
    // corner of the square, two away on both axes; (7, 10) is three away and stays black.
    EXPECT_EQ(qRed(blurred.pixel(10, 10)), 10);
    EXPECT_EQ(qRed(blurred.pixel(8, 12)), 10);
    EXPECT_EQ(qRed(blurred.pixel(7, 10)), 0);
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 255);

    // Edges are extended, so a plain image stays plain to its border.
    const QImage plain = applyBlurWithRadius(filled(9, 5, QColor(200, 100, 50), 2), 2.0);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain.devicePixelRatio(), 2);
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(200, 100, 50));
    EXPECT_EQ(plain.pixelColor(8, 4), QColor(200, 100, 50));

    // Box 1 changes nothing; below it there is no blur at all.
    EXPECT_EQ(applyBlurWithRadius(dot, 0.02).pixel(10, 10), dot.pixel(10, 10));
    // Too small a radius gives a null image, not a copy of the input, so a caller has to check the
    // result.
    EXPECT_TRUE(applyBlurWithRadius(dot, 0.019).isNull());
    EXPECT_TRUE(applyBlurWithRadius(dot, 0).isNull());
    EXPECT_TRUE(applyBlurWithRadius(QImage(), 0.5).isNull());
}

TEST(ImageExtension, BlurMatchesTheBoxMeanOnEveryImageShape)
{
    // Radius to box: 0.075 gives 5 (the progress screen's), 0.1 gives 9, 0.5 gives 49 (wider than
    // the small images, so the repeated edges make most of each box).
    const struct
    {
        int width, height;
        double radius;
        int box;
    } cases[] = { { 1, 1, 0.075, 5 }, { 3, 7, 0.075, 5 }, { 64, 37, 0.075, 5 }, { 31, 64, 0.1, 9 }, { 17, 12, 0.5, 49 },
        { 50, 2, 0.03, 1 } };
    for (const auto &c : cases) {
        const QImage image = noise(c.width, c.height, quint32(c.width * 131 + c.height));
        const QImage blurred = applyBlurWithRadius(image, c.radius);
        ASSERT_FALSE(blurred.isNull()) << c.width << "x" << c.height;
        EXPECT_EQ(blurred, referenceBlur(image, c.box)) << c.width << "x" << c.height << " radius " << c.radius;
    }
}

TEST(ImageExtension, ScaleFactorFitsTheShortSideAcrossTheScreen)
{
    platform::Device &device = platform::Device::current();
    // The screen is 640 by 960 pixels, and the side that overshoots more decides: 1280 by 960
    // needs 960 / 640 = 1.5 for its short side, 320 by 1920 needs 1920 / 960 = 2 for its long one.
    device.setMainScreen(QSizeF(320, 480), 2);
    EXPECT_DOUBLE_EQ(scaleFactorForMainScreen(filled(640, 960, Qt::red)), 1);
    EXPECT_DOUBLE_EQ(scaleFactorForMainScreen(filled(960, 640, Qt::red)), 1);
    EXPECT_DOUBLE_EQ(scaleFactorForMainScreen(filled(1280, 960, Qt::red)), 1 / 1.5);
    EXPECT_DOUBLE_EQ(scaleFactorForMainScreen(filled(320, 1920, Qt::red)), 0.5);
    EXPECT_DOUBLE_EQ(scaleFactorForMainScreen(QImage()), 1);
    device.setMainScreen(QSizeF(), 0);
}

TEST(ImageExtension, NamesFollowTheImageAndItsCopies)
{
    const QImage image = filled(2, 2, Qt::red);
    const QImage copy = image;
    const QImage other = filled(2, 2, Qt::red);
    // A QImage copy shares its pixel data until one side is changed, so both give the same string;
    // an equal image built separately does not.
    EXPECT_EQ(pointerString(image), pointerString(copy));
    EXPECT_NE(pointerString(image), pointerString(other));
    EXPECT_TRUE(pointerString(image).startsWith("0x"));

    setName(image, "photo");
    EXPECT_EQ(name(copy), "photo");
    EXPECT_TRUE(name(other).isNull());
    // A null name removes the entry, and since the copy stands for the same data, the original
    // loses its name too.
    setName(copy, QString());
    EXPECT_TRUE(name(image).isNull());
}
