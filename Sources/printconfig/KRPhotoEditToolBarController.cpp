/*
 * Builds the photo editor's bar and switches between its tools. setup() dresses the bar and
 * creates the four tool controllers, update() shares the width among the offered ones, and
 * tabBarDidSelectItem() closes the old tool and opens the chosen one. The autoselect flag set in
 * the constructor is handed to three of the tools in setup() and cleared by the first update()
 * that finds items in the bar, so setup() has to run before that update().
 */
#include "KRPhotoEditToolBarController.h"

#include "KRCropGeometry.h"
#include "KRPrintConfigurationMoveController.h"
#include "KRPrintConfigurationPhotoAdjustController.h"
#include "KRPrintConfigurationPhotoCropController.h"
#include "KRPrintConfigurationResizeController.h"
#include "KRPrintConfigurationTabBar.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

KRPhotoEditToolBarController::KRPhotoEditToolBarController(const std::shared_ptr<GBPrintInfo> &printInfo)
    : KRPrintConfigurationGroupController(printInfo)
{
    // The editor opens in its first tool.
    setShouldAutoselectFirstItem(true);
}

void KRPhotoEditToolBarController::setup()
{
    KRPrintConfigurationGroupController::setup();
    KRPrintConfigurationTabBar *bar = toolbar();
    bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bar->setContentInsets(QMarginsF(20, 0, 20, -4));
    // A missing image gives empty caps. Otherwise the caps leave one point each way to stretch: an
    // image of 100 × 47 points gets top 23, right 99 and bottom 47 - 24 = 23. The lower limit of 0
    // keeps a cap from going negative when the image is less than 24 points high.
    const QImage background = platform::NamedImageCache::imageNamed(QStringLiteral("navigation-bar-bottom"));
    // Stretched below a top cap of 23.
    const QMarginsF caps = background.isNull()
        ? QMarginsF()
        : QMarginsF(0, 23, std::max(0.0, background.deviceIndependentSize().width() - 1),
            std::max(0.0, background.deviceIndependentSize().height() - 24));
    auto *backgroundView = new ImageView(platform::ResizableImage { background, caps });
    backgroundView->setFrame(bar->bounds());
    backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts the background behind the bar's other subviews, so it does not cover the items.
    bar->insertSubview(backgroundView, 0);
    bar->setBackgroundColor(QColor::fromRgbF(250 / 255.0f, 250 / 255.0f, 250 / 255.0f, 1));
    // Lets a tap on the selected item reach tabBarDidSelectItem() again, which then reopens the
    // current tool.
    bar->setCanReselectItem(true);

    const bool autoselect = shouldAutoselectFirstItem();
    auto move = create<KRPrintConfigurationMoveController>(printInfo());
    auto crop = create<KRiPhonePrintConfigurationPhotoCropController>(printInfo());
    auto rotate = create<KRPrintConfigurationRotateController>(printInfo());
    auto resize = create<KRPrintConfigurationResizeController>(printInfo());
    move->setShouldAutoselectFirstItem(autoselect);
    crop->setShouldAutoselectFirstItem(autoselect);
    resize->setShouldAutoselectFirstItem(autoselect);
    setConfigurationControllers({ move, crop, rotate, resize });
}

void KRPhotoEditToolBarController::update()
{
    const auto offered = availableConfiqurationControllers();
    // With nothing offered there is no width to share, and the division by the count is skipped.
    // Four offered tools get 320 / 4 = 80 points each; three get 106.67 before roundPoint().
    if (!offered.isEmpty()) {
        const double width = KRCropGeometry::roundPoint(320.0 / offered.size());
        for (const auto &controller : offered)
            if (KRPrintConfigurationTabBarItem *item = controller->tabBarItem())
                item->setWidth(width);
    }
    KRPrintConfigurationGroupController::update();
    if (shouldAutoselectFirstItem() && !toolbar()->items().empty()) {
        // Cleared before selecting, so an update() set off by the selection does not select again.
        // While the bar is empty the flag stays set and a later update() tries once more.
        setShouldAutoselectFirstItem(false);
        toolbar()->selectItemAtIndex(0);
    }
}

void KRPhotoEditToolBarController::tabBarDidSelectItem(KRTabBar *tabBar, KRTabBarItem *item)
{
    const int index = childIndexForItem(tabBar, item);
    const auto offered = availableConfiqurationControllers();
    // An index outside the offered tools leaves the current tool in place, and the code below
    // still shows it.
    if (index >= 0 && index < offered.size()) {
        const KRPrintConfigurationController::Ptr chosen = offered[index];
        // Choosing the current tool again skips the closing step and goes straight to
        // appearAnimated(). For a different tool the old one closes first, without animation,
        // while it is still the current controller.
        if (chosen != currentController()) {
            if (const auto current = currentController())
                current->disapearAnimated(false);
            setCurrentController(chosen);
        }
    }
    if (const auto current = currentController())
        current->appearAnimated(true);
}
