/*
 * Keeps a paging scroll view filled with the views of the controllers around the screen.
 * Scrolling, a new frame, new insets and reloadData() all lead to setupVisiblePages(), which fixes
 * the content size, loads or places the wanted pages, unloads the rest, then updates the current
 * page and tells the delegate the offset. Page positions derive from the inner scroll view's
 * bounds, so its frame has to be set before pages are placed.
 */
#include "KRViewControllersScrollView.h"

#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

using platform::ui::ScrollView;
using platform::ui::View;
using platform::ui::ViewController;

KRViewControllersScrollView::KRViewControllersScrollView(const QRectF &frame)
    : View(frame)
    , m_pageWidth(frame.width())
{
    m_scrollView = new ScrollView(QRectF(0, 0, frame.width(), frame.height()));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setScrollsToTop(false);
    m_scrollView->setClipsToBounds(m_clipsToPage);
    m_scrollView->setDelegate(this);
    addSubview(m_scrollView);
}

KRViewControllersScrollView::~KRViewControllersScrollView()
{
    // The scroll view is held by a QPointer and may already be gone; if it lives on, it must not
    // call back into this object.
    if (m_scrollView)
        m_scrollView->setDelegate(nullptr);
}

void KRViewControllersScrollView::setPageWidth(double width)
{
    m_pageWidth = width;
    setNeedsLayout();
}

void KRViewControllersScrollView::setPageContentInset(const platform::ui::EdgeInsets &inset)
{
    m_pageContentInset = inset;
    setupVisiblePages();
}

void KRViewControllersScrollView::setClipsToPage(bool clips)
{
    m_clipsToPage = clips;
    m_scrollView->setClipsToBounds(clips);
}

ViewController *KRViewControllersScrollView::viewControllerAtIndex(unsigned index) const
{
    const auto it = m_visibleViewControllers.find(index);
    return it == m_visibleViewControllers.end() ? nullptr : it->second.get();
}

// With an unchanged page count the loaded controllers stay and the data source is not asked for
// them again. A different count drops them all, so every wanted page is requested anew. Without a
// data source the count is 0.
void KRViewControllersScrollView::reloadData()
{
    const unsigned count = m_dataSource ? m_dataSource->numberOfPagesInViewControllersScrollView(this) : 0;
    if (m_numberOfPages != 0 && count != m_numberOfPages) {
        for (const auto &[index, controller] : m_visibleViewControllers)
            if (controller->isViewLoaded())
                controller->view()->removeFromSuperview();
        m_visibleViewControllers.clear();
    }
    m_numberOfPages = count;
    setupVisiblePages();
}

void KRViewControllersScrollView::scrollToPageAtIndex(unsigned index, bool animated)
{
    // This also rejects NoPage, the largest unsigned value.
    if (index >= m_numberOfPages)
        return;
    m_scrollView->setContentOffset(pageRectWithEdges(index).topLeft(), animated);
}

// The page's slot in content coordinates, before insets: with bounds 320 wide, page 2 starts at x
// = 640.
QRectF KRViewControllersScrollView::pageRectWithEdges(unsigned index) const
{
    const QRectF bounds = m_scrollView->bounds();
    return QRectF(index * bounds.width(), bounds.top(), bounds.width(), bounds.height());
}

QRectF KRViewControllersScrollView::pageFrame(unsigned index) const
{
    return platform::ui::insetRect(pageRectWithEdges(index), m_pageContentInset);
}

void KRViewControllersScrollView::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF b = bounds();
    // Centres the page: a 280 wide page in a 320 wide view starts at 160 - 140 = 20, leaving a
    // strip of 20 on each side.
    const double x = platform::ui::roundHalfAway(b.center().x() - m_pageWidth / 2);
    const QRectF frame(x, 0, m_pageWidth, b.height());
    if (frame != m_scrollView->frame())
        m_scrollView->setFrame(frame);
}

void KRViewControllersScrollView::setFrame(const QRectF &frame)
{
    const double oldWidth = bounds().width();
    // Keeps the page's share of the view: a 300 wide page in a 320 wide view becomes 450 when the
    // view grows to 480. An old width of 0 gives no ratio, so the page width is left alone.
    if (frame.width() != oldWidth && oldWidth != 0 && m_autoresizePageWidth)
        m_pageWidth *= frame.width() / oldWidth;
    View::setFrame(frame);
    // Laid out at once instead of on the next pass, because setupVisiblePages() reads the scroll
    // view's new bounds.
    layoutSubviews();
    setupVisiblePages();
}

View *KRViewControllersScrollView::hitTest(const QPointF &point)
{
    // The side strips beside a narrow page scroll it too.
    const QRectF page = m_scrollView->frame();
    const QRectF left(0, page.y(), page.x(), page.height());
    // The page is centred, so the right strip is as wide as the left one, page.x().
    const QRectF right(page.right(), page.y(), page.x(), page.height());
    if (isUserInteractionEnabled() && !isHidden() && (left.contains(point) || right.contains(point)))
        return m_scrollView;
    return View::hitTest(point);
}

