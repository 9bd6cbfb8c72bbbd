/*
 * Ties a bar item to a popover with a list of numbers. Opening gets the popover from the subclass,
 * listens to it and its list, and presents it at the item; closing undoes this and keeps the
 * popover for a while.
 */
#include "KRPrintConfigurationNumberItemController.h"

#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationTabBar.h"

KRPrintConfigurationNumberItemController::~KRPrintConfigurationNumberItemController()
{
    // Inside a destructor this call reaches this class's own version, which needs nothing from the
    // subclass.
    disapearAnimated(false);
}

void KRPrintConfigurationNumberItemController::setPopover(
    const std::shared_ptr<KRPrintConfigurationPopoverController> &popover)
{
    if (popover == m_popover)
        return;
    if (m_popover) {
        m_popover->setDelegate(nullptr);
        if (m_list)
            m_list->setDelegate(nullptr);
    }
    m_popover = popover;
    m_list = m_popover ? numberList(*m_popover) : nullptr;
    if (m_popover) {
        if (m_list)
            m_list->setDelegate(this);
        m_popover->setDelegate(this);
    }
}

void KRPrintConfigurationNumberItemController::appearAnimated(bool animated)
{
    m_retiredPopover.reset();
    setPopover(makePopover());
    KRPrintConfigurationControllerAppearance *look = appearance();
    if (!look)
        return;
    QRectF anchor = tabBarItem() ? tabBarItem()->frame() : QRectF();
    // Moves the item's frame down by the bar's top: an item at 0 in a bar at 400 gives an anchor
    // at 400.
    if (look->tabBar())
        anchor.translate(0, look->tabBar()->frame().top());
    m_popover->presentHintFromRect(anchor, look->view(), animated);
}

void KRPrintConfigurationNumberItemController::disapearAnimated(bool animated)
{
    if (!m_popover)
        return;
    // This copy keeps the popover alive even if hintControllerDidDismiss() clears the member
    // meanwhile.
    const auto popover = m_popover;
    popover->dismissHintAnimated(animated);
    setPopover(nullptr);
    // A choice made inside the popover closes it: it is kept until that call has long returned.
    m_retiredPopover = popover;
}

void KRPrintConfigurationNumberItemController::hintControllerDidDismiss(KRHintController *)
{
    setPopover(nullptr);
    notifyDelegteDidDisapear();
}
