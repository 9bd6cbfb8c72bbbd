/*
 * Runs the life of a screen's controller: it loads the view on first use, tracks appearance, keeps
 * a tree of child controllers and shows or dismisses modal controllers over the window. Appearance
 * and rotation calls start at one controller, run its own hook first and then go down to children
 * whose loaded views lie inside its view. Modal calls first climb to the outermost parent, which
 * holds the presented controller in m_presented until the dismissal finishes. Each appearance
 * change is a begin/end pair, and with an animation the end comes from its completion callback.
 * Parents and presenters own the controllers below them through shared pointers, while the links
 * back up are QPointers.
 */
#include "ViewController.h"

#include "Animation.h"
#include "Application.h"
#include "BarButtonItem.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "TabBarController.h"
#include "TabBarItem.h"
#include "Window.h"
#include "platform/Device.h"

#include <QtCore/QDebug>

namespace platform::ui {

ViewController::ViewController() = default;

// Children may outlive this controller through other shared pointers, so they are unlinked first.
// Their views must leave this view before it is deleted, because deleting a QWidget also deletes
// its child widgets.
ViewController::~ViewController()
{
    for (const auto &child : m_children) {
        child->m_parent = nullptr;
        // Each child takes its own view down: a child may still use it while it goes.
        if (m_view && child->m_view && child->m_view->isDescendantOfView(m_view))
            child->m_view->removeFromSuperview();
    }
    if (m_view) {
        // Cut the back link before deleting, so that the dying view no longer points to a
        // half-destroyed controller.
        m_view->m_controller = nullptr;
        delete m_view.data();
    }
    if (m_dimmingView)
        delete m_dimmingView.data();
}

// Loads on demand. A loadView() override must not call view() before it has set one, or it would
// start loading again. viewDidLoad() may call it freely, since m_view is set by then.
View *ViewController::view()
{
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(new View(QRectF(QPointF(), Device::current().mainScreenSize())));
        viewDidLoad();
    }
    return m_view;
}

// The previous view is unlinked but neither deleted nor taken out of its superview. After
// setView(nullptr) the next view() call loads again and runs viewDidLoad() again.
void ViewController::setView(View *view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->m_controller = nullptr;
    m_view = view;
    if (view)
        view->m_controller = this;
}

void ViewController::loadView()
{
    auto *v = new View(QRectF(QPointF(), Device::current().mainScreenSize()));
    v->setBackgroundColor(Qt::white);
    setView(v);
}

// The comparison matters after setView() has swapped views: the end of an old view must not clear
// the current one.
void ViewController::viewWasDestroyed(View *view)
{
    if (m_view == view)
        m_view = nullptr;
}

void ViewController::viewDidLoad() { }
void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }
void ViewController::viewWillLayoutSubviews() { }
void ViewController::viewDidLayoutSubviews() { }

// Passes one half of a transition to the children. A child whose view is not loaded is skipped
// rather than made to load it.
void ViewController::forwardAppearance(bool begin, bool appearing, bool animated)
{
    if (!shouldAutomaticallyForwardAppearanceMethods() || !m_view)
        return;
    // Iterate over a copy: a child's hook may add or remove children, which would invalidate
    // iterators into m_children. The copied shared pointers also keep each child alive during its
    // call.
    const auto children = m_children;
    for (const auto &child : children) {
        if (!child->m_view || !child->m_view->isDescendantOfView(m_view))
            continue;
        if (begin)
            child->beginAppearanceTransition(appearing, animated);
        else
            child->endAppearanceTransition();
    }
}

// A repeated call in the same direction sends no hooks, so viewWillAppear() is not doubled. A call
// in the opposite direction is accepted midway: Appearing can turn straight into Disappearing, and
// viewDidAppear() is then skipped for that round.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Stored because endAppearanceTransition() takes no argument and hands this value to the
    // did-hooks. It is set before the state checks, so even an ignored repeat changes it.
    m_appearanceAnimated = animated;
    if (appearing) {
        if (m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared)
            return;
        view(); // loads it
        m_appearance = AppearanceState::Appearing;
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappearing || m_appearance == AppearanceState::Disappeared)
            return;
        m_appearance = AppearanceState::Disappearing;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, appearing, animated);
}

