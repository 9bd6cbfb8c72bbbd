/*
 * Pins down which setting rows are offered for a category and its option bits, which of them the
 * print location gets, and which analytics screen belongs to a setting. Whole lists are compared,
 * so the order of the rows counts as much as their presence.
 */
#include "Sources/printconfig/KRPrintSettingRows.h"

#include <gtest/gtest.h>

namespace {

struct RowsCase
{
    const char *category;
    // A set of bits. For "everyday", 15 has the bits 1 and 4 that 10 (8 + 2) lacks, and with them
    // colorMode and selectedPageRange appear.
    quint64 options;
    QStringList main;
    QStringList optional;
};

TEST(KRPrintSettingRowsTest, RowsFollowCategoryAndOptionBits)
{
    // The category decides whether a bit counts. "mixed" has colorMode with no bit set and ignores
    // 32, while "photo" gains numberOfImages from 32.
    const QList<RowsCase> cases = {
        { "everyday", 10, { "numberOfCopies", "paper-option" },
            { "quality", "duplex-mode", "paperSource", "orientation" } },
        { "everyday", 15, { "numberOfCopies", "colorMode", "paper-option" },
            { "quality", "selectedPageRange", "duplex-mode", "paperSource", "orientation" } },
        { "", 5, { "numberOfCopies", "colorMode", "paper-option" },
            { "quality", "selectedPageRange", "duplex-mode", "paperSource", "orientation" } },
        // Colour and page-range bits do nothing for photos; images per sheet ends the optional rows.
        { "photo", 15, { "numberOfCopies", "paper-option", "media" }, { "paperSource" } },
        { "photo", 15 | 32, { "numberOfCopies", "paper-option", "media" }, { "paperSource", "numberOfImages" } },
        { "mixed", 0, { "numberOfCopies", "colorMode", "paper-option" }, { "paperSource" } },
        { "mixed", 32 | 4, { "numberOfCopies", "colorMode", "paper-option" }, { "paperSource" } },
    };
    for (const RowsCase &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.options));
        EXPECT_EQ(KRPrintSettingRows::mainSettingsNames(QString::fromLatin1(c.category), c.options), c.main);
        EXPECT_EQ(KRPrintSettingRows::optionalSettingsNames(QString::fromLatin1(c.category), c.options), c.optional);
    }
}

TEST(KRPrintSettingRowsTest, PrintLocationHasImagesPerSheetOnlyForPhotosWithTheBit)
{
    // Bit 32 is enough by itself here. 15 is 1 + 2 + 4 + 8 and lacks it, and "everyday" gets no
    // row even with it.
    EXPECT_EQ(KRPrintSettingRows::printLocationSettingsNames("photo", 32), QStringList { "numberOfImages" });
    EXPECT_TRUE(KRPrintSettingRows::printLocationSettingsNames("photo", 15).isEmpty());
    EXPECT_TRUE(KRPrintSettingRows::printLocationSettingsNames("everyday", 32).isEmpty());
}

TEST(KRPrintSettingRowsTest, AnalyticsScreenPerSetting)
{
    // Holds every setting name that the row lists above use. The screen names follow their own
    // wording, such as "two-sided" for duplex-mode and "paper-type" for media.
    const QList<std::pair<QString, QString>> cases = {
        { "colorMode", "/print-settings/color" },
        { "duplex-mode", "/print-settings/two-sided" },
        { "quality", "/print-settings/quality" },
        { "media", "/print-settings/paper-type" },
        { "paperSource", "/print-settings/paper-source" },
        { "paper-option", "/print-settings/paper-size" },
        { "orientation", "/print-settings/paper-orientation" },
        { "numberOfCopies", "" },
        { "selectedPageRange", "/print-settings/page-range" },
        { "numberOfImages", "" },
    };
    for (const auto &[setting, screen] : cases)
        EXPECT_EQ(KRPrintSettingRows::analyticsScreenForSetting(setting), screen) << setting.toStdString();
}

} // namespace
