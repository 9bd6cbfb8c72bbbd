/*
 * Builds the main bar's groups of settings: colour and quality, paper, and layout. The shared
 * setup() makes the group's bar item and then asks the subclass for its children, which are
 * created with the group's print info. Availability is judged at two levels, by the group here and
 * by each child for itself.
 */
#include "KRPrintConfigurationSettingGroups.h"

#include "KRPrintConfigurationSettingController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

void KRPrintConfigurationSettingGroupController::setup()
{
    KRPrintConfigurationGroupController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(titleKey()));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(iconName()));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(iconName() + QStringLiteral("-active")));
    setTabBarItem(item);
    // The children are made here and not in the constructor, because makeChildren() is virtual and
    // reads printInfo().
    setConfigurationControllers(makeChildren());
}

void KRPrintConfigurationSettingGroupController::appearAnimated(bool animated)
{
    KRGATracker::trackScreen(analyticsScreen());
    KRPrintConfigurationGroupController::appearAnimated(animated);
}

QList<KRPrintConfigurationController::Ptr> KRPrintConfigurationColorAndQualityController::makeChildren()
{
    return { create<KRPrintConfigurationQualityController>(printInfo()),
        create<KRPrintConfigurationColorController>(printInfo()) };
}

bool KRPrintConfigurationColorAndQualityController::isAvailable() const
{
    return presetCategory() != QLatin1String("photo") && !isMSVPrinter();
}

QList<KRPrintConfigurationController::Ptr> KRPrintConfigurationPaperController::makeChildren()
{
    // The type child offers itself only for photos, so with a document preset this group has size
    // and source to show.
    return { create<KRPrintConfigurationPaperSizeController>(printInfo()),
        create<KRPrintConfigurationPaperSourceController>(printInfo()),
        create<KRPrintConfigurationPaperTypeController>(printInfo()) };
}

bool KRPrintConfigurationPaperController::isAvailable() const
{
    // Photos are not excluded here, unlike in the other two groups, since paper settings apply to
    // them too.
    return !isMSVPrinter();
}

QList<KRPrintConfigurationController::Ptr> KRPrintConfigurationLayoutController::makeChildren()
{
    return { create<KRPrintConfigurationOrientationController>(printInfo()),
        create<KRPrintConfigurationDuplexController>(printInfo()) };
}

bool KRPrintConfigurationLayoutController::isAvailable() const
{
    if (presetCategory() == QLatin1String("photo") || isMSVPrinter())
        return false;
    // One available child is enough: a printer with changeable duplex keeps the group even when
    // the orientation mode is not 1. An empty child list gives false.
    for (const auto &child : configurationControllers())
        if (child->isAvailable())
            return true;
    return false;
}
