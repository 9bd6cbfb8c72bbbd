/*
 * Checks the engine options a configuration starts with and how its two switches change them. The
 * switches write into the same THVInitData that initData exposes, resolutions included, so the
 * order in which they are set matters.
 */
#include "documents/ImageEnhancement/GBHVConfiguration.h"

#include <gtest/gtest.h>

TEST(GBHVConfiguration, StartsFromTheDefaults)
{
    const GBHVConfiguration configuration = GBHVConfiguration::defaultConfiguration();
    const THVInitData &data = *configuration.initData();
    EXPECT_EQ(data.structSize, 56u);
    EXPECT_EQ(data.renderResolution, 300u);
    EXPECT_EQ(data.sourceResolution, 300u);
    EXPECT_EQ(data.printQuality, 0);
    EXPECT_EQ(data.denoise, kHVOn);
    EXPECT_EQ(data.resSynth, kHVOff);
    EXPECT_EQ(data.ace, kHVOff);
    EXPECT_EQ(data.lace, kHVOff);
    EXPECT_EQ(data.freSharpening, kHVOff);
    EXPECT_EQ(data.freSmoothing, kHVOff);
    EXPECT_FALSE(data.completeImage);
    EXPECT_FALSE(data.compress || data.treatAsGrayscale || data.runRedEye);
    EXPECT_EQ(data.statisticsVariant, 0);
    EXPECT_TRUE(configuration.isDenoiseEnabled());
    EXPECT_FALSE(configuration.isScalingEnabled());
}

TEST(GBHVConfiguration, SwitchesSetTheirResolutions)
{
    GBHVConfiguration configuration;
    configuration.setDenoiseEnabled(false);
    // Enabling scaling also writes the resolutions: 300 dpi for output and 72 for the source, in
    // place of the default 300 and 300.
    configuration.setScalingEnabled(true);
    EXPECT_FALSE(configuration.isDenoiseEnabled());
    EXPECT_TRUE(configuration.isScalingEnabled());
    EXPECT_EQ(configuration.initData()->renderResolution, 300u);
    EXPECT_EQ(configuration.initData()->sourceResolution, 72u);

    // Switching scaling off again leaves the resolutions where scaling put them.
    configuration.setScalingEnabled(false);
    EXPECT_FALSE(configuration.isScalingEnabled());
    EXPECT_EQ(configuration.initData()->sourceResolution, 72u);

    // Enabling denoise puts the source resolution back to 300, so of the two switches the one
    // enabled last decides it.
    configuration.setDenoiseEnabled(true);
    EXPECT_EQ(configuration.initData()->sourceResolution, 300u);

    // Any value but "off" reads as enabled.
    configuration.initData()->resSynth = 1;
    EXPECT_TRUE(configuration.isScalingEnabled());

    // Scaling reads YES although the input resolution is 300 dpi, because the direct write to
    // resSynth changed the switch without touching the resolutions.
    const QString text = configuration.description();
    EXPECT_TRUE(text.endsWith(QStringLiteral("{\n\toutput resolution: 300 dpi,\n\tinput resolution: 300 dpi,\n\tprint "
                                             "quality: 0,\n\tdenoise enabled: YES,\n\tscaling enabled: YES\n}")))
        << text.toStdString();
}
