/*
 * Moves and zooms content by changing the origin of the view's bounds. Pan and pinch recognizers
 * feed handlePan and handlePinch, which turn finger positions into offsets and scales. Once the
 * fingers lift, either a free deceleration or an eased animation goes on, both sharing m_timer, so
 * a new motion has to stop the old one first. Offset changes go through applyOffset, which updates
 * the bounds, then tells the subclass and then the delegate. Zooming resizes the delegate's view
 * and the content size together and picks an offset that holds a chosen point still.
 */
#include "ScrollView.h"

#include "PanGestureRecognizer.h"
#include "PinchGestureRecognizer.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>

#include <cmath>

namespace platform::ui {

namespace {
// The tick handlers measure the time that really passed, so a late tick moves the content further
// instead of slowing the motion.
constexpr int TickMs = 16;
// Below this speed (points per millisecond) the content stops.
constexpr qreal MinimumSpeed = 0.02;
// A finger lifted slower than this (points per millisecond) leaves the content where it is.
constexpr qreal FlickSpeed = 0.1;
// Shared by animated scrolling, page settling, the return from past an edge and animated zooms.
constexpr int SettleMs = 300;
} // namespace

// The scroll view's pan begins only along an axis the content can move on, so a horizontal
// pager and a vertical table inside it each take their own strokes.
class ScrollView::Pan : public PanGestureRecognizer
{
public:
    explicit Pan(ScrollView *owner)
        : m_owner(owner)
    { }

protected:
    bool canBeginWithTranslation(const QPointF &t) const override
    {
        if (!PanGestureRecognizer::canBeginWithTranslation(t) || !m_owner->m_scrollEnabled)
            return false;
        // A stroke of equal length on both axes counts as vertical.
        const bool horizontal = std::abs(t.x()) > std::abs(t.y());
        return horizontal ? m_owner->canScrollHorizontally() : m_owner->canScrollVertically();
    }

private:
    ScrollView *m_owner;
};

// The pinch begins only while the scroll view has a view to zoom and room to zoom it.
class ScrollView::Pinch : public PinchGestureRecognizer
{
public:
    explicit Pinch(ScrollView *owner)
        : m_owner(owner)
    { }

protected:
    // Asked when a pinch is about to begin, so a delegate may start or stop offering a view at any
    // time without the recognizer being reconfigured.
    bool canBegin() const override { return m_owner->canZoom(); }

private:
    ScrollView *m_owner;
};

ScrollView::ScrollView(const QRectF &frame)
    : View(frame)
{
    m_pan = new Pan(this);
    m_pan->addTarget([this](GestureRecognizer *) { handlePan(); });
    addGestureRecognizer(m_pan);
    m_pinch = new Pinch(this);
    m_pinch->addTarget([this](GestureRecognizer *) { handlePinch(); });
    addGestureRecognizer(m_pinch);
}

ScrollView::~ScrollView()
{
    // The scheduled callbacks use this object, so pending ones are cancelled before its members go
    // away. A running zoom is not completed and its callback does not run.
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    if (m_stepsTimer)
        Scheduler::current().cancel(m_stepsTimer);
}

bool ScrollView::recognizeTogether(const GestureRecognizer *a, const GestureRecognizer *b)
{
    // A null recognizer, or one attached to some other kind of view, gives a null scroll here and
    // the answer is false. The pair is accepted in either order, but both must sit on the same
    // scroll view.
    auto *scroll = a ? dynamic_cast<const ScrollView *>(a->view()) : nullptr;
    if (!scroll || !b || b->view() != a->view())
        return false;
    return (a == scroll->m_pan && b == scroll->m_pinch) || (a == scroll->m_pinch && b == scroll->m_pan);
}

void ScrollView::setContentSize(const QSizeF &size)
{
    // Negative sizes become zero. The offset is not clamped here, so after shrinking the content a
    // caller that needs a valid offset must set one.
    m_contentSize = QSizeF(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
    update();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    const QPointF old = contentOffset();
    // The old inset is saved before it is overwritten, because the test below asks whether the
    // content rested exactly at the old top. With the top inset going from 0 to 64, an offset of 0
    // becomes -64, while an offset of 10 stays 10.
    const EdgeInsets previous = m_contentInset;
    m_contentInset = inset;
    // Keeps the content where it was on screen, as a change of inset at the top moves it.
    if (old.y() == -previous.top())
        applyOffset(QPointF(old.x(), -inset.top()));
}

void ScrollView::setScrollEnabled(bool v)
{
    m_scrollEnabled = v;
    // Disabling the pan stops drags only; setContentOffset, scrollByWheel and zooming do not look
    // at this flag.
    m_pan->setEnabled(v);
}

bool ScrollView::canScrollHorizontally() const
{
    // Content that exactly fits the frame, insets included, does not scroll unless the bounce flag
    // is set.
    return m_alwaysBounceHorizontal
        || m_contentSize.width() + m_contentInset.left() + m_contentInset.right() > frame().width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical
        || m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom() > frame().height();
}

QPointF ScrollView::minimumContentOffset() const
{
    return QPointF(-m_contentInset.left(), -m_contentInset.top());
}

QPointF ScrollView::maximumContentOffset() const
{
    const QPointF min = minimumContentOffset();
    // A content height of 1000 with a bottom inset of 50 in a frame of 400 gives 650. Content
    // shorter than the frame would give less than the minimum, so the maximum falls back to the
    // minimum and the content rests at its top left.
    return QPointF(std::max(min.x(), m_contentSize.width() + m_contentInset.right() - frame().width()),
        std::max(min.y(), m_contentSize.height() + m_contentInset.bottom() - frame().height()));
}

QPointF ScrollView::clamp(const QPointF &offset) const
{
    return clamp(offset, m_contentSize);
}

QPointF ScrollView::clamp(const QPointF &offset, const QSizeF &contentSize) const
{
    const QPointF min = minimumContentOffset();
    // The size is a parameter so that a zoom can find its final offset before the content has been
    // resized. Taking the larger value keeps max at or above min, which std::clamp requires.
    const QPointF max(std::max(min.x(), contentSize.width() + m_contentInset.right() - frame().width()),
        std::max(min.y(), contentSize.height() + m_contentInset.bottom() - frame().height()));
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

void ScrollView::applyOffset(const QPointF &offset)
{
    // An unchanged offset causes no layout and no callbacks, which also ends the recursion when a
    // delegate sets the current offset again from scrollViewDidScroll.
    if (offset == contentOffset())
        return;
    // The bounds change first, so that the subclass hook and the delegate read the new value from
    // contentOffset().
    setBounds(QRectF(offset, frame().size()));
    setNeedsLayout();
    contentOffsetDidChange();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    // The offset is taken as given, without clamping, so callers can place the content past an
    // edge. With animation, a target equal to the current offset reports the end at once, before
    // this call returns.
    stopMotion();
    if (!animated) {
        applyOffset(offset);
        return;
    }
    animateOffset(offset, SettleMs, [this] {
        if (m_delegate)
            m_delegate->scrollViewDidEndScrollingAnimation(this);
    });
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    QPointF offset = contentOffset();
    const QRectF visible = bounds();
    // The far edge is handled first and the near edge second, so the near edge wins when the
    // rectangle is larger than the visible area. With 0 to 100 visible and a rectangle from 50 to
    // 250, the offset first becomes 150 and then 50.
    if (rect.bottom() > visible.bottom())
        offset.setY(rect.bottom() - visible.height());
    if (rect.top() < offset.y())
        offset.setY(rect.top());
    if (rect.right() > visible.right())
        offset.setX(rect.right() - visible.width());
    if (rect.left() < offset.x())
        offset.setX(rect.left());
    setContentOffset(clamp(offset), animated);
}

void ScrollView::scrollByWheel(const QPointF &delta)
{
    stopMotion();
    QPointF d = delta;
    if (!canScrollHorizontally())
        d.setX(0);
    if (!canScrollVertically())
        d.setY(0);
    // Wheel steps stop at the edges even when bouncing is on, since no finger release would follow
    // to bring the content back.
    applyOffset(clamp(contentOffset() + d));
}

void ScrollView::stopMotion()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    // The callback is taken out before anything else runs, so it cannot run twice. It is called
    // below only for an interrupted zoom; that of a plain offset animation is dropped.
    auto done = std::exchange(m_animDone, nullptr);
    m_decelerating = false;
    // A zoom is not left half way: it ends where it was going.
    if (m_animFromScale != m_animToScale) {
        const qreal scale = m_animToScale;
        // Making the two scales equal marks the zoom as over before the delegate is called, so a
        // nested stopMotion() does not finish it a second time.
        m_animFromScale = m_animToScale = m_zoomScale;
        resizeForZoomScale(scale);
        applyOffset(clamp(m_animTo));
        if (m_delegate)
            m_delegate->scrollViewDidZoom(this);
        if (done)
            done();
    }
}

void ScrollView::handlePan()
{
    switch (m_pan->state()) {
    case GestureRecognizer::State::Began:
        // While a pinch runs, handlePinch has already stopped earlier motion and controls the
        // content itself.
        if (!m_zooming)
            stopMotion();
        m_tracking = true;
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        m_lockedAxis = 0;
        m_pinchedDuringDrag = m_zooming;
        m_rebaseDrag = false;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(this);
        break;
    case GestureRecognizer::State::Changed: {
        // The pinch moves the content while it runs.
        if (m_zooming)
            break;
        QPointF t = m_pan->translationInView(this);
        if (m_directionalLock) {
            // The axis is chosen from the first non-zero translation and kept until the next drag
            // begins; a tie goes to horizontal.
            if (m_lockedAxis == 0 && !t.isNull())
                m_lockedAxis = std::abs(t.x()) >= std::abs(t.y()) ? 1 : 2;
            if (m_lockedAxis == 1)
                t.setY(0);
            else if (m_lockedAxis == 2)
                t.setX(0);
        }
        // After a pinch the content is no longer where the drag's arithmetic expects it. Adding t
        // to the current offset makes the subtraction below return exactly that offset, so the
        // content does not jump and later movement counts from here.
        if (std::exchange(m_rebaseDrag, false))
            m_dragStartOffset = contentOffset() + t;
        QPointF offset = m_dragStartOffset - t;
        if (!canScrollHorizontally())
            offset.setX(m_dragStartOffset.x());
        if (!canScrollVertically())
            offset.setY(m_dragStartOffset.y());
        // The excess past the edge is halved: with a minimum of 0, a drag to -40 shows the content
        // at -20.
        const QPointF clamped = clamp(offset);
        // Past an edge the content follows the finger at half speed, or not at all.
        offset = m_bounces ? clamped + (offset - clamped) / 2 : clamped;
        applyOffset(offset);
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        m_tracking = false;
        // The flag is cleared while it is read, so it holds for one drag. It was set if a pinch
        // was running when the drag began or started during it.
        if (std::exchange(m_pinchedDuringDrag, false)) {
            // No fling after a pinch; content dragged past an edge goes back unless a zoom is
            // still springing back.
            m_dragging = false;
            m_rebaseDrag = false;
            const bool outside = clamp(contentOffset()) != contentOffset();
            // A pending m_timer means the zoom's spring back is already bringing the content to a
            // clamped offset, and a second animation would overwrite its targets.
            const bool settle = outside && !m_zooming && !m_timer;
            if (m_delegate)
                m_delegate->scrollViewDidEndDragging(this, settle);
            if (settle)
                animateOffset(clamp(contentOffset()), SettleMs, {});
            break;
        }
        // The content offset grows as the finger moves towards the origin, hence the minus sign.
        // Dividing by 1000 turns points per second into points per millisecond.
        QPointF velocity = -m_pan->velocityInView(this) / 1000.0;
        if (!canScrollHorizontally())
            velocity.setX(0);
        if (!canScrollVertically())
            velocity.setY(0);
        // A cancelled drag does not fling, but it still settles on a page or returns from past an
        // edge.
        if (m_pan->state() == GestureRecognizer::State::Cancelled)
            velocity = {};
        QPointF target;
        if (m_paging) {
            const QSizeF page = frame().size();
            // Picks the nearest page, but a quick stroke moves at least one page on and no stroke
            // moves more than one. With pages of 320, a drag from 320 to 400 rounds to page 1; at
            // a speed of 0.5 it goes to page 2, which is offset 640.
            auto settle = [](qreal offset, qreal start, qreal size, qreal v) {
                if (size <= 0)
                    return offset;
                const qreal startPage = std::round(start / size);
                qreal p = std::round(offset / size);
                if (v > 0.3)
                    p = std::max(p, startPage + 1);
                else if (v < -0.3)
                    p = std::min(p, startPage - 1);
                p = std::clamp(p, startPage - 1, startPage + 1);
                return p * size;
            };
            target = clamp(QPointF(settle(contentOffset().x(), m_dragStartOffset.x(), page.width(), velocity.x()),
                settle(contentOffset().y(), m_dragStartOffset.y(), page.height(), velocity.y())));
        } else {
            // Where free deceleration comes to rest: v / (1 - rate) points further.
            const qreal k = 1.0 / (1.0 - m_decelerationRate);
            target = clamp(contentOffset() + velocity * k);
        }
        // Kept to detect whether the delegate moved the target. If it did, the content is animated
        // there instead of decelerating freely.
        const QPointF planned = target;
        if (m_delegate)
            m_delegate->scrollViewWillEndDragging(this, velocity, &target);
        m_dragging = false;
        const bool moved = target != contentOffset();
        const bool outside = clamp(contentOffset()) != contentOffset();
        // With paging or a delegate's target, the content moves on whenever the target differs
        // from where it is. Otherwise it needs either a fast enough release or an offset past an
        // edge.
        const bool decelerate
            = m_paging || target != planned ? moved : (std::hypot(velocity.x(), velocity.y()) > FlickSpeed || outside);
        if (m_delegate)
            m_delegate->scrollViewDidEndDragging(this, decelerate);
        if (!decelerate)
            break;
        m_decelerating = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDecelerating(this);
        // Passed as the animation's callback. It may run before animateOffset returns, if clamping
        // the target leads back to the current offset.
        auto finish = [this] {
            m_decelerating = false;
            if (m_delegate)
                m_delegate->scrollViewDidEndDecelerating(this);
        };
        // The target is clamped again because the delegate may have moved it outside the content.
        if (m_paging || target != planned || outside)
            animateOffset(clamp(target), SettleMs, finish);
        else
            startDeceleration(velocity);
        break;
    }
    default:
        break;
    }
}

void ScrollView::startDeceleration(const QPointF &velocity)
{
    m_velocity = velocity;
    m_lastTick = Scheduler::current().monotonicMilliseconds();
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(TickMs), this, [this] { decelerationTick(); });
}

void ScrollView::decelerationTick()
{
    m_timer = 0;
    const qint64 now = Scheduler::current().monotonicMilliseconds();
    // At least one millisecond is assumed, so that the speed falls even if two ticks read the same
    // time.
    const qreal dt = std::max<qint64>(1, now - m_lastTick);
    m_lastTick = now;
    const qreal keep = std::pow(m_decelerationRate, dt);
    // Distance covered while the speed falls from v to v*keep.
    const qreal factor = (1 - keep) / (1 - m_decelerationRate);
    QPointF next = contentOffset() + m_velocity * factor;
    m_velocity *= keep;
    const QPointF clamped = clamp(next);
    // An axis that reaches its edge stops there while the other one goes on.
    if (clamped.x() != next.x())
        m_velocity.setX(0);
    if (clamped.y() != next.y())
        m_velocity.setY(0);
    applyOffset(clamped);
    if (std::hypot(m_velocity.x(), m_velocity.y()) < MinimumSpeed) {
        m_decelerating = false;
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(this);
        return;
    }
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(TickMs), this, [this] { decelerationTick(); });
}

