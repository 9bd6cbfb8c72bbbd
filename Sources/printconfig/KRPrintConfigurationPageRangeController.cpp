/*
 * Lets the user edit a page range on copies of the print info and commits the result when the
 * group closes. Opening the group gives both sub-tabs fresh copies, and opening a sub-tab builds a
 * details view over its copy. On closing, the selected range of the current sub-tab alone is
 * written to the group's own print info. Until then the group's print info stays as it was,
 * whatever is tapped in the sub-tabs.
 */
#include "KRPrintConfigurationPageRangeController.h"

#include "KRPrintConfigurationPageRangeViewController.h"
#include "KRPrintConfigurationRootController.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Factory/KRPrinterKinds.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Runs during static initialization; the lambda is only stored here and makes a controller each
// time it is called with a print info.
const bool krPageRangeControllerRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().pageRange = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
        return KRPrintConfigurationController::create<KRPrintConfigurationPageRangeController>(printInfo);
    };
    return true;
}();

// Shared by the group and its sub-tabs. The highlighted icon's name is the plain name plus
// "-active", so both images must exist under that pair of names.
KRPrintSettingTabBarItemBase *pageRangeTabBarItem(const QString &titleKey, const QString &iconName)
{
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(titleKey));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(iconName));
    item->imageView()->setHighlightedImage(platform::NamedImageCache::imageNamed(iconName + QStringLiteral("-active")));
    return item;
}

} // namespace

bool KRPrintConfigurationPageRangeController::isAvailable() const
{
    const std::shared_ptr<GBPrintInfo> info = printInfo();
    // The null check must stay first, since the later conditions read through the pointer. A
    // document with one page has no range to choose.
    return info && info->originatedPresetCategory() == QLatin1String("everyday") && info->documentPageCount() > 1
        && !isMSVPrinter() && !KRPrinterKinds::isCloudSelected(info->printer());
}

void KRPrintConfigurationPageRangeController::setup()
{
    KRPrintConfigurationGroupController::setup();
    setTabBarItem(pageRangeTabBarItem(QStringLiteral("cPageRange"), QStringLiteral("header-setting-icon-paper-range")));
    const std::shared_ptr<GBPrintInfo> info = printInfo();
    // Called once per sub-tab below, so the two never share a print info and an edit in one cannot
    // show up in the other.
    const auto copy = [&info] { return info ? info->copyPrintInfo() : nullptr; };
    setConfigurationControllers({ create<KRPrintConfigurationPageRangeSingleController>(copy()),
        create<KRPrintConfigurationPageRangeMultipleController>(copy()) });
}

void KRPrintConfigurationPageRangeController::onNewPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // Each sub-tab gets a new copy, which replaces the old one together with any range edited in
    // it.
    for (const auto &child : configurationControllers())
        child->setPrintInfo(printInfo ? printInfo->copyPrintInfo() : nullptr);
}

void KRPrintConfigurationPageRangeController::appearAnimated(bool animated)
{
    // Tracked before the check below, so a call while the group is already on show is counted too.
    KRGATracker::trackScreen(QStringLiteral("/preview/page-range"));
    if (isPresented())
        return;
    // The print info may have changed since setup() or the last closing, so the copies are renewed
    // before the sub-tabs can show them. Doing this after the check above keeps a repeated call
    // from wiping edits in progress.
    onNewPrintInfo(printInfo());
    KRPrintConfigurationGroupController::appearAnimated(animated);
}

void KRPrintConfigurationPageRangeController::disapearAnimated(bool animated)
{
    // Without this check a second closing call would write the range back again, over a change
    // made in the meantime.
    if (!isPresented())
        return;
    KRPrintConfigurationGroupController::disapearAnimated(animated);
    // Only the sub-tab on show counts; edits in the other one are dropped.
    const KRPrintConfigurationController::Ptr current = currentController();
    // Only the range is taken over; other differences in the copy stay behind.
    if (current && current->printInfo() && printInfo())
        printInfo()->selectPagesInRange(current->printInfo()->selectedPageRange());
}

void KRPrintConfigurationPageRangeSubTabController::setupItem(const QString &titleKey, const QString &iconName)
{
    setTabBarItem(pageRangeTabBarItem(titleKey, iconName));
}

void KRPrintConfigurationPageRangeSubTabController::appearAnimated(bool animated)
{
    KRGATracker::trackScreen(analyticsScreen());
    // The new view reads the print info at this moment, so it must be in place before the base
    // class makes the sub-tab appear.
    setDetailsViewController(newDetailsViewController());
    KRPrintConfigurationDetailsController::appearAnimated(animated);
}

void KRPrintConfigurationPageRangeSubTabController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // There is no details view before the first opening, and the cast then gives null. An open
    // view is switched to the new print info too, or it would go on editing the old copy.
    if (auto *details = dynamic_cast<KRiPadPrintConfigurationDetailsViewController *>(detailsViewController().get()))
        details->setPrintInfo(printInfo);
    KRPrintConfigurationDetailsController::setPrintInfo(printInfo);
}

void KRPrintConfigurationPageRangeSingleController::setup()
{
    KRPrintConfigurationPageRangeSubTabController::setup();
    setupItem(QStringLiteral("cSingle"), QStringLiteral("header-setting-icon-single"));
}

std::shared_ptr<platform::ui::ViewController> KRPrintConfigurationPageRangeSingleController::newDetailsViewController()
{
    // Creating this view already narrows the sub-tab's copy to one page, so opening it and closing
    // the group without a tap still changes a longer range.
    return std::make_shared<KRPrintConfigurationSinglePageRangeViewController>(printInfo());
}

void KRPrintConfigurationPageRangeMultipleController::setup()
{
    KRPrintConfigurationPageRangeSubTabController::setup();
    setupItem(QStringLiteral("cMultiple"), QStringLiteral("header-setting-icon-multiple"));
}

std::shared_ptr<platform::ui::ViewController>
KRPrintConfigurationPageRangeMultipleController::newDetailsViewController()
{
    // Unlike the single-page view, this one leaves the range in the copy as it is until the user
    // edits it.
    return std::make_shared<KRPrintConfigurationMultiplePageRangeViewController>(printInfo());
}
