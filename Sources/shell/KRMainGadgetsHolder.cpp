/*
 * Runs a page made of a home-screen holder and a content gadget, and shows the screens its gadgets
 * ask for. A request arrives at one of the gadgetWant methods, which may switch the page to the
 * sidebar style, moves the selection and passes the screen to the content area, a popover or the
 * top screen. Screens taken into those places are also registered as sub-controllers. Closing goes
 * through dismissPopover, setContentController or controllerDismissed, which undo the registration
 * and adjust the selection. A style change made here is followed by layoutGadgets, which sets the
 * frames for the new style.
 */
#include "KRMainGadgetsHolder.h"

#include "KRContentGadget.h"
#include "KRContentSourceGadget.h"
#include "KRContentSourcesGadgetsHolder.h"
#include "KRHomeScreenGadgetsHolder.h"
#include "KRHomeScreenLayout.h"
#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRPopoverBackgroundView.h"
#include "Sources/ui/ViewControllerUIAdditions.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <typeindex>

using namespace platform::ui;

namespace {

// Turns a raw gadget pointer into a shared one. The result is null for a null gadget and for one
// that no shared pointer owns, and callers treat that as nothing to do.
std::shared_ptr<KRGadget> mainHolderSharedGadget(KRGadget *gadget)
{
    if (!gadget)
        return nullptr;
    return std::static_pointer_cast<KRGadget>(gadget->weak_from_this().lock());
}

} // namespace

KRMainGadgetsHolder::KRMainGadgetsHolder(const GadgetList &gadgets)
    : KRGadgetsHolder(gadgets)
{
    Application::shared().addObserver(this);
}

KRMainGadgetsHolder::~KRMainGadgetsHolder()
{
    Application::shared().removeObserver(this);
    // The popover is shared and may outlive this holder, so its pointer back to the holder is
    // cleared here.
    if (m_popoverController)
        m_popoverController->setDelegate(nullptr);
}

KRGadgetsHolder::GadgetList KRMainGadgetsHolder::gadgets() const
{
    // Outside the sidebar style only the first gadget counts, so the home-screen holder has to
    // come first in the list. An empty list gives an empty result.
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return allGadgets();
    return allGadgets().mid(0, 1);
}

std::shared_ptr<KRHomeScreenGadgetsHolder> KRMainGadgetsHolder::homeScreenHolder() const
{
    return gadgetForClass<KRHomeScreenGadgetsHolder>();
}

std::shared_ptr<KRContentGadget> KRMainGadgetsHolder::contentGadget() const
{
    return gadgetForClass<KRContentGadget>();
}

void KRMainGadgetsHolder::setupAutoresizingMask()
{
    if (!isViewLoaded())
        return;
    view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    const auto home = homeScreenHolder();
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        // In the sidebar style the home view keeps its width when the page grows: the right margin
        // takes up the change, and the content view stretches instead.
        if (home)
            home->view()->setAutoresizingMask(FlexibleRightMargin | FlexibleHeight);
        if (const auto content = contentGadget())
            content->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    } else if (home) {
        home->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    }
}

void KRMainGadgetsHolder::layoutGadgets()
{
    const auto home = homeScreenHolder();
    if (!home || !isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        home->view()->setFrame(QRectF(0, 0, KRHomeScreenLayout::SidebarWidth, bounds.height()));
        if (const auto content = contentGadget()) {
            // The content view gets the full width, not what the sidebar leaves over; update()
            // keeps the sidebar above it. Frames are set before the nested layout calls, so that
            // those work with the new sizes.
            content->view()->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
            content->layoutGadgets();
        }
    } else {
        home->view()->setFrame(bounds);
    }
    home->layoutGadgets();
}

