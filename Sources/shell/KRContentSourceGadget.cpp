/*
 * Stands for one content source on the home page or in the sidebar: it builds the button, and
 * turns touches and the source's own requests into presentation requests to its observers. A touch
 * runs selectSource(), which picks popover, modal or plain presentation; controllers that are
 * accepted become sub-controllers. When the gadget is deactivated, the source is told of the
 * dismissal through a timer, which reactivation cancels. Registration with the source and that
 * timer both refer to this object, so both end in the destructor.
 */
#include "KRContentSourceGadget.h"

#include "KRContentSourceButton.h"

#include "platform/ui/View.h"

#include <chrono>

using platform::ui::View;

KRContentSourceGadget::KRContentSourceGadget(const std::shared_ptr<KRContentSource> &contentSource)
{
    setContentSource(contentSource);
}

KRContentSourceGadget::~KRContentSourceGadget()
{
    // The timer's callback writes to this gadget, so it must not fire after the gadget is gone.
    cancelContentSourceDidDismiss();
    if (m_contentSource)
        m_contentSource->removeDelegate(this);
    // Replaced buttons may still be waiting for deleteLater(), and their actions capture this
    // gadget, so they are deleted now. Those already destroyed read as null, which delete ignores.
    for (const auto &button : std::as_const(m_replacedButtons))
        delete button.data();
}

std::shared_ptr<KRContentSourceGadget> KRContentSourceGadget::gadgetWithContentSource(
    const std::shared_ptr<KRContentSource> &contentSource)
{
    return std::make_shared<KRContentSourceGadget>(contentSource);
}

void KRContentSourceGadget::setContentSource(const std::shared_ptr<KRContentSource> &contentSource)
{
    if (contentSource == m_contentSource)
        return;
    // The old source keeps a plain pointer to this gadget, so it must be left before
    // m_contentSource lets go of it. The button is not touched here; it shows the new source once
    // update() runs.
    if (m_contentSource)
        m_contentSource->removeDelegate(this);
    m_contentSource = contentSource;
    if (m_contentSource)
        m_contentSource->addDelegate(this);
}

void KRContentSourceGadget::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    update();
}

void KRContentSourceGadget::viewWillAppear(bool animated)
{
    KRGadgetBase::viewWillAppear(animated);
    // The bounds may have changed since update() set the frame.
    if (m_button)
        m_button->setFrame(view()->bounds());
}

void KRContentSourceGadget::update()
{
    // Before the view exists viewDidLoad() makes the button.
    if (!isVisible() || !isViewLoaded())
        return;
    // Drops the entries whose buttons have since been destroyed, so the list does not grow with
    // every update.
    m_replacedButtons.removeIf([](const QPointer<KRButton> &button) { return button.isNull(); });
    if (m_button) {
        m_button->removeFromSuperview();
        // Later: the update may come from inside the old button's own action.
        m_button->deleteLater();
        m_replacedButtons << m_button;
    }
    KRButton *button = nullptr;
    // The sidebar shows the bare icon; other styles get the tile with title and large icon.
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        button = new KRButton(KRButton::Type::Custom);
        button->setImage(m_contentSource->icon(), platform::ui::Control::Normal);
    } else {
        auto *tile = new KRContentSourceButton;
        tile->setContentSourceTitle(m_contentSource->title());
        tile->setContentSourceIcon(m_contentSource->homeScreenIcon());
        tile->setContentSourceIconHighlighted(m_contentSource->homeScreenIconHighlighted());
        button = tile;
    }
    // The action captures this gadget, which is why the destructor does not leave replaced buttons
    // to the event loop.
    button->addTarget([this](platform::ui::Control *) { selectSource(); }, platform::ui::Control::TouchUpInside);
    button->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    button->setExclusiveTouch(true);
    view()->addSubview(button);
    button->setFrame(view()->bounds());
    m_button = button;
}

bool KRContentSourceGadget::isVisible() const
{
    // The null check here also protects update(), which uses m_contentSource without testing it
    // again.
    return m_contentSource && m_contentSource->isAvailable();
}

QColor KRContentSourceGadget::selectionColor() const
{
    // In the full style the tile itself shows the selection, through the forced highlight set in
    // setSelected().
    if (representationStyle() == KRGadgetRepresentationStyleFull)
        return Qt::transparent;
    return KRGadgetBase::selectionColor();
}

void KRContentSourceGadget::selectSource()
{
    if (!m_contentSource)
        return;
    // A popover takes precedence: when the source offers one, its content view controller is not
    // even asked for.
    if (auto popover = m_contentSource->contentControllerForViewInPopover()) {
        notifyGadgetWantToPresentViewControllerInPopover(this, popover, view());
        return;
    }
    auto controller = m_contentSource->contentViewController();
    if (m_contentSource->isContentViewControllerModal())
        notifyGadgetWantToPresentModalViewController(this, controller);
    else
        notifyGadgetWantToPresentViewController(this, controller);
}

