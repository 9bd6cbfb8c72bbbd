/*
 * Runs GBHalvard over generated photos and checks scaled and denoised results, the buffer shared
 * between requests, and the inputs it declines. Each test creates an object from a configuration,
 * a bitmap description and the bytes, then asks for a rectangle and receives the pixels along with
 * their description. A null result means that nothing was processed and the caller keeps its own
 * pixels.
 */
#include "documents/ImageEnhancement/GBHalvard.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <random>

namespace {

// A 32-bit bitmap with alpha first, the layout the raster path draws photos into.
QByteArray photoBytes(int width, int height, int noise)
{
    QByteArray bytes(width * height * 4, '\0');
    // The fixed seed makes calls with the same arguments give identical bytes.
    std::mt19937 random(17);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uchar *p = reinterpret_cast<uchar *>(bytes.data()) + (y * width + x) * 4;
            // A diagonal ramp from 40 to just under 190. In a 60 x 40 photo, pixel (10, 10) gets
            // 40 + 20 * 150 / 100 = 70.
            const int v = 40 + (x + y) * 150 / (width + height);
            // A noise of 8 gives random() % 17 - 8, that is -8 to 8. The same n goes to all three
            // colours, so the photo stays grey.
            const int n = noise ? int(random() % uint32_t(2 * noise + 1)) - noise : 0;
            p[0] = 255;
            for (int c = 1; c < 4; ++c)
                p[c] = uchar(std::clamp(v + n, 0, 255));
        }
    }
    return bytes;
}

GBHVConfiguration scalingConfiguration()
{
    GBHVConfiguration configuration = GBHVConfiguration::defaultConfiguration();
    // The defaults have denoise on; it goes off so that scaling is the only step under test.
    configuration.setDenoiseEnabled(false);
    configuration.setScalingEnabled(true);
    return configuration;
}

} // namespace

TEST(GBHalvard, ScalesAPhotoToTwiceItsSize)
{
    const QByteArray data = photoBytes(60, 40, 0);
    const GBHVBitmapInfo info(QSizeF(60, 40), 2);
    auto halvard = GBHalvard::create(scalingConfiguration(), info, data);
    ASSERT_TRUE(halvard);
    EXPECT_TRUE(halvard->willProcessData());

    GBHVBitmapInfo output;
    const QByteArray result = halvard->processedDataForRect(QRectF(0, 0, 60, 40), &output);
    ASSERT_FALSE(result.isNull());
    // Exactly twice each side, although 300 / 72 is about 4.2: the resolutions do not set the
    // factor directly.
    EXPECT_EQ(output.size(), QSizeF(120, 80));
    EXPECT_EQ(output.bytesPerRow(), 480u);
    EXPECT_EQ(output.alphaInfo(), 2u);
    // Not an equality, because the returned bytes may be a larger buffer kept from an earlier
    // request.
    EXPECT_GE(result.size(), qsizetype(output.imageSize()));

    // The raster path wraps the result in an image of the output's description.
    const QImage image(reinterpret_cast<const uchar *>(result.constData()), 120, 80, qsizetype(output.bytesPerRow()),
        QImage::Format_ARGB32);
    // The image reads the bytes of result without copying them, so result has to outlive it.
    EXPECT_EQ(image.size(), QSize(120, 80));
}

TEST(GBHalvard, OneBufferServesEveryRequest)
{
    const QByteArray data = photoBytes(60, 40, 0);
    auto halvard = GBHalvard::create(scalingConfiguration(), GBHVBitmapInfo(QSizeF(60, 40), 2), data);
    ASSERT_TRUE(halvard);
    const qsizetype largeLength = halvard->processedDataForRect(QRectF(0, 0, 60, 40)).size();
    EXPECT_EQ(largeLength, 120 * 80 * 4);

    GBHVBitmapInfo small;
    const QByteArray second = halvard->processedDataForRect(QRectF(10, 10, 10, 5), &small);
    EXPECT_EQ(small.size(), QSizeF(20, 10));
    // The small request needs only 20 * 10 * 4 = 800 bytes, but the array keeps its 38400. Callers
    // must take the valid part from the output description, not from the length.
    EXPECT_EQ(second.size(), largeLength);
    // The same address shows that the result shares the cached buffer instead of being a copy.
    EXPECT_EQ(second.constData(), halvard->cachedOutputData().constData());
}

