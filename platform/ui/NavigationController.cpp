/*
 * Keeps a stack of child controllers and shows the view of the last one under a bar fed from the
 * stack's navigation items. Push, pop and setViewControllers edit m_stack first and then pass the
 * old and new top to transition(), which moves the views and makes the appearance, parent and
 * delegate calls. m_shown is the controller whose view fills the content area, and it changes only
 * inside transition(). While a slide runs m_transitioning is set, and a further stack change calls
 * Animation::finishAll before it edits anything.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "NavigationBar.h"
#include "NavigationItem.h"
#include "platform/Device.h"

namespace platform::ui {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const Ptr &rootViewController)
{
    if (rootViewController)
        setViewControllers({ rootViewController });
}

NavigationController::~NavigationController()
{
    // The bar holds raw NavigationItem pointers and may outlive the controllers in m_stack, which
    // are released after this body, so its list is emptied first.
    if (m_bar)
        m_bar->setItems({});
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *top = topViewController();
    return top ? top->topPresentedViewController() : nullptr;
}

void NavigationController::loadView()
{
    auto *root = new View(QRectF(QPointF(), Device::current().mainScreenSize()));
    root->setBackgroundColor(Qt::white);
    // The view is set before anything below asks for contentFrame(), which answers an empty rect
    // while no view is loaded.
    setView(root);
    m_bar = new NavigationBar(QRectF(0, 0, root->frame().width(), NavigationBar::defaultHeight()));
    m_bar->setAutoresizingMask(FlexibleWidth);
    m_bar->onBack = [this] {
        // A tap during a running slide is dropped, so a quick second tap does not pop another
        // controller.
        if (!m_transitioning)
            popViewControllerAnimated(true);
    };
    root->addSubview(m_bar);
    m_bar->setHidden(m_barHidden);
    updateBar();
    if (m_shown && m_shown->view()) {
        // transition() only records m_shown while there is no view, so the view of a controller
        // set earlier is fitted and inserted here. Index 0 puts it beneath the bar.
        m_shown->view()->setFrame(contentFrame());
        root->insertSubview(m_shown->view(), 0);
    }
}

NavigationBar *NavigationController::navigationBar()
{
    // Called for its effect: the bar is created in loadView(), so the view has to be loaded before
    // m_bar is returned.
    view();
    return m_bar;
}

QRectF NavigationController::contentFrame() const
{
    // Checked first so that a const query does not load the view.
    if (!isViewLoaded())
        return QRectF();
    const QRectF b = const_cast<NavigationController *>(this)->view()->bounds();
    if (m_barHidden || !m_bar)
        return b;
    const qreal h = m_bar->frame().height();
    // Bounds of 320 x 480 under a 44 point bar give 320 x 436 starting at y 44. The max keeps the
    // height from going negative when the bar is taller than the view.
    return QRectF(b.left(), b.top() + h, b.width(), std::max<qreal>(0, b.height() - h));
}

QSizeF NavigationController::contentSizeForViewInPopover() const
{
    const QSizeF own = ViewController::contentSizeForViewInPopover();
    const ViewController *top = topViewController();
    if (!own.isEmpty() || !top)
        return own;
    QSizeF size = top->preferredContentSize();
    if (size.isEmpty())
        size = top->contentSizeForViewInPopover();
    if (size.isEmpty() || m_barHidden)
        return size;
    // Before the view is loaded there is no bar to measure, so the default height stands in. A top
    // size of 320 x 400 with a 44 point bar gives 320 x 444.
    return size + QSizeF(0, m_bar ? m_bar->frame().height() : NavigationBar::defaultHeight());
}

void NavigationController::viewDidLayoutSubviews()
{
    if (!m_bar)
        return;
    const QRectF b = view()->bounds();
    // The bar is placed first because contentFrame() is derived from its height. The shown view is
    // left alone during a transition, as setting its frame would disturb the slide.
    m_bar->setFrame(QRectF(b.left(), b.top(), b.width(), m_bar->sizeThatFits(b.size()).height()));
    if (m_shown && m_shown->isViewLoaded() && !m_transitioning)
        m_shown->view()->setFrame(contentFrame());
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    // Bottom to top, as the bar takes the last entry for its title and the one before it for the
    // back button.
    std::vector<NavigationItem *> items;
    for (const auto &controller : m_stack)
        items.push_back(controller->navigationItem());
    m_bar->setItems(items);
}

bool NavigationController::isOnScreen() const
{
    return appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    if (!m_bar)
        return;
    const QRectF b = view()->bounds();
    const qreal h = m_bar->frame().height();
    // Shown before it slides in, while hiding waits for done(), so the bar can be seen moving both
    // ways.
    if (!hidden)
        m_bar->setHidden(false);
    // A 44 point bar at y 0 goes to y -44 when hidden. m_barHidden is already updated, so
    // contentFrame() gives the shown view the area for the new state.
    auto apply = [this, b, h, hidden] {
        m_bar->setFrame(QRectF(b.left(), hidden ? b.top() - h : b.top(), b.width(), h));
        if (m_shown && m_shown->isViewLoaded())
            m_shown->view()->setFrame(contentFrame());
    };
    // Reads m_barHidden as it is when the animation ends, not the captured value, so a late call
    // still follows the latest request.
    auto done = [this](bool) {
        if (m_barHidden && m_bar)
            m_bar->setHidden(true);
        if (m_bar && !m_barHidden)
            m_bar->setFrame(
                QRectF(m_bar->frame().left(), view()->bounds().top(), m_bar->frame().width(), m_bar->frame().height()));
    };
    if (animated) {
        if (!hidden)
            m_bar->setFrame(QRectF(b.left(), b.top() - h, b.width(), h));
        Animation::animate(Animation::DefaultDuration, apply, done);
    } else {
        apply();
        done(true);
    }
}

void NavigationController::setViewControllers(const std::vector<Ptr> &controllers, bool animated)
{
    // The running slide's finish step compares against m_shown and clears m_transitioning, so it
    // has to run before the new change starts.
    if (m_transitioning)
        Animation::finishAll();
    // Nulls and repeats are dropped and the first occurrence keeps its place: [A, null, B, A]
    // becomes [A, B], with B on top.
    std::vector<Ptr> list;
    for (const auto &c : controllers)
        if (c && std::find(list.begin(), list.end(), c) == list.end())
            list.push_back(c);
    const auto old = m_stack;
    std::vector<Ptr> removed;
    for (const auto &c : old)
        if (std::find(list.begin(), list.end(), c) == list.end())
            removed.push_back(c);
    for (const auto &c : list)
        if (c->parentViewController() != this)
            addChildViewController(c);
    m_stack = list;
    Ptr from = m_shown;
    Ptr to = m_stack.empty() ? nullptr : m_stack.back();
    // A top that was already in the old stack counts as going back: [A, B, C] to [A, B] slides
    // back, to [A, D] slides forward.
    const bool forward = !from || std::find(old.begin(), old.end(), to) == old.end();
    transition(from, to, forward, animated, removed);
}

void NavigationController::pushViewController(const Ptr &controller, bool animated)
{
    // Refusing a controller already in the stack keeps each entry unique.
    if (!controller || std::find(m_stack.begin(), m_stack.end(), controller) != m_stack.end())
        return;
    if (m_transitioning)
        Animation::finishAll();
    Ptr from = m_shown;
    addChildViewController(controller);
    m_stack.push_back(controller);
    transition(from, controller, true, animated, {});
}

NavigationController::Ptr NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    // The target is the entry just below the top, so the returned list holds only the popped
    // controller. The root is never popped.
    auto popped = popToViewController(m_stack[m_stack.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.front();
}

std::vector<NavigationController::Ptr> NavigationController::popToViewController(
    ViewController *controller, bool animated)
{
    auto it
        = std::find_if(m_stack.begin(), m_stack.end(), [controller](const Ptr &p) { return p.get() == controller; });
    if (it == m_stack.end() || it + 1 == m_stack.end())
        return {};
    if (m_transitioning)
        Animation::finishAll();
    // These copies, passed on to the finish step, keep the popped controllers alive until the
    // slide is over. Popping [A, B, C, D] to B collects [C, D] and returns [D, C].
    std::vector<Ptr> removed(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    transition(m_shown, m_stack.back(), false, animated, removed);
    // The topmost first, as callers expect.
    std::reverse(removed.begin(), removed.end());
    return removed;
}

std::vector<NavigationController::Ptr> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (m_stack.empty())
        return {};
    return popToViewController(m_stack.front().get(), animated);
}

void NavigationController::transition(Ptr from, Ptr to, bool forward, bool animated, std::vector<Ptr> removed)
{
    updateBar();
    const bool onScreen = isOnScreen() && isViewLoaded();
    // The top can stay while controllers beneath it go. They are detached, and no view moves and
    // no appearance or delegate call is made.
    if (from == to) {
        for (const auto &c : removed) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
        return;
    }
    if (to && m_delegate)
        m_delegate->navigationControllerWillShowViewController(this, to.get(), animated && onScreen);
    m_shown = to;
    // With no view loaded only the parent calls are made; loadView() inserts the view of m_shown
    // later.
    if (!isViewLoaded()) {
        for (const auto &c : removed) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
        if (to && forward)
            to->didMoveToParentViewController(this);
        return;
    }
    View *container = view();
    const QRectF content = contentFrame();
    // A slide needs a visible stack and a controller on both sides, so the first controller
    // appears in place.
    animated = animated && onScreen && from && to;
    // Each begin call is matched by an end call in the finish step, which tests the same captured
    // onScreen so that the pairs stay balanced.
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        if (to)
            to->beginAppearanceTransition(true, animated);
    }
    View *toView = to ? to->view() : nullptr;
    View *fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (toView) {
        toView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        const qreal w = content.width();
        // With content 320 wide a push starts at x 320 and a pop at about -107, so the lower view
        // travels a third of the distance of the upper one.
        toView->setFrame(animated ? content.translated(forward ? w : -w / 3, 0) : content);
        // On a push the new view covers the old one; on a pop it lies beneath, so the old view
        // uncovers it while leaving.
        if (fromView && fromView->superview() == container) {
            if (forward)
                container->insertSubviewAbove(toView, fromView);
            else
                container->insertSubviewBelow(toView, fromView);
        } else {
            container->insertSubviewBelow(toView, m_bar);
        }
        toView->layoutIfNeeded();
    }
    m_transitioning = true;
    // The finish step may run after the stack or these controllers are gone, so it holds them
    // weakly. Only the removed ones are held strongly.
    std::weak_ptr<ViewController> weakFrom = from, weakTo = to;
    QPointer<NavigationController> self(this);
    auto finish = [self, weakFrom, weakTo, onScreen, animated, forward, removed](bool) {
        if (!self)
            return;
        auto fromPtr = weakFrom.lock();
        auto toPtr = weakTo.lock();
        self->m_transitioning = false;
        // The old view stays if its controller has become the shown one again.
        if (fromPtr && fromPtr != self->m_shown && fromPtr->isViewLoaded())
            fromPtr->view()->removeFromSuperview();
        if (onScreen) {
            if (fromPtr)
                fromPtr->endAppearanceTransition();
            if (toPtr)
                toPtr->endAppearanceTransition();
        }
        // Detached after their end-appearance call, so they are still children while they
        // disappear.
        for (const auto &c : removed) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
        // Only a forward move announces a new parent, and not if the controller was taken out of
        // the stack meanwhile.
        if (toPtr && forward && toPtr->parentViewController() == self)
            toPtr->didMoveToParentViewController(self);
        if (toPtr && self->m_delegate)
            self->m_delegate->navigationControllerDidShowViewController(self, toPtr.get(), animated);
    };
    if (animated) {
        const qreal w = content.width();
        Animation::animate(
            Animation::DefaultDuration,
            [toView, fromView, content, forward, w] {
                toView->setFrame(content);
                if (fromView)
                    fromView->setFrame(content.translated(forward ? -w / 3 : w, 0));
            },
            finish);
    } else {
        finish(true);
    }
}

// Automatic forwarding is switched off for this class, so these four overrides pass the stack's
// own appearance on to m_shown: the "will" calls begin a transition and the "did" calls end it.
void NavigationController::viewWillAppear(bool animated)
{
    if (m_shown)
        m_shown->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool)
{
    if (m_shown)
        m_shown->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (m_shown)
        m_shown->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool)
{
    if (m_shown)
        m_shown->endAppearanceTransition();
}

} // namespace platform::ui
