/*
 * Shows one PDF page on a sheet of paper inside its own zooming scroll view. loadView() makes the
 * scroll view and viewDidLoad() puts the paper in it; from then on a change of the scroll view's
 * frame or the end of a zoom leads to fixPaperFrame(), which sizes the sheet and then calls
 * updateZoomedReach(). That step lets a zoomed sheet draw beyond its slot, over the margins of the
 * row and the holder around it. The row belongs to others, so the widening given to it is
 * remembered and taken back.
 */
#include "KRScrollPDFSubviewController.h"

#include "KRInterfaceConditions.h"

#include "foundation/KRGATracker.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

using platform::ui::ScrollView;
using platform::ui::View;

KRScrollPDFSubviewController::KRScrollPDFSubviewController(const KRPDFPageRef &page)
    : m_page(page)
{
}

KRScrollPDFSubviewController::~KRScrollPDFSubviewController()
{
    QObject::disconnect(m_frameObservation);
    // The row can outlive this page and must not keep the wider drawing area.
    if (m_widenedRow)
        m_widenedRow->setDrawingOutsets(QMarginsF());
    // Checked first because view() would otherwise create the view during destruction.
    if (isViewLoaded())
        if (auto *scroll = dynamic_cast<ScrollView *>(view()))
            scroll->setDelegate(nullptr);
}

QSizeF KRScrollPDFSubviewController::paperBorderDepth()
{
    return isPad() ? QSizeF(18, 18) : QSizeF(6, 10);
}

// Gathers every descendant depth first, each parent before its children; the given view itself is
// left out, and null gives an empty list.
QList<View *> KRScrollPDFSubviewController::findAllViewsToScale(View *view)
{
    QList<View *> views;
    if (!view)
        return views;
    for (auto *subview : view->subviews()) {
        views << subview;
        views << findAllViewsToScale(subview);
    }
    return views;
}

void KRScrollPDFSubviewController::setPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    m_printInfo = printInfo;
    // Before the view loads the value is only stored, and viewDidLoad() hands it to the paper.
    if (m_paperView)
        m_paperView->setPrintInfo(printInfo);
}

ScrollView *KRScrollPDFSubviewController::scrollView()
{
    // The cast holds because loadView() installs a ScrollView. Asking may load the view, so code
    // that must not do that uses m_scrollView.
    return static_cast<ScrollView *>(view());
}

void KRScrollPDFSubviewController::loadView()
{
    auto *scroll = new ScrollView(QRectF(0, 0, 320, 480));
    m_scrollView = scroll;
    scroll->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    scroll->setDelegate(this);
    scroll->setMinimumZoomScale(MinimumZoomScale);
    scroll->setMaximumZoomScale(MaximumZoomScale);
    scroll->setScrollEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    setView(scroll);
}

void KRScrollPDFSubviewController::viewDidLoad()
{
    platform::ui::ViewController::viewDidLoad();
    auto *scroll = scrollView();
    auto *paper = new KRPaperView(scroll->bounds());
    m_paperView = paper;
    paper->setBackgroundColor(Qt::transparent);
    paper->setPDFPage(m_page);
    paper->setPrintInfo(m_printInfo);
    paper->setBorderDepth(paperBorderDepth());
    paper->setShowingShadow(isPad());
    scroll->addSubview(paper);
    scroll->setContentSize(paper->frame().size());

    auto *tap = new platform::ui::TapGestureRecognizer([this](platform::ui::GestureRecognizer *recognizer) {
        doubleTap(recognizer);
    });
    tap->setNumberOfTapsRequired(2);
    paper->addGestureRecognizer(tap);
    // Connected last, when the paper that fixPaperFrame() adjusts is in place.
    m_frameObservation = QObject::connect(scroll, &View::frameChanged, this, [this] { fixPaperFrame(); });
}

double KRScrollPDFSubviewController::zoomScale() const
{
    return m_scrollView ? m_scrollView->zoomScale() : 1.0;
}

void KRScrollPDFSubviewController::setZoomScale(double scale)
{
    // Without paper there is nothing to zoom, and the test also keeps this call from loading the
    // view.
    if (m_paperView)
        scrollView()->setZoomScale(scale);
}

void KRScrollPDFSubviewController::doubleTap(platform::ui::GestureRecognizer *)
{
    if (!m_paperView)
        return;
    // Any scale below the maximum zooms fully in; only a page already at the maximum goes back
    // out.
    const double target = zoomScale() < MaximumZoomScale ? MaximumZoomScale : MinimumZoomScale;
    platform::ui::Animation::animate(
        DoubleTapZoomDuration, [this, target] { setZoomScale(target); },
        [this, alive = std::weak_ptr<platform::ui::ViewController>(weak_from_this())](bool) {
            // The closing work of a zoom is run by hand after the animation. The page may be gone
            // by then, so the weak pointer is tested before any member is touched; it is empty,
            // and this step is skipped, if no shared_ptr owns the controller.
            if (alive.lock() && m_paperView)
                scrollViewDidEndZooming(scrollView(), m_paperView, zoomScale());
        });
}

