/*
 * Forms one level of the gadget tree. Each gadget given at creation gets the holder as its
 * delegate and is also listed as a sub-controller, which is how appearance and rotation calls
 * reach it. Style and layout go down the tree: update() hands on the style and layoutGadgets()
 * places the views. Requests go up it, from the delegate methods to the holder's own delegates. A
 * gadget that changes its visibility gains or loses its cell at the next layoutGadgets(), which
 * runs on appearance and when a gadget asks for layout.
 */
#include "KRGadgetsHolder.h"

#include "KRGadgetsLayout.h"

#include "platform/ui/View.h"

KRGadgetsHolder::KRGadgetsHolder()
    : KRGadgetsHolder(GadgetList())
{ }

KRGadgetsHolder::KRGadgetsHolder(const GadgetList &gadgets)
    : m_gadgets(gadgets)
{
    // No entry may be null here, as each is used without a test; the loops over gadgets() do allow
    // null, because a subclass may override that list.
    for (const auto &gadget : m_gadgets) {
        gadget->addDelegate(this);
        // This also makes the holder active from the start if it has at least one gadget.
        addSubController(gadget);
    }
}

KRGadgetsHolder::~KRGadgetsHolder()
{
    // Gadgets can outlive the holder through other references and keep their delegates unretained,
    // so the holder must take itself off each one before it goes.
    for (const auto &gadget : m_gadgets) {
        removeSubController(gadget);
        gadget->removeDelegate(this);
    }
}

std::shared_ptr<KRGadgetsHolder> KRGadgetsHolder::gadgetsHolder()
{
    return std::make_shared<KRGadgetsHolder>();
}

std::shared_ptr<KRGadgetsHolder> KRGadgetsHolder::gadgetsHolderWithGadgets(const GadgetList &gadgets)
{
    return std::make_shared<KRGadgetsHolder>(gadgets);
}

KRGadgetsHolder::GadgetList KRGadgetsHolder::visibleGadgets() const
{
    GadgetList visible;
    for (const auto &gadget : gadgets())
        if (gadget && gadget->isVisible())
            visible << gadget;
    return visible;
}

void KRGadgetsHolder::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    // The views get no frames yet; those come from layoutGadgets() once the holder has appeared.
    for (const auto &gadget : visibleGadgets())
        view()->addSubview(gadget->view());
    setupAutoresizingMask();
}

void KRGadgetsHolder::viewDidAppear(bool animated)
{
    KRGadgetBase::viewDidAppear(animated);
    layoutGadgets();
}

void KRGadgetsHolder::deactivateGadget()
{
    // A gadget that is not a KRGadgetBase is passed over, as it has no deactivateGadget(). A
    // nested holder hands the call on to its own gadgets.
    for (const auto &gadget : gadgets())
        if (auto *base = dynamic_cast<KRGadgetBase *>(gadget.get()))
            base->deactivateGadget();
}

void KRGadgetsHolder::update()
{
    setupAutoresizingMask();
    for (const auto &gadget : gadgets()) {
        if (!gadget)
            continue;
        // In a nested holder a changed style runs that holder's update(), so the style spreads
        // down the tree. With an unchanged style that update is skipped, but the masks are still
        // set here.
        gadget->setRepresentationStyle(representationStyle());
        gadget->setupAutoresizingMask();
    }
}

// The cell size and the direction come from the overridable hooks, so a subclass that changes
// them gets the same layout and preferred size.
void KRGadgetsHolder::layoutGadgets()
{
    const QSizeF size = view()->frame().size();
    const QMarginsF insets = contentEdgeInsets();
    const GadgetList shown = gadgets();
    int visibleCount = 0;
    for (const auto &gadget : shown)
        if (gadget && gadget->isVisible())
            ++visibleCount;
    const QList<QRectF> cells = KRGadgetsLayout::cellFrames(
        QPointF(insets.left(), insets.top()), gadgetSizeForSize(size), isVerticalLayoutForSize(size), visibleCount);
    // Advances for visible gadgets only: of three with the middle one invisible, the first takes
    // cell 0 and the third takes cell 1.
    int cell = 0;
    for (const auto &gadget : shown) {
        if (!gadget)
            continue;
        if (gadget->isVisible()) {
            platform::ui::View *gadgetView = gadget->view();
            // True for a gadget that was invisible when the holder's view loaded, or that an
            // earlier pass took out.
            if (!gadgetView->superview())
                view()->addSubview(gadgetView);
            gadgetView->setFrame(cells.value(cell++));
        } else if (gadget->isViewLoaded() && gadget->view()->superview()) {
            gadget->view()->removeFromSuperview();
        }
    }
}

QSizeF KRGadgetsHolder::sizeThatFits(const QSizeF &size) const
{
    // Insets shrink the cells but are not added to the result: in the full style, 600 points with
    // side insets of 10 and three visible gadgets give cells of 193 and a width of 579.
    return KRGadgetsLayout::preferredSize(
        size, gadgetSizeForSize(size), isVerticalLayoutForSize(size), static_cast<int>(visibleGadgets().size()));
}

QSizeF KRGadgetsHolder::gadgetSizeForSize(const QSizeF &size) const
{
    return KRGadgetsLayout::gadgetSize(
        representationStyle(), size, contentEdgeInsets(), static_cast<int>(visibleGadgets().size()));
}

bool KRGadgetsHolder::isVerticalLayoutForSize(const QSizeF &size) const
{
    return KRGadgetsLayout::isVerticalLayout(representationStyle(), size, contentEdgeInsets());
}

bool KRGadgetsHolder::containtsGadget(const KRGadget *gadget) const
{
    if (!gadget)
        return false;
    // The search covers what lies below the holder, so asking a holder about itself gives false.
    for (const auto &held : m_gadgets) {
        if (held.get() == gadget)
            return true;
        if (auto *holder = dynamic_cast<const KRGadgetsHolder *>(held.get()); holder && holder->containtsGadget(gadget))
            return true;
    }
    return false;
}

void KRGadgetsHolder::gadgetShouldLayoutContent(KRGadget *gadget, bool force)
{
    // The delegates go first because a holder above may give this one a new frame, and
    // layoutGadgets() reads the frame's size.
    notifyGadgetShouldRelayoutContent(gadget, force);
    layoutGadgets();
}

bool KRGadgetsHolder::gadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    return notifyGadgetWantToPresentViewController(gadget, controller);
}

bool KRGadgetsHolder::gadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    return notifyGadgetWantToPresentModalViewController(gadget, controller);
}

void KRGadgetsHolder::gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget)
{
    notifyGadgetRequiresAllModalAndPopoverControllersDismissal(gadget);
}

bool KRGadgetsHolder::gadgetWantToPresentViewControllerInPopover(
    KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView)
{
    return notifyGadgetWantToPresentViewControllerInPopover(gadget, controller, fromView);
}

void KRGadgetsHolder::gadgetWantToPresentPseudoModalViewController(
    KRGadget *gadget, const ViewControllerPtr &controller)
{
    notifyGadgetWantToPresentPseudoModalViewController(gadget, controller);
}

void KRGadgetsHolder::didDismissViewController(const ViewControllerPtr &controller)
{
    KRGadgetBase::didDismissViewController(controller);
    // Gadgets are told whether or not they showed the screen. Nested holders do the same, so the
    // call reaches the one that lists it at any depth.
    for (const auto &gadget : gadgets())
        if (gadget)
            gadget->didDismissViewController(controller);
}
