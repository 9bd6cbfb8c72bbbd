#pragma once

#include "View.h"
#include "platform/Scheduler.h"

#include <functional>

namespace platform::ui {

class GestureRecognizer;
class PanGestureRecognizer;
class PinchGestureRecognizer;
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
    // The view the scroll view zooms; none: it does not zoom.
    virtual View *viewForZoomingInScrollView(ScrollView *) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView *, View * /*view*/) { }
    virtual void scrollViewDidZoom(ScrollView *) { }
    // After a pinch (and its spring back), a series of zoom steps, or an animated zoom.
    virtual void scrollViewDidEndZooming(ScrollView *, View * /*view*/, qreal /*scale*/) { }
};

// A view whose bounds' origin (the content offset) moves over content of contentSize. A pan
// drags the content; when the finger lifts with speed, the content decelerates (or settles on a
// page) on the scheduler's clock, so tests advance time instead of waiting. Moving the bounds'
// origin keeps every subview a view placed by frame.
//
// Zooming: the delegate names the view to zoom, and zooming sizes that view's frame (and the
// content size with it) by the change of scale, so the view lays itself out and draws sharp at
// the zoomed size. Two fingers pinch it, following the point between them (past the limits with
// resistance, springing back when a finger lifts); Ctrl+wheel and a touchpad's pinch zoom it in
// steps within the limits, keeping the point under the pointer in place.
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

    qreal zoomScale() const { return m_zoomScale; }
    // Within the limits; the centre of the visible area stays in place.
    void setZoomScale(qreal scale, bool animated = false);
    qreal minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(qreal scale);
    qreal maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(qreal scale);
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool v) { m_bouncesZoom = v; }
    // Zooms so that the rectangle (in the zoomed view's coordinates at scale 1) fills the
    // visible area as far as the limits allow, centred.
    void zoomToRect(const QRectF &rect, bool animated);
    // A view to zoom and room between the limits.
    bool canZoom() const;
    bool isZooming() const { return m_zooming || m_stepping; }
    bool isZoomBouncing() const { return m_zoomBouncing; }
    PinchGestureRecognizer *pinchGestureRecognizer() const { return m_pinch; }
    // One zoom step of a pointer device: the scale times the factor, within the limits, with
    // the point (in the bounds) kept in place. The steps end at endZoomSteps(), or this long
    // after the last, and the delegate then hears that zooming ended.
    static constexpr int ZoomStepsEndDelayMs = 300;
    void zoomStep(qreal factor, const QPointF &anchor);
    void endZoomSteps();
    // The pan and the pinch of one scroll view run together.
    static bool recognizeTogether(const GestureRecognizer *a, const GestureRecognizer *b);

    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    // Runs after every change of the content offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() { }
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

private:
    class Pan;
    friend class Pan;
    class Pinch;
    friend class Pinch;

    void handlePan();
    void handlePinch();
    void applyOffset(const QPointF &offset);
    QPointF clamp(const QPointF &offset) const;
    // Within the offsets the content of that size may rest at.
    QPointF clamp(const QPointF &offset, const QSizeF &contentSize) const;
    void stopMotion();
    void startDeceleration(const QPointF &velocity);
    void decelerationTick();
    void animateOffset(const QPointF &target, int durationMs, std::function<void()> done);
    void animateZoom(qreal scale, const QPointF &offset, std::function<void()> done);
    void animationTick();
    View *zoomView() const;
    // Sizes the zoomed view and the content to the scale.
    void resizeForZoomScale(qreal scale);
    // Zooms to the scale with the point of the content at scale 1 shown at the point of the
    // visible area.
    void zoomKeeping(qreal scale, const QPointF &unzoomedPoint, const QPointF &visiblePoint);
    QPointF offsetKeeping(qreal scale, const QPointF &unzoomedPoint, const QPointF &visiblePoint) const;
    void didEndZooming();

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

    PinchGestureRecognizer *m_pinch = nullptr;
    qreal m_zoomScale = 1;
    qreal m_minimumZoomScale = 1;
    qreal m_maximumZoomScale = 1;
    bool m_bouncesZoom = true;
    bool m_zooming = false; // a pinch runs
    bool m_stepping = false; // zoom steps run
    bool m_zoomBouncing = false;
    qreal m_pinchStartScale = 1;
    QPointF m_pinchAnchor; // the content point at scale 1 under the fingers
    // A pinch took part in the current drag: it does not fling, and once the pinch is over
    // the drag goes on from where the content is.
    bool m_pinchedDuringDrag = false;
    bool m_rebaseDrag = false;
    Scheduler::TimerId m_stepsTimer = 0;

    // Motion on the scheduler's clock.
    Scheduler::TimerId m_timer = 0;
    QPointF m_velocity; // points per millisecond
    qint64 m_lastTick = 0;
    QPointF m_animFrom, m_animTo;
    qreal m_animFromScale = 1, m_animToScale = 1;
    qint64 m_animStart = 0;
    int m_animDuration = 0;
    std::function<void()> m_animDone;
};

} // namespace platform::ui
