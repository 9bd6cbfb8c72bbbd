/*
 * Shows a horizontal row of pages while holding view controllers just for those around the current
 * one. Layout passes, offset changes and reloadData all enter layoutPages, which asks the data
 * source for the page count, clamps the current index, sizes the content and applies a requested
 * page to the offset. setupVisiblePages then reads the page back from the offset, places the
 * controllers, removes those no longer needed and reports a changed page to the delegate. The
 * order matters, since each step uses the values set by the one before.
 */
#include "KRImageScrollView.h"

#include "KRInterfaceConditions.h"

#include "foundation/AffineTransformFunctions.h"

#include <cmath>
#include <numbers>

using platform::ui::ViewController;

// Paging arithmetic

KRImagePageRange KRImageScrollViewPaging::rangeForPageAtIndex(quint64 index, quint64 numberOfPages)
{
    // With 5 pages, index 0 gives location 0 and length 2, index 2 gives 1 and 3, index 4 gives 3
    // and 2.
    KRImagePageRange range;
    range.location = index > 0 ? index - 1 : 0;
    range.length = 1;
    if (index > 0)
        ++range.length;
    // The test for zero keeps the unsigned numberOfPages - 1 from wrapping round, which would add
    // a neighbour to an empty row.
    if (numberOfPages > 0 && index < numberOfPages - 1)
        ++range.length;
    return range;
}

quint64 KRImageScrollViewPaging::pageIndexForOffset(double offsetX, double pageWidth)
{
    // Written as a negation so that a NaN width is refused together with zero and negative ones.
    if (!(pageWidth > 0) || !std::isfinite(offsetX))
        return 0;
    // The page changes at the half: with a width of 320, offset 159 gives page 0 and offset 160
    // gives page 1.
    const double page = std::floor((offsetX - pageWidth / 2) / pageWidth) + 1;
    // A negative value is page 0 before any unsigned conversion.
    return page > 0 ? quint64(page) : 0;
}

std::optional<quint64> KRImageScrollViewPaging::currentPageIndexForNumberOfPages(
    std::optional<quint64> currentPageIndex, quint64 numberOfPages)
{
    if (numberOfPages == 0)
        return std::nullopt;
    const quint64 index = currentPageIndex.value_or(0);
    // Index 7 with 3 pages becomes 2; the subtraction can't wrap, because zero pages returned
    // above.
    return std::min(index, numberOfPages - 1);
}

QSizeF KRImageScrollViewPaging::pageSize(const QSizeF &frameSize, double rotationAngle, bool tablet)
{
    if (tablet)
        return frameSize;
    const float angle = float(rotationAngle);
    const float quarter = float(std::numbers::pi / 2);
    const float threeQuarters = float(3 * std::numbers::pi / 2);
    // Within 0.1 radian of a quarter or three-quarter turn the sides swap: a 320 by 480 frame
    // gives pages of 480 by 320.
    if (std::abs(angle - quarter) < 0.1f || std::abs(angle - threeQuarters) < 0.1f)
        return frameSize.transposed();
    return frameSize;
}

// The row

KRImageScrollView::KRImageScrollView(const QRectF &frame)
    : platform::ui::ScrollView(frame)
{
    setPagingEnabled(true);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setScrollsToTop(false);
}

KRImageScrollView::~KRImageScrollView() = default;

void KRImageScrollView::setCurrentPageIndex(std::optional<quint64> index)
{
    m_currentPageIndex = index;
    // An empty index requests no move, so the next layout goes by the offset. No layout is
    // requested here either.
    m_offsetFollowsCurrentPage = index.has_value();
}

void KRImageScrollView::setDistanceBetweenImages(double distance)
{
    m_distanceBetweenImages = distance;
    setNeedsLayout();
}

std::optional<KRImagePageRange> KRImageScrollView::visiblePagesRange() const
{
    if (!m_currentPageIndex)
        return std::nullopt;
    return rangeForPageAtIndex(*m_currentPageIndex);
}

std::shared_ptr<ViewController> KRImageScrollView::currentVisiblePageViewController() const
{
    const auto range = visiblePagesRange();
    if (!range || *m_currentPageIndex < range->location)
        return nullptr;
    // Position in the list of live controllers: 0 for page 0, otherwise 1, after the left
    // neighbour.
    const quint64 position = *m_currentPageIndex - range->location;
    if (position >= quint64(m_visibleViewControllers.size()))
        return nullptr;
    return m_visibleViewControllers.at(qsizetype(position));
}

KRImagePageRange KRImageScrollView::rangeForPageAtIndex(quint64 index) const
{
    return KRImageScrollViewPaging::rangeForPageAtIndex(index, m_numberOfPages.value_or(0));
}

QSizeF KRImageScrollView::pageSize() const
{
    return KRImageScrollViewPaging::pageSize(
        frame().size(), KRAffineTransformGetRotationAngle(transform()), isPad());
}

