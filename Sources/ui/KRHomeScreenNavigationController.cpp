/*
 * Runs a navigation stack with its own bar along the bottom edge and keeps the bar's items in step
 * with the stack. Stack changes go to the wrapped controller, whose will-show call comes back here
 * and moves the bar to the item of the screen being shown. The bar is built on the first show from
 * the stack as it then is. The hidden flag decides the frames and must be set before layoutFrames
 * runs. Appearance and rotation calls are passed on to the wrapped controller by hand.
 */
#include "KRHomeScreenNavigationController.h"

#include "MPUIManager.h"
#include "ViewControllerUIAdditions.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Geometry.h"

using platform::ui::Animation;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// Each call makes a new pointer with a deleter that does nothing. Two results for one screen still
// compare equal, since comparison goes by address, but holding one doesn't keep the item alive. A
// screen without a custom item gives null.
std::shared_ptr<KRNavigationItem> itemOf(ViewController *controller)
{
    KRNavigationItem *item = ViewControllerUIAdditions::customNavigationItem(controller);
    // The bar shares the item with its screen, which owns it.
    return item ? std::shared_ptr<KRNavigationItem>(item, [](KRNavigationItem *) {}) : nullptr;
}

} // namespace

KRHomeScreenNavigationController::KRHomeScreenNavigationController(const Ptr &rootViewController)
    : m_navigationController(std::make_shared<KRNavigationController>(rootViewController))
{
    m_navigationController->setNavigationBarHidden(true);
    m_navigationController->setDelegate(this);
    addChildViewController(m_navigationController);
}

KRHomeScreenNavigationController::~KRHomeScreenNavigationController()
{
    // The wrapped controller is shared and may outlive this object, so it must not keep a pointer
    // back to it.
    m_navigationController->setDelegate(nullptr);
    // An unanimated hide keeps the bar for reuse but takes it out of the holder, so no view tree
    // owns it any more.
    if (m_navigationBar && !m_navigationBar->superview())
        delete m_navigationBar.data();
}

void KRHomeScreenNavigationController::viewDidLoad()
{
    ViewController::viewDidLoad();
    using namespace platform::ui;
    view()->setBackgroundColor(Qt::white);
    View *wrapped = m_navigationController->view();
    wrapped->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(wrapped);
    m_navigationBarHolder = new View();
    m_navigationBarHolder->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    m_navigationBarHolder->setBackgroundColor(Qt::transparent);
    // While the bar is hidden the stack covers the full height, and the holder lies beneath it.
    if (m_navigationBarHidden)
        view()->insertSubviewBelow(m_navigationBarHolder, wrapped);
    else
        view()->addSubview(m_navigationBarHolder);
    layoutFrames();
}

void KRHomeScreenNavigationController::layoutFrames()
{
    // Callers may come before the view is loaded; viewDidLoad lays out again once the holder
    // exists.
    if (!isViewLoaded() || !m_navigationBarHolder)
        return;
    const QSizeF size = view()->bounds().size();
    const double h = m_navigationBarHeight;
    m_navigationBarHolder->setFrame(QRectF(0, size.height() - h, size.width(), h));
    // In a view 480 high with a bar height of 50, the holder sits at y 430. The stack is 430 high
    // with the bar shown and 480 with it hidden.
    m_navigationController->view()->setFrame(
        QRectF(0, 0, size.width(), m_navigationBarHidden ? size.height() : size.height() - h));
}

void KRHomeScreenNavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_navigationBarHidden)
        return;
    if (hidden)
        hideNavigationBarAnimated(animated);
    else
        showNavigationBarAnimated(animated);
}