void ScrollView::animateOffset(const QPointF &target, int durationMs, std::function<void()> done)
{
    // Expects earlier motion to be stopped, as it does not cancel a running timer. The animation
    // also carries a zoom if the caller has set different start and end scales beforehand, as
    // animateZoom does.
    m_animFrom = contentOffset();
    m_animTo = target;
    m_animStart = Scheduler::current().monotonicMilliseconds();
    m_animDuration = std::max(1, durationMs);
    m_animDone = std::move(done);
    // With nothing to move, the callback runs immediately and no timer is started.
    if (m_animFrom == m_animTo && m_animFromScale == m_animToScale) {
        auto finished = std::move(m_animDone);
        m_animDone = nullptr;
        if (finished)
            finished();
        return;
    }
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(TickMs), this, [this] { animationTick(); });
}

void ScrollView::animationTick()
{
    m_timer = 0;
    const qint64 elapsed = Scheduler::current().monotonicMilliseconds() - m_animStart;
    const qreal t = std::min<qreal>(1, qreal(elapsed) / m_animDuration);
    // The curve starts fast and slows down: halfway through the time, the content has covered
    // 87.5% of the way.
    const qreal e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    const bool zooming = m_animFromScale != m_animToScale;
    // The size changes before the offset, so listeners to the scroll see an offset together with
    // the content size it belongs to. The last tick uses the exact end values rather than
    // interpolated ones.
    if (zooming)
        resizeForZoomScale(t >= 1 ? m_animToScale : m_animFromScale + (m_animToScale - m_animFromScale) * e);
    applyOffset(t >= 1 ? m_animTo : m_animFrom + (m_animTo - m_animFrom) * e);
    if (zooming && m_delegate)
        m_delegate->scrollViewDidZoom(this);
    if (t >= 1) {
        // The zoom state and the stored callback are cleared before the callback runs, because it
        // may start another animation that fills them again.
        m_animFromScale = m_animToScale = m_zoomScale;
        auto finished = std::move(m_animDone);
        m_animDone = nullptr;
        if (finished)
            finished();
        return;
    }
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(TickMs), this, [this] { animationTick(); });
}

