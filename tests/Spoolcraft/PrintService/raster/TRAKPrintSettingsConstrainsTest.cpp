/*
 * Fills a constraint table with four print modes and checks which values remain selectable for
 * each setting. A set of chosen values narrows the modes, and the answers for the other settings
 * are then read from the modes that are left. Each new value set replaces the previous one, so the
 * steps inside a test depend on the latest call only.
 */
#include "TRAKPrintSettingsConstrains.h"

#include <gtest/gtest.h>

namespace {

QStringList sorted(const QVariantList &values)
{
    // Duplicates are kept, so a value reported twice makes a comparison fail: plain-paper belongs
    // to two modes but has to be listed once.
    QStringList names;
    for (const QVariant &value : values)
        names.append(value.toString());
    names.sort();
    return names;
}

struct TRAKPrintSettingsConstrainsTest : ::testing::Test
{
    TRAKPrintSettingsConstrains constrains;
    void SetUp() override
    {
        constrains.appendPrintModeWithQuality("normal", "plain-paper", "color", true);
        constrains.appendPrintModeWithQuality("draft", "plain-paper", "grayscale", true);
        constrains.appendPrintModeWithQuality("best", "photo-paper", "color", false);
        // No media: fits every media.
        constrains.appendPrintModeWithQuality("hires-photo", {}, "color", false);
    }
};

TEST_F(TRAKPrintSettingsConstrainsTest, FiltersModesByTheOtherSettings)
{
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("quality")),
        QStringList({ "best", "draft", "hires-photo", "normal" }));
    EXPECT_TRUE(constrains.availableValuesForSetting("").isEmpty());
    EXPECT_FALSE(constrains.isEmpty());

    constrains.setCurrentValueSet({ { "media", "photo-paper" } });
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("quality")), QStringList({ "best", "hires-photo" }));
    // Both modes that fit photo paper were added with false as the last argument, so one-sided
    // output is the only choice left.
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("duplex-mode")), QStringList({ "off" }));

    constrains.setCurrentValueSet({ { "duplex-mode", "long-edge-binding" } });
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("media")), QStringList({ "plain-paper" }));
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("duplex-mode")),
        QStringList({ "long-edge-binding", "off", "short-edge-binding" }));

    // "off" asks nothing of two-sided capability.
    constrains.setCurrentValueSet({ { "duplex-mode", "off" }, { "colorMode", "color" } });
    EXPECT_EQ(
        sorted(constrains.availableValuesForSetting("quality")), QStringList({ "best", "hires-photo", "normal" }));
    // The duplex value "off" is dropped from the required set because it rules out no mode.
    EXPECT_EQ(constrains.requiredValueSet(), QVariantMap({ { "colorMode", "color" } }));
}

TEST_F(TRAKPrintSettingsConstrainsTest, TraysAndCachedFiltering)
{
    constrains.appendPaperTray("main-tray");
    constrains.appendPaperTray("");
    constrains.appendPaperTray("photo-tray");
    EXPECT_EQ(sorted(constrains.availableValuesForSetting("selectedTray")), QStringList({ "main-tray", "photo-tray" }));

    constrains.setCurrentValueSet({ { "quality", "best" } });
    ASSERT_EQ(constrains.filteredPrintModes().size(), 1);
    constrains.setCurrentValueSet({ { "quality", "best" } });
    EXPECT_EQ(constrains.filteredPrintModes().size(), 1);
    // A stale filter result would still hold "best", whose colorMode is "color" and not
    // "grayscale".
    constrains.setCurrentValueSet({ { "quality", "draft" } });
    ASSERT_EQ(constrains.filteredPrintModes().size(), 1);
    EXPECT_EQ(constrains.filteredPrintModes().first().value("colorMode"), "grayscale");
}

} // namespace
