/*
 * Builds the resize tool, a group of three modes that share the group's print info. The modes run
 * the same code and differ in title, analytics name and edit mode number, which their constructors
 * supply. Opening a mode sends its number to the delegate, and closing it sends 0.
 */
#include "KRPrintConfigurationResizeController.h"

#include "KRPrintConfigurationRootController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Fills the root's resize slot while static objects are initialised. childMakers() builds its
// table on first use, so the order in which source files are initialised does not matter.
const bool krResizeRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().resize = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationController::create<KRPrintConfigurationResizeController>(printInfo);
    };
    return true;
}();

} // namespace

bool KRPrintConfigurationResizeController::isAvailable() const
{
    // The same conditions as for the crop tool: with two images per sheet neither is offered.
    return presetCategory() == QLatin1String("photo") && !previewImage().isNull() && printInfo()
        && printInfo()->numberOfImages() == 1;
}

void KRPrintConfigurationResizeController::setup()
{
    KRPrintConfigurationGroupController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QStringLiteral("cResize")));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(QStringLiteral("IconTool_Resize_Nrml")));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("IconTool_Resize_Prsd")));
    setTabBarItem(item);
    // The order of the list is the order of the sub-tabs: manual sends edit mode 3, original size
    // 4 and fit to page 2.
    setConfigurationControllers({ create<KRPrintConfigurationManualResizePhotoController>(printInfo()),
        create<KRPrintConfigurationOriginalResizePhotoController>(printInfo()),
        create<KRPrintConfigurationFitResizePhotoController>(printInfo()) });
}

// The two strings are kept as pointers and not copied, so they must outlive the controller; the
// subclasses pass string literals.
KRPrintConfigurationResizePhotoController::KRPrintConfigurationResizePhotoController(
    const std::shared_ptr<GBPrintInfo> &printInfo, const char *titleKey, const char *analytics, qint64 editMode)
    : KRPrintConfigurationController(printInfo)
    , m_titleKey(titleKey)
    , m_analytics(analytics)
    , m_editMode(editMode)
{ }

void KRPrintConfigurationResizePhotoController::setup()
{
    KRPrintConfigurationController::setup();
    // A title only.
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(QLatin1String(m_titleKey)));
    setTabBarItem(item);
}

void KRPrintConfigurationResizePhotoController::appearAnimated(bool)
{
    // The manual mode, for example, is tracked as /edit/resize/Manual.
    KRGATracker::trackScreen(QLatin1String("/edit/resize/") + QLatin1String(m_analytics));
    notifyDelegteRequiresEditMode(m_editMode);
}

void KRPrintConfigurationResizePhotoController::disapearAnimated(bool)
{
    // Clears the edit mode, so a mode's number does not stay in force after its sub-tab closes.
    notifyDelegteRequiresEditMode(0);
}
