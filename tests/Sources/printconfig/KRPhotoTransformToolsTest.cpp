/*
 * Exercises the move, crop, rotate and resize tools, the toolbar that offers them, and the phone
 * editor that ties them to a photo preview. A chosen tool changes a print info or asks its
 * delegate for an edit mode; the editor translates that mode for the preview and hands over the
 * edited placement when it is done. Two recorders make this visible: the host logs modes and
 * previews for tools tested alone, and a substitute preview view records what the editor sends it.
 * Time-dependent steps run on a clock the tests advance themselves.
 */
#include "PhotoToolsFixture.h"

#include "Sources/printconfig/KRBarButtonItemsHolder.h"
#include "Sources/printconfig/KRCropView.h"
#include "Sources/printconfig/KRPhotoCropViewController.h"
#include "Sources/printconfig/KRPhotoEditToolBarController.h"
#include "Sources/printconfig/KRPrintConfigurationMoveController.h"
#include "Sources/printconfig/KRPrintConfigurationNumberOfCopiesViewController.h"
#include "Sources/printconfig/KRPrintConfigurationNumberOfImagesController.h"
#include "Sources/printconfig/KRPrintConfigurationOptions.h"
#include "Sources/printconfig/KRPrintConfigurationPhotoAdjustController.h"
#include "Sources/printconfig/KRPrintConfigurationResizeController.h"
#include "Sources/printconfig/KRPrintConfigurationTransformPhotoAdjustController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "Sources/printconfig/KRiPhonePhotoEditViewController.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

using namespace phototoolstest;

namespace {

// The content preview's photo view as the editor sees it: it records what it is told.
class RecordingEditPreview : public platform::ui::View, public KRPhotoEditPreviewView
{
public:
    platform::ui::View *view() override { return this; }
    void setDelegate(KRPhotoEditPreviewViewDelegate *d) override { delegate = d; }
    void setAnimationEnabled(bool enabled) override { animations << enabled; }
    // Tests swap this image for a null one to make the editor believe that no photo is shown.
    QImage previewImage() const override { return image; }
    int editMode() const override { return mode; }
    void setEditMode(int m) override { mode = m; }
    QTransform viewTransform() const override { return transform; }
    double viewScaleFactor() const override { return scaleFactor; }
    // Adopts the transform, so that a later viewTransform() answers with the print info's
    // placement. The overload with a factor only logs.
    void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &info) override
    {
        updates << QStringLiteral("update");
        transform = info->transform();
    }
    // The factor and content mode go into the log text because the print info can change after the
    // call.
    void updateWithPrintInfo(const std::shared_ptr<GBPrintInfo> &info, double factor) override
    {
        updates << QStringLiteral("update %1 content %2").arg(factor).arg(info->contentMode());
    }

    KRPhotoEditPreviewViewDelegate *delegate = nullptr;
    QList<bool> animations;
    QImage image;
    // -1 is not a mode the tests expect, so it shows that none has been sent yet.
    int mode = -1;
    QTransform transform;
    double scaleFactor = 1;
    QStringList updates;
};

