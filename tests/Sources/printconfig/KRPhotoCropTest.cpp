/*
 * Runs the photo crop tools against a recording host, from opening a crop mode to the area written
 * into the print info. A group shows its modes as tabs; choosing one puts a crop screen into the
 * host's details, and closing the group stores the current mode's area. Areas are fractions of the
 * unturned photo, whereas crop edges are fractional margins of the photo as shown. The tablet
 * group gives its modes print infos of their own, the phone group shares a single one, and the
 * tests cover both.
 */
#include "PhotoToolsFixture.h"

#include "Sources/printconfig/KRCropView.h"
#include "Sources/printconfig/KRPhotoCropViewController.h"
#include "Sources/printconfig/KRPrintConfigurationCropController.h"
#include "Sources/printconfig/KRPrintConfigurationPhotoCropController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

using namespace phototoolstest;

namespace {

// The expected fractions are rounded to about four decimals, so an exact comparison would fail.
void expectPhotoArea(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

class KRPhotoCropTest : public PhotoToolsTest
{
protected:
    // The group has to be attached to the host before update(), and its tab items are looked up by
    // index only after both.
    std::shared_ptr<KRPrintConfigurationPhotoCropController> makeGroup(const std::shared_ptr<GBPrintInfo> &info)
    {
        auto group = KRPrintConfigurationController::create<KRPrintConfigurationPhotoCropController>(info);
        attach(group);
        group->update();
        return group;
    }
    // Opens the group and its sub-tab at index.
    static void chooseMode(KRPrintConfigurationGroupController &group, int index)
    {
        group.tabBarDidSelectItem(group.toolbar(), group.toolbar()->items().at(index));
    }
    // Null when the host shows no details or a screen of another type, so tests also use it to
    // check that a crop is open.
    KRPhotoCropViewController *shownScreen() { return dynamic_cast<KRPhotoCropViewController *>(host->details.get()); }
};

} // namespace

TEST_F(KRPhotoCropTest, EachModeStartsFromItsRectangle)
{
    struct Case
    {
        const char *name;
        QSize photo;
        QTransform preview;
        int mode;
        QMarginsF edge; // left, top, right, bottom
    };
    // Each margin is half of what the centred rectangle leaves over. 5x7 on 300 x 200 is 200 * 5 /
    // 7 = 142.9 wide, so left and right are (300 - 142.9) / 2 / 300 = 0.2619. Turned, the photo
    // shows as 200 x 300 and the rectangle is 200 x 280, leaving 10 / 300 = 0.0333 above and
    // below.
    const QList<Case> cases {
        { "5x7 on landscape", { 300, 200 }, {}, 5, { 0.2619, 0, 0.2619, 0 } },
        { "square on portrait", { 200, 300 }, {}, 1, { 0, 0.1667, 0, 0.1667 } },
        // Turned a quarter: the landscape photo is shown upright.
        { "5x7 on a turned landscape", { 300, 200 }, QTransform().rotate(90), 5, { 0, 0.0333, 0, 0.0333 } },
    };
    host->image = samplePhoto(300, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host->image = samplePhoto(c.photo.width(), c.photo.height());
        // Zoom and offset are added to the turn under test. The screen has to drop both, since its
        // image transform is compared with c.preview alone.
        host->transform = c.preview * QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(30, 40);
        auto mode = KRPrintConfigurationCropController::create(photoPrintInfo(), c.mode);
        attach(mode);
        mode->appearAnimated(false);
        KRPhotoCropViewController *screen = mode->photoCropViewController();
        ASSERT_TRUE(screen);
        ASSERT_EQ(shownScreen(), screen);
        EXPECT_EQ(screen->imageTransform(), c.preview);
        EXPECT_NEAR(screen->cropEdge().left(), c.edge.left(), 1e-4);
        EXPECT_NEAR(screen->cropEdge().top(), c.edge.top(), 1e-4);
        EXPECT_NEAR(screen->cropEdge().right(), c.edge.right(), 1e-4);
        EXPECT_NEAR(screen->cropEdge().bottom(), c.edge.bottom(), 1e-4);
        // The crop view's image rectangle lies on the photo.
        KRCropView *crop = screen->cropView();
        // The two views have different coordinates of their own; converting both rectangles with a
        // null target makes them comparable.
        EXPECT_EQ(crop->convertRectToView(crop->imageRect(), nullptr),
            screen->imageViewHolder()->convertRectToView(screen->imageViewHolder()->bounds(), nullptr));
        mode->disapearAnimated(false);
        EXPECT_FALSE(host->details);
    }
}

TEST_F(KRPhotoCropTest, GroupWritesTheCurrentModesAreaAndAsksForAPreview)
{
    useTablet();
    host->image = samplePhoto(300, 200);
    host->transform = QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(12, 34);
    auto info = photoPrintInfo();
    // Kept so that closing without a chosen mode can be shown to leave the transform alone, and
    // not just the area.
    const QTransform before = info->transform();
    auto group = makeGroup(info);
    QStringList titles;
    for (KRTabBarItem *item : group->toolbar()->items())
        titles << static_cast<KRPrintSettingTabBarItemBase *>(item)->titleLabel()->text();
    EXPECT_EQ(titles,
        QStringList({ platform::localizedString("cFreeform"), platform::localizedString("cSquare"),
            platform::localizedString("cSquare5x7"), platform::localizedString("cSquare4x6"),
            platform::localizedString("cSquare3_5x5") }));

    // Closed before a mode was chosen: nothing is written.
    group->appearAnimated(false);
    group->disapearAnimated(false);
    EXPECT_EQ(info->selectedPhotoArea(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(info->transform(), before);
    EXPECT_FALSE(host->log.contains("preview"));

    // The free mode's centred square.
    group->appearAnimated(false);
    chooseMode(*group, 0);
    ASSERT_TRUE(shownScreen());
    group->disapearAnimated(false);
    // The square is 200 wide on a 300 wide photo: 50 / 300 = 1/6 is left on either side and 2/3 is
    // covered.
    expectPhotoArea(info->selectedPhotoArea(), QRectF(1.0 / 6, 0, 2.0 / 3, 1));
    // Closing with a mode chosen also takes over the transform the host is showing, so that area
    // and placement are stored together.
    EXPECT_EQ(info->transform(), host->transform);
    EXPECT_EQ(host->previewed, info);
    EXPECT_FALSE(group->currentController());
    EXPECT_FALSE(host->details);

    // A double tap on the crop shows the whole photo, and that is what is written.
    group->appearAnimated(false);
    chooseMode(*group, 0);
    shownScreen()->cropView()->tap(nullptr);
    group->disapearAnimated(false);
    expectPhotoArea(info->selectedPhotoArea(), QRectF(0, 0, 1, 1));

    // The group opened three times but a mode was chosen only twice, hence the first
    // "/preview/crop" has no mode entry after it.
    EXPECT_EQ(screens(),
        QStringList(
            { "/preview/crop", "/preview/crop", "/preview/crop/Freeform", "/preview/crop", "/preview/crop/Freeform" }));
}

TEST_F(KRPhotoCropTest, OnlyTheCurrentModeReachesTheGroup)
{
    host->image = samplePhoto(300, 200);
    auto info = photoPrintInfo();
    auto group = makeGroup(info);
    group->appearAnimated(false);
    chooseMode(*group, 0);
    // The tap widens the free crop to the whole photo, an area that differs from the centred
    // square and so can be recognised after the switch.
    shownScreen()->cropView()->tap(nullptr);
    // Switching modes closes the free one: its area goes into its own copy only.
    chooseMode(*group, 2);
    const auto free
        = std::dynamic_pointer_cast<KRPrintConfigurationCropController>(group->configurationControllers()[0]);
    ASSERT_TRUE(free);
    expectPhotoArea(free->printInfo()->selectedPhotoArea(), QRectF(0, 0, 1, 1));
    // Zero margins on all sides mean the whole photo, the same area expressed as edges.
    EXPECT_EQ(free->savedCropArea(), QMarginsF());
    EXPECT_EQ(info->selectedPhotoArea(), QRectF(0, 0, 1, 1));
    group->disapearAnimated(false);
    // 5x7 on 300 x 200: 142.9 x 200, centred.
    expectPhotoArea(info->selectedPhotoArea(), QRectF(0.2619, 0, 0.4762, 1));
}

TEST_F(KRPhotoCropTest, TurnedPhotoCropIsStoredOnTheUnturnedPhoto)
{
    host->image = samplePhoto(300, 200);
    host->transform = QTransform().rotate(90) * QTransform::fromScale(0.4, 0.4);
    auto info = photoPrintInfo();
    auto group = makeGroup(info);
    group->appearAnimated(false);
    chooseMode(*group, 0);
    KRCropView *crop = shownScreen()->cropView();
    // A strip along the right edge of what is shown.
    crop->setCropEdge(QMarginsF(0.7, 0, 0, 0));
    group->disapearAnimated(false);
    expectPhotoArea(info->selectedPhotoArea(), QRectF(0, 0, 1, 0.3));
}

TEST_F(KRPhotoCropTest, OfferedForOnePhotoPerSheetWithAPreview)
{
    struct Case
    {
        const char *name;
        const char *category;
        bool image;
        quint64 images;
        bool offered;
    };
    // Each refused row differs from the first in one value, so a failure points at the condition
    // that broke.
    const QList<Case> cases {
        { "one photo", "photo", true, 1, true },
        { "everyday", "everyday", true, 1, false },
        { "no preview image", "photo", false, 1, false },
        { "two per sheet", "photo", true, 2, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host->image = c.image ? std::optional<QImage>(samplePhoto(30, 20)) : std::nullopt;
        auto info = GBPrintInfo::defaultPrintInfoForPresetCategory(QLatin1String(c.category));
        info->setNumberOfImages(c.images);
        EXPECT_EQ(makeGroup(info)->isAvailable(), c.offered);
    }
}

TEST_F(KRPhotoCropTest, PhoneModesShareThePrintInfoAndSurviveThePopoverDismissal)
{
    host->image = samplePhoto(300, 200);
    auto info = photoPrintInfo();
    auto group = KRPrintConfigurationController::create<KRiPhonePrintConfigurationPhotoCropController>(info);
    attach(group);
    group->update();
    ASSERT_EQ(group->configurationControllers().size(), 4);
    QList<int> modes;
    for (const auto &child : group->configurationControllers()) {
        modes << std::static_pointer_cast<KRPrintConfigurationCropController>(child)->cropMode();
        // Unlike the tablet modes, which work on copies, these write straight into the group's
        // print info, so a switch between modes is not isolated from it.
        EXPECT_EQ(child->printInfo(), info);
    }
    // Mode numbers are not tab positions: the second tab, chosen below, is mode 4, the 4x6 crop.
    EXPECT_EQ(modes, QList<int>({ 0, 4, 5, 3 }));

    group->appearAnimated(false);
    chooseMode(*group, 1);
    ASSERT_TRUE(group->popoverViewController());
    // Called directly, as if the popover had been dismissed from outside. The mode must stay
    // current, or the disappearance below would have no area to write.
    group->hintControllerDidDismiss(nullptr);
    EXPECT_TRUE(group->currentController());
    EXPECT_TRUE(group->popoverViewController());
    EXPECT_TRUE(shownScreen());
    // The host's bar stays usable while the modes are shown.
    const auto passthrough = group->popoverControllerRequiresPassthroughViews(nullptr);
    ASSERT_TRUE(passthrough);
    EXPECT_EQ(passthrough->size(), host->bar->items().size());
    group->disapearAnimated(false);
    // 4x6 on 300 x 200: 114.3 x 171.4, centred.
    expectPhotoArea(info->selectedPhotoArea(), QRectF(0.3095, 0.0714, 0.381, 0.8571));
    EXPECT_EQ(screens(), QStringList({ "/edit/crop", "/edit/crop/4x6" }));
}