TEST(GBHalvard, DeclinedBitmapsPassThrough)
{
    // Starts with a size no request here would produce, so that a write by the declined request
    // shows in the comparison.
    GBHVBitmapInfo untouched(QSizeF(1, 1), 0);
    const GBHVBitmapInfo before = untouched;

    // A band 32 rows high: denoising has nothing to do.
    const QByteArray band = photoBytes(400, 32, 8);
    auto halvard
        = GBHalvard::create(GBHVConfiguration::defaultConfiguration(), GBHVBitmapInfo(QSizeF(400, 32), 2), band);
    ASSERT_TRUE(halvard);
    EXPECT_TRUE(halvard->processedDataForRect(QRectF(0, 0, 400, 32), &untouched).isNull());
    EXPECT_TRUE(untouched == before);

    // A layout the engine does not know, and bytes too short for their description.
    auto unknown = GBHalvard::create(scalingConfiguration(), GBHVBitmapInfo(QSizeF(60, 40), 7), photoBytes(60, 40, 0));
    // create answers an object even for a layout it cannot handle; willProcessData and the null
    // impl tell the difference.
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->willProcessData());
    EXPECT_EQ(unknown->impl(), nullptr);
    EXPECT_TRUE(unknown->processedDataForRect(QRectF(0, 0, 60, 40)).isNull());

    // One row short, 39 of 40.
    const QByteArray shortData = photoBytes(60, 40, 0).left(60 * 39 * 4);
    auto truncated = GBHalvard::create(scalingConfiguration(), GBHVBitmapInfo(QSizeF(60, 40), 2), shortData);
    ASSERT_TRUE(truncated);
    EXPECT_FALSE(truncated->willProcessData());

    // Rectangles outside the bitmap or beyond the engine's coordinates.
    auto scaled = GBHalvard::create(scalingConfiguration(), GBHVBitmapInfo(QSizeF(60, 40), 2), photoBytes(60, 40, 0));
    // One column too wide, then a width no 32-bit integer holds, then NaN. Ordered comparisons
    // with NaN are false, so a check that only asks whether a value is too large would let it
    // through.
    EXPECT_TRUE(scaled->processedDataForRect(QRectF(0, 0, 61, 40)).isNull());
    EXPECT_TRUE(scaled->processedDataForRect(QRectF(0, 0, 1e12, 40)).isNull());
    EXPECT_TRUE(scaled->processedDataForRect(QRectF(qQNaN(), 0, 10, 10)).isNull());
}

TEST(GBHalvard, DenoisesABandInPlaceSize)
{
    const QByteArray band = photoBytes(300, 200, 8);
    // Code 4 has the same layout as code 2, so the test shows that the code itself reaches the
    // output.
    const GBHVBitmapInfo info(QSizeF(300, 200), 4);
    auto halvard = GBHalvard::create(GBHVConfiguration::defaultConfiguration(), info, band);
    ASSERT_TRUE(halvard);
    GBHVBitmapInfo output;
    const QByteArray result = halvard->processedDataForRect(QRectF(0, 0, 300, 200), &output);
    ASSERT_FALSE(result.isNull());
    // What the band check of the raster path compares before it copies the result over the band.
    EXPECT_EQ(output.size(), info.size());
    EXPECT_EQ(output.bytesPerRow(), info.bytesPerRow());
    EXPECT_EQ(output.alphaInfo(), info.alphaInfo());
    // A longer result would run past the end of the band when copied over it.
    EXPECT_LE(result.size(), band.size());
    // The noise gives denoising something to change, so unchanged bytes would mean it did no work.
    EXPECT_NE(result, band);
    EXPECT_TRUE(halvard->description().contains(QStringLiteral("will process data: YES")));
}