void KRHomeScreenNavigationController::setupNavigationBar()
{
    // Styling and items are set only when the bar is made. For an existing bar the call just
    // refreshes the button width limit below.
    if (!m_navigationBar) {
        using namespace platform::ui;
        m_navigationBar = new KRNavigationBar(m_navigationBarHolder ? m_navigationBarHolder->bounds() : QRectF());
        m_navigationBar->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        // The "bottom-bar-bg" pattern's own tone, for when the image cannot be drawn as a pattern.
        m_navigationBar->setBackgroundColor(QColor(74, 74, 74));
        m_navigationBar->setTitleTextColor(MPUIBuilder::isTablet() ? QColor(250, 250, 250) : QColor(237, 237, 237));
        m_navigationBar->setTitleShadowOffset(QSizeF(0, 1));
        m_navigationBar->setTitleShadowColor(QColor(74, 74, 74));
        if (auto builder = UIBuilder(this))
            m_navigationBar->setTitleFont(builder->boldDefaultFontOfSize(17));
        m_navigationBar->setMinBarButtonItemWidth(100);
        // Screens without a custom item are skipped, so the bar can hold fewer items than the
        // stack has screens.
        QList<KRNavigationBar::ItemPtr> items;
        for (const auto &c : m_navigationController->viewControllers())
            if (auto item = itemOf(c.get()))
                items << item;
        m_navigationBar->setItems(items);
    }
    const int orientation = platform::ui::Application::shared().statusBarOrientation();
    // Any value other than 1 or 2, including 0, gets the wider limit of 250.
    const bool portrait = orientation == 1 || orientation == 2;
    m_navigationBar->setMaxBarButtonItemWidth(portrait ? 150 : 250);
}

void KRHomeScreenNavigationController::showNavigationBarAnimated(bool animated)
{
    // Forces the view to load, because viewDidLoad creates the holder used below.
    view();
    m_navigationBarHidden = false;
    setupNavigationBar();
    m_navigationBarHolder->addSubview(m_navigationBar);
    view()->bringSubviewToFront(m_navigationBarHolder);
    if (animated) {
        // The bar starts one holder height down, at y 50 for a height of 50, and slides up to y 0.
        m_navigationBar->setFrame(
            QRectF(QPointF(0, m_navigationBarHolder->bounds().height()), m_navigationBarHolder->bounds().size()));
        QPointer<KRHomeScreenNavigationController> guard(this);
        Animation::animate(Animation::DefaultDuration, [guard] {
            if (!guard)
                return;
            guard->layoutFrames();
            guard->m_navigationBar->setFrame(QRectF(QPointF(), guard->m_navigationBarHolder->bounds().size()));
        });
    } else {
        layoutFrames();
        m_navigationBar->setFrame(m_navigationBarHolder->bounds());
    }
}

void KRHomeScreenNavigationController::hideNavigationBarAnimated(bool animated)
{
    view();
    m_navigationBarHidden = true;
    // The flag is already set, so the stack takes the full height at once and the bar slides out
    // over it.
    layoutFrames();
    if (!animated) {
        // The holder goes under the full-height stack so that it covers nothing.
        view()->sendSubviewToBack(m_navigationBarHolder);
        if (m_navigationBar)
            m_navigationBar->removeFromSuperview();
        return;
    }
    // The stack now reaches the bottom edge, so the holder must be in front for the slide to be
    // seen.
    view()->bringSubviewToFront(m_navigationBarHolder);
    QPointer<KRNavigationBar> bar = m_navigationBar;
    if (bar) {
        // The bar slides out through the bottom edge, then leaves.
        const QRectF below(QPointF(0, m_navigationBarHolder->bounds().height()), bar->frame().size());
        QPointer<KRHomeScreenNavigationController> guard(this);
        Animation::animate(
            Animation::DefaultDuration, [bar, below] { bar->setFrame(below); },
            [guard, bar](bool finished) {
                if (bar)
                    bar->removeFromSuperview();
                if (!finished || !guard || !guard->m_navigationBarHidden)
                    return;
                guard->view()->sendSubviewToBack(guard->m_navigationBarHolder);
                // Deleting the bar also clears m_navigationBar, so the next show builds a fresh
                // one from the stack as it is then.
                if (guard->m_navigationBar == bar && bar)
                    delete bar.data();
            });
    }
}

