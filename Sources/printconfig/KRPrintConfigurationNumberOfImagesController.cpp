/*
 * Connects the images-per-sheet number in the print info with a tab bar item and a popover list.
 * The number flows out of the print info into the item's icon in update() and into the list in
 * makePopover(). A choice comes back through settingsChangeNotifierDidChangeSetting(), which
 * writes it to the print info before anyone else is told. The root controller gets at this class
 * only through a maker function stored during static initialization.
 */
#include "KRPrintConfigurationNumberOfImagesController.h"

#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationOptions.h"
#include "KRPrintConfigurationRootController.h"
#include "KRPrintConfigurationTabBar.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The constant exists for the side effect of its initializer, which fills the root's slot before
// the root can ask for this item.
const bool krNumberOfImagesRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().numberOfImages
        = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
              return KRPrintConfigurationController::create<KRPrintConfigurationNumberOfImagesController>(printInfo);
          };
    return true;
}();

} // namespace

bool KRPrintConfigurationNumberOfImagesController::isAvailable() const
{
    // The options value is a bit set, so the item needs the bit 32 in it: 47 offers the item, 15
    // does not.
    return presetCategory() == QLatin1String("photo")
        && (configurationOptions() & KRPrintConfigurationOptions::ImagesPerSheet) && !previewImage().isNull();
}

void KRPrintConfigurationNumberOfImagesController::setup()
{
    KRPrintConfigurationController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRNumberOfImagesPrintSettingTabBarItem>();
    item->titleLabel()->setText(platform::localizedString(QStringLiteral("cPhotos")));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("numberOfCopies-icon")));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("numberOfCopies-icon-active")));
    setTabBarItem(item);
}

void KRPrintConfigurationNumberOfImagesController::update()
{
    KRPrintConfigurationController::update();
    // The cast gives null while there is no item of this kind, so an update before setup() leaves
    // the icon alone. Without a print info the icon shows 1.
    if (auto *item = qobject_cast<KRNumberOfImagesPrintSettingTabBarItem *>(tabBarItem()))
        item->setNumberOfImages(printInfo() ? printInfo()->numberOfImages() : 1);
}

void KRPrintConfigurationNumberOfImagesController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to)
{
    // The setting name is not looked at: whatever value arrives is taken as the number of images.
    if (printInfo())
        printInfo()->setNumberOfImages(to.toULongLong());
    // The order matters: update() reads the number back from the print info, and the delegate's
    // preview request hands on that same object, so the new number must already be in it. Closing
    // comes last.
    update();
    notifyDelegateDidChangeSetting(setting, from, to);
    notifyDelegteRequiresPreviewForPrintInfo(printInfo());
    notifyDelegteWantsDisappear();
}

std::shared_ptr<KRPrintConfigurationPopoverController> KRPrintConfigurationNumberOfImagesController::makePopover() const
{
    auto popover = std::make_shared<KRPrintConfigurationNumberOfImagesPopoverController>();
    // The list starts from the print info's number at the time the popover is made; later changes
    // do not reach it from here.
    if (auto *list = popover->numberOfImagesController())
        list->setNumberOfImages(printInfo() ? printInfo()->numberOfImages() : 1);
    return popover;
}

KRPrintConfigurationNumberListViewController *KRPrintConfigurationNumberOfImagesController::numberList(
    const KRPrintConfigurationPopoverController &popover) const
{
    // The cast is unchecked and relies on the popover being of the class that makePopover()
    // creates.
    return static_cast<const KRPrintConfigurationNumberOfImagesPopoverController &>(popover).numberOfImagesController();
}
