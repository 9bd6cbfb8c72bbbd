/*
 * Stacks a master's view beneath a detail's view and slides both sideways to reveal the master.
 * The bar button, the gestures and direct calls all end in the two-argument
 * setMasterViewControllerHidden(), which stores the state first, because layoutViewsAnimated()
 * reads it back to compute the frames. reloadData() pulls the detail and the action bar's content
 * from two data sources, and the delegate, which can be the detail itself, decides whether the
 * button and the gestures may reveal the master.
 */
#include "KRCompactSplitViewController.h"

#include "MPUIManager.h"
#include "ViewControllerNavigationAdditions.h"

#include "foundation/KRGATracker.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

using platform::ui::Animation;
using platform::ui::GestureRecognizer;
using platform::ui::View;
using platform::ui::ViewController;

KRCompactSplitViewController::KRCompactSplitViewController(const Ptr &masterViewController)
{
    setMasterViewController(masterViewController);
}

KRCompactSplitViewController::~KRCompactSplitViewController()
{
    // If the bar has already been destroyed elsewhere, the QPointer is null and both steps do
    // nothing.
    if (m_actionBar)
        m_actionBar->removeFromSuperview();
    delete m_actionBar.data();
}

void KRCompactSplitViewController::setMasterViewController(const Ptr &controller)
{
    if (controller == m_master)
        return;
    m_master = controller;
    if (!controller)
        return;
    // Each new master replaces the data source, with null if it does not implement the interface,
    // so a separate data source has to be set after the master.
    m_dataSource = dynamic_cast<KRCompactSplitViewControllerDataSource *>(controller.get());
    addChildViewController(controller);
    // Index 0 keeps the master beneath the detail and the action bar.
    view()->insertSubview(controller->view(), 0);
    controller->didMoveToParentViewController(this);
}

void KRCompactSplitViewController::applyDetailShadow()
{
    if (!m_detail)
        return;
    View *detailView = m_detail->view();
    detailView->setShadowOffset(QSizeF(2, 0));
    // The shadow is fully transparent while the detail covers the master and about half opaque
    // while the master shows.
    detailView->setShadowColor(QColor(0, 0, 0, m_masterHidden ? 0 : 128));
}

void KRCompactSplitViewController::setDetailViewController(const Ptr &controller)
{
    if (controller == m_detail)
        return;
    if (Ptr old = m_detail) {
        old->willMoveToParentViewController(nullptr);
        detachChildViewController(old.get());
        // Asking an unloaded controller for its view could load it just to throw it away.
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        // A detail that served as delegate gives up the role here, so the raw pointer does not
        // outlive it; a delegate set from outside stays.
        if (m_delegate && m_delegate == dynamic_cast<KRCompactSplitViewControllerDelegate *>(old.get()))
            m_delegate = nullptr;
    }
    m_detail = controller;
    if (controller) {
        addChildViewController(controller);
        // The bar has to stay above the detail, so the new view goes beneath a bar that is already
        // in place.
        if (m_actionBar && m_actionBar->superview() == view())
            view()->insertSubviewBelow(controller->view(), m_actionBar);
        else
            view()->addSubview(controller->view());
        auto *base = qobject_cast<KRViewController *>(controller.get());
        // A detail that already had its appearance calls is not told again.
        if (!base || !base->viewAppearanceState().contains(KRViewWillAppear)) {
            controller->beginAppearanceTransition(true, false);
            controller->endAppearanceTransition();
        }
        applyDetailShadow();
        controller->didMoveToParentViewController(this);
        setTitle(controller->title());
        if (!m_delegate)
            m_delegate = dynamic_cast<KRCompactSplitViewControllerDelegate *>(controller.get());
    } else if (m_actionBar) {
        m_actionBar->removeFromSuperview();
    }
    // Has to follow the choice of delegate above, since shouldShowMasterView() answers false
    // without one.
    navigationItem()->setRightBarButtonItem(m_detail && shouldShowMasterView() ? rightBarButtonItem() : nullptr);
    layoutViews();
}

void KRCompactSplitViewController::reloadData()
{
    // No answer keeps the current detail, while an answer holding a null pointer removes it.
    if (m_dataSource)
        if (auto detail = m_dataSource->detailedViewControllerForMasterViewController(m_master.get()))
            setDetailViewController(*detail);
    refreshActionBar();
}

View *KRCompactSplitViewController::actionBar()
{
    if (!m_actionBar) {
        using namespace platform::ui;
        m_actionBar = new View(QRectF(0, 0, view()->bounds().width(), ActionBarHeight));
        m_actionBar->setBackgroundColor(Qt::white);
        auto *line = new View(QRectF(0, 0, m_actionBar->bounds().width(), 1));
        line->setBackgroundColor(QColor::fromRgbF(0.73, 0.73, 0.73, 1));
        line->setAutoresizingMask(FlexibleWidth);
        m_actionBar->addSubview(line);
    }
    return m_actionBar;
}

