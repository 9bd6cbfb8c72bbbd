/*
 * Drives one print setting's entry in a bar and the value grid behind it. setup() builds the bar
 * item from the key and icon name a subclass supplies; appearing creates a grid, and
 * setDetailsViewController() makes this object its delegate and datasource. From then on the grid
 * asks here for its pictures, and changes come back through
 * settingsChangeNotifierDidChangeSetting() to be passed to this controller's own delegate. The
 * grid does not own this object, so its links here are cut when it is replaced and on destruction.
 */
#include "KRPrintConfigurationSettingController.h"

#include "KRPrintConfigurationOptions.h"
#include "KRPrintSettingImages.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Factory/KRPrinterKinds.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRPrintConfigurationSettingController::~KRPrintConfigurationSettingController()
{
    // The grid is shared and may outlive this controller, so its links back are cut here. A link
    // that now points at another object is left alone.
    if (KRSettingGridViewController *grid = settingsViewController()) {
        if (grid->delegate() == this)
            grid->setDelegate(nullptr);
        if (grid->datasource() == this)
            grid->setDatasource(nullptr);
    }
}

void KRPrintConfigurationSettingController::setup()
{
    KRPrintConfigurationDetailsController::setup();
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    item->titleLabel()->setText(platform::localizedString(titleKey()));
    item->imageView()->setImage(platform::NamedImageCache::imageNamed(iconName()));
    item->imageView()->setHighlightedImage(
        platform::NamedImageCache::imageNamed(iconName() + QStringLiteral("-active")));
    // The item is handed over only once its title and both images are set.
    setTabBarItem(item);
}

void KRPrintConfigurationSettingController::appearAnimated(bool animated)
{
    KRGATracker::trackScreen(analyticsScreen());
    // The new grid goes in before the base class appears, so its delegate and datasource are
    // already in place when it is shown.
    setDetailsViewController(newSettingController());
    KRPrintConfigurationDetailsController::appearAnimated(animated);
}

void KRPrintConfigurationSettingController::update()
{
    KRPrintConfigurationDetailsController::update();
    if (KRSettingGridViewController *grid = settingsViewController())
        grid->update();
}

void KRPrintConfigurationSettingController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // An open grid was built with the earlier print info and would go on using it if it were not
    // told here.
    if (KRSettingGridViewController *grid = settingsViewController())
        grid->setPrintInfo(printInfo);
    KRPrintConfigurationDetailsController::setPrintInfo(printInfo);
}

void KRPrintConfigurationSettingController::setDetailsViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    // The old grid is detached before the base call, because afterwards settingsViewController()
    // answers with the new one.
    if (KRSettingGridViewController *old = settingsViewController()) {
        old->setDelegate(nullptr);
        old->setDatasource(nullptr);
    }
    KRPrintConfigurationDetailsController::setDetailsViewController(controller);
    // Looked up again after the base call: a null controller, or one that is not a setting grid,
    // casts to null and gets no links.
    if (KRSettingGridViewController *grid = settingsViewController()) {
        grid->setDelegate(this);
        grid->setDatasource(this);
    }
}

std::shared_ptr<KRSettingGridViewController> KRPrintConfigurationSettingController::newSettingController()
{
    return std::make_shared<KRSettingGridViewController>(printInfo(), settingName());
}

// Null when there is no details controller or it is of another type, so callers test the result.
// The pointer is borrowed.
KRSettingGridViewController *KRPrintConfigurationSettingController::settingsViewController() const
{
    return dynamic_cast<KRSettingGridViewController *>(detailsViewController().get());
}

void KRPrintConfigurationSettingController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to)
{
    notifyDelegateDidChangeSetting(setting, from, to);
}

QImage KRPrintConfigurationTableSettingController::settingGridViewControllerRequiresImageForValue(
    KRSettingGridViewController *, const QVariant &value)
{
    return KRPrintSettingImages::image(settingName(), value);
}

bool KRPrintConfigurationColorController::isAvailable() const
{
    const GBPrinter::Ptr current = printer();
    // With no printer the monochrome test passes and the option bit decides; a monochrome printer
    // gives false whatever the options are.
    return (!current || !current->isMonochrome())
        && (configurationOptions() & KRPrintConfigurationOptions::ColorForDocuments);
}

std::shared_ptr<KRSettingGridViewController> KRPrintConfigurationPaperSizeController::newSettingController()
{
    return std::make_shared<KRPrintConfigurationPaperSizeViewController>(printInfo(), settingName());
}

void KRPrintConfigurationPaperSizeController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to)
{
    // Other presets skip the new preview and just pass the change up.
    if (presetCategory() == QLatin1String("photo"))
        notifyDelegteRequiresPreviewForPrintInfo(printInfo());
    KRPrintConfigurationSettingController::settingsChangeNotifierDidChangeSetting(notifier, setting, from, to);
}

bool KRPrintConfigurationPaperTypeController::isAvailable() const
{
    return presetCategory() == QLatin1String("photo");
}

bool KRPrintConfigurationOrientationController::isAvailable() const
{
    return printInfo() && printInfo()->printOrientationMode() == 1;
}

std::shared_ptr<KRSettingGridViewController> KRPrintConfigurationOrientationController::newSettingController()
{
    return std::make_shared<KRPrintConfigurationOrientationViewController>(printInfo(), settingName());
}

bool KRPrintConfigurationDuplexController::isAvailable() const
{
    // Checked left to right, so a missing print info or printer gives false before the list is
    // read.
    return printInfo() && printInfo()->printer()
        && printInfo()->printer()->namesOfChangeableSettings().contains(QStringLiteral("duplex-mode"));
}

bool KRPrintConfigurationDuplexController::isCloudSelected() const
{
    return printInfo() && KRPrinterKinds::isCloudSelected(printInfo()->printer());
}

QImage KRPrintConfigurationDuplexController::settingGridViewControllerRequiresImageForValue(
    KRSettingGridViewController *, const QVariant &value)
{
    // The picture depends on the value and on whether a cloud printer is selected; a value without
    // a look gets a null image. The title uses the same lookup, so the two stay matched.
    const auto look = KRPrintSettingImages::duplexLook(value.toString(), isCloudSelected());
    return look ? platform::NamedImageCache::imageNamed(look->imageName) : QImage();
}

std::optional<QString> KRPrintConfigurationDuplexController::settingGridViewControllerRequiresTitleForValue(
    KRSettingGridViewController *, const QVariant &value)
{
    const auto look = KRPrintSettingImages::duplexLook(value.toString(), isCloudSelected());
    return look ? platform::localizedString(look->titleKey) : QString();
}