// Zooming.

void ScrollView::setMinimumZoomScale(qreal scale)
{
    // The lower bound keeps the scale, which other methods divide by, above zero. A minimum above
    // the maximum raises the maximum with it; the current scale is left alone.
    m_minimumZoomScale = std::max<qreal>(0.01, scale);
    m_maximumZoomScale = std::max(m_maximumZoomScale, m_minimumZoomScale);
}

void ScrollView::setMaximumZoomScale(qreal scale)
{
    // The reverse of setMinimumZoomScale: a maximum below the minimum pulls the minimum down, so
    // the range stays valid for std::clamp.
    m_maximumZoomScale = std::max<qreal>(0.01, scale);
    m_minimumZoomScale = std::min(m_minimumZoomScale, m_maximumZoomScale);
}

View *ScrollView::zoomView() const
{
    return m_delegate ? m_delegate->viewForZoomingInScrollView(const_cast<ScrollView *>(this)) : nullptr;
}

bool ScrollView::canZoom() const
{
    return m_maximumZoomScale > m_minimumZoomScale && zoomView();
}

void ScrollView::resizeForZoomScale(qreal scale)
{
    // Works by the relative change. Going from scale 1 to 2 moves a frame at (10, 10) sized 100 by
    // 100 to (20, 20) and 200 by 200, and doubles the content size.
    const qreal ratio = scale / m_zoomScale;
    m_zoomScale = scale;
    if (View *view = zoomView()) {
        const QRectF f = view->frame();
        view->setFrame(QRectF(f.topLeft() * ratio, f.size() * ratio));
    }
    setContentSize(m_contentSize * ratio);
}