quint64 KRImageScrollView::calculateIndexOfCurrentPage() const
{
    return KRImageScrollViewPaging::pageIndexForOffset(contentOffset().x(), pageSize().width());
}

void KRImageScrollView::reloadData()
{
    const auto controllers = std::move(m_visibleViewControllers);
    // With the list empty, setupVisiblePages finds nothing to reuse and asks the data source for
    // each page again.
    m_visibleViewControllers.clear();
    for (const auto &controller : controllers)
        if (controller && controller->isViewLoaded())
            controller->view()->removeFromSuperview();
    layoutPages();
}

void KRImageScrollView::layoutSubviews()
{
    platform::ui::ScrollView::layoutSubviews();
    layoutPages();
}

void KRImageScrollView::contentOffsetDidChange()
{
    platform::ui::ScrollView::contentOffsetDidChange();
    layoutPages();
}

void KRImageScrollView::layoutPages()
{
    // Moving the offset for a new content size comes back here.
    if (m_layingOutPages)
        return;
    m_layingOutPages = true;
    // A shared_ptr made with a deleter runs it even for a null pointer, so the flag is cleared on
    // each way out.
    const auto guard = std::shared_ptr<void>(nullptr, [this](void *) { m_layingOutPages = false; });
    m_numberOfPages = m_dataSource ? m_dataSource->numberOfPagesInImageScrollView(this) : std::nullopt;
    if (!m_numberOfPages)
        return;
    // Clamped before the content size is computed, because that step places the offset by this
    // index.
    m_currentPageIndex = KRImageScrollViewPaging::currentPageIndexForNumberOfPages(m_currentPageIndex, *m_numberOfPages);
    recalculateContentSizeIfNeeded();
    // Without a change of the content size the offset would still show the old page.
    if (m_offsetFollowsCurrentPage && m_currentPageIndex) {
        // One request moves the offset once; left set, it would pull the row back during later
        // swipes.
        m_offsetFollowsCurrentPage = false;
        setContentOffset(QPointF(pageSize().width() * double(*m_currentPageIndex), 0));
    }
    setupVisiblePages();
}

void KRImageScrollView::recalculateContentSizeIfNeeded()
{
    const QSizeF page = pageSize();
    const QSizeF size(page.width() * double(m_numberOfPages.value_or(0)), page.height());
    // An unchanged size leaves the offset alone, so a swipe in progress isn't disturbed; a new
    // size puts it back at the current page.
    if (size == contentSize())
        return;
    setContentSize(size);
    setContentOffset(QPointF(page.width() * double(m_currentPageIndex.value_or(0)), 0));
}

void KRImageScrollView::setupVisiblePages()
{
    if (!m_dataSource || !m_numberOfPages)
        return;
    const QSizeF page = pageSize();
    // Taken from the offset rather than m_currentPageIndex, which is how a swipe selects a new
    // page.
    const quint64 current = calculateIndexOfCurrentPage();
    if (current >= *m_numberOfPages)
        return;

    const auto oldRange = visiblePagesRange();
    const KRImagePageRange newRange = rangeForPageAtIndex(current);
    QList<std::shared_ptr<ViewController>> controllers;
    controllers.reserve(3);
    for (quint64 index = newRange.location; index < newRange.location + newRange.length; ++index) {
        std::shared_ptr<ViewController> controller;
        if (oldRange && oldRange->contains(index) && index - oldRange->location < quint64(m_visibleViewControllers.size()))
            controller = m_visibleViewControllers.at(qsizetype(index - oldRange->location));
        if (!controller) {
            auto made = m_dataSource->imageScrollViewViewControllerForPageAtIndex(this, index);
            // A data source that makes no pages shows nothing.
            if (!made)
                return;
            controller = *made ? *made : std::make_shared<ViewController>();
            controller->beginAppearanceTransition(true, false);
            addSubview(controller->view());
            controller->endAppearanceTransition();
        }
        // The distance is left free on both sides: at width 320 and distance 10, page 2 starts at
        // 650 and is 300 wide, 20 away from its neighbours.
        controller->view()->setFrame(QRectF(page.width() * double(index) + m_distanceBetweenImages, 0,
            page.width() - 2 * m_distanceBetweenImages, page.height()));
        controllers << controller;
    }

    // The new list is in place before the data source hears of removals, so
    // visiblePageViewControllers already returns it.
    const auto old = std::exchange(m_visibleViewControllers, controllers);
    for (const auto &controller : old) {
        if (controllers.contains(controller))
            continue;
        controller->beginAppearanceTransition(false, false);
        if (controller->isViewLoaded())
            controller->view()->removeFromSuperview();
        controller->endAppearanceTransition();
        m_dataSource->imageScrollViewDidRemoveViewController(this, controller);
    }

    // Reported last, once the pages are placed. A page requested through setCurrentPageIndex
    // already matches when the offset lands on it, and isn't reported.
    if (current != m_currentPageIndex) {
        m_currentPageIndex = current;
        if (m_delegate)
            m_delegate->imageScrollViewDidChangeCurrentPageIndex(this, current);
    }
}