View *KRScrollPDFSubviewController::viewForZoomingInScrollView(ScrollView *)
{
    return m_paperView;
}

void KRScrollPDFSubviewController::scrollViewDidZoom(ScrollView *)
{
    // The zoom itself is moving the offset, so only the reach is updated while it runs.
    updateZoomedReach(false);
}

// Measures the free margins beside the slot and the row in the holder's coordinates. In a holder
// 1000 wide, with the row from 100 to 900 and the slot from 300 to 700, the slot's margins are 300
// each and the row's 100 each. Content 800 wide is less than 400 + 300 + 300, so nothing reaches
// out; content 1200 wide does.
void KRScrollPDFSubviewController::updateZoomedReach(bool keepOffsetInside)
{
    auto *scroll = m_scrollView.data();
    if (!scroll)
        return;
    View *row = scroll->superview();
    View *holder = row ? row->superview() : nullptr;
    qreal left = 0, right = 0, rowLeft = 0, rowRight = 0;
    if (holder && scroll->zoomScale() > MinimumZoomScale) {
        const QRectF area = holder->bounds();
        const QRectF slot = scroll->convertRectToView(scroll->bounds(), holder);
        const QRectF rowRect = row->convertRectToView(row->bounds(), holder);
        left = std::max<qreal>(0, slot.left() - area.left());
        right = std::max<qreal>(0, area.right() - slot.right());
        rowLeft = std::max<qreal>(0, rowRect.left() - area.left());
        rowRight = std::max<qreal>(0, area.right() - rowRect.right());
        // Only a sheet wide enough to cover the margins reaches over them.
        if (scroll->contentSize().width() < scroll->frame().width() + left + right)
            left = right = rowLeft = rowRight = 0;
    }
    const bool reaching = left > 0 || right > 0;
    scroll->setDrawingOutsets(QMarginsF(left, 0, right, 0));
    platform::ui::EdgeInsets inset = scroll->contentInset();
    // Negative insets shorten the scroll range by the margins, so that scrolling ends when the
    // sheet's edge meets the holder's edge and not the slot's.
    inset.setLeft(-left);
    inset.setRight(-right);
    scroll->setContentInset(inset);
    // Margins are nonzero only when a holder was found, so the row is not null here. It needs its
    // own outsets, as the sheet draws past the row's edges as well.
    if (reaching) {
        row->setDrawingOutsets(QMarginsF(rowLeft, 0, rowRight, 0));
        // Over the neighbouring pages.
        row->bringSubviewToFront(scroll);
        m_widenedRow = row;
    } else if (m_widenedRow) {
        m_widenedRow->setDrawingOutsets(QMarginsF());
        m_widenedRow = nullptr;
    }
    if (!keepOffsetInside)
        return;
    const QPointF min = scroll->minimumContentOffset(), max = scroll->maximumContentOffset();
    const QPointF offset = scroll->contentOffset();
    const QPointF kept(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
    // A running zoom controls the offset itself, so the correction is left out until it ends.
    if (keepOffsetInside && kept != offset && !scroll->isZooming())
        scroll->setContentOffset(kept);
}

void KRScrollPDFSubviewController::scrollViewDidEndZooming(ScrollView *, View *, double)
{
    KRGATracker::trackScreen(QStringLiteral("/preview/zoom"));
    // The sheet is laid out at the zoomed size, so the page beneath it renders anew at that size
    // with the screen's own scale.
    const qreal screen = platform::Device::current().mainScreenScale();
    for (auto *view : findAllViewsToScale(m_paperView))
        if (auto *page = qobject_cast<KRPDFPageView *>(view))
            page->setContentScaleFactor(screen > 0 ? screen : 1);
    fixPaperFrame();
}

// Fits the sheet to the scroll view after a resize or zoom: at least as large as the viewport, at
// most the viewport times the zoom. At zoom 2, an 800 by 1200 sheet in a viewport shrunk to 300 by
// 500 becomes 600 by 1000; at zoom 1 both limits meet and the sheet is exactly the viewport's
// size.
void KRScrollPDFSubviewController::fixPaperFrame()
{
    if (!m_paperView)
        return;
    auto *scroll = scrollView();
    const double zoom = scroll->zoomScale();
    const QRectF v = scroll->frame();
    QRectF f = m_paperView->frame();
    double x = f.x(), y = f.y();
    double w = std::max(f.width(), v.width());
    double h = std::max(f.height(), v.height());
    if (h / zoom > v.height())
        h = v.height() * zoom;
    if (w / zoom > v.width())
        w = v.width() * zoom;
    // Closes a gap at the far edge: with x at -500, a width of 800 and a viewport of 400, the
    // sheet ends at 300, so x moves to -400.
    if (x + w < v.width())
        x += v.width() - (x + w);
    if (y + h < v.height())
        y += v.height() - (y + h);
    m_paperView->setFrame(QRectF(std::min(x, 0.0), std::min(y, 0.0), w, h));
    scroll->setContentSize(QSizeF(w, h));
    // Comes after the new content size, which decides both whether the sheet reaches out and how
    // far it may scroll.
    updateZoomedReach(true);
}