QPointF ScrollView::offsetKeeping(qreal scale, const QPointF &unzoomedPoint, const QPointF &visiblePoint) const
{
    // A point at 100 in unzoomed content lies at 200 for scale 2; to show it 50 points into the
    // visible area the offset must be 150. The clamp uses the content size as it will be at that
    // scale, so near an edge the point may shift.
    return clamp(unzoomedPoint * scale - visiblePoint, m_contentSize * (scale / m_zoomScale));
}

void ScrollView::zoomKeeping(qreal scale, const QPointF &unzoomedPoint, const QPointF &visiblePoint)
{
    const QPointF offset = offsetKeeping(scale, unzoomedPoint, visiblePoint);
    resizeForZoomScale(scale);
    applyOffset(offset);
    // applyOffset returns early if the offset did not change, yet the resized view still needs a
    // layout.
    setNeedsLayout();
    if (m_delegate)
        m_delegate->scrollViewDidZoom(this);
}

void ScrollView::didEndZooming()
{
    if (m_delegate)
        m_delegate->scrollViewDidEndZooming(this, zoomView(), m_zoomScale);
}

void ScrollView::animateZoom(qreal scale, const QPointF &offset, std::function<void()> done)
{
    // Finishes any earlier zoom before the scales are overwritten, since stopMotion reads them to
    // decide whether one is running.
    stopMotion();
    m_animFromScale = m_zoomScale;
    m_animToScale = scale;
    animateOffset(offset, SettleMs, std::move(done));
}