// The bar is visible exactly when there is content. No answer keeps the old content; an answer
// holding null takes it out and so hides the bar.
void KRCompactSplitViewController::refreshActionBar()
{
    if (m_actionBarDataSource) {
        if (auto content = m_actionBarDataSource->actionBarContentViewForCompactSplitViewController(this)) {
            if (m_actionBarContentView)
                m_actionBarContentView->removeFromSuperview();
            m_actionBarContentView = *content;
            if (View *contentView = m_actionBarContentView) {
                using namespace platform::ui;
                contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
                actionBar()->addSubview(contentView);
                // The bar may be new, or may have been taken out when the detail was cleared.
                if (!actionBar()->superview())
                    view()->addSubview(actionBar());
            }
        }
    }
    setActionBarVisible(m_actionBarContentView != nullptr);
}

void KRCompactSplitViewController::setActionBarVisible(bool visible)
{
    if (visible == m_actionBarVisible)
        return;
    m_actionBarVisible = visible;
    layoutViewsAnimated(false);
}

void KRCompactSplitViewController::setMasterViewControllerHidden(bool hidden)
{
    // Runs before the other overload checks for a change, so showing a master that is already in
    // view is reported too.
    if (!hidden)
        KRGATracker::trackScreen(QStringLiteral("/email/folders-list"));
    setMasterViewControllerHidden(hidden, true);
}

void KRCompactSplitViewController::setMasterViewControllerHidden(bool hidden, bool animated)
{
    if (hidden == m_masterHidden)
        return;
    m_masterHidden = hidden;
    if (m_detail) {
        // While the master shows, the detail's strip ignores touches, so a tap there serves to
        // close the master and does not press the detail's controls.
        m_detail->view()->setUserInteractionEnabled(hidden);
        // The shadow falls outside the detail's bounds, so clipping has to be off for it to be
        // seen.
        m_detail->view()->setClipsToBounds(hidden);
        applyDetailShadow();
    }
    layoutViewsAnimated(animated);
}

void KRCompactSplitViewController::showMasterViewController()
{
    setMasterViewControllerHidden(!m_masterHidden);
}

// A missing delegate or an unanswered question counts as no, which withholds the bar button and
// makes handleGesture() change nothing.
bool KRCompactSplitViewController::shouldShowMasterView()
{
    return m_delegate && m_delegate->shouldShowMasterViewForSplitViewController(this).value_or(false);
}

std::shared_ptr<platform::ui::BarButtonItem> KRCompactSplitViewController::rightBarButtonItem()
{
    // The shared item may outlive this controller, so its action checks a weak pointer.
    QPointer<KRCompactSplitViewController> guard(this);
    auto item
        = std::make_shared<platform::ui::BarButtonItem>(platform::NamedImageCache::imageNamed(QStringLiteral("List")),
            platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->showMasterViewController();
            });
    if (auto builder = UIBuilder(this))
        return builder->setupNavigationBarButtonItem(item, MPUIBuilder::PositionRight);
    return item;
}

QSizeF KRCompactSplitViewController::locationTransitionDeltas() const
{
    // Without a recorded touch there is no starting point. With one at x 200 and the recognizer at
    // x 260 the width is 60; outside handleGesture() both positions come from the touch and the
    // result is zero.
    if (!m_touch || !isViewLoaded())
        return QSizeF();
    View *root = const_cast<KRCompactSplitViewController *>(this)->view();
    const QPointF now
        = m_currentGestureRecognizer ? m_currentGestureRecognizer->locationInView(root) : m_touch->locationInView(root);
    const QPointF delta = now - m_touch->locationInView(root);
    return QSizeF(delta.x(), delta.y());
}

void KRCompactSplitViewController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    using namespace platform::ui;
    view()->setClipsToBounds(true);
    auto handler = [this](GestureRecognizer *recognizer) { handleGesture(recognizer); };
    m_swipe = new SwipeGestureRecognizer(handler);
    // One recognizer serves both directions, so handleGesture() tells them apart by the sign of
    // the horizontal travel.
    m_swipe->setDirection(SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    m_swipe->setDelegate(this);
    view()->addGestureRecognizer(m_swipe);
    m_tap = new TapGestureRecognizer(handler);
    m_tap->setDelegate(this);
    view()->addGestureRecognizer(m_tap);
}

void KRCompactSplitViewController::layoutViews()
{
    layoutViewsAnimated(false);
}

