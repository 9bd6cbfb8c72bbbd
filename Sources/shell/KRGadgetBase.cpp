/*
 * Ties a gadget's activity to the list of screens it owns: adding one makes it active, removing
 * the last makes it inactive. Appearance and rotation calls run the parent class first, then go to
 * the listed screens. A request to show a screen goes to the delegates in turn until one accepts
 * it, while layout, dismissal and pseudo-modal requests go to all of them. When a screen closes,
 * didDismissViewController() takes it off the list, which may end the activity.
 */
#include "KRGadgetBase.h"

#include "platform/ui/View.h"

KRGadgetBase::KRGadgetBase() = default;
KRGadgetBase::~KRGadgetBase() = default;

void KRGadgetBase::deactivateGadget()
{
    // Only the flag changes. The sub-controllers stay listed, so the next removal works the flag
    // out from the list again.
    setActive(false);
}

void KRGadgetBase::viewDidLoad()
{
    KRGadget::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
}

// Appearance and rotation go to a snapshot: a sub-controller may leave the list meanwhile.
void KRGadgetBase::viewWillAppear(bool animated)
{
    KRGadget::viewWillAppear(animated);
    for (const auto &controller : QList(m_subControllers))
        controller->viewWillAppear(animated);
}

void KRGadgetBase::viewDidAppear(bool animated)
{
    KRGadget::viewDidAppear(animated);
    for (const auto &controller : QList(m_subControllers))
        controller->viewDidAppear(animated);
}

void KRGadgetBase::viewWillDisappear(bool animated)
{
    KRGadget::viewWillDisappear(animated);
    for (const auto &controller : QList(m_subControllers))
        controller->viewWillDisappear(animated);
}

void KRGadgetBase::viewDidDisappear(bool animated)
{
    KRGadget::viewDidDisappear(animated);
    for (const auto &controller : QList(m_subControllers))
        controller->viewDidDisappear(animated);
}

// A screen shown in a window outside the gadget's view (presented modally, or in a popover) hears
// the turn from its window; passing it on as well would tell it twice.
bool KRGadgetBase::forwardsRotationTo(const ViewControllerPtr &controller)
{
    // With no loaded view, or one in no window, no window can tell the screen of the turn, so the
    // gadget does. Testing first also means view() is not called on a screen that has not loaded
    // its view.
    if (!controller->isViewLoaded())
        return true;
    const platform::ui::View *screen = controller->view();
    if (!screen->window())
        return true;
    // A screen that is in a window is told only if it lies somewhere inside the gadget's view, at
    // any depth. A gadget without a loaded view cannot contain it, and the first test then skips
    // view().
    return isViewLoaded() && screen->isDescendantOfView(view());
}

void KRGadgetBase::willRotateToInterfaceOrientation(int toOrientation, double duration)
{
    KRGadget::willRotateToInterfaceOrientation(toOrientation, duration);
    for (const auto &controller : QList(m_subControllers))
        if (forwardsRotationTo(controller))
            controller->willRotateToInterfaceOrientation(toOrientation, duration);
}

void KRGadgetBase::didRotateFromInterfaceOrientation(int fromOrientation)
{
    KRGadget::didRotateFromInterfaceOrientation(fromOrientation);
    for (const auto &controller : QList(m_subControllers))
        if (forwardsRotationTo(controller))
            controller->didRotateFromInterfaceOrientation(fromOrientation);
}

void KRGadgetBase::addSubController(const ViewControllerPtr &controller)
{
    if (!controller)
        return;
    // Duplicates are not filtered: a controller added twice gets each forwarded call twice, and
    // one removal drops both entries.
    m_subControllers.append(controller);
    setActive(true);
}

void KRGadgetBase::removeSubController(const ViewControllerPtr &controller)
{
    if (!controller)
        return;
    // Kept alive until the end: the list may hold the last reference.
    const ViewControllerPtr keep = controller;
    // Only a direct subview is taken out. A screen shown elsewhere, for example in a popover, is
    // dropped from the list and its view stays where it is.
    if (isViewLoaded() && keep->isViewLoaded() && keep->view()->superview() == view()) {
        keep->viewWillDisappear(false);
        keep->view()->removeFromSuperview();
        keep->viewDidDisappear(false);
    }
    m_subControllers.removeAll(keep);
    // Of two screens, removing the first leaves the gadget active and removing the second makes it
    // inactive. The flag is set even if the controller was not listed.
    setActive(!m_subControllers.isEmpty());
}

void KRGadgetBase::notifyGadgetShouldRelayoutContent(KRGadget *gadget, bool force)
{
    // The gadget passed is the one that asked, which need not be this one; holders pass it up the
    // tree unchanged.
    delegatesHolder().makeDelegatesPerform(&KRGadgetDelegate::gadgetShouldLayoutContent, gadget, force);
}

bool KRGadgetBase::notifyGadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    for (KRGadgetDelegate *delegate : delegatesHolder().delegates())
        if (delegate->gadgetWantToPresentViewController(gadget, controller))
            return true;
    return false;
}

bool KRGadgetBase::notifyGadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    for (KRGadgetDelegate *delegate : delegatesHolder().delegates())
        if (delegate->gadgetWantToPresentModalViewController(gadget, controller))
            return true;
    return false;
}

bool KRGadgetBase::notifyGadgetWantToPresentViewControllerInPopover(
    KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView)
{
    for (KRGadgetDelegate *delegate : delegatesHolder().delegates())
        if (delegate->gadgetWantToPresentViewControllerInPopover(gadget, controller, fromView))
            return true;
    return false;
}

void KRGadgetBase::notifyGadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget)
{
    delegatesHolder().makeDelegatesPerform(
        &KRGadgetDelegate::gadgetRequiresAllModalAndPopoverControllersDismissal, gadget);
}

void KRGadgetBase::notifyGadgetWantToPresentPseudoModalViewController(
    KRGadget *gadget, const ViewControllerPtr &controller)
{
    delegatesHolder().makeDelegatesPerform(
        &KRGadgetDelegate::gadgetWantToPresentPseudoModalViewController, gadget, controller);
}

void KRGadgetBase::didDismissViewController(const ViewControllerPtr &controller)
{
    // The screen may belong to another gadget, since holders tell all their gadgets of a
    // dismissal. For a screen not listed here the list stays as it is.
    removeSubController(controller);
}
