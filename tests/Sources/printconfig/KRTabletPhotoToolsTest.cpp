/*
 * Works the photo tools from the tablet's main bar and checks what reaches the print info and the
 * preview. Every test hands the preview a 300 by 200 photo before the tablet is shown, so crop
 * areas can be worked out from a known shape. Crop keeps its result to itself until Done is
 * tapped, while move and turn go to the preview at once.
 */
#include "TabletPrintConfigFixture.h"

#include "Sources/printconfig/KRCropView.h"
#include "Sources/printconfig/KRPhotoCropViewController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "platform/ui/Label.h"

using namespace printconfigtest;

namespace {

class TabletPhotoToolsTest : public TabletPrintConfigTest
{
protected:
    // Returns nothing because ASSERT_TRUE needs a void function. A failure in here ends the helper
    // and not the test that called it, so a test that needs the opened screen checks for it again.
    void openPhotoSetting(const char *groupKey, const char *settingKey)
    {
        tapView(mainItem(groupKey));
        auto *group = dynamic_cast<KRPrintConfigurationGroupController *>(root()->currentController().get());
        ASSERT_TRUE(group);
        for (KRTabBarItem *item : group->toolbar()->items())
            if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item))
                if (setting->titleLabel()->text() == text(settingKey))
                    tapView(item);
    }
};

} // namespace

TEST_F(TabletPhotoToolsTest, CropFromTheBarWritesTheAreaOnDone)
{
    const auto made = settingsPrinter("P1", { "wifi" });
    manager.setCurrentPrinter(made);
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    tabletPreview.image = photo;
    auto info = printInfoFor("photo", made);
    showTablet(info);
    openPhotoSetting("cCrop", "cSquare");
    auto *screen = dynamic_cast<KRPhotoCropViewController *>(tablet->detailsViewController());
    ASSERT_TRUE(screen);
    // The crop view lies on the photo inside the area under the bars.
    EXPECT_TRUE(screen->view()->bounds().contains(screen->cropView()->frame()));
    EXPECT_FALSE(screen->cropView()->frame().isEmpty());
    // Taken once the crop screen is open, so the one extra preview expected below is the one Done
    // asks for.
    const int previews = tabletPreview.previews;
    tapView(root()->doneItem());
    EXPECT_FALSE(tablet->detailsViewController());
    EXPECT_EQ(tabletPreview.previews, previews + 1);
    // The area is given in fractions of the photo. The largest centred square in 300 by 200 has a
    // side of 200, so x is 50/300 = 1/6, the width 200/300 = 2/3 and the height 200/200 = 1.
    const QRectF area = info->selectedPhotoArea();
    EXPECT_NEAR(area.x(), 1.0 / 6, 1e-6);
    EXPECT_NEAR(area.width(), 2.0 / 3, 1e-6);
    EXPECT_NEAR(area.height(), 1, 1e-6);
    // One entry, true: editing ended once and was applied.
    EXPECT_EQ(tabletPreview.finishes, QList<bool>({ true }));
}

// Two conditions act separately: cPhotos follows the option, while crop, rotate, move and resize
// need a single image on the sheet.
TEST_F(TabletPhotoToolsTest, BarOffersThePhotoToolsByImagesPerSheet)
{
    const struct
    {
        const char *name;
        quint64 images;
        quint64 options;
        QStringList items;
    } cases[] = {
        { "one photo, images per sheet offered", 1, 1 | KRPrintConfigurationOptions::ImagesPerSheet,
            { "cCopies", "cPhotos", "cPaper", "cCrop", "cRotate", "cMove", "cResize" } },
        { "two photos", 2, 1 | KRPrintConfigurationOptions::ImagesPerSheet, { "cCopies", "cPhotos", "cPaper" } },
        { "images per sheet not offered", 1, 1, { "cCopies", "cPaper", "cCrop", "cRotate", "cMove", "cResize" } },
    };
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    tabletPreview.image = photo;
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = settingsPrinter(QStringLiteral("I%1").arg(++serial), { "wifi" });
        manager.setCurrentPrinter(made);
        auto info = printInfoFor("photo", made);
        // Set before the tablet is shown, so the bar is built for this number from the start.
        info->setNumberOfImages(c.images);
        showTablet(info, c.options);
        QStringList expected;
        for (const QString &key : c.items)
            expected << text(key.toLatin1().constData());
        // Compares whole lists, so a tool in the wrong place fails as well as a missing or extra
        // one.
        EXPECT_EQ(itemTitles(), expected);
    }
}

TEST_F(TabletPhotoToolsTest, MoveAndTurnFromTheBarReachThePreview)
{
    const auto made = settingsPrinter("P1", { "wifi" });
    manager.setCurrentPrinter(made);
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    tabletPreview.image = photo;
    auto info = printInfoFor("photo", made);
    showTablet(info);

    // Move puts the preview into dragging until another group is chosen.
    tapView(mainItem("cMove"));
    // The list grows with each change of mode: Move adds 1, and opening the rotate group below
    // adds 0.
    EXPECT_EQ(tabletPreview.editModes, QList<qint64>({ 1 }));
    // Counted after Move, so that the turn alone accounts for the one preview added.
    const int previews = tabletPreview.previews;
    openPhotoSetting("cRotate", "cLeft");
    EXPECT_EQ(tabletPreview.editModes, QList<qint64>({ 1, 0 }));
    // A turn is shown on a copy; the print info itself is left alone.
    EXPECT_EQ(tabletPreview.previews, previews + 1);
    EXPECT_EQ(info->transform(), QTransform());
}

// The bar of crop modes stays up over the screen, and touches must still get through to the crop
// view.
TEST_F(TabletPhotoToolsTest, CropTakesTouchesWhileTheModesAreShown)
{
    const auto made = settingsPrinter("P1", { "wifi" });
    manager.setCurrentPrinter(made);
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    tabletPreview.image = photo;
    auto info = printInfoFor("photo", made);
    showTablet(info);
    openPhotoSetting("cCrop", "cFreeform");
    auto *screen = dynamic_cast<KRPhotoCropViewController *>(tablet->detailsViewController());
    ASSERT_TRUE(screen);
    KRCropView *crop = screen->cropView();
    // A double tap inside the crop shows the whole photo; the crop group stays open.
    const QPointF inside = crop->convertPointToView(crop->croppedRect().center(), nullptr);
    // Two taps at one point with nothing run in between count as a double tap.
    testsupport::tap(*window, inside);
    testsupport::tap(*window, inside);
    flush();
    // Empty margins mean that nothing is cut off on any side.
    EXPECT_EQ(crop->cropEdge(), QMarginsF());
    EXPECT_EQ(tablet->detailsViewController(), screen);
    tapView(root()->doneItem());
    // The whole photo in fractions: from 0, 0 with width and height 1.
    EXPECT_EQ(info->selectedPhotoArea(), QRectF(0, 0, 1, 1));
}
