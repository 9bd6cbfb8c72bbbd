/*
 * Turns one fixed table of rotations and flips into tab bar steps, and carries out a step when it
 * appears. makeSteps reads the table to create the controllers, each of which gets its bar item in
 * setup(). Appearing combines the step's transform with the one supplied by the data source,
 * writes the result to the print info and then asks for a preview, so the preview request must
 * come after the write. The same table supplies the transforms by which the analytics name is
 * found.
 */
#include "KRPrintConfigurationTransformPhotoAdjustController.h"

#include "KRPrintSettingTabBarItemBase.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QtMath>

namespace {

// One row of the step table: the transform, the key of its localized title, and the normal and
// highlighted icon names for each idiom.
struct KRTransformStepLook
{
    QTransform transform;
    const char *titleKey;
    const char *phoneIcon;
    const char *phonePressedIcon;
    const char *tabletIcon;
    const char *tabletActiveIcon;
    const char *analytics;
};

// The row order is the order of the steps in the bar. GANRotationStringForTransform picks rows by
// index, so moving a row means changing the indexes there too.
const QList<KRTransformStepLook> &transformStepLooks()
{
    static const QList<KRTransformStepLook> looks {
        { QTransform().rotate(-90), "cLeft", "IconTool_RotateL_Nrml", "IconTool_RotateL_Prsd",
            "header-setting-icon-left", "header-setting-icon-left-active", "Left" },
        { QTransform().rotate(90), "cRight", "IconTool_RotateR_Nrml", "IconTool_RotateR_Prsd",
            "header-setting-icon-right", "header-setting-icon-right-active", "Right" },
        { QTransform::fromScale(-1, 1), "cFlipH", "IconTool_FlipHorz_Nrml", "IconTool_FlipHorz_Prsd",
            "header-setting-icon-flip-h", "header-setting-icon-flip-h-active", "Flip-H" },
        { QTransform::fromScale(1, -1), "cFlipV", "IconTool_FlipVert_Nrml", "IconTool_FlipVert_Prsd",
            "header-setting-icon-flip-v", "header-setting-icon-flip-v-active", "Flip-V" },
    };
    return looks;
}

// The time between applying a step and reporting that it has gone.
constexpr std::chrono::milliseconds kTransformStepDeselectDelay { 100 };

} // namespace

KRPrintConfigurationTransformPhotoAdjustController::KRPrintConfigurationTransformPhotoAdjustController(
    const std::shared_ptr<GBPrintInfo> &printInfo, const QTransform &transform, const QString &title,
    const QImage &icon, const QImage &highlightedIcon)
    : KRPrintConfigurationController(printInfo)
    , m_transform(transform)
    , m_title(title)
    , m_icon(icon)
    , m_highlightedIcon(highlightedIcon)
{ }

// Use this rather than the constructor alone: the constructor only stores its arguments, and the
// tab bar item does not exist until setup() has run.
std::shared_ptr<KRPrintConfigurationTransformPhotoAdjustController>
KRPrintConfigurationTransformPhotoAdjustController::create(const std::shared_ptr<GBPrintInfo> &printInfo,
    const QTransform &transform, const QString &title, const QImage &icon, const QImage &highlightedIcon)
{
    auto made = std::make_shared<KRPrintConfigurationTransformPhotoAdjustController>(
        printInfo, transform, title, icon, highlightedIcon);
    made->setup();
    return made;
}

QList<KRPrintConfigurationController::Ptr> KRPrintConfigurationTransformPhotoAdjustController::makeSteps(
    const std::function<std::shared_ptr<GBPrintInfo>()> &printInfo, bool tabletIcons)
{
    QList<KRPrintConfigurationController::Ptr> steps;
    // printInfo is called once per row, so the caller decides whether the four steps share one
    // print info or get one each.
    for (const KRTransformStepLook &look : transformStepLooks()) {
        const QString icon = QLatin1String(tabletIcons ? look.tabletIcon : look.phoneIcon);
        const QString highlighted = QLatin1String(tabletIcons ? look.tabletActiveIcon : look.phonePressedIcon);
        steps << create(printInfo(), look.transform, platform::localizedString(QLatin1String(look.titleKey)),
            platform::NamedImageCache::imageNamed(icon), platform::NamedImageCache::imageNamed(highlighted));
    }
    return steps;
}

QString KRPrintConfigurationTransformPhotoAdjustController::GANRotationStringForTransform(const QTransform &transform)
{
    // Tested in this order.
    const QList<std::pair<QTransform, const char *>> order { { transformStepLooks()[0].transform, "Left" },
        { transformStepLooks()[1].transform, "Right" }, { transformStepLooks()[3].transform, "Flip-V" },
        { transformStepLooks()[2].transform, "Flip-H" } };
    // The comparison is relative for each matrix entry, so an entry of 0 matches only an exact 0.
    // The four candidates differ from one another, so at most one fits. A half turn matches none
    // and gives an empty string.
    for (const auto &[candidate, name] : order)
        if (qFuzzyCompare(candidate, transform))
            return QLatin1String(name);
    return {};
}

void KRPrintConfigurationTransformPhotoAdjustController::setup()
{
    KRPrintConfigurationController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(m_title);
    item->imageView()->setImage(m_icon);
    item->imageView()->setHighlightedImage(m_highlightedIcon);
    setTabBarItem(item);
}

void KRPrintConfigurationTransformPhotoAdjustController::appearAnimated(bool)
{
    // The screen name describes this step alone, not the combined transform, so a second left turn
    // is still reported as "Left".
    if (KRGATracker::isTrackingEnabled())
        KRGATracker::trackScreen(
            (MPUIBuilder::isTablet() ? QLatin1String("/preview/rotate/") : QLatin1String("/edit/rotate/"))
            + GANRotationStringForTransform(m_transform));
    // With no data source, or no answer from it, the step starts from the identity.
    const QTransform current = dataSource() ? dataSource()->previewTransform().value_or(QTransform()) : QTransform();
    if (printInfo()) {
        // The step is applied after the transform the photo has now.
        printInfo()->setTransform(current * m_transform);
        printInfo()->setContentMode(2);
    }
    // Sent even when there is no print info, so the receiver can get null here.
    notifyDelegteRequiresPreviewForPrintInfo(printInfo());
    platform::Scheduler::current().schedule(
        kTransformStepDeselectDelay, &m_delayContext, [this] { notifyDelegteDidDisapear(); });
}
