/*
 * Wraps one controller with a bar at the bottom and an optional bar at the top, and gives it the
 * space between them. The bottom bar is made once on loading, if the wrapped controller offers a
 * navigation item. The top bar is made when first shown and then kept for reuse. All placing goes
 * through layoutViews(), which reads the hidden flag, so showing and hiding change the flag first
 * and lay out afterwards, inside the animation if there is one.
 */
#include "KRColumnHolderViewController.h"

#include "KRNavigationBar.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Geometry.h"

using platform::ui::Animation;
using platform::ui::ViewController;

namespace {

// The bars share the item with its controller, which owns it.
std::shared_ptr<KRNavigationItem> borrowed(KRNavigationItem *item)
{
    // The empty deleter means dropping the last reference frees nothing. The item must therefore
    // outlive any use the bar makes of it.
    return std::shared_ptr<KRNavigationItem>(item, [](KRNavigationItem *) {});
}

} // namespace

KRColumnHolderViewController::KRColumnHolderViewController(const Ptr &viewController)
{
    // A null controller is accepted and leaves an empty holder; loading then makes no bar.
    if (viewController)
        addChildViewController(viewController);
}

KRColumnHolderViewController::~KRColumnHolderViewController()
{
    // A hidden top bar is out of the view tree and owned here.
    if (m_topBar && !m_topBar->superview())
        delete m_topBar.data();
}

ViewController *KRColumnHolderViewController::viewController() const
{
    const auto &children = childViewControllers();
    // The last child counts as the wrapped one, so adding another child would change what this
    // holder lays out.
    return children.empty() ? nullptr : children.back().get();
}

double KRColumnHolderViewController::controllerWidthInColumn()
{
    // Full screen overrides whatever width the wrapped controller asks for.
    if (m_fullScreen)
        return FillWidth;
    return ViewControllerFinderAdditions::controllerWidthInColumn(viewController());
}

void KRColumnHolderViewController::columnViewControllerDidChangeOffset()
{
    ViewControllerFinderAdditions::columnViewControllerDidChangeOffset(viewController());
}

QRectF KRColumnHolderViewController::topBarFrame() const
{
    // From version 70000 on, the bar starts 20 below the top edge; before that it starts at the
    // edge.
    const double y = GBSystemVersion::version() >= 70000 ? 20 : 0;
    return QRectF(0, y, const_cast<KRColumnHolderViewController *>(this)->view()->bounds().width(), BarHeight);
}

void KRColumnHolderViewController::viewDidLoad()
{
    KRContainerViewController::viewDidLoad();
    using namespace platform::ui;
    ViewController *wrapped = viewController();
    if (!wrapped)
        return;
    // The item comes through a separate interface that not every controller has; without the
    // interface or the item there is no bottom bar, and the content reaches the bottom edge.
    if (auto *holder = dynamic_cast<KRCustomNavigationItemHolder *>(wrapped)) {
        if (KRNavigationItem *item = holder->customNavigationItem()) {
            m_bar = new KRNavigationBar(
                QRectF(0, view()->bounds().height() - BarHeight, view()->bounds().width(), BarHeight));
            m_bar->setItemsOffset(ViewControllerColumnHolderAdditions::barItemsOffset(wrapped));
            m_bar->pushNavigationItem(borrowed(item), false);
            // The free top margin keeps the bar at the bottom edge when the view's height changes.
            m_bar->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
            view()->addSubview(m_bar);
        }
    }
    wrapped->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    view()->addSubview(wrapped->view());
    layoutViews();
}

void KRColumnHolderViewController::viewWillAppear(bool animated)
{
    // The view's size may have changed since loading, so the frames are set again before the base
    // passes the appearance on.
    layoutViews();
    KRContainerViewController::viewWillAppear(animated);
}

void KRColumnHolderViewController::layoutViews()
{
    // Returning here keeps a call made early from loading the view.
    if (!isViewLoaded())
        return;
    const QRectF bounds = view()->bounds();
    double bottom = bounds.height();
    if (m_bar) {
        m_bar->setFrame(QRectF(0, bounds.height() - BarHeight, bounds.width(), BarHeight));
        bottom = m_bar->frame().top();
    }
    double top = bounds.top();
    if (!m_topBarHidden && m_topBar) {
        m_topBar->setFrame(topBarFrame());
        top = m_topBar->frame().bottom();
    }
    // The content gets what the bars leave. Taking 44 as BarHeight, bounds of 320 by 480 with both
    // bars and a top bar starting at 20 give top 64 and bottom 436, so a height of 372.
    if (ViewController *wrapped = viewController())
        wrapped->view()->setFrame(QRectF(bounds.x(), top, bounds.width(), bottom - top));
}

void KRColumnHolderViewController::setTopBarHidden(bool hidden, bool animated)
{
    if (hidden)
        hideTopBar(animated);
    else
        showTopBar(animated);
}

void KRColumnHolderViewController::hideTopBar(bool animated)
{
    if (m_topBarHidden)
        return;
    // Set before any layout, so that layoutViews() already hands the top bar's space to the
    // content while the bar slides away.
    m_topBarHidden = true;
    // With no bar made yet, the flag alone changes.
    if (!m_topBar)
        return;
    if (animated) {
        QPointer<KRColumnHolderViewController> guard(this);
        QPointer<KRNavigationBar> bar = m_topBar;
        Animation::animate(
            0.3,
            [guard, bar] {
                // Moves the bar up by its height plus its top, so its lower edge ends at 0: a bar
                // of height 44 at 20 moves by -64 to -44.
                if (bar)
                    bar->setFrame(bar->frame().translated(0, -bar->frame().height() - bar->frame().top()));
                if (guard)
                    guard->layoutViews();
            },
            [guard, bar](bool) {
                // Shown again meanwhile: the bar stays.
                if (bar && guard && guard->m_topBarHidden)
                    bar->removeFromSuperview();
            });
    } else {
        // Only taken out, not deleted: showTopBar() puts the same bar back, and the destructor
        // frees it if it is still out.
        m_topBar->removeFromSuperview();
        layoutViews();
    }
}

void KRColumnHolderViewController::showTopBar(bool animated)
{
    if (!m_topBarHidden)
        return;
    ViewController *wrapped = viewController();
    KRNavigationItem *item = ViewControllerColumnHolderAdditions::customTopNavigationItem(wrapped);
    // Without an item there is nothing to show, and the flag stays set, so a later call can try
    // again.
    if (!item)
        return;
    m_topBarHidden = false;
    using namespace platform::ui;
    // The item is pushed only when the bar is made; a reused bar keeps the one it has.
    if (!m_topBar) {
        m_topBar = new KRNavigationBar(topBarFrame());
        m_topBar->setItemsOffset(ViewControllerColumnHolderAdditions::barItemsOffset(wrapped));
        m_topBar->pushNavigationItem(borrowed(item), false);
        m_topBar->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
    }
    // Needed for a reused bar too, since hiding took it out of the view tree.
    view()->addSubview(m_topBar);
    if (animated) {
        QRectF start = topBarFrame();
        // The bar starts just above the top edge, with its lower edge at 0, and layoutViews() in
        // the animation brings it down to topBarFrame() while the content shrinks.
        start.moveTop(-start.height());
        m_topBar->setFrame(start);
        QPointer<KRColumnHolderViewController> guard(this);
        Animation::animate(0.3, [guard] {
            if (guard)
                guard->layoutViews();
        });
    } else {
        layoutViews();
    }
}
