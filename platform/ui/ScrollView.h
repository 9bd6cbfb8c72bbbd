#pragma once

#include "View.h"
#include "platform/Scheduler.h"

#include <functional>

namespace platform::ui {

class PanGestureRecognizer;
class ScrollView;

class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView *) { }
    virtual void scrollViewWillBeginDragging(ScrollView *) { }
    // The velocity is in points per millisecond; the delegate may move the target offset.
    virtual void scrollViewWillEndDragging(
        ScrollView *, const QPointF & /*velocity*/, QPointF * /*targetContentOffset*/)
    { }
    virtual void scrollViewDidEndDragging(ScrollView *, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView *) { }
    virtual void scrollViewDidEndDecelerating(ScrollView *) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView *) { }
};

// A view whose bounds' origin (the content offset) moves over content of contentSize. A pan
// drags the content; when the finger lifts with speed, the content decelerates (or settles on a
// page) on the scheduler's clock, so tests advance time instead of waiting. Moving the bounds'
// origin keeps every subview a view placed by frame.
class ScrollView : public View
{
    Q_OBJECT

public:
    explicit ScrollView(const QRectF &frame = QRectF());
    ~ScrollView() override;

    QPointF contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets &inset);
    EdgeInsets scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets &insets) { m_indicatorInsets = insets; }

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool v) { m_paging = v; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool v) { m_bounces = v; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool v) { m_alwaysBounceVertical = v; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool v) { m_alwaysBounceHorizontal = v; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool v);
    bool showsVerticalScrollIndicator() const { return m_showsVertical; }
    void setShowsVerticalScrollIndicator(bool v) { m_showsVertical = v; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool v) { m_showsHorizontal = v; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool v) { m_scrollsToTop = v; }
    // The share of speed kept per millisecond (0.998 normal, 0.99 fast).
    qreal decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(qreal rate) { m_decelerationRate = std::clamp<qreal>(rate, 0.5, 0.9999); }
    // A drag keeps to the axis it started along.
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool v) { m_directionalLock = v; }
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool v) { m_delaysContentTouches = v; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    ScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate *delegate) { m_delegate = delegate; }
    PanGestureRecognizer *panGestureRecognizer() const { return m_pan; }

    void scrollRectToVisible(const QRectF &rect, bool animated);
    void flashScrollIndicators() { }
    // The offsets the content may rest at.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    // Scrolls by a wheel step, within the content.
    void scrollByWheel(const QPointF &delta);

    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // Runs after every change of the content offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() { }
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    class Pan;
    friend class Pan;

    void handlePan();
    void applyOffset(const QPointF &offset);
    QPointF clamp(const QPointF &offset) const;
    void stopMotion();
    void startDeceleration(const QPointF &velocity);
    void decelerationTick();
    void animateOffset(const QPointF &target, int durationMs, std::function<void()> done);
    void animationTick();

    QSizeF m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_indicatorInsets;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    bool m_scrollsToTop = true;
    bool m_delaysContentTouches = true;
    bool m_directionalLock = false;
    // 0 until a locked drag picks its axis, then 1 horizontal, 2 vertical.
    int m_lockedAxis = 0;
    qreal m_decelerationRate = 0.998;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    ScrollViewDelegate *m_delegate = nullptr;
    PanGestureRecognizer *m_pan = nullptr;
    QPointF m_dragStartOffset;

    // Motion on the scheduler's clock.
    Scheduler::TimerId m_timer = 0;
    QPointF m_velocity; // points per millisecond
    qint64 m_lastTick = 0;
    QPointF m_animFrom, m_animTo;
    qint64 m_animStart = 0;
    int m_animDuration = 0;
    std::function<void()> m_animDone;
};

} // namespace platform::ui
