/*
 * Offers moving the photo as a tool that has no view of its own. Opening hides the details tab bar
 * and asks the delegate for edit mode 1; closing asks for mode 0. The class enters itself in the
 * root controller's table of child makers.
 */
#include "KRPrintConfigurationMoveController.h"

#include "KRPrintConfigurationRootController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// A constant whose initializer is run for its side effect: it fills the root's move slot during
// static initialization, so the root can make this child through the table.
const bool krMoveRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().move = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationController::create<KRPrintConfigurationMoveController>(printInfo);
    };
    return true;
}();

} // namespace

bool KRPrintConfigurationMoveController::isAvailable() const
{
    // The print info is tested for null before its image count is read.
    return presetCategory() == QLatin1String("photo") && !previewImage().isNull() && printInfo()
        && printInfo()->numberOfImages() == 1;
}

void KRPrintConfigurationMoveController::setup()
{
    KRPrintConfigurationGroupController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QStringLiteral("cMove")));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("IconTool_Move_Nrml")));
    item->imageView()->setHighlightedImage(platform::NamedImageCache::imageNamed(QStringLiteral("IconTool_Move_Prsd")));
    setTabBarItem(item);
}

// The inherited appearAnimated() is not called, so the group's bar and automatic first selection
// play no part here.
void KRPrintConfigurationMoveController::appearAnimated(bool animated)
{
    KRGATracker::trackScreen(QStringLiteral("/edit/move"));
    if (appearance())
        appearance()->hideDetailsTabBarAnimated(animated);
    notifyDelegteRequiresEditMode(1);
}

void KRPrintConfigurationMoveController::disapearAnimated(bool)
{
    notifyDelegteRequiresEditMode(0);
}