void KRViewControllersScrollView::updateContentSize()
{
    const QRectF bounds = m_scrollView->bounds();
    const QSizeF size(bounds.width() * m_numberOfPages, bounds.height());
    // setupVisiblePages() runs on every scroll step; without this return each step would jump back
    // to the start of the current page.
    if (size == m_scrollView->contentSize())
        return;
    m_scrollView->setContentSize(size);
    // A new page width moves every page start, so the offset is set again to keep the same page in
    // place.
    if (m_currentPageIndex != NoPage)
        scrollToPageAtIndex(m_currentPageIndex, false);
}

std::vector<unsigned> KRViewControllersScrollView::visibleIndexes() const
{
    if (m_numberOfPages == 0)
        return {};
    const QSizeF screen = platform::Device::current().mainScreenSize();
    // A square of the longer screen side covers both orientations. On a 320 x 480 screen with 320
    // wide pages at offset 0, pages 0 and 1 meet the square, and page 2 is added below as a
    // neighbour.
    const double side = std::max(screen.width(), screen.height());
    const QRectF square(0, 0, side, side);
    std::vector<unsigned> result;
    for (unsigned i = 0; i < m_numberOfPages; ++i)
        if (m_scrollView->convertRectToView(pageFrame(i), this).intersects(square))
            result.push_back(i);
    if (result.empty())
        return result;
    if (result.front() > 0)
        result.insert(result.begin(), result.front() - 1);
    if (result.back() + 1 < m_numberOfPages)
        result.push_back(result.back() + 1);
    return result;
}

void KRViewControllersScrollView::setupVisiblePages()
{
    if (!m_scrollView)
        return;
    // Comes first because it can move the content offset, on which the visible indexes depend.
    updateContentSize();
    const auto indexes = visibleIndexes();
    for (unsigned index : indexes) {
        if (auto loaded = m_visibleViewControllers.find(index); loaded != m_visibleViewControllers.end()) {
            loaded->second->view()->setFrame(pageFrame(index));
            continue;
        }
        if (!m_dataSource)
            continue;
        // Keeps a page loaded during a running animation from animating into its place. The return
        // inside skips only this page, which is asked for again on the next pass.
        platform::ui::Animation::performWithoutAnimation([&] {
            auto controller = m_dataSource->viewControllerForPageAtIndex(index, this);
            if (!controller)
                return;
            controller->view()->setAutoresizingMask(platform::ui::AutoresizingNone);
            // Stored before the appearance calls, so viewControllerAtIndex() already finds the
            // controller during them.
            m_visibleViewControllers[index] = controller;
            controller->viewWillAppear(false);
            m_scrollView->addSubview(controller->view());
            controller->viewDidAppear(false);
            controller->view()->setFrame(pageFrame(index));
        });
    }
    for (auto it = m_visibleViewControllers.begin(); it != m_visibleViewControllers.end();) {
        if (std::find(indexes.begin(), indexes.end(), it->first) != indexes.end()) {
            ++it;
            continue;
        }
        // This copy keeps the controller alive through the disappearance calls and past the erase.
        auto controller = it->second;
        controller->viewWillDisappear(false);
        controller->view()->removeFromSuperview();
        controller->viewDidDisappear(false);
        it = m_visibleViewControllers.erase(it);
    }
    updateCurrentPage();
    if (m_delegate)
        m_delegate->viewControllersScrollViewDidChangeContentOffset(this, m_scrollView->contentOffset());
}

void KRViewControllersScrollView::updateCurrentPage()
{
    if (m_numberOfPages == 0)
        return;
    const double width = m_scrollView->bounds().width();
    unsigned index = 0;
    if (width != 0) {
        // The nearest page wins: offset 500 at width 320 gives 1.56, so page 2. The clamp holds
        // the index in range when the offset lies before the first or beyond the last page.
        const double page = platform::ui::roundHalfAway(m_scrollView->contentOffset().x() / width);
        index = unsigned(std::clamp(page, 0.0, double(m_numberOfPages - 1)));
    }
    if (index == m_currentPageIndex)
        return;
    if (m_delegate)
        m_delegate->viewControllersScrollViewWillChangeCurrentPageIndex(this);
    // Set between the two delegate calls: currentPageIndex() still gives the old page in the first
    // and the new one in the second.
    m_currentPageIndex = index;
    if (m_delegate)
        m_delegate->viewControllersScrollViewDidChangeCurrentPageIndex(this);
}

void KRViewControllersScrollView::scrollViewDidScroll(ScrollView *)
{
    setupVisiblePages();
}