// Replaces the maker the editor uses to create its preview, so that an editor built during a test
// gets a recording view. The maker is shared by the whole program, hence the saving and restoring
// around each test.
class KRPhotoTransformToolsTest : public PhotoToolsTest
{
protected:
    void SetUp() override
    {
        PhotoToolsTest::SetUp();
        savedMaker = KRPhotoEditPreviewView::maker();
        KRPhotoEditPreviewView::maker()
            = [this](const QImage &image, const QSizeF &, const std::shared_ptr<GBPrintInfo> &, const QSizeF &) {
                  // The editor receives the new view through the return value; preview merely
                  // points at the latest one and must not be used once the view tree that holds it
                  // is gone.
                  auto *made = new RecordingEditPreview();
                  made->image = image;
                  preview = made;
                  return made;
              };
    }
    void TearDown() override
    {
        // The navigation stack goes first, while the window and host of the base fixture still
        // exist. The maker has to be restored too, as the replacement captures this fixture.
        navigation.reset();
        KRPhotoEditPreviewView::maker() = savedMaker;
        PhotoToolsTest::TearDown();
    }
    // Goes through the bar's delegate call, the same path as a tap, so the group's own handling of
    // the selection is included.
    static void choose(KRPrintConfigurationGroupController &group, int index)
    {
        group.tabBarDidSelectItem(group.toolbar(), group.toolbar()->items().at(index));
    }
    static QStringList titles(KRTabBar *bar)
    {
        QStringList found;
        // The cast is unchecked: it relies on the bars under test holding only items derived from
        // KRPrintSettingTabBarItemBase.
        for (KRTabBarItem *item : bar->items())
            found << static_cast<KRPrintSettingTabBarItemBase *>(item)->titleLabel()->text();
        return found;
    }
    // The editor pushed on a navigation stack in the window.
    KRiPhonePhotoEditViewController *showEditor(const std::shared_ptr<GBPrintInfo> &info)
    {
        auto start = std::make_shared<platform::ui::ViewController>();
        navigation = std::make_shared<platform::ui::NavigationController>(start);
        // The stack needs a window before the push, since the tests read frames that come from the
        // laid out view. A start screen lies underneath so that the editor can be popped.
        window->setRootViewController(navigation);
        editor = std::make_shared<KRiPhonePhotoEditViewController>(
            samplePhoto(300, 200), samplePhoto(3000, 2000), info, QSizeF(300, 300));
        navigation->pushViewController(editor, false);
        settle();
        return editor.get();
    }

    KRPhotoEditPreviewView::Maker savedMaker;
    RecordingEditPreview *preview = nullptr;
    std::shared_ptr<platform::ui::NavigationController> navigation;
    // Shares ownership of the editor, so the raw pointer from showEditor() stays valid after a
    // pop, until the next call replaces it.
    std::shared_ptr<KRiPhonePhotoEditViewController> editor;
};

} // namespace