void KRMainGadgetsHolder::update()
{
    KRGadgetsHolder::update();
    if (!isViewLoaded())
        return;
    const auto home = homeScreenHolder();
    const auto content = contentGadget();
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        // The superview check lets update() run repeatedly without inserting the view again. The
        // content goes below the home view, or to the very back when the home view is not on this
        // page yet.
        if (content && !content->view()->superview()) {
            if (home && home->view()->superview() == view())
                view()->insertSubviewBelow(content->view(), home->view());
            else
                view()->insertSubview(content->view(), 0);
        }
        // The strip is created once and ends up in front of both the content and the sidebar.
        if (modernSystem() && !m_statusBarView) {
            m_statusBarView = new KRView(QRectF(0, 0, view()->bounds().width(), KRHomeScreenLayout::StatusBarHeight));
            m_statusBarView->setAutoresizingMask(FlexibleWidth);
            m_statusBarView->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.9));
            view()->insertSubview(m_statusBarView, 0);
            view()->bringSubviewToFront(m_statusBarView);
        }
        return;
    }
    // Deleting the view also clears the QPointer, so a later return to the sidebar style creates a
    // new strip.
    if (m_statusBarView) {
        m_statusBarView->removeFromSuperview();
        delete m_statusBarView.data();
    }
    // The loaded check avoids asking for a content view that was not created yet.
    if (content && content->isViewLoaded())
        content->view()->removeFromSuperview();
}

void KRMainGadgetsHolder::gadgetShouldLayoutContent(KRGadget *gadget, bool force)
{
    if (const auto home = homeScreenHolder(); home && home.get() == gadget)
        home->layoutGadgets();
    // A forced request also lays out the current content screen, whichever gadget sent it. With no
    // content, or a screen that is not a KRViewController, the cast gives null and nothing
    // happens.
    if (force)
        if (auto *screen = dynamic_cast<KRViewController *>(m_contentController.get()))
            screen->layoutViews();
}

bool KRMainGadgetsHolder::gadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    // A refused request changes nothing. An accepted one switches the style first, so that the
    // content area is laid out before the screen goes in. A null controller empties the content
    // area and the method returns false.
    if (notifyGadgetWantToPresentViewController(gadget, controller)) {
        if (m_shouldAutoUpdateRepresentationStyle && representationStyle() != KRGadgetRepresentationStyleSidebar) {
            setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
            layoutGadgets();
        }
        // Clearing first leaves the requesting gadget as the sole entry in the selection, so no
        // earlier gadget is highlighted again when it is deselected.
        unselectAllGadgets();
        selectGadget(gadget);
        setContentController(controller);
    }
    return controller && subControllers().contains(controller);
}

bool KRMainGadgetsHolder::gadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    if (!controller)
        return true;
    // The popover is closed before the top screen is looked up, so the lookup sees the state
    // without it.
    dismissPopover();
    ViewController *top = ApplicationAdditions::topViewController();
    // Nowhere to present from: the screen was not taken.
    if (!top)
        return false;
    ViewControllerUIAdditions::presentViewController(top, controller, top, true);
    // The recorded pair is what controllerDismissed later searches to find the gadget behind a
    // closed screen.
    addModalController(controller, gadget);
    if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(top, controller.get())) {
        using Style = ViewController::ModalPresentationStyle;
        // Swaps a form sheet for a page sheet; a screen in any other style becomes a form sheet.
        controller->setModalPresentationStyle(
            controller->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
    }
    return true;
}

void KRMainGadgetsHolder::gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *)
{
    ViewController *top = ApplicationAdditions::topViewController();
    // A chain of presentations is finite; the bound keeps a screen that refuses to go from
    // holding the loop.
    for (int depth = 0; top && depth < 64; ++depth) {
        // Each pass closes one level and looks up the top again. If A presents B and B presents C,
        // the first pass dismisses C through B, the second dismisses B through A, and the third
        // finds no parent and stops.
        ViewController *parent = ViewControllerUIAdditions::modalParentViewController(top);
        if (!parent)
            break;
        parent->dismissViewControllerAnimated(false);
        top = ApplicationAdditions::topViewController();
    }
    KRPseudoModalViewControllerAdditions::dismissPseudoModalViewControllerAnimated(false);
    // dismissPopover clears the selection too, but returns early when no popover is open, so the
    // selection is cleared here as well.
    unselectAllGadgets();
    dismissPopover();
}