void ScrollView::setZoomScale(qreal scale, bool animated)
{
    scale = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
    // Without a view to zoom, the clamped scale is merely stored; nothing is resized and the
    // delegate hears nothing.
    if (!zoomView()) {
        m_zoomScale = scale;
        return;
    }
    const QPointF centre(frame().width() / 2, frame().height() / 2);
    const QPointF unzoomed = (contentOffset() + centre) / m_zoomScale;
    if (!animated) {
        stopMotion();
        zoomKeeping(scale, unzoomed, centre);
        return;
    }
    animateZoom(scale, offsetKeeping(scale, unzoomed, centre), [this] { didEndZooming(); });
}

void ScrollView::zoomToRect(const QRectF &rect, bool animated)
{
    View *view = zoomView();
    if (!view)
        return;
    const QSizeF visible = frame().size();
    qreal scale = m_maximumZoomScale;
    // The smaller ratio makes the whole rectangle fit: 100 by 100 in a visible 400 by 300 gives 3,
    // not 4. An empty rectangle has no ratio and uses the maximum scale.
    if (rect.width() > 0 && rect.height() > 0)
        scale = std::min(visible.width() / rect.width(), visible.height() / rect.height());
    scale = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
    // The zoomed view's origin moves with the scale; the rectangle is measured from it.
    const QPointF unzoomed = view->frame().topLeft() / m_zoomScale + rect.center();
    const QPointF centre(visible.width() / 2, visible.height() / 2);
    if (!animated) {
        stopMotion();
        zoomKeeping(scale, unzoomed, centre);
        return;
    }
    animateZoom(scale, offsetKeeping(scale, unzoomed, centre), [this] { didEndZooming(); });
}

