/*
 * Turns each event of a source into a call on the observers held in the delegate multiplexer. The
 * source passes itself as the first argument, so one observer can serve several sources and tell
 * them apart. Concrete sources call these helpers when their state changes or when they need a
 * screen shown or closed.
 */
#include "KRContentSourceBase.h"

void KRContentSourceBase::notifyDidUpdateCell()
{
    m_delegatesHolder.makeDelegatesPerform(&KRContentSourceDelegate::contentSourceDidUpdateCell, this);
}

void KRContentSourceBase::notifyContentDidChange()
{
    m_delegatesHolder.makeDelegatesPerform(&KRContentSourceDelegate::contentSourceDidChange, this);
}

void KRContentSourceBase::notifyAvailabilityDidChange()
{
    m_delegatesHolder.makeDelegatesPerform(&KRContentSourceDelegate::contentSourceAvailabilityDidChange, this);
}

void KRContentSourceBase::notifyDidUpdateCustomView()
{
    m_delegatesHolder.makeDelegatesPerform(&KRContentSourceDelegate::contentSourceDidUpdateCustomView, this);
}

// KRContentSourceGadget answers true by presenting a null controller, and false by closing what it
// shows and selecting the source again.
void KRContentSourceBase::notifyShouldDismissContentViewController(bool dismiss)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRContentSourceDelegate::contentSourceShouldDismissContentViewController, this, dismiss);
}

void KRContentSourceBase::notifyWantToPresentViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRContentSourceDelegate::contentSourceWantToPresentViewController, this, controller);
}

void KRContentSourceBase::notifyWantToPresentModalViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRContentSourceDelegate::contentSourceWantToPresentModalViewController, this, controller);
}

void KRContentSourceBase::notifyWantModalAndPopoverControllersDismissal()
{
    m_delegatesHolder.makeDelegatesPerform(
        &KRContentSourceDelegate::contentSourceWantModalAndPopoverControllersDismissal, this);
}
