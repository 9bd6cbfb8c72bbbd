#include "KRPrintConfigurationNumberOfCopiesController.h"

#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationTabBar.h"
#include "KRPrintSettingTabBarItemBase.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRPrintConfigurationNumberOfCopiesController::~KRPrintConfigurationNumberOfCopiesController()
{
    disapearAnimated(false);
}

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
    if (auto *item = qobject_cast<KRNumberOfCopiesPrintSettingTabBarItem *>(tabBarItem()))
        item->setNumberOfCopies(printInfo() ? printInfo()->numberOfCopies() : 1);
}

void KRPrintConfigurationNumberOfCopiesController::setPopoverViewController(
    const std::shared_ptr<KRPrintConfigurationNumberOfCopiesPopoverController> &popover)
{
    if (popover == m_popover)
        return;
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        if (auto *list = m_popover->numberOfCopiesController())
            list->setDelegate(nullptr);
    }
    m_popover = popover;
    if (m_popover) {
        if (auto *list = m_popover->numberOfCopiesController())
            list->setDelegate(this);
        m_popover->setDelegate(this);
    }
}

void KRPrintConfigurationNumberOfCopiesController::appearAnimated(bool animated)
{
    m_retiredPopover.reset();
    setPopoverViewController(std::make_shared<KRPrintConfigurationNumberOfCopiesPopoverController>());
    if (auto *list = m_popover->numberOfCopiesController())
        list->setNumberOfCopies(printInfo() ? printInfo()->numberOfCopies() : 1);
    KRPrintConfigurationControllerAppearance *look = appearance();
    if (!look)
        return;
    QRectF anchor = tabBarItem() ? tabBarItem()->frame() : QRectF();
    if (look->tabBar())
        anchor.translate(0, look->tabBar()->frame().top());
    m_popover->presentHintFromRect(anchor, look->view(), animated);
}

void KRPrintConfigurationNumberOfCopiesController::disapearAnimated(bool animated)
{
    if (!m_popover)
        return;
    const auto popover = m_popover;
    popover->dismissHintAnimated(animated);
    setPopoverViewController(nullptr);
    // A choice made inside the popover closes it: it is kept until that call has long returned.
    m_retiredPopover = popover;
}

void KRPrintConfigurationNumberOfCopiesController::settingsChangeNotifierDidChangeSetting(
    MPSettingsChangeNotifier *, const QString &, const QVariant &, const QVariant &to)
{
    if (printInfo())
        printInfo()->setNumberOfCopies(to.toULongLong());
    update();
    notifyDelegteWantsDisappear();
}

void KRPrintConfigurationNumberOfCopiesController::hintControllerDidDismiss(KRHintController *)
{
    setPopoverViewController(nullptr);
    notifyDelegteDidDisapear();
}
