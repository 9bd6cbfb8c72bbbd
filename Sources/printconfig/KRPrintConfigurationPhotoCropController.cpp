/*
 * Registers the crop group with the root controller and builds one crop controller per mode as its
 * sub-tabs. On the base group each mode works on its own copy of the print info, so a crop reaches
 * the group's print info when the group closes. That closing step reads the area, stores it with
 * the preview transform, and then asks for a new preview. The phone variant reuses the base setup,
 * then swaps in its own icons and a shorter list of modes that share the group's print info.
 */
#include "KRPrintConfigurationPhotoCropController.h"

#include "KRPrintConfigurationCropController.h"
#include "KRPrintConfigurationRootController.h"
#include "KRPrintConfigurationTabBar.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The bool exists so that the lambda runs during static initialisation. The maker has to be in its
// slot before the root's setup() reads it, or the root leaves the crop tool out.
const bool krPhotoCropRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().photoCrop = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationController::create<KRPrintConfigurationPhotoCropController>(printInfo);
    };
    return true;
}();

// Does nothing when the item is null or not a KRPrintSettingTabBarItemBase, because qobject_cast
// then gives null.
void setPhotoCropItemImages(KRPrintConfigurationTabBarItem *item, const char *image, const char *highlighted)
{
    if (auto *setting = qobject_cast<KRPrintSettingTabBarItemBase *>(item)) {
        setting->imageView()->setImage(platform::NamedImageCache::imageNamed(QLatin1String(image)));
        setting->imageView()->setHighlightedImage(platform::NamedImageCache::imageNamed(QLatin1String(highlighted)));
    }
}

} // namespace

bool KRPrintConfigurationPhotoCropController::isAvailable() const
{
    // The print info is tested for null before its image count is read.
    return presetCategory() == QLatin1String("photo") && !previewImage().isNull() && printInfo()
        && printInfo()->numberOfImages() == 1;
}

void KRPrintConfigurationPhotoCropController::setup()
{
    KRPrintConfigurationGroupController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QStringLiteral("cCrop")));
    setTabBarItem(item);
    setPhotoCropItemImages(item, "header-setting-icon-crop", "header-setting-icon-crop-active");
    QList<KRPrintConfigurationController::Ptr> modes;
    // The order here is the order of the sub-tabs. A null print info is passed on as null instead
    // of being copied.
    for (int mode : { 0, 1, 5, 4, 3 })
        modes << KRPrintConfigurationCropController::create(printInfo() ? printInfo()->copyPrintInfo() : nullptr, mode);
    setConfigurationControllers(modes);
}

void KRPrintConfigurationPhotoCropController::appearAnimated(bool animated)
{
    KRPrintConfigurationGroupController::appearAnimated(animated);
    KRGATracker::trackScreen(MPUIBuilder::isTablet() ? QStringLiteral("/preview/crop") : QStringLiteral("/edit/crop"));
}

void KRPrintConfigurationPhotoCropController::disapearAnimated(bool animated)
{
    // The area is read while the sub-tab's screen is still shown.
    if (const auto current = std::dynamic_pointer_cast<KRPrintConfigurationCropController>(currentController());
        current && printInfo()) {
        // Area and transform are both stored before the notification, so the new preview is
        // requested with the complete crop.
        printInfo()->setSelectedPhotoArea(current->selectedPhotoArea());
        // Without a data source or a preview transform the identity is stored, which replaces a
        // transform kept from an earlier crop.
        printInfo()->setTransform(
            dataSource() ? dataSource()->previewTransform().value_or(QTransform()) : QTransform());
        notifyDelegteRequiresPreviewForPrintInfo(printInfo());
    }
    KRPrintConfigurationGroupController::disapearAnimated(animated);
    // Comes last because the block above needs the current sub-tab to read its area.
    setCurrentController(nullptr);
}

void KRiPhonePrintConfigurationPhotoCropController::setup()
{
    // The base setup creates the tab bar item, so it must run before the images are replaced. Its
    // five modes are replaced below.
    KRPrintConfigurationPhotoCropController::setup();
    setPhotoCropItemImages(tabBarItem(), "IconTool_Crop_Nrml", "IconTool_Crop_Prsd");
    QList<KRPrintConfigurationController::Ptr> modes;
    // Mode 1 is left out, and 4 comes before 5. No copies are made, so the four modes see each
    // other's changes to the print info.
    for (int mode : { 0, 4, 5, 3 })
        modes << KRPrintConfigurationCropController::create(printInfo(), mode);
    setConfigurationControllers(modes);
}

void KRiPhonePrintConfigurationPhotoCropController::hintControllerDidDismiss(KRHintController *)
{
    // The crop stays open; only the bar's item widths are limited again.
    toolbar()->setShouldConstrainMaxItemWidth(true);
}

std::optional<std::vector<platform::ui::View *>>
KRiPhonePrintConfigurationPhotoCropController::popoverControllerRequiresPassthroughViews(
    KRPrintConfigurationPopoverController *)
{
    // Touches on the shown tab bar's items leave the mode popover open. Without a bar the list is
    // empty, which adds nothing, just like nullopt.
    std::vector<platform::ui::View *> views;
    if (appearance() && appearance()->tabBar())
        for (KRTabBarItem *item : appearance()->tabBar()->items())
            views.push_back(item);
    return views;
}
