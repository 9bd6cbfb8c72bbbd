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

const bool krNumberOfImagesRootSlotFilled = [] {
    KRPrintConfigurationRootController::childMakers().numberOfImages
        = [](const std::shared_ptr<GBPrintInfo> &printInfo) {
              return KRPrintConfigurationController::create<KRPrintConfigurationNumberOfImagesController>(printInfo);
          };
    return true;
}();

} // namespace

KRPrintConfigurationNumberOfImagesController::~KRPrintConfigurationNumberOfImagesController()
{
    disapearAnimated(false);
}

bool KRPrintConfigurationNumberOfImagesController::isAvailable() const
{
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
    if (auto *item = qobject_cast<KRNumberOfImagesPrintSettingTabBarItem *>(tabBarItem()))
        item->setNumberOfImages(printInfo() ? printInfo()->numberOfImages() : 1);
}

void KRPrintConfigurationNumberOfImagesController::setPopoverViewController(
    const std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> &popover)
{
    if (popover == m_popover)
        return;
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        if (auto *list = m_popover->numberOfImagesController())
            list->setDelegate(nullptr);
    }
    m_popover = popover;
    if (m_popover) {
        if (auto *list = m_popover->numberOfImagesController())
            list->setDelegate(this);
        m_popover->setDelegate(this);
    }
}

void KRPrintConfigurationNumberOfImagesController::appearAnimated(bool animated)
{
    m_retiredPopover.reset();
    setPopoverViewController(std::make_shared<KRPrintConfigurationNumberOfImagesPopoverController>());
    if (auto *list = m_popover->numberOfImagesController())
        list->setNumberOfImages(printInfo() ? printInfo()->numberOfImages() : 1);
    KRPrintConfigurationControllerAppearance *look = appearance();
    if (!look)
        return;
    QRectF anchor = tabBarItem() ? tabBarItem()->frame() : QRectF();
    if (look->tabBar())
        anchor.translate(0, look->tabBar()->frame().top());
    m_popover->presentHintFromRect(anchor, look->view(), animated);
}

void KRPrintConfigurationNumberOfImagesController::disapearAnimated(bool animated)
{
    if (!m_popover)
        return;
    const auto popover = m_popover;
    popover->dismissHintAnimated(animated);
    setPopoverViewController(nullptr);
    // A choice made inside the popover closes it: it is kept until that call has long returned.
    m_retiredPopover = popover;
}

void KRPrintConfigurationNumberOfImagesController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &setting, const QVariant &from, const QVariant &to)
{
    if (printInfo())
        printInfo()->setNumberOfImages(to.toULongLong());
    update();
    notifyDelegateDidChangeSetting(setting, from, to);
    notifyDelegteRequiresPreviewForPrintInfo(printInfo());
    notifyDelegteWantsDisappear();
}

void KRPrintConfigurationNumberOfImagesController::hintControllerDidDismiss(KRHintController *)
{
    setPopoverViewController(nullptr);
    notifyDelegteDidDisapear();
}
