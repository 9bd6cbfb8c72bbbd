/*
 * Sets up two groups of photo transform steps that share their item builder and their step factory
 * but differ in the print info they work on. The photo adjust group hands its steps copies, while
 * the rotate group hands them its own print info, so changes there take effect on it directly.
 * Only the photo adjust group is registered with the root controller here.
 */
#include "KRPrintConfigurationPhotoAdjustController.h"

#include "KRPrintConfigurationRootController.h"
#include "KRPrintConfigurationTransformPhotoAdjustController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Filled during static initialization, so the root can make the group without naming its class.
const bool krPhotoAdjustRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().photoAdjust = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationController::create<KRPrintConfigurationPhotoAdjustController>(printInfo);
    };
    return true;
}();

KRPrintSettingTabBarItemBase *makePhotoAdjustItem(const char *title, const char *image, const char *highlighted)
{
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QLatin1String(title)));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QLatin1String(image)));
    item->imageView()->setHighlightedImage(platform::NamedImageCache::imageNamed(QLatin1String(highlighted)));
    return item;
}

} // namespace

bool KRPrintConfigurationPhotoAdjustController::isAvailable() const
{
    // The print info is checked before its image count is read. A sheet with several images does
    // not offer this group.
    return presetCategory() == QLatin1String("photo") && !previewImage().isNull() && printInfo()
        && printInfo()->numberOfImages() == 1;
}

void KRPrintConfigurationPhotoAdjustController::setup()
{
    KRPrintConfigurationGroupController::setup();
    setTabBarItem(makePhotoAdjustItem("cRotate", "header-setting-icon-adjust", "header-setting-icon-adjust-active"));
    const std::shared_ptr<GBPrintInfo> info = printInfo();
    // Each call of the lambda makes another copy. It captures a local by reference, so it must not
    // be called after setup() has returned.
    const auto steps = KRPrintConfigurationTransformPhotoAdjustController::makeSteps(
        [&info] { return info ? info->copyPrintInfo() : nullptr; }, true);
    // The titles may wrap onto a second line in this group. A step whose item is missing or of
    // another kind is skipped by the cast.
    for (const auto &step : steps)
        if (auto *item = qobject_cast<KRPrintSettingTabBarItemBase *>(step->tabBarItem()))
            item->titleLabel()->setNumberOfLines(2);
    setConfigurationControllers(steps);
}

void KRPrintConfigurationPhotoAdjustController::appearAnimated(bool animated)
{
    KRPrintConfigurationGroupController::appearAnimated(animated);
    KRGATracker::trackScreen(QStringLiteral("/preview/rotate"));
}

bool KRPrintConfigurationRotateController::isAvailable() const
{
    // Unlike the photo adjust group, this one does not look at the number of images, so it is also
    // offered with several on a sheet.
    return presetCategory() == QLatin1String("photo") && !previewImage().isNull();
}

void KRPrintConfigurationRotateController::setup()
{
    KRPrintConfigurationGroupController::setup();
    setTabBarItem(makePhotoAdjustItem("cRotate", "IconTool_Rotate_Nrml", "IconTool_Rotate_Prsd"));
    const std::shared_ptr<GBPrintInfo> info = printInfo();
    // The lambda returns the same pointer at each call, so the steps share one print info and each
    // sees what the others changed.
    setConfigurationControllers(
        KRPrintConfigurationTransformPhotoAdjustController::makeSteps([&info] { return info; }, false));
}

void KRPrintConfigurationRotateController::appearAnimated(bool animated)
{
    // The screen is tracked under an edit path, which keeps it apart from the preview path of the
    // photo adjust group.
    KRPrintConfigurationGroupController::appearAnimated(animated);
    KRGATracker::trackScreen(QStringLiteral("/edit/rotate"));
}