void KRHomeScreenNavigationController::pushViewController(const Ptr &controller, bool animated)
{
    m_navigationController->pushViewController(controller, animated);
    // The will-show call may already have put this item on top during the push above; the
    // comparison prevents a second copy.
    if (m_navigationBar)
        if (auto item = itemOf(controller.get()); item && m_navigationBar->topItem() != item)
            m_navigationBar->pushNavigationItem(item, true);
}

KRHomeScreenNavigationController::Ptr KRHomeScreenNavigationController::popViewControllerAnimated(bool animated)
{
    // The bar isn't touched here; it moves back in navigationControllerWillShowViewController.
    return m_navigationController->popViewControllerAnimated(animated);
}

std::vector<KRHomeScreenNavigationController::Ptr> KRHomeScreenNavigationController::popToViewController(
    ViewController *controller, bool animated)
{
    auto popped = m_navigationController->popToViewController(controller, animated);
    // One item per popped screen, but never past the target's own item: the will-show call may
    // already have brought the bar there.
    auto target = itemOf(controller);
    // Going from A, B, C back to A pops two screens. If the bar still shows C's item, the loop
    // pops twice; if the bar is already at A's item, it stops at once. An empty bar ends it too.
    if (m_navigationBar)
        for (size_t i = 0; i < popped.size(); ++i) {
            auto top = m_navigationBar->topItem();
            if (!top || (target && top.get() == target.get()))
                break;
            m_navigationBar->popNavigationItemAnimated(animated);
        }
    return popped;
}

std::vector<KRHomeScreenNavigationController::Ptr> KRHomeScreenNavigationController::popToRootViewControllerAnimated(
    bool animated)
{
    const auto stack = m_navigationController->viewControllers();
    // An empty stack is answered here because front() on an empty vector is undefined.
    return stack.empty() ? std::vector<Ptr> {} : popToViewController(stack.front().get(), animated);
}

// Brings the bar to the item of the screen about to show. An item already on top needs nothing,
// one lower in the bar means going back, so the bar pops to it, and an unknown one is pushed. A
// screen without an item leaves the bar as it was.
void KRHomeScreenNavigationController::navigationControllerWillShowViewController(
    platform::ui::NavigationController *, ViewController *shown, bool animated)
{
    if (!m_navigationBar)
        return;
    auto item = itemOf(shown);
    if (!item)
        return;
    auto top = m_navigationBar->topItem();
    if (top && top.get() == item.get())
        return;
    for (const auto &existing : m_navigationBar->items())
        if (existing.get() == item.get()) {
            m_navigationBar->popToNavigationItem(existing, animated);
            return;
        }
    m_navigationBar->pushNavigationItem(item, animated);
}

void KRHomeScreenNavigationController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Automatic forwarding is off, so each begin here needs its matching end in viewDidAppear, or
    // the wrapped controller stays in mid-transition.
    m_navigationController->beginAppearanceTransition(true, animated);
    // The bounds may have changed while the view was away.
    layoutFrames();
}

void KRHomeScreenNavigationController::viewDidAppear(bool animated)
{
    m_navigationController->endAppearanceTransition();
    ViewController::viewDidAppear(animated);
}

void KRHomeScreenNavigationController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // The false marks a disappearance; viewDidDisappear ends this transition.
    m_navigationController->beginAppearanceTransition(false, animated);
}

void KRHomeScreenNavigationController::viewDidDisappear(bool animated)
{
    m_navigationController->endAppearanceTransition();
    ViewController::viewDidDisappear(animated);
}

void KRHomeScreenNavigationController::willRotateToInterfaceOrientation(int orientation, double duration)
{
    ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Opens the wrapped controller's rotation; the animate and end calls follow from the next two
    // overrides, in that order.
    m_navigationController->beginRotationTransition(orientation, duration);
}

void KRHomeScreenNavigationController::willAnimateRotationToInterfaceOrientation(int orientation, double duration)
{
    ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    m_navigationController->animateRotationTransition(orientation, duration);
}

void KRHomeScreenNavigationController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    m_navigationController->endRotationTransition(fromOrientation);
    // The button width limit depends on the orientation. Without a bar there is nothing to
    // refresh, as the first show reads the orientation itself.
    if (m_navigationBar)
        setupNavigationBar();
}