void KRCompactSplitViewController::layoutViewsAnimated(bool animated)
{
    // The base is named explicitly because an unqualified call would return here through this
    // class's layoutViews() without end.
    KRContainerViewController::layoutViews();
    if (!isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    QRectF area = bounds;
    // In a height of 480 a visible bar of 35 sits at y 445 and leaves 445 for the controllers; a
    // hidden one waits at y 480, just past the clipped edge.
    if (m_actionBar) {
        const QRectF bar = m_actionBar->frame();
        if (m_actionBarVisible) {
            m_actionBar->setFrame(QRectF(bar.x(), bounds.height() - bar.height(), bar.width(), bar.height()));
            area.setHeight(bounds.height() - bar.height());
        } else {
            m_actionBar->setFrame(QRectF(bar.x(), bounds.height(), bar.width(), bar.height()));
        }
        if (m_actionBarContentView)
            m_actionBarContentView->setFrame(m_actionBar->bounds());
    }
    if (!m_detail) {
        if (m_master)
            m_master->view()->setFrame(area);
        return;
    }
    if (!m_master) {
        m_detail->view()->setFrame(area);
        return;
    }
    const double width = area.width();
    const double r = m_separatorDistanceRate;
    // At width 320 and rate 0.75 the detail moves to x -240, leaving its last 80 in view, and the
    // master starts at x 80. Both keep the full width and are only shifted.
    const QRectF detailShown(area.x() - width * r, area.y(), width, area.height());
    const QRectF masterShown(area.x() + width * (1 - r), area.y(), width, area.height());
    const QRectF detailFinal = m_masterHidden ? area : detailShown;
    const QRectF masterFinal = m_masterHidden ? area : masterShown;
    View *detailView = m_detail->view();
    View *masterView = m_master->view();
    if (!animated) {
        detailView->setFrame(detailFinal);
        masterView->setFrame(masterFinal);
        return;
    }
    // Starts from the frames of the opposite state, so the slide covers its whole distance: hiding
    // the master takes the detail from x -240 to 0.
    detailView->setFrame(m_masterHidden ? detailShown : area);
    masterView->setFrame(m_masterHidden ? masterShown : area);
    masterView->setUserInteractionEnabled(false);
    // The views can be destroyed before the animation ends, so the completion tests a weak pointer
    // before turning touches back on.
    QPointer<View> detailGuard(detailView), masterGuard(masterView);
    Animation::animate(
        SlideDuration,
        [detailView, masterView, detailFinal, masterFinal] {
            detailView->setFrame(detailFinal);
            masterView->setFrame(masterFinal);
        },
        [masterGuard](bool) {
            if (masterGuard)
                masterGuard->setUserInteractionEnabled(true);
        });
}

void KRCompactSplitViewController::didMoveToParentViewController(ViewController *parent)
{
    KRContainerViewController::didMoveToParentViewController(parent);
    if (parent)
        return;
    // Reached only on removal from a parent. The cast of a null controller gives null, so a
    // missing master or detail is skipped.
    for (const Ptr &c : { m_master, m_detail })
        if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(c.get()))
            hooks->viewControllerWillGoBack(this);
}

std::optional<bool> KRCompactSplitViewController::gestureRecognizerShouldReceiveTouch(
    GestureRecognizer *, const platform::ui::Touch &touch)
{
    // Remembered as the start for locationTransitionDeltas(). Every touch is accepted;
    // gestureRecognizerShouldBegin() does the filtering.
    m_touch = touch;
    return true;
}

std::optional<bool> KRCompactSplitViewController::gestureRecognizerShouldBegin(GestureRecognizer *recognizer)
{
    if (!m_allowSplit || !m_detail)
        return false;
    // With the master hidden the detail fills the area above the bar; with it shown only the strip
    // counts, x 0 to 80 at width 320.
    const bool inside = m_detail->view()->frame().contains(recognizer->locationInView(view()));
    // Taps are refused while the master is hidden, which leaves them to the detail's own content.
    if (recognizer == m_tap)
        return !m_masterHidden && inside;
    return inside;
}

void KRCompactSplitViewController::handleGesture(GestureRecognizer *recognizer)
{
    // Set only during this call, so that locationTransitionDeltas() measures up to this
    // recognizer's position.
    m_currentGestureRecognizer = recognizer;
    if (shouldShowMasterView()) {
        // Travel to the right hides the master; travel to the left, or none, shows it.
        if (recognizer == m_swipe)
            setMasterViewControllerHidden(locationTransitionDeltas().width() > 0);
        else if (recognizer == m_tap)
            setMasterViewControllerHidden(true);
    }
    m_currentGestureRecognizer = nullptr;
}

namespace ViewControllerSplitContainerAdditions {

KRCompactSplitViewController *compactSplitViewController(ViewController *controller)
{
    return controller ? qobject_cast<KRCompactSplitViewController *>(controller->parentViewController()) : nullptr;
}

} // namespace ViewControllerSplitContainerAdditions