// Completes whichever half is open. In the settled states, Appeared and Disappeared, it does
// nothing, so an extra call sends no second did-hook.
void ViewController::endAppearanceTransition()
{
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_appearanceAnimated);
        forwardAppearance(false, true, m_appearanceAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
        forwardAppearance(false, false, m_appearanceAnimated);
    }
}

void ViewController::willRotateToInterfaceOrientation(int, double) { }
void ViewController::willAnimateRotationToInterfaceOrientation(int, double) { }
void ViewController::didRotateFromInterfaceOrientation(int) { }

// Calls send for each child on screen inside this view. The rotation methods pass themselves as
// send, so every level runs its own hook and then recurses, parents before children.
void ViewController::forwardRotation(const std::function<void(ViewController *)> &send)
{
    if (!shouldAutomaticallyForwardRotationMethods() || !m_view)
        return;
    const auto children = m_children;
    for (const auto &child : children)
        if (child->m_view && child->m_view->isDescendantOfView(m_view))
            send(child.get());
}

void ViewController::beginRotationTransition(int toOrientation, double duration)
{
    willRotateToInterfaceOrientation(toOrientation, duration);
    forwardRotation([&](ViewController *child) { child->beginRotationTransition(toOrientation, duration); });
}

void ViewController::animateRotationTransition(int toOrientation, double duration)
{
    willAnimateRotationToInterfaceOrientation(toOrientation, duration);
    forwardRotation([&](ViewController *child) { child->animateRotationTransition(toOrientation, duration); });
}

void ViewController::endRotationTransition(int fromOrientation)
{
    didRotateFromInterfaceOrientation(fromOrientation);
    forwardRotation([&](ViewController *child) { child->endRotationTransition(fromOrientation); });
}

// Both items are created here if they do not exist yet, and a title set directly on either of them
// is overwritten.
void ViewController::setTitle(const QString &title)
{
    m_title = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(title);
}

// Created on first use with the current title. The controller keeps ownership, so the pointer must
// not outlive it.
NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = std::make_unique<NavigationItem>(m_title);
    return m_navigationItem.get();
}

TabBarItem *ViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = std::make_unique<TabBarItem>(m_title);
    return m_tabBarItem.get();
}

// The search starts at the parent, so a navigation controller does not find itself, and with
// nested ones the nearest wins.
NavigationController *ViewController::navigationController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *nav = dynamic_cast<NavigationController *>(p))
            return nav;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *tab = dynamic_cast<TabBarController *>(p))
            return tab;
    return nullptr;
}

// Null, the controller itself and an existing child are ignored. A child of another parent is
// removed from there first, which sends it didMoveToParentViewController(nullptr). This method
// sends only the will-move hook, during which the parent link is not yet set, and it does not
// touch the views.
void ViewController::addChildViewController(const std::shared_ptr<ViewController> &child)
{
    if (!child || child.get() == this)
        return;
    if (child->m_parent == this)
        return;
    if (child->m_parent)
        child->removeFromParentViewController();
    child->m_movingToParent = true;
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = this;
    child->m_movingToParent = false;
}

// The controller must be owned by a shared_ptr, since shared_from_this() throws otherwise. Its
// view stays where it is.
void ViewController::removeFromParentViewController()
{
    ViewController *parent = m_parent;
    if (!parent)
        return;
    // The parent's list may hold the last reference, so this one keeps the object alive through
    // the hook below. It is also the value that the erase looks for.
    auto keep = shared_from_this();
    m_parent = nullptr;
    auto &list = parent->m_children;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    m_movingFromParent = true;
    didMoveToParentViewController(nullptr);
    m_movingFromParent = false;
}

void ViewController::willMoveToParentViewController(ViewController *) { }
void ViewController::didMoveToParentViewController(ViewController *) { }

// Follows presentations upwards from this controller without going to its parents, so a child
// inside a presenting container gets itself back.
ViewController *ViewController::topPresentedViewController()
{
    ViewController *top = this;
    while (top->m_presented)
        top = top->m_presented.get();
    return top;
}