TEST_F(KRPhotoTransformToolsTest, StepsAreRelativeAndUndoEachOther)
{
    host->image = samplePhoto(30, 20);
    auto info = photoPrintInfo();
    // Scale and offset make the start differ from the identity, so a step that replaced the
    // transform instead of adding to it would be noticed.
    const QTransform start = QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(10, 20);
    info->setTransform(start);
    host->followsPrintInfo = info;
    auto rotate = KRPrintConfigurationController::create<KRPrintConfigurationRotateController>(info);
    attach(rotate);
    rotate->update();
    ASSERT_EQ(titles(rotate->toolbar()),
        QStringList({ platform::localizedString("cLeft"), platform::localizedString("cRight"),
            platform::localizedString("cFlipH"), platform::localizedString("cFlipV") }));
    struct Case
    {
        const char *name;
        QList<int> steps;
        QTransform expected;
    };
    // The numbers are tab positions: left, right, horizontal flip, vertical flip. A step is
    // applied after the existing transform, so one turn right also moves the offset: (10, 20)
    // becomes (-20, 10).
    const QList<Case> cases {
        { "left then right", { 0, 1 }, start },
        { "flip twice", { 2, 2 }, start },
        { "flip vertically twice", { 3, 3 }, start },
        { "four times left", { 0, 0, 0, 0 }, start },
        { "one turn right", { 1 }, start * QTransform().rotate(90) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one controller and print info, so both values are reset. Starting from
        // content mode 0 shows that the 2 expected below was written by the steps.
        info->setTransform(start);
        info->setContentMode(0);
        for (int step : c.steps) {
            choose(*rotate, step);
            // The step lets go of its selection a moment later, so it can be chosen again.
            EXPECT_TRUE(rotate->currentController());
            // The deselection hangs on a timer. Without moving the clock the tool would still be
            // current, and a repeated step such as the second flip could not be told from a
            // selection already made.
            clock.advance(std::chrono::milliseconds(100));
            EXPECT_FALSE(rotate->currentController());
        }
        // A tolerant comparison, since several multiplied matrices may differ from the expected
        // one in the last digits.
        EXPECT_TRUE(qFuzzyCompare(info->transform(), c.expected));
        EXPECT_EQ(info->contentMode(), 2u);
        EXPECT_EQ(host->previewed, info);
    }
    // Only the start of the log is compared: the first row gives Left and Right, the second begins
    // with Flip-H.
    EXPECT_EQ(screens().mid(0, 3), QStringList({ "/edit/rotate/Left", "/edit/rotate/Right", "/edit/rotate/Flip-H" }));
    // A turn of 45 degrees is no quarter turn, so it has no name and gives an empty string.
    EXPECT_EQ(
        KRPrintConfigurationTransformPhotoAdjustController::GANRotationStringForTransform(QTransform().rotate(45)),
        QString());
}

TEST_F(KRPhotoTransformToolsTest, TabletStepsShowAnAdjustedCopy)
{
    useTablet();
    host->image = samplePhoto(30, 20);
    host->transform = QTransform::fromTranslate(3, 4);
    auto info = photoPrintInfo();
    auto adjust = KRPrintConfigurationController::create<KRPrintConfigurationPhotoAdjustController>(info);
    attach(adjust);
    adjust->update();
    adjust->appearAnimated(false);
    choose(*adjust, 3);
    ASSERT_TRUE(host->previewed);
    // On the tablet the step goes into a copy: the host previews its own transform with the flip
    // added, while the original print info keeps the identity.
    EXPECT_NE(host->previewed, info);
    EXPECT_EQ(host->previewed->transform(), QTransform::fromTranslate(3, 4) * QTransform::fromScale(1, -1));
    EXPECT_EQ(info->transform(), QTransform());
    auto *item = static_cast<KRPrintSettingTabBarItemBase *>(adjust->toolbar()->items().at(0));
    EXPECT_EQ(item->titleLabel()->numberOfLines(), 2);
    EXPECT_EQ(screens(), QStringList({ "/preview/rotate", "/preview/rotate/Flip-V" }));
    adjust->disapearAnimated(false);
}

TEST_F(KRPhotoTransformToolsTest, ToolsOfferedByImagesPerSheet)
{
    host->image = samplePhoto(30, 20);
    struct Case
    {
        quint64 images;
        QStringList tools;
        bool tabletAdjust;
    };
    // With more than one image per sheet only rotating is left, and the tablet's adjust group is
    // not offered at all.
    const QList<Case> cases {
        { 1, { "cMove", "cCrop", "cRotate", "cResize" }, true },
        { 2, { "cRotate" }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.images);
        auto info = photoPrintInfo(c.images);
        auto toolbar = KRPrintConfigurationController::create<KRPhotoEditToolBarController>(info);
        attach(toolbar);
        toolbar->update();
        QStringList expected;
        for (const QString &key : c.tools)
            expected << platform::localizedString(key);
        EXPECT_EQ(titles(toolbar->toolbar()), expected);
        auto adjust = KRPrintConfigurationController::create<KRPrintConfigurationPhotoAdjustController>(info);
        attach(adjust);
        EXPECT_EQ(adjust->isAvailable(), c.tabletAdjust);
        toolbar->disapearAnimated(false);
    }
}

TEST_F(KRPhotoTransformToolsTest, ToolbarItemsShareTheWidth)
{
    host->image = samplePhoto(30, 20);
    auto info = photoPrintInfo();
    auto toolbar = KRPrintConfigurationController::create<KRPhotoEditToolBarController>(info);
    attach(toolbar);
    const auto all = toolbar->configurationControllers();
    // The widths are a bar of 320 divided by the number of tools and rounded to whole units: 320 /
    // 3 = 106.7 becomes 107.
    for (const auto &[count, width] : QList<std::pair<int, double>> { { 4, 80 }, { 3, 107 }, { 2, 160 }, { 1, 320 } }) {
        SCOPED_TRACE(count);
        toolbar->setConfigurationControllers(all.mid(0, count));
        toolbar->update();
        for (const auto &tool : toolbar->configurationControllers())
            EXPECT_EQ(tool->tabBarItem()->width(), width);
    }
    toolbar->disapearAnimated(false);
}

TEST_F(KRPhotoTransformToolsTest, ToolbarOpensInMoveAndSendsEditModes)
{
    host->image = samplePhoto(30, 20);
    auto info = photoPrintInfo();
    auto toolbar = KRPrintConfigurationController::create<KRPhotoEditToolBarController>(info);
    attach(toolbar);
    toolbar->update();
    // The repeated update must not open the move tool again; otherwise the log below would hold
    // one more "mode 1".
    toolbar->update();
    // Move once on the first update; again without a 0 between when chosen again.
    choose(*toolbar, 0);
    // Resize opens with manual chosen; rotate opens with nothing chosen.
    choose(*toolbar, 3);
    choose(*toolbar, 2);
    EXPECT_FALSE(std::static_pointer_cast<KRPrintConfigurationGroupController>(toolbar->currentController())
                     ->currentController());
    // In order: opening move, choosing it again, leaving it (0), resize with manual (3), and
    // leaving that for rotate (0). Rotate adds no mode of its own as long as nothing in it is
    // chosen.
    EXPECT_EQ(host->log, QStringList({ "mode 1", "mode 1", "mode 0", "mode 3", "mode 0" }));
    EXPECT_EQ(screens(), QStringList({ "/edit/move", "/edit/move", "/edit/resize/Manual", "/edit/rotate" }));

    const auto resize
        = std::static_pointer_cast<KRPrintConfigurationResizeController>(toolbar->configurationControllers()[3]);
    host->log.clear();
    // Rotate is the current tool by now. Resize modes that appear outside the current selection
    // must not change the host's edit mode, although the same calls do send modes when the host is
    // their direct delegate.
    for (int index : { 1, 2 })
        resize->configurationControllers()[index]->appearAnimated(false);
    EXPECT_EQ(host->log, QStringList());
    toolbar->disapearAnimated(false);
}

TEST_F(KRPhotoTransformToolsTest, ResizeModesAndTheirEditModes)
{
    auto info = photoPrintInfo();
    auto resize = KRPrintConfigurationController::create<KRPrintConfigurationResizeController>(info);
    QStringList modes;
    for (const auto &child : resize->configurationControllers()) {
        // With the host as direct delegate, the modes report without the resize group in between,
        // which would otherwise filter what comes from a child that is not current.
        child->setDelegate(host.get());
        child->appearAnimated(false);
        child->disapearAnimated(false);
        modes << static_cast<KRPrintSettingTabBarItemBase *>(child->tabBarItem())->titleLabel()->text();
    }
    EXPECT_EQ(modes,
        QStringList({ platform::localizedString("cManual"), platform::localizedString("cOriginalSize"),
            platform::localizedString("cFitToPage") }));
    // The entries come in pairs: a mode asks for its own number when it appears and for 0 when it
    // disappears.
    EXPECT_EQ(host->log, QStringList({ "mode 3", "mode 0", "mode 4", "mode 0", "mode 2", "mode 0" }));
    EXPECT_EQ(
        screens(), QStringList({ "/edit/resize/Manual", "/edit/resize/Original-size", "/edit/resize/Fit-to-page" }));
}

TEST_F(KRPhotoTransformToolsTest, EditorMapsToolModesOntoThePreview)
{
    KRiPhonePhotoEditViewController *screen = showEditor(photoPrintInfo());
    ASSERT_TRUE(preview);
    struct Case
    {
        qint64 tool;
        int previewMode;
        bool touchesBefore;
        bool touchesAfter;
    };
    // Tool modes and preview modes are numbered differently, for example 2 becomes 8 and 3 becomes
    // 2. Mode 0 switches touches off, 1 and 3 switch them on, and 2 and 4 leave them as they were,
    // which is why those two appear with both starting states.
    const QList<Case> cases {
        { 0, 0, true, false },
        { 1, 1, false, true },
        { 2, 8, false, false },
        { 2, 8, true, true },
        { 3, 2, false, true },
        { 4, 4, true, true },
        { 4, 4, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        preview->setUserInteractionEnabled(c.touchesBefore);
        screen->printConfigurationControllerRequiresEditMode(nullptr, c.tool);
        EXPECT_EQ(preview->mode, c.previewMode);
        EXPECT_EQ(preview->isUserInteractionEnabled(), c.touchesAfter);
    }
}

TEST_F(KRPhotoTransformToolsTest, EditorLaysOutAndRestoresThePlacementOnceLoaded)
{
    auto info = photoPrintInfo();
    info->setContentMode(1);
    KRiPhonePhotoEditViewController *screen = showEditor(info);
    ASSERT_TRUE(preview);
    // Animation is off while the preview is first set up and on again afterwards, so the initial
    // placement does not move visibly.
    EXPECT_EQ(preview->animations, QList<bool>({ false, true }));
    EXPECT_EQ(screen->originalContentMode(), 1u);
    const QRectF bounds = screen->view()->bounds();
    // The bar takes the lowest 49 units over the full width, and the preview gets the height that
    // remains.
    EXPECT_EQ(screen->editingToolbar()->frame(), QRectF(0, bounds.height() - 49, bounds.width(), 49));
    EXPECT_EQ(preview->frame(), QRectF(0, 0, bounds.width(), bounds.height() - 49));
    // The toolbar opened the move tool.
    EXPECT_EQ(preview->mode, 1);

    screen->setOriginalViewScaleFactor(2.5);
    // The content mode is changed after the editor remembered the original 1, so the restored
    // value cannot simply be the current one.
    screen->printInfo()->setContentMode(0);
    screen->imageLoadingDidComplete(preview);
    // A second completion must not restore again, as that would overwrite placement changes made
    // since the first one.
    screen->imageLoadingDidComplete(preview);
    EXPECT_EQ(preview->updates, QStringList({ "update 2.5 content 1" }));
    EXPECT_EQ(screen->printInfo()->contentMode(), 1u);

    // Without a photo the bar is hidden and the preview takes the whole view.
    preview->image = QImage();
    screen->layoutViews();
    EXPECT_TRUE(screen->editingToolbar()->isHidden());
    EXPECT_EQ(preview->frame(), bounds);
}

TEST_F(KRPhotoTransformToolsTest, DoneHandsAnEditedCopyAndBackDropsTheEdits)
{
    auto info = photoPrintInfo();
    const QTransform before = info->transform();
    KRiPhonePhotoEditViewController *screen = showEditor(info);
    ASSERT_TRUE(preview);
    EXPECT_NE(screen->printInfo(), info);
    // Stands for gestures in the preview: the editor has to read transform and scale back from the
    // view when it finishes, because nothing else tells it of them.
    preview->transform = QTransform::fromTranslate(40, 50) * QTransform().rotate(90);
    preview->scaleFactor = 0.75;
    std::shared_ptr<GBPrintInfo> handed;
    double factor = 0;
    screen->setCompletionHandler([&](const std::shared_ptr<GBPrintInfo> &edited, double scale) {
        // The caller's print info is untouched until then.
        EXPECT_EQ(info->transform(), before);
        handed = edited;
        factor = scale;
    });
    screen->done();
    settle();
    ASSERT_TRUE(handed);
    EXPECT_NE(handed, info);
    EXPECT_EQ(handed->transform(), preview->transform);
    EXPECT_EQ(factor, 0.75);
    // Finishing also pops the editor, which leaves just the start screen on the stack.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Edits made before leaving by the back button stay in the editor's copy.
    bool called = false;
    KRiPhonePhotoEditViewController *second = showEditor(info);
    second->setCompletionHandler([&](const std::shared_ptr<GBPrintInfo> &, double) { called = true; });
    // Changes the editor's copy directly; popping without done() then has to leave the caller's
    // print info as it was and the handler uncalled.
    second->printInfo()->setTransform(QTransform().rotate(90));
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(info->transform(), before);
}

TEST_F(KRPhotoTransformToolsTest, EditorWithoutAPreviewOffersNoTool)
{
    // An empty maker is a supported state: the editor then has no preview, and its bar is hidden
    // and without items. TearDown() puts the saved maker back.
    KRPhotoEditPreviewView::maker() = nullptr;
    KRiPhonePhotoEditViewController *screen = showEditor(photoPrintInfo());
    EXPECT_FALSE(screen->previewView());
    EXPECT_TRUE(screen->editingToolbar()->isHidden());
    EXPECT_TRUE(screen->editingToolbar()->items().empty());
    bool called = false;
    screen->setCompletionHandler([&](const std::shared_ptr<GBPrintInfo> &, double) { called = true; });
    // Without a preview there is nothing to read back, yet the caller still gets its completion,
    // and here before any settle().
    screen->done();
    EXPECT_TRUE(called);
}

TEST_F(KRPhotoTransformToolsTest, ImagesPerSheetItemWritesPassesOnAndCloses)
{
    useTablet();
    host->image = samplePhoto(30, 20);
    struct Case
    {
        const char *category;
        quint64 options;
        bool image;
        bool offered;
    };
    // Three things must hold together: the photo category, the ImagesPerSheet option and a preview
    // image. Each refused row lacks exactly one of them.
    const QList<Case> cases {
        { "photo", KRPrintConfigurationOptions::ImagesPerSheet, true, true },
        { "photo", 1, true, false },
        { "everyday", KRPrintConfigurationOptions::ImagesPerSheet, true, false },
        { "photo", KRPrintConfigurationOptions::ImagesPerSheet, false, false },
    };
    for (const Case &c : cases) {
        auto node = KRPrintConfigurationController::create<KRPrintConfigurationNumberOfImagesController>(
            GBPrintInfo::defaultPrintInfoForPresetCategory(QLatin1String(c.category)));
        attach(node);
        node->setConfigurationOptions(c.options);
        host->image = c.image ? std::optional<QImage>(samplePhoto(30, 20)) : std::nullopt;
        EXPECT_EQ(node->isAvailable(), c.offered) << c.category << " " << c.options << " " << c.image;
    }

    auto info = photoPrintInfo(4);
    auto node = KRPrintConfigurationController::create<KRPrintConfigurationNumberOfImagesController>(info);
    attach(node);
    node->update();
    EXPECT_EQ(static_cast<KRNumberOfImagesPrintSettingTabBarItem *>(node->tabBarItem())->numberOfImages(), 4u);
    EXPECT_FALSE(node->shouldShowDoneButton());
    node->appearAnimated(false);
    ASSERT_TRUE(node->popoverViewController());
    KRPrintConfigurationNumberOfImagesViewController *list = node->popoverViewController()->numberOfImagesController();
    EXPECT_EQ(list->numberOfImages(), 4u);
    // Reports a change from 4 to 1 as the list would. The node stores the new count, updates its
    // tab item and then notifies the host.
    node->settingsChangeNotifierDidChangeSetting(list, QStringLiteral("numberOfImages"), 4, 1);
    EXPECT_EQ(info->numberOfImages(), 1u);
    EXPECT_EQ(static_cast<KRNumberOfImagesPrintSettingTabBarItem *>(node->tabBarItem())->numberOfImages(), 1u);
    // The order matters: the preview is requested first, and closing is only asked for. The
    // popover goes away when the node is told to disappear, as done next.
    EXPECT_EQ(host->log, QStringList({ "preview", "wants disappear" }));
    node->disapearAnimated(false);
    EXPECT_FALSE(node->popoverViewController());
}

TEST_F(KRPhotoTransformToolsTest, BarButtonItemsHolderPlacesItemsInARow)
{
    // Items whose views fit their images.
    const auto fixed = [](int w, int h) {
        auto *face = new platform::ui::ImageView();
        face->setImage(samplePhoto(w, h));
        return std::make_shared<platform::ui::BarButtonItem>(face);
    };
    auto inner = KRBarButtonItemsHolder::holderWithButtonItems({ fixed(10, 10), fixed(20, 30) });
    // Items stand 19 apart and the tallest sets the height: 10 + 19 + 20 = 49 by 30. A new holder
    // already has this size without sizeToFit().
    EXPECT_EQ(inner->customView()->frame().size(), QSizeF(10 + 19 + 20, 30));
    auto outer = KRBarButtonItemsHolder::holderWithButtonItems({ fixed(40, 20), inner });
    outer->setContentInsets(QMarginsF(5, 3, 5, 3));
    // Insets set after creation count only once the size is computed again; the nested holder
    // takes part as a single item of 49 x 30.
    outer->sizeToFit();
    EXPECT_EQ(outer->customView()->frame().size(), QSizeF(5 + 40 + 19 + 49 + 5, 3 + 30 + 3));
    // Left to right from the left inset, each centred on the row.
    EXPECT_EQ(outer->barButtonItems()[0]->customView()->frame(), QRectF(5, 8, 40, 20));
    // The second item starts at 5 + 40 + 19 = 64. It fills the row height of 30 and so sits at the
    // top inset of 3, while the 20 high item above is moved down by 5 more, to 8.
    EXPECT_EQ(outer->barButtonItems()[1]->customView()->frame(), QRectF(64, 3, 49, 30));
}

TEST_F(KRPhotoTransformToolsTest, EditorOutlivesItsViewHierarchy)
{
    auto editorScreen = std::make_shared<KRiPhonePhotoEditViewController>(
        samplePhoto(30, 20), samplePhoto(300, 200), photoPrintInfo(), QSizeF(300, 300));
    ASSERT_TRUE(editorScreen->previewView());
    auto *holder = new platform::ui::View(window->bounds());
    holder->addSubview(editorScreen->view());
    // The views go first, as when the window closes before the screen is released.
    delete holder;
    EXPECT_FALSE(editorScreen->previewView());
    // Tools may still send a mode at this point, so the call has to do without a preview, and the
    // transform falls back to the identity.
    editorScreen->printConfigurationControllerRequiresEditMode(nullptr, 1);
    EXPECT_EQ(editorScreen->previewTransform(), QTransform());
    // Releasing the editor now checks that its destruction does not touch the views deleted before
    // it.
    editorScreen.reset();
}

TEST_F(KRPhotoTransformToolsTest, EditorCropsInPlaceOfThePreviewAndKeepsTheAreaOnTheNextTool)
{
    KRiPhonePhotoEditViewController *screen = showEditor(photoPrintInfo());
    ASSERT_TRUE(preview);
    KRPrintConfigurationTabBar *bar = screen->editingToolbar();
    ASSERT_EQ(titles(bar).value(1), platform::localizedString("cCrop"));
    bar->selectItemAtIndex(1);
    settle();
    // The crop opens on its first mode, the free crop, in the preview's place.
    auto *crop = dynamic_cast<KRPhotoCropViewController *>(screen->detailsViewController());
    ASSERT_TRUE(crop);
    EXPECT_TRUE(preview->isHidden());
    EXPECT_EQ(crop->view()->superview(), screen->view());
    EXPECT_EQ(crop->view()->frame(), preview->frame());
    EXPECT_EQ(crop->cropMode(), 0);
    // Margins of 0.1 on the left and 0.2 on the right leave 1 - 0.1 - 0.2 = 0.7 of the width,
    // starting at 0.1.
    crop->cropView()->setCropEdge(QMarginsF(0.1, 0, 0.2, 0));

    // Another tool closes the crop: its area goes into the editor's print info and the preview shows again.
    preview->updates.clear();
    bar->selectItemAtIndex(0);
    settle();
    EXPECT_FALSE(screen->detailsViewController());
    EXPECT_FALSE(preview->isHidden());
    const QRectF area = screen->printInfo()->selectedPhotoArea();
    EXPECT_NEAR(area.x(), 0.1, 1e-6);
    EXPECT_NEAR(area.width(), 0.7, 1e-6);
    EXPECT_EQ(preview->updates, QStringList({ "update" }));
    // The move tool's mode reaches the preview after the crop has closed, so the editor is ready
    // for moving straight away.
    EXPECT_EQ(preview->mode, 1);
}
