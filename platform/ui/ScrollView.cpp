#include "ScrollView.h"

#include "PanGestureRecognizer.h"

#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>

#include <cmath>

namespace platform::ui {

namespace {
constexpr int TickMs = 16;
// Below this speed (points per millisecond) the content stops.
constexpr qreal MinimumSpeed = 0.02;
// A finger lifted slower than this (points per millisecond) leaves the content where it is.
constexpr qreal FlickSpeed = 0.1;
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
        const bool horizontal = std::abs(t.x()) > std::abs(t.y());
        return horizontal ? m_owner->canScrollHorizontally() : m_owner->canScrollVertically();
    }

private:
    ScrollView *m_owner;
};

ScrollView::ScrollView(const QRectF &frame)
    : View(frame)
{
    m_pan = new Pan(this);
    m_pan->addTarget([this](GestureRecognizer *) { handlePan(); });
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
}

void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = QSizeF(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
    update();
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    const QPointF old = contentOffset();
    const EdgeInsets previous = m_contentInset;
    m_contentInset = inset;
    // Keeps the content where it was on screen, as a change of inset at the top moves it.
    if (old.y() == -previous.top())
        applyOffset(QPointF(old.x(), -inset.top()));
}

void ScrollView::setScrollEnabled(bool v)
{
    m_scrollEnabled = v;
    m_pan->setEnabled(v);
}

bool ScrollView::canScrollHorizontally() const
{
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
    return QPointF(std::max(min.x(), m_contentSize.width() + m_contentInset.right() - frame().width()),
        std::max(min.y(), m_contentSize.height() + m_contentInset.bottom() - frame().height()));
}

QPointF ScrollView::clamp(const QPointF &offset) const
{
    const QPointF min = minimumContentOffset(), max = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

void ScrollView::applyOffset(const QPointF &offset)
{
    if (offset == contentOffset())
        return;
    setBounds(QRectF(offset, frame().size()));
    setNeedsLayout();
    contentOffsetDidChange();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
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
    applyOffset(clamp(contentOffset() + d));
}

void ScrollView::stopMotion()
{
    if (m_timer)
        Scheduler::current().cancel(m_timer);
    m_timer = 0;
    m_animDone = nullptr;
    m_decelerating = false;
}

void ScrollView::handlePan()
{
    switch (m_pan->state()) {
    case GestureRecognizer::State::Began:
        stopMotion();
        m_tracking = true;
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        m_lockedAxis = 0;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(this);
        break;
    case GestureRecognizer::State::Changed: {
        QPointF t = m_pan->translationInView(this);
        if (m_directionalLock) {
            if (m_lockedAxis == 0 && !t.isNull())
                m_lockedAxis = std::abs(t.x()) >= std::abs(t.y()) ? 1 : 2;
            if (m_lockedAxis == 1)
                t.setY(0);
            else if (m_lockedAxis == 2)
                t.setX(0);
        }
        QPointF offset = m_dragStartOffset - t;
        if (!canScrollHorizontally())
            offset.setX(m_dragStartOffset.x());
        if (!canScrollVertically())
            offset.setY(m_dragStartOffset.y());
        const QPointF clamped = clamp(offset);
        // Past an edge the content follows the finger at half speed, or not at all.
        offset = m_bounces ? clamped + (offset - clamped) / 2 : clamped;
        applyOffset(offset);
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        m_tracking = false;
        QPointF velocity = -m_pan->velocityInView(this) / 1000.0;
        if (!canScrollHorizontally())
            velocity.setX(0);
        if (!canScrollVertically())
            velocity.setY(0);
        if (m_pan->state() == GestureRecognizer::State::Cancelled)
            velocity = {};
        QPointF target;
        if (m_paging) {
            const QSizeF page = frame().size();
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
        const QPointF planned = target;
        if (m_delegate)
            m_delegate->scrollViewWillEndDragging(this, velocity, &target);
        m_dragging = false;
        const bool moved = target != contentOffset();
        const bool outside = clamp(contentOffset()) != contentOffset();
        const bool decelerate
            = m_paging || target != planned ? moved : (std::hypot(velocity.x(), velocity.y()) > FlickSpeed || outside);
        if (m_delegate)
            m_delegate->scrollViewDidEndDragging(this, decelerate);
        if (!decelerate)
            break;
        m_decelerating = true;
        if (m_delegate)
            m_delegate->scrollViewWillBeginDecelerating(this);
        auto finish = [this] {
            m_decelerating = false;
            if (m_delegate)
                m_delegate->scrollViewDidEndDecelerating(this);
        };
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
    const qreal dt = std::max<qint64>(1, now - m_lastTick);
    m_lastTick = now;
    const qreal keep = std::pow(m_decelerationRate, dt);
    // Distance covered while the speed falls from v to v*keep.
    const qreal factor = (1 - keep) / (1 - m_decelerationRate);
    QPointF next = contentOffset() + m_velocity * factor;
    m_velocity *= keep;
    const QPointF clamped = clamp(next);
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
    m_animFrom = contentOffset();
    m_animTo = target;
    m_animStart = Scheduler::current().monotonicMilliseconds();
    m_animDuration = std::max(1, durationMs);
    m_animDone = std::move(done);
    if (m_animFrom == m_animTo) {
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
    const qreal e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    applyOffset(m_animFrom + (m_animTo - m_animFrom) * e);
    if (t >= 1) {
        auto finished = std::move(m_animDone);
        m_animDone = nullptr;
        if (finished)
            finished();
        return;
    }
    m_timer = Scheduler::current().schedule(std::chrono::milliseconds(TickMs), this, [this] { animationTick(); });
}

void ScrollView::drawRect(QPainter &painter, const QRectF &rect)
{
    // A thin indicator while the content moves.
    if (!(m_dragging || m_decelerating) || !m_showsVertical || !canScrollVertically() || m_contentSize.height() <= 0)
        return;
    const qreal visible = rect.height() / (m_contentSize.height() + m_contentInset.top() + m_contentInset.bottom());
    const qreal h = std::max<qreal>(20, rect.height() * std::min<qreal>(1, visible));
    const qreal range = maximumContentOffset().y() - minimumContentOffset().y();
    const qreal progress = range > 0 ? (contentOffset().y() - minimumContentOffset().y()) / range : 0;
    const qreal y = rect.top() + std::clamp<qreal>(progress, 0, 1) * (rect.height() - h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(QRectF(rect.right() - 5, y, 3, h), 1.5, 1.5);
    painter.restore();
}

} // namespace platform::ui