bool KRMainGadgetsHolder::gadgetWantToPresentViewControllerInPopover(
    KRGadget *gadget, const ViewControllerPtr &controller, View *fromView)
{
    // Closing an open popover clears the selection, so this must come before the new gadget is
    // selected.
    dismissPopover();
    selectGadget(gadget);
    if (m_shouldAutoUpdateRepresentationStyle && representationStyle() != KRGadgetRepresentationStyleSidebar) {
        setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
        layoutGadgets();
    }
    if (!controller)
        return false;
    auto popover = std::make_shared<KRPopoverController>(controller);
    // This also registers the popover's screen as a sub-controller, which the return value checks.
    setPopoverController(popover);
    // The sidebar stays usable while the popover is open.
    std::vector<View *> passthrough;
    if (const auto home = homeScreenHolder())
        for (const auto &held : home->gadgets())
            if (held && held->isViewLoaded() && held->view()->window())
                passthrough.push_back(held->view());
    popover->setPassthroughViews(passthrough);
    popover->setDelegate(this);
    if (Window *key = Window::keyWindow())
        key->endEditing(true);
    // A view's frame is in its superview's coordinates, so the two are passed together.
    if (fromView && fromView->superview())
        popover->presentPopoverFromRect(fromView->frame(), fromView->superview(), PopoverArrowLeft, true);
    return subControllers().contains(controller);
}

void KRMainGadgetsHolder::gadgetWantToPresentPseudoModalViewController(KRGadget *gadget, const ViewControllerPtr &controller)
{
    notifyGadgetWantToPresentPseudoModalViewController(gadget, controller);
    if (gadget && controller)
        KRPseudoModalViewControllerAdditions::presentPseudoModalViewController(gadget, controller, 1);
}

void KRMainGadgetsHolder::dismissPopover()
{
    if (!m_popoverController)
        return;
    // The delegate is cleared before the dismissal, so the popover cannot call back into this
    // method through popoverControllerDidDismissPopover. The local copy keeps the popover alive
    // after the member lets go of it.
    unselectAllGadgets();
    const auto popover = m_popoverController;
    popover->setDelegate(nullptr);
    popover->dismissPopoverAnimated(true);
    setPopoverController(nullptr);
}

void KRMainGadgetsHolder::setPopoverController(const std::shared_ptr<PopoverController> &popover)
{
    if (popover == m_popoverController)
        return;
    // Both members are updated before the old screen is reported as dismissed, so code reached
    // from that call already finds the new popover and no stale content.
    const ViewControllerPtr oldContent = std::exchange(m_popoverContent, nullptr);
    m_popoverController = popover;
    if (oldContent)
        didDismissViewController(oldContent);
    if (popover && popover->contentViewController()) {
        // shared_from_this needs a screen that is already owned by a shared pointer; otherwise it
        // throws.
        m_popoverContent = popover->contentViewController()->shared_from_this();
        addSubController(m_popoverContent);
    }
}

void KRMainGadgetsHolder::setContentController(const ViewControllerPtr &controller)
{
    if (controller == m_contentController)
        return;
    // The page forwards its appearance to its screens: one that leaves or joins while the page
    // appears or is shown is told here what it misses.
    const PageState page = m_pageState;
    // The old screen hears that it will disappear while it is still in the content gadget, and
    // that it did disappear after it has been replaced.
    if (m_contentController && page != PageState::Gone)
        m_contentController->viewWillDisappear(false);
    if (const auto content = contentGadget())
        content->setContentController(controller);
    const ViewControllerPtr old = std::exchange(m_contentController, controller);
    if (old && page != PageState::Gone)
        old->viewDidDisappear(false);
    if (old)
        didDismissViewController(old);
    if (controller)
        addSubController(controller);
    if (controller && page != PageState::Gone)
        controller->viewWillAppear(false);
    // On a shown page the new screen gets both appearance calls. On a page that is still appearing
    // it gets only viewWillAppear here, and the second call comes with the page's own
    // viewDidAppear.
    if (controller && page == PageState::Shown)
        controller->viewDidAppear(false);
}

void KRMainGadgetsHolder::viewWillAppear(bool animated)
{
    // The state is set before the base call, so a screen put in during that call is already
    // treated as joining an appearing page. The other two appearance methods keep the same order.
    m_pageState = PageState::Appearing;
    KRGadgetsHolder::viewWillAppear(animated);
}

void KRMainGadgetsHolder::viewDidAppear(bool animated)
{
    m_pageState = PageState::Shown;
    KRGadgetsHolder::viewDidAppear(animated);
}

void KRMainGadgetsHolder::viewDidDisappear(bool animated)
{
    // The state changes only once the page is gone; a page on its way out still passes for shown.
    m_pageState = PageState::Gone;
    KRGadgetsHolder::viewDidDisappear(animated);
}

