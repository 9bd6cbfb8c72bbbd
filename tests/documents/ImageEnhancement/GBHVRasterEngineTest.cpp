#include "documents/ImageEnhancement/GBHVRasterEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(GBHVRasterEngineTest, TheLibraryInstallsItForTheRasterPath)
{
    EXPECT_TRUE(std::dynamic_pointer_cast<GBHVRasterEngine>(TRAKImageEnhancementEngine::engine()));
}

TEST(GBHVRasterEngineTest, ResultsKeepTheLayoutAndMalformedBitmapsAreDeclined)
{
    GBHVRasterEngine engine;
    // A photo-like band: A, R, G, B bytes with a gradient and some noise.
    TRAKImageEnhancementEngine::Bitmap band;
    band.size = QSize(200, 128);
    band.alphaInfo = 2;
    band.bytesPerRow = 200 * 4;
    band.data.resize(200 * 4 * 128);
    for (int i = 0; i < band.data.size(); i += 4) {
        const int x = (i / 4) % 200, y = (i / 4) / 200;
        band.data[i] = char(0xFF);
        band.data[i + 1] = char(x + (y * 7) % 13);
        band.data[i + 2] = char(y * 2);
        band.data[i + 3] = char(255 - x);
    }
    int answered = 0;
    for (const auto pass : { TRAKImageEnhancementEngine::Pass::Enhance, TRAKImageEnhancementEngine::Pass::Scale }) {
        const auto output = engine.process(band, pass);
        if (!output)
            continue; // declined: the band prints as it is
        ++answered;
        EXPECT_EQ(output->alphaInfo, band.alphaInfo);
        EXPECT_GE(output->size.width(), band.size.width());
        EXPECT_GE(output->data.size(), qsizetype(output->bytesPerRow) * output->size.height());
        if (pass == TRAKImageEnhancementEngine::Pass::Enhance) {
            EXPECT_EQ(output->size, band.size);
        } else {
            EXPECT_GT(output->size.width(), band.size.width());
        }
    }

    // This bitmap is one the engine works on.
    EXPECT_GT(answered, 0);

    // Fewer bytes than the rows promise, and a layout the engine does not know.
    TRAKImageEnhancementEngine::Bitmap shortBand = band;
    shortBand.data.truncate(100);
    EXPECT_FALSE(engine.process(shortBand, TRAKImageEnhancementEngine::Pass::Enhance));
    TRAKImageEnhancementEngine::Bitmap unknown = band;
    unknown.alphaInfo = 99;
    EXPECT_FALSE(engine.process(unknown, TRAKImageEnhancementEngine::Pass::Enhance));
}

} // namespace