void ViewController::presentViewController(
    const std::shared_ptr<ViewController> &controller, bool animated, std::function<void()> completion)
{
    if (!controller || controller.get() == this)
        return;
    // Presentations hang off the outermost container.
    ViewController *presenter = this;
    while (presenter->m_parent)
        presenter = presenter->m_parent;
    // One presentation at a time per outermost container, and this includes one still animating
    // away. The refused call does not run its completion.
    if (presenter->m_presented) {
        qWarning("platform::ui: a controller that already presents one cannot present another");
        return;
    }
    // Reads m_view rather than view(), so asking for the window does not load the presenter's
    // view. Without a window the new view is not placed, yet the appearance calls and the
    // completion still run, at once.
    Window *window = presenter->m_view ? presenter->m_view->window() : nullptr;
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    controller->m_beingPresented = true;
    Application::shared().notifyPresented(presenter, controller.get());

    const bool tablet = Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::Pad;
    const auto style = controller->m_presentationStyle;
    const bool sheet
        = tablet && (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet);
    // Sheets and OverFullScreen leave the presenter visible, so it gets no disappearance calls. On
    // a device that is not a tablet the sheet styles count as covering.
    const bool coversPresenter = !sheet && style != ModalPresentationStyle::OverFullScreen;

    View *view = controller->view();
    controller->beginAppearanceTransition(true, animated);
    if (coversPresenter)
        presenter->beginAppearanceTransition(false, animated);

    QRectF finalFrame;
    if (window) {
        const QRectF wb = window->bounds();
        if (sheet) {
            auto *dim = new View(wb);
            dim->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            // Black at alpha 102 of 255, which is 40 percent. The dimming view is inserted before
            // the presented view.
            dim->setBackgroundColor(QColor(0, 0, 0, 102));
            window->insertPresentation(dim);
            controller->m_dimmingView = dim;
            QSizeF size = style == ModalPresentationStyle::FormSheet
                ? QSizeF(540, 620)
                : QSizeF(std::min<qreal>(768, wb.width()), wb.height());
            if (!controller->m_preferredContentSize.isEmpty() && style == ModalPresentationStyle::FormSheet)
                size = controller->m_preferredContentSize;
            // Keeps the sheet within the window, then centres it. In a 1024 by 768 window a 540 by
            // 620 form sheet lands at x = 512 - 270 = 242 and y = 384 - 310 = 74.
            size = size.boundedTo(wb.size());
            finalFrame = QRectF(
                wb.center().x() - size.width() / 2, wb.center().y() - size.height() / 2, size.width(), size.height());
            view->setAutoresizingMask(
                FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
        } else {
            finalFrame = wb;
            view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        }
        const bool cover = controller->m_transitionStyle == ModalTransitionStyle::CoverVertical;
        // A sliding view starts with its top at the window's height, just below the visible area.
        // With a final top of 74 in a height of 768 it is shifted by 694, to 768.
        view->setFrame(animated && cover ? finalFrame.translated(0, wb.height() - finalFrame.top()) : finalFrame);
        window->insertPresentation(view);
        // Lay out now, before the animation starts. The start frame already has the final size, so
        // the subviews need not be laid out again for the slide.
        view->layoutIfNeeded();
    }

    // Weak references let either controller go away during the animation. The steps for a missing
    // one are skipped, and the completion runs regardless.
    std::weak_ptr<ViewController> weakPresented = controller;
    QPointer<ViewController> weakPresenter = presenter;
    auto done = [weakPresented, weakPresenter, coversPresenter, completion](bool) {
        auto presented = weakPresented.lock();
        if (presented) {
            // Cleared before the did-hook: isBeingPresented() is true in viewWillAppear() and
            // false in viewDidAppear().
            presented->m_beingPresented = false;
            presented->endAppearanceTransition();
        }
        if (coversPresenter && weakPresenter)
            weakPresenter->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (window && animated) {
        if (controller->m_transitionStyle == ModalTransitionStyle::CrossDissolve) {
            view->setAlpha(0);
            Animation::animate(
                Animation::DefaultDuration, [view] { view->setAlpha(1); }, done);
        } else {
            Animation::animate(
                Animation::DefaultDuration, [view, finalFrame] { view->setFrame(finalFrame); }, done);
        }
    } else {
        done(true);
    }
}

// Works from the presenter, the presented controller or a child of either. If the outermost
// container presents nothing but was itself presented, the request moves to its presenter. If
// there is nothing to dismiss, the completion still runs. A call during a running dismissal
// returns without running its completion.
void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Asked of the presented controller (or a child of it), the presenter dismisses it.
    ViewController *presenter = this;
    while (presenter->m_parent)
        presenter = presenter->m_parent;
    if (!presenter->m_presented) {
        if (presenter->m_presenting) {
            presenter->m_presenting->dismissViewControllerAnimated(animated, std::move(completion));
            return;
        }
        if (completion)
            completion();
        return;
    }
    auto presented = presenter->m_presented;
    if (presented->m_beingDismissed)
        return;
    // Anything presented on top goes first, without animation.
    if (presented->m_presented)
        presented->dismissViewControllerAnimated(false);

    presented->m_beingDismissed = true;
    const bool tablet = Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::Pad;
    const auto style = presented->m_presentationStyle;
    const bool sheet
        = tablet && (style == ModalPresentationStyle::FormSheet || style == ModalPresentationStyle::PageSheet);
    const bool coversPresenter = !sheet && style != ModalPresentationStyle::OverFullScreen;

    presented->beginAppearanceTransition(false, animated);
    if (coversPresenter)
        presenter->beginAppearanceTransition(true, animated);

    View *view = presented->m_view;
    QPointer<ViewController> weakPresenter = presenter;
    // Holds the presented controller by shared pointer, so it survives the reset of m_presented
    // below until the callback is gone. The view is only taken out, not deleted, as it still
    // belongs to its controller.
    auto finish = [presented, weakPresenter, coversPresenter, completion](bool) {
        if (presented->m_view)
            presented->m_view->removeFromSuperview();
        if (presented->m_dimmingView)
            delete presented->m_dimmingView.data();
        presented->m_beingDismissed = false;
        presented->endAppearanceTransition();
        if (weakPresenter) {
            if (coversPresenter)
                weakPresenter->endAppearanceTransition();
            // Released before the completion runs, so the completion can present another
            // controller without meeting the check in presentViewController().
            weakPresenter->m_presented.reset();
        }
        presented->m_presenting = nullptr;
        Application::shared().notifyDismissed(presented.get());
        if (completion)
            completion();
    };
    Window *window = view ? view->window() : nullptr;
    if (window && animated) {
        // The reverse of the slide in: the top moves to the window's height, so a full-window view
        // in a height of 768 moves down by 768.
        const QRectF target = view->frame().translated(0, window->bounds().height() - view->frame().top());
        if (presented->m_transitionStyle == ModalTransitionStyle::CrossDissolve)
            Animation::animate(
                Animation::DefaultDuration, [view] { view->setAlpha(0); }, finish);
        else
            Animation::animate(
                Animation::DefaultDuration, [view, target] { view->setFrame(target); }, finish);
    } else {
        finish(true);
    }
}

// The button is updated only if editButtonItem() has made it. One made later takes its title from
// m_editing.
void ViewController::setEditing(bool editing, bool)
{
    m_editing = editing;
    if (m_editButtonItem) {
        m_editButtonItem->setTitle(editing ? tr("Done") : tr("Edit"));
        m_editButtonItem->setStyle(editing ? BarButtonItem::Style::Done : BarButtonItem::Style::Plain);
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem()
{
    if (!m_editButtonItem) {
        m_editButtonItem
            = std::make_shared<BarButtonItem>(m_editing ? tr("Done") : tr("Edit"), BarButtonItem::Style::Plain);
        // The item is shared and may outlive the controller, so the action checks a QPointer
        // instead of capturing this. Calling the virtual setEditing() lets a subclass's override
        // react to the tap.
        QPointer<ViewController> self(this);
        m_editButtonItem->setAction([self](BarButtonItem *) {
            if (self)
                self->setEditing(!self->m_editing, true);
        });
    }
    return m_editButtonItem;
}

} // namespace platform::ui