void ScrollView::zoomStep(qreal factor, const QPointF &anchor)
{
    // Written as a negated comparison so that a NaN factor is refused along with zero and negative
    // ones.
    if (!canZoom() || m_zooming || !(factor > 0))
        return;
    if (!m_stepping) {
        stopMotion();
        m_stepping = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginZooming(this, zoomView());
    }
    const qreal scale = std::clamp(m_zoomScale * factor, m_minimumZoomScale, m_maximumZoomScale);
    zoomKeeping(scale, anchor / m_zoomScale, anchor - contentOffset());
    // Every step restarts the wait, so a series of steps ends once, after the last.
    if (m_stepsTimer)
        Scheduler::current().cancel(m_stepsTimer);
    m_stepsTimer = Scheduler::current().schedule(std::chrono::milliseconds(ZoomStepsEndDelayMs), this, [this] {
        m_stepsTimer = 0;
        endZoomSteps();
    });
}

void ScrollView::endZoomSteps()
{
    if (m_stepsTimer)
        Scheduler::current().cancel(m_stepsTimer);
    m_stepsTimer = 0;
    // Calling this with no steps running is harmless, and the end of a series is reported once.
    if (!std::exchange(m_stepping, false))
        return;
    didEndZooming();
}

void ScrollView::handlePinch()
{
    switch (m_pinch->state()) {
    case GestureRecognizer::State::Began: {
        // Closes a series of zoom steps first, so the delegate hears its end before the pinch's
        // beginning.
        endZoomSteps();
        stopMotion();
        m_zooming = true;
        m_pinchedDuringDrag = m_pinchedDuringDrag || m_dragging;
        m_pinchStartScale = m_zoomScale;
        // The anchor is fixed in unzoomed content for the whole pinch, so it stays under the
        // fingers however the scale changes.
        m_pinchAnchor = m_pinch->startLocationInView(this) / m_zoomScale;
        if (m_delegate)
            m_delegate->scrollViewWillBeginZooming(this, zoomView());
        [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
        if (!m_zooming)
            break;
        qreal scale = m_pinchStartScale * m_pinch->scale();
        // Past a limit the sheet follows the fingers with resistance, or not at all.
        const qreal limit = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
        // Within the limits the ratio is 1 and the scale is unchanged. Past them the square root
        // damps it: with a limit of 4, a raw scale of 9 becomes 6.
        scale = m_bouncesZoom ? limit * std::sqrt(scale / limit) : limit;
        zoomKeeping(scale, m_pinchAnchor, m_pinch->locationInView(this) - contentOffset());
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        if (!std::exchange(m_zooming, false))
            break;
        // If the drag is still going on, its next change takes the current offset as the new
        // starting point.
        m_rebaseDrag = m_dragging;
        const qreal target = std::clamp(m_zoomScale, m_minimumZoomScale, m_maximumZoomScale);
        if (target == m_zoomScale) {
            didEndZooming();
            break;
        }
        // Back within the limits around the point the fingers left.
        const QPointF visible = m_pinch->locationInView(this) - contentOffset();
        const QPointF unzoomed = m_pinch->locationInView(this) / m_zoomScale;
        // stopMotion also runs the callback of an interrupted zoom, so this flag is cleared even
        // if the spring back is cut short.
        m_zoomBouncing = true;
        animateZoom(target, offsetKeeping(target, unzoomed, visible), [this] {
            m_zoomBouncing = false;
            didEndZooming();
        });
        break;
    }
    default:
        break;
    }
}

void ScrollView::drawRect(QPainter &painter, const QRectF &rect)
{
    // A thin indicator while the content moves.
    if (!(m_dragging || m_decelerating) || !m_showsVertical || !canScrollVertically() || m_contentSize.height() <= 0)
        return;
    const qreal visible = rect.height() / (m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom());
    // The bar's length shows the visible share of the content, but is at least 20 so it stays
    // noticeable. With a frame and rect 400 high and 1600 of content, it is 100 long, and at
    // offset 600 of 1200 it starts 150 down.
    const qreal h = std::max<qreal>(20, rect.height() * std::min<qreal>(1, visible));
    const qreal range = maximumContentOffset().y() - minimumContentOffset().y();
    const qreal progress = range > 0 ? (contentOffset().y() - minimumContentOffset().y()) / range : 0;
    // Content pulled past an edge gives a progress outside 0 to 1; the clamp keeps the bar inside
    // the rect.
    const qreal y = rect.top() + std::clamp<qreal>(progress, 0, 1) * (rect.height() - h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(QRectF(rect.right() - 5, y, 3, h), 1.5, 1.5);
    painter.restore();
}

} // namespace platform::ui
