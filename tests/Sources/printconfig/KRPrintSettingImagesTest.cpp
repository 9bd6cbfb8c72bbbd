/*
 * Checks the lookups behind the print-setting pictures and the two number lists, copies and images
 * per sheet. The first two tests run tables of inputs through static functions. The other two
 * drive the list view controllers: one compares selectedRow() with the number just set, the other
 * reads the selection from the table view after viewWillAppear(), where a row left over from an
 * earlier value would show.
 */
#include "Sources/printconfig/KRPrintSettingImages.h"
#include "Sources/printconfig/KRPrintConfigurationNumberOfCopiesViewController.h"

#include "Spoolcraft/PrintService/core/GBPaper.h"

#include <gtest/gtest.h>

TEST(KRPrintSettingImagesTest, TwoSidedPicturesAndTitlesByPrinterKind)
{
    struct Case
    {
        const char *value;
        // Alters a single result in this table: "off" is titled c2SidedOff when true and
        // cQualityNormal when false. The pictures depend on the value alone, and "on" shares its
        // picture with "long-edge-binding".
        bool cloud;
        const char *image;
        const char *title;
    };
    const Case cases[] = {
        { "off", true, "setting-option-icon-2sided-normal", "c2SidedOff" },
        { "on", true, "setting-option-icon-2sided-long", "c2SidedOn" },
        { "short-edge-binding", true, "setting-option-icon-2sided-short", "cShortEdge" },
        { "long-edge-binding", true, "setting-option-icon-2sided-long", "cLongEdge" },
        { "off", false, "setting-option-icon-2sided-normal", "cQualityNormal" },
        // Two-sided stays two-sided on printers that are not cloud-selected.
        { "on", false, "setting-option-icon-2sided-long", "c2SidedOn" },
        { "short-edge-binding", false, "setting-option-icon-2sided-short", "cShortEdge" },
        { "long-edge-binding", false, "setting-option-icon-2sided-long", "cLongEdge" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + (c.cloud ? " cloud" : " other"));
        const auto look = KRPrintSettingImages::duplexLook(QString::fromLatin1(c.value), c.cloud);
        // Ends the test on an empty result, because the two checks below dereference it.
        ASSERT_TRUE(look);
        EXPECT_EQ(look->imageName, QString::fromLatin1(c.image));
        EXPECT_EQ(look->titleKey, QString::fromLatin1(c.title));
    }
    // An unknown value gives an empty result and no default picture, so a caller has to test it
    // before use.
    EXPECT_FALSE(KRPrintSettingImages::duplexLook(QStringLiteral("sideways"), true));
}

TEST(KRPrintSettingImagesTest, PictureNamesBySettingAndValue)
{
    struct Case
    {
        QString setting;
        // A variant, because orientation is passed as an integer while the other settings pass
        // names. Orientations 0 and 2 share the portrait picture.
        QVariant value;
        QString image;
    };
    const QList<Case> cases {
        { "orientation", 0, "setting-option-icon-orientation-portrait" },
        { "orientation", 1, "setting-option-icon-orientation-landscape" },
        { "orientation", 2, "setting-option-icon-orientation-portrait" },
        { "orientation", 3, "" },
        { "colorMode", "grayscale", "setting-option-icon-color-greyscale" },
        { "quality", "draft", "setting-option-icon-quality-draft" },
        { "paperSource", "photo-tray", "setting-option-icon-photo-tray" },
        { "media", "plain-paper", "setting-option-icon-type-plain" },
        { "media", "glossy-cardboard", "" },
        { "paper-option", "iso-a4", "setting-option-icon-a4" },
        { "paper-option", GBPaper::borderlessPaperNameForName("na-letter"), "setting-option-icon-letter" },
        { "paper-option", "photo-l-35x5", "setting-option-icon-3_5-5" },
        { "paper-option", "iso-a3", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.setting + " " + c.value.toString()).toStdString());
        EXPECT_EQ(KRPrintSettingImages::imageNameForValue(c.setting, c.value), c.image);
    }
}

TEST(KRPrintConfigurationNumberListTest, RowsOfTheCopiesAndImagesLists)
{
    KRPrintConfigurationNumberOfCopiesViewController copies;
    EXPECT_EQ(copies.rowCount(), 10);
    // Current value -> selected row; values the list does not show select none.
    const QList<QPair<quint64, std::optional<int>>> copyRows { { 1, 0 }, { 3, 2 }, { 10, 9 }, { 0, std::nullopt },
        { 11, std::nullopt } };
    for (const auto &[number, row] : copyRows) {
        copies.setNumberOfCopies(number);
        EXPECT_EQ(copies.selectedRow(), row) << number << " copies";
    }

    KRPrintConfigurationNumberOfImagesViewController images;
    EXPECT_EQ(images.rowCount(), 11);
    // Rows and numbers run apart in this list: row 0 is 1, and from row 1 on a row shows twice its
    // index, so row 10 shows 20.
    EXPECT_EQ(images.numberForRow(10), 20u);
    QList<quint64> shown;
    for (int row = 0; row < images.rowCount(); ++row)
        shown << images.numberForRow(row);
    EXPECT_EQ(shown, (QList<quint64> { 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20 }));
    // 5 is not in the list and selects row 2, the entry 4 just below it, while numbers above the
    // last entry, 20, select nothing.
    const QList<QPair<quint64, std::optional<int>>> imageRows { { 1, 0 }, { 2, 1 }, { 5, 2 }, { 20, 10 },
        { 21, std::nullopt }, { 40, std::nullopt } };
    for (const auto &[number, row] : imageRows) {
        images.setNumberOfImages(number);
        EXPECT_EQ(images.selectedRow(), row) << number << " images";
    }
}

TEST(KRPrintConfigurationNumberListTest, TheListAsShownSelectsTheValuesRowOrNoneAtAll)
{
    // In order: a value outside the list clears the row an earlier value selected.
    struct Case
    {
        bool images;
        quint64 number;
        std::optional<int> row;
    };
    const Case cases[] = {
        { false, 3, 2 },
        { false, 0, std::nullopt },
        { false, 10, 9 },
        { false, 11, std::nullopt },
        { true, 5, 2 },
        { true, 21, std::nullopt },
        { true, 20, 10 },
    };
    // Both controllers live through the whole loop, so a case starts with the selection the
    // previous one left: 3 selects row 2, and 0 must then clear it. New controllers for each case
    // would hide a row that was not cleared.
    KRPrintConfigurationNumberOfCopiesViewController copies;
    KRPrintConfigurationNumberOfImagesViewController images;
    copies.view()->setFrame(QRectF(0, 0, 70, 178));
    images.view()->setFrame(QRectF(0, 0, 70, 178));
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.number).arg(c.images ? "images" : "copies").toStdString());
        KRPrintConfigurationNumberListViewController *list = &copies;
        if (c.images) {
            images.setNumberOfImages(c.number);
            list = &images;
        } else {
            copies.setNumberOfCopies(c.number);
        }
        // Called by hand because no window presents these controllers. The selection is read from
        // the table view only after this call.
        list->viewWillAppear(false);
        const auto selected = list->tableView()->indexPathForSelectedRow();
        // Compares presence first, so a row on just one side is reported here and the dereferences
        // below run only when both exist.
        EXPECT_EQ(selected.has_value(), c.row.has_value());
        if (selected && c.row) {
            EXPECT_EQ(selected->row, *c.row);
        }
    }
}
