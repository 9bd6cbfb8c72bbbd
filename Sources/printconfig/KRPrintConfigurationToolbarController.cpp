/*
 * Runs the opening and closing of a popover around a bar that the node owns and reuses. Opening
 * builds the popover on demand, anchors it to the node's item and, on a tablet, adds the details
 * bar; closing undoes this and parks the popover. Whether the node counts as presented depends
 * solely on m_popover, so setting and clearing that pointer is what changes its state. Closing can
 * start from the node or from the popover's own dismissal report.
 */
#include "KRPrintConfigurationToolbarController.h"

#include "KRPrintConfigurationTabBar.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/ViewController.h"

KRPrintConfigurationToolbarController::~KRPrintConfigurationToolbarController()
{
    // The delegates are cleared first so that neither the dismissal nor the bar's deletion can
    // call back into a node that is being destroyed.
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        m_popover->dismissHintAnimated(false);
    }
    if (m_toolbar) {
        m_toolbar->setDelegate(nullptr);
        delete m_toolbar.data();
    }
}

KRPrintConfigurationTabBar *KRPrintConfigurationToolbarController::toolbar()
{
    if (!m_toolbar) {
        m_toolbar = new KRPrintConfigurationTabBar();
        m_toolbar->setDelegate(this);
        m_toolbar->setBackgroundColor(Qt::transparent);
    }
    return m_toolbar;
}

void KRPrintConfigurationToolbarController::setPopoverViewController(
    const std::shared_ptr<KRPrintConfigurationTabBarPopoverController> &popover)
{
    if (popover == m_popover)
        return;
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        // The popover's view holds the bar; the bar stays with the node.
        platform::ui::ViewController *content = m_popover->contentViewController();
        // Only a bar that still sits in this popover's view is detached; one already moved
        // elsewhere keeps its place.
        if (m_toolbar && content && content->isViewLoaded() && m_toolbar->superview() == content->view())
            m_toolbar->removeFromSuperview();
    }
    m_popover = popover;
    if (m_popover)
        m_popover->setDelegate(this);
}

void KRPrintConfigurationToolbarController::appearAnimated(bool animated)
{
    // The popover closed last time can go now, since this call is not the one that closed it.
    m_retiredPopover.reset();
    KRPrintConfigurationTabBar *bar = toolbar();
    bar->setShouldConstrainMaxItemWidth(false);
    if (!m_popover)
        setPopoverViewController(std::make_shared<KRPrintConfigurationTabBarPopoverController>(bar));
    KRPrintConfigurationControllerAppearance *look = appearance();
    QRectF anchor = tabBarItem() ? tabBarItem()->frame() : QRectF();
    // The item's frame is relative to the bar, so the bar's top is added to place it in the
    // appearance's view. With the bar at 64 and the item at 0, the anchor's top is 64, or 62 on a
    // phone after the step below.
    if (look && look->tabBar())
        anchor.translate(0, look->tabBar()->frame().top());
    const bool tablet = MPUIBuilder::isTablet();
    if (!tablet) {
        anchor.translate(0, -2);
        m_popover->setIgnoresTouches(false);
    }
    if (look)
        m_popover->presentHintFromRect(anchor, look->view(), animated);
    if (tablet && look) {
        auto *details = new KRPrintConfigurationTabBar();
        details->setBackgroundColor(QColor::fromRgbF(228 / 255.0f, 228 / 255.0f, 228 / 255.0f, 1));
        look->showDetailsTabBar(details, animated);
        // The appearance keeps a bar it shows; one it refused has no owner.
        if (!details->superview())
            delete details;
    }
}

void KRPrintConfigurationToolbarController::disapearAnimated(bool animated)
{
    if (!isPresented())
        return;
    if (m_popover) {
        // The local copy keeps the popover alive after the member is cleared. Dismissal is
        // requested while the node is still the delegate, so a report sent during that call still
        // arrives.
        const auto popover = m_popover;
        popover->dismissHintAnimated(animated);
        setPopoverViewController(nullptr);
        // A choice made inside the popover closes it: it is kept until that call has long returned.
        m_retiredPopover = popover;
    } else {
        notifyDelegteDidDisapear();
    }
    if (appearance())
        appearance()->hideDetailsTabBarAnimated(animated);
    if (m_toolbar)
        m_toolbar->setSelectedItem(nullptr);
}

void KRPrintConfigurationToolbarController::hintControllerDidDismiss(KRHintController *)
{
    if (m_toolbar)
        m_toolbar->setShouldConstrainMaxItemWidth(true);
    // Does nothing if the node has already let go of its popover, as isPresented() is then false;
    // the notification below is sent in either case.
    disapearAnimated(true);
    notifyDelegteDidDisapear();
}

std::optional<std::vector<platform::ui::View *>>
KRPrintConfigurationToolbarController::popoverControllerRequiresPassthroughViews(
    KRPrintConfigurationPopoverController *)
{
    // Without an appearance the answer is an empty list rather than nullopt. Otherwise the main
    // bar's enabled items stay reachable while the popover is up, and so does the details view.
    std::vector<platform::ui::View *> views;
    KRPrintConfigurationControllerAppearance *look = appearance();
    if (!look)
        return views;
    if (KRPrintConfigurationTabBar *bar = look->tabBar())
        for (KRTabBarItem *item : bar->items())
            if (item->isUserInteractionEnabled())
                views.push_back(item);
    if (platform::ui::ViewController *details = look->detailsViewController())
        views.push_back(details->view());
    return views;
}