void KRMainGadgetsHolder::selectContentSourceGadgetOfClass(const std::type_info &sourceClass)
{
    const auto home = homeScreenHolder();
    const auto sources = home ? home->contentSourcesHolder() : nullptr;
    if (!sources)
        return;
    for (const auto &gadget : sources->gadgets()) {
        auto *source = dynamic_cast<KRContentSourceGadget *>(gadget.get());
        // The match is on the exact class: a source of a derived class is passed over. The first
        // match is opened and the search ends.
        if (source && source->contentSource()
            && std::type_index(typeid(*source->contentSource())) == std::type_index(sourceClass)) {
            source->selectSource();
            return;
        }
    }
}

void KRMainGadgetsHolder::selectGadget(KRGadget *gadget)
{
    const auto shared = mainHolderSharedGadget(gadget);
    // The selection works as a stack with the last entry highlighted, and a gadget already in it
    // is not added again. Selecting A and then B gives [A, B] with only B highlighted; deselecting
    // B leaves [A] and highlights A again.
    if (!shared || m_selectedGadgets.contains(shared))
        return;
    const auto previous = m_selectedGadgets.isEmpty() ? nullptr : m_selectedGadgets.last();
    Animation::animate(SelectionAnimationDuration, [&] {
        if (previous)
            previous->setSelected(false);
        shared->setSelected(true);
    });
    m_selectedGadgets.append(shared);
}

void KRMainGadgetsHolder::deselectGadget(KRGadget *gadget)
{
    const auto shared = mainHolderSharedGadget(gadget);
    if (!shared)
        return;
    // Removal comes before the last entry is read, otherwise the gadget being deselected could be
    // highlighted again.
    m_selectedGadgets.removeAll(shared);
    const auto last = m_selectedGadgets.isEmpty() ? nullptr : m_selectedGadgets.last();
    Animation::animate(SelectionAnimationDuration, [&] {
        shared->setSelected(false);
        if (last)
            last->setSelected(true);
    });
}

void KRMainGadgetsHolder::unselectAllGadgets()
{
    const auto selected = std::exchange(m_selectedGadgets, {});
    Animation::animate(SelectionAnimationDuration, [&] {
        for (const auto &gadget : selected)
            gadget->setSelected(false);
    });
}

void KRMainGadgetsHolder::addModalController(const ViewControllerPtr &controller, KRGadget *gadget)
{
    const auto shared = mainHolderSharedGadget(gadget);
    if (!controller || !shared)
        return;
    // A screen is tracked once; presenting it again keeps the first entry and its gadget.
    for (const auto &item : m_modalViewControllerItems)
        if (item.viewController() == controller)
            return;
    m_modalViewControllerItems.append(KRModalViewControllerItem(controller, shared));
    addSubController(controller);
}

void KRMainGadgetsHolder::removeModalController(const ViewControllerPtr &controller)
{
    const auto held = std::find_if(m_modalViewControllerItems.cbegin(), m_modalViewControllerItems.cend(),
        [&](const KRModalViewControllerItem &item) { return item.viewController() == controller; });
    if (!controller || held == m_modalViewControllerItems.cend())
        return;
    // The argument may refer to a pointer that the calls below release, so a copy keeps the screen
    // alive until both are done. The entry itself stays in the list for controllerDismissed to
    // remove.
    const ViewControllerPtr keep = controller;
    removeSubController(keep);
    didDismissViewController(keep);
}

void KRMainGadgetsHolder::controllerDismissed(ViewController *presented)
{
    for (qsizetype i = 0; i < m_modalViewControllerItems.size(); ++i) {
        // A copy, so that the screen and the gadget outlive the removals below.
        const KRModalViewControllerItem item = m_modalViewControllerItems.at(i);
        if (item.viewController().get() != presented)
            continue;
        if (subControllers().contains(item.viewController())) {
            // The last selected gadget stays selected while a content screen is shown. With
            // content and [A], A is kept; with [A, B] and a screen presented for B, B is dropped
            // and A is highlighted again.
            if (!m_contentController || m_selectedGadgets.size() > 1)
                deselectGadget(item.gadget().get());
            removeModalController(item.viewController());
        }
        m_modalViewControllerItems.removeAt(i);
        return;
    }
}