void KRContentSourceGadget::deselectSource()
{
    // Null controllers stand for closing: first the popover, then the content.
    notifyGadgetWantToPresentViewControllerInPopover(this, nullptr, nullptr);
    notifyGadgetWantToPresentViewController(this, nullptr);
}

void KRContentSourceGadget::deactivateGadget()
{
    KRGadgetBase::deactivateGadget();
    // setActive(false) schedules the same call; if both run before the timer fires, the source is
    // still told once, because scheduling replaces the pending call.
    scheduleContentSourceDidDismiss();
}

void KRContentSourceGadget::setActive(bool active)
{
    if (active == isActive())
        return;
    // A gadget activated again before the timer fires does not report a dismissal. The early
    // return above leaves a pending call alone when the state does not change.
    cancelContentSourceDidDismiss();
    KRGadgetBase::setActive(active);
    if (!active)
        scheduleContentSourceDidDismiss();
}

void KRContentSourceGadget::setSelected(bool selected)
{
    if (selected == isSelected())
        return;
    KRGadgetBase::setSelected(selected);
    // Only the full style forces the highlight; before the view has loaded there is no button to
    // force.
    if (representationStyle() == KRGadgetRepresentationStyleFull && m_button)
        m_button->setForceHighlighted(selected);
}

bool KRContentSourceGadget::notifyGadgetWantToPresentViewController(
    KRGadget *gadget, const ViewControllerPtr &controller)
{
    // The base passes the request on and returns whether it was taken; a refused controller does
    // not become a sub-controller.
    const bool taken = KRGadgetBase::notifyGadgetWantToPresentViewController(gadget, controller);
    if (taken)
        addSubController(controller);
    return taken;
}

bool KRContentSourceGadget::notifyGadgetWantToPresentModalViewController(
    KRGadget *gadget, const ViewControllerPtr &controller)
{
    const bool taken = KRGadgetBase::notifyGadgetWantToPresentModalViewController(gadget, controller);
    if (taken)
        addSubController(controller);
    return taken;
}

bool KRContentSourceGadget::notifyGadgetWantToPresentViewControllerInPopover(
    KRGadget *gadget, const ViewControllerPtr &controller, View *)
{
    // The view argument is ignored and the gadget's own view is the anchor, even when
    // deselectSource() passes null.
    const bool taken = KRGadgetBase::notifyGadgetWantToPresentViewControllerInPopover(gadget, controller, view());
    if (taken)
        addSubController(controller);
    return taken;
}

void KRContentSourceGadget::contentSourceDidChange(KRContentSource *)
{
    notifyGadgetShouldRelayoutContent(this, true);
}

void KRContentSourceGadget::contentSourceWantToPresentViewController(
    KRContentSource *, const ViewControllerPtr &controller)
{
    // Passed on whether or not listensToContentSource() holds, unlike the modal request below.
    notifyGadgetWantToPresentViewController(this, controller);
}

void KRContentSourceGadget::contentSourceWantToPresentModalViewController(
    KRContentSource *, const ViewControllerPtr &controller)
{
    if (listensToContentSource())
        notifyGadgetWantToPresentModalViewController(this, controller);
}

void KRContentSourceGadget::contentSourceWantModalAndPopoverControllersDismissal(KRContentSource *)
{
    if (listensToContentSource())
        notifyGadgetRequiresAllModalAndPopoverControllersDismissal(this);
}

void KRContentSourceGadget::contentSourceShouldDismissContentViewController(KRContentSource *, bool dismiss)
{
    if (!listensToContentSource())
        return;
    if (dismiss) {
        notifyGadgetWantToPresentViewController(this, nullptr);
    } else {
        // Closes the popover and the content, then asks the source for its controller afresh.
        deselectSource();
        selectSource();
    }
}

// One call at a time is pending: a new one replaces it.
void KRContentSourceGadget::scheduleContentSourceDidDismiss()
{
    cancelContentSourceDidDismiss();
    if (!m_contentSource)
        return;
    // Held weakly, so a pending call does not keep the source alive; if the source is gone by
    // then, nothing is called.
    std::weak_ptr<KRContentSource> source = m_contentSource;
    m_didDismissTimer = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this, source] {
        // Cleared before the source is told, so that a call scheduled from inside
        // contentSourceDidDismiss() keeps its own id.
        m_didDismissTimer = 0;
        if (auto held = source.lock())
            held->contentSourceDidDismiss();
    });
}

void KRContentSourceGadget::cancelContentSourceDidDismiss()
{
    // An id of 0 means that nothing is pending, so cancelling twice does no harm.
    if (m_didDismissTimer)
        platform::Scheduler::current().cancel(m_didDismissTimer);
    m_didDismissTimer = 0;
}
