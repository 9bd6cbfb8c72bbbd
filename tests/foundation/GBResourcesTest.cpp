/*
 * Loads the built-in images, stretchable buttons and default colour space, and checks the
 * properties that drawing code depends on. The colour space is also requested from temporary
 * bundles, where a missing or unreadable profile must give an invalid result instead of a
 * substitute.
 */
#include "foundation/GBResources.h"

#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

TEST(GBResources, EveryImageIsThere)
{
    const QImage images[] = {
        GBResources::greenBubbleImage(),
        GBResources::redBubbleImage(),
        GBResources::configurationImage(),
        GBResources::portraitOrientationImage(),
        GBResources::landscapeOrientationImage(),
        GBResources::checkImage(),
        GBResources::uncheckImage(),
        GBResources::WIFIPrinterImage(),
        GBResources::highlightedWIFIPrinterImage(),
        GBResources::selectedWIFIPrinterImage(),
        GBResources::orvioerImage(),
        GBResources::highlightedOrvioerImage(),
        GBResources::selectedOrvioerImage(),
        GBResources::checkmarkImage(),
        GBResources::highlightedCheckmarkImage(),
        GBResources::cancelJobImage(),
    };
    for (const QImage &image : images) {
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image.devicePixelRatio(), 2);
        EXPECT_TRUE(image.hasAlphaChannel());
    }
    // Size in points, not pixels: at a ratio of 2 the bitmap itself is 32 by 32.
    EXPECT_EQ(GBResources::greenBubbleImage().deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_NE(GBResources::greenBubbleImage(), GBResources::redBubbleImage());
}

TEST(GBResources, ButtonsStretchAcrossAfterAFifteenPointCap)
{
    for (const auto &button : { GBResources::blueButtonImage(), GBResources::redButtonImage(),
             GBResources::blackButtonImage(), GBResources::greenButtonImage(), GBResources::blackRoundButtonImage() }) {
        ASSERT_FALSE(button.isNull());
        EXPECT_EQ(button.capInsets.left(), 15);
        // Caps of 15 on the left and width - 16 on the right leave a single column to stretch. A
        // button 40 wide, for example, has 15 + 24 = 39 fixed and 1 stretched.
        EXPECT_EQ(button.capInsets.right(), button.size().width() - 16);
        EXPECT_EQ(button.capInsets.top(), 0);
        EXPECT_EQ(button.capInsets.bottom(), 0);
    }
}

TEST(GBResources, DefaultTargetColorSpaceIsSRGBFromTheBundle)
{
    const QColorSpace space = GBResources::newDefaultTargetColorSpace();
    ASSERT_TRUE(space.isValid());
    EXPECT_EQ(space.primaries(), QColorSpace::Primaries::SRgb);
    EXPECT_EQ(space.transferFunction(), QColorSpace::TransferFunction::SRgb);

    // The image is tagged as Display P3 first, so the conversion has real work to do and shows
    // that the loaded space is usable as a target.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    image.convertToColorSpace(space);
    EXPECT_EQ(image.colorSpace(), space);

    // Missing, or not a profile at all: nothing.
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + "/bundle-XXXXXX");
    const platform::Bundle empty(folder.path());
    EXPECT_FALSE(GBResources::newDefaultTargetColorSpace(empty).isValid());
    // The file has the expected profile name but holds 200 letters, so it is found and then fails
    // to parse.
    QFile junk(folder.path() + "/" + GBResources::ColorSpaceProfileName);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(200, 'x'));
    junk.close();
    // A new bundle is opened over the same folder, so the result cannot depend on anything the
    // earlier one noted while the folder was empty.
    const platform::Bundle broken(folder.path());
    EXPECT_FALSE(GBResources::newDefaultTargetColorSpace(broken).isValid());
}
