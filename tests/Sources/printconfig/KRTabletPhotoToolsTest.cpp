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
    const int previews = tabletPreview.previews;
    tapView(root()->doneItem());
    EXPECT_FALSE(tablet->detailsViewController());
    EXPECT_EQ(tabletPreview.previews, previews + 1);
    const QRectF area = info->selectedPhotoArea();
    EXPECT_NEAR(area.x(), 1.0 / 6, 1e-6);
    EXPECT_NEAR(area.width(), 2.0 / 3, 1e-6);
    EXPECT_NEAR(area.height(), 1, 1e-6);
    EXPECT_EQ(tabletPreview.finishes, QList<bool>({ true }));
}
