/*
 * Connects the number of copies in the print info with the bar icon and the popover list. Both
 * displays read the count from the print info and show 1 when there is none. A choice in the list
 * goes to the print info first, then to the icon, and finally becomes a request to close.
 */
#include "KRPrintConfigurationNumberOfCopiesController.h"

#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationTabBar.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

bool KRPrintConfigurationNumberOfCopiesController::isAvailable() const
{
    return !isMSVPrinter();
}

void KRPrintConfigurationNumberOfCopiesController::setup()
{
    KRPrintConfigurationController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRNumberOfCopiesPrintSettingTabBarItem>();
    item->titleLabel()->setText(platform::localizedString(QStringLiteral("cCopies")));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("numberOfCopies-icon")));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("numberOfCopies-icon-active")));
    setTabBarItem(item);
}

void KRPrintConfigurationNumberOfCopiesController::update()
{
    KRPrintConfigurationController::update();
    // The cast gives null for a missing item or one of another type, so an update before setup()
    // leaves the icon alone.
    if (auto *item = qobject_cast<KRNumberOfCopiesPrintSettingTabBarItem *>(tabBarItem()))
        item->setNumberOfCopies(printInfo() ? printInfo()->numberOfCopies() : 1);
}

void KRPrintConfigurationNumberOfCopiesController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &, const QVariant &, const QVariant &to)
{
    // Stored before update(), which reads the number back from the print info; in the other order
    // the icon would show the old count.
    if (printInfo())
        printInfo()->setNumberOfCopies(to.toULongLong());
    update();
    notifyDelegteWantsDisappear();
}

std::shared_ptr<KRPrintConfigurationPopoverController> KRPrintConfigurationNumberOfCopiesController::makePopover() const
{
    auto popover = std::make_shared<KRPrintConfigurationNumberOfCopiesPopoverController>();
    // The list gets its number before the popover is returned, so it is set by the time the
    // popover is presented.
    if (auto *list = popover->numberOfCopiesController())
        list->setNumberOfCopies(printInfo() ? printInfo()->numberOfCopies() : 1);
    return popover;
}

KRPrintConfigurationNumberListViewController *KRPrintConfigurationNumberOfCopiesController::numberList(
    const KRPrintConfigurationPopoverController &popover) const
{
    // The unchecked cast relies on makePopover() and setPopoverViewController() supplying this
    // popover type only; a subclass that makes another type must override this method too.
    return static_cast<const KRPrintConfigurationNumberOfCopiesPopoverController &>(popover).numberOfCopiesController();
}
