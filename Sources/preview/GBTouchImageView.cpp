/*
 * Turns finger positions into a transform of the photo about its frame's centre and draws the
 * photo with it. While fingers move, the shown transform is the committed one combined with the
 * change since the cached begin points; when a finger lands or lifts, that change is committed and
 * the begin points are renewed. A separate presentation transform lags behind during animations,
 * so drawing can differ from the placement that callers read.
 */
#include "GBTouchImageView.h"

#include "platform/ui/Animation.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

// Orders by touch identifier, which gives the two-finger formulas the same first and second finger
// on every event.
int gb_compareByAddress(const GBTouch &touch, const GBTouch &other)
{
    if (touch.identifier == other.identifier)
        return 0;
    return touch.identifier < other.identifier ? -1 : 1;
}

namespace {

GBTouchSet sortedTouchImageTouches(GBTouchSet touches)
{
    std::sort(touches.begin(), touches.end(),
        [](const GBTouch &a, const GBTouch &b) { return gb_compareByAddress(a, b) < 0; });
    return touches;
}

qreal touchDotProduct(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// A transform that still maps the plane onto itself; a committed placement must stay undoable.
bool isUsableTouchTransform(const QTransform &t)
{
    const qreal values[] = { t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy() };
    for (qreal v : values)
        if (!std::isfinite(v))
            return false;
    return std::abs(t.determinant()) > 1e-12;
}

} // namespace

GBTouchImageView::GBTouchImageView(const QRectF &frame)
    : m_frame(frame)
{
    setUp();
}

GBTouchImageView::~GBTouchImageView() = default;

void GBTouchImageView::setUp()
{
    m_originalTransform = QTransform();
    // A negative limit turns the scale limit off, since the ratio computed from it is never above
    // zero.
    m_maxScaleFactor = -1;
}

// Changes what is shown but not the committed transform, so a running gesture can still be
// computed from its start. The new token makes callbacks of an earlier animation return without
// effect.
void GBTouchImageView::showTransform(const QTransform &transform)
{
    m_transform = transform;
    m_presentation.reset();
    ++m_animationToken;
    if (onDisplayChange)
        onDisplayChange();
}

void GBTouchImageView::setTransform(const QTransform &transform)
{
    showTransform(transform);
    m_originalTransform = transform;
}

// The new transform is committed at once and just the drawing catches up, so readers get the final
// placement even in mid-animation.
void GBTouchImageView::setTransformAnimated(const QTransform &transform, double duration)
{
    // Read before the commit below, which drops the presentation of an animation still running.
    const QTransform from = presentationTransform();
    setTransform(transform);
    if (duration <= 0 || from == transform)
        return;
    const quint64 token = m_animationToken;
    // Callbacks may outlive the view; the expired pointer stops them before they touch a member.
    std::weak_ptr<int> alive = m_alive;
    m_presentation = from;
    platform::ui::Animation::animateProgress(
        duration,
        [this, alive, token, from, transform](qreal p) {
            if (alive.expired() || token != m_animationToken)
                return;
            m_presentation = QTransform(from.m11() + (transform.m11() - from.m11()) * p,
                from.m12() + (transform.m12() - from.m12()) * p, from.m21() + (transform.m21() - from.m21()) * p,
                from.m22() + (transform.m22() - from.m22()) * p, from.dx() + (transform.dx() - from.dx()) * p,
                from.dy() + (transform.dy() - from.dy()) * p);
            if (onDisplayChange)
                onDisplayChange();
        },
        [this, alive, token](bool) {
            if (alive.expired() || token != m_animationToken)
                return;
            m_presentation.reset();
            if (onDisplayChange)
                onDisplayChange();
        });
}

// Keeps the photo's relative place when the frame changes: an offset of 20 in a width of 200
// becomes 30 in a width of 300. Scale and rotation stay, and the result is committed.
void GBTouchImageView::setFrame(const QRectF &frame)
{
    QTransform t = m_transform;
    showTransform(QTransform());
    const QRectF old = bounds();
    m_frame = frame;
    if (!(old.width() == 0 && old.height() == 0 && old.x() == 0 && old.y() == 0)) {
        // A dimension that was empty cannot be scaled from; its offset stays.
        const qreal dx = old.width() > 0 ? t.dx() * frame.width() / old.width() : t.dx();
        const qreal dy = old.height() > 0 ? t.dy() * frame.height() / old.height() : t.dy();
        t = QTransform(t.m11(), t.m12(), t.m21(), t.m22(), dx, dy);
    }
    setTransform(t);
}

// Maps the point back through the inverse and tests the untransformed frame, which also works for
// a rotated photo. The final transform counts here, not the animated one.
bool GBTouchImageView::containsPoint(const QPointF &point) const
{
    const QPointF c = center();
    const QTransform about
        = QTransform::fromTranslate(-c.x(), -c.y()) * m_transform * QTransform::fromTranslate(c.x(), c.y());
    bool invertible = false;
    const QTransform back = about.inverted(&invertible);
    return invertible && m_frame.contains(back.map(point));
}

// A finger without a cached start is measured from the origin, so its begin event has to be
// handled before its moves.
QPointF GBTouchImageView::cachedBeginPointForTouch(const GBTouch &touch) const
{
    const auto it = m_touchBeginPoints.find(touch.identifier);
    return it == m_touchBeginPoints.end() ? QPointF(0, 0) : it->second;
}

void GBTouchImageView::cacheBeginPointForTouches(const GBTouchSet &touches)
{
    for (const GBTouch &t : touches)
        m_touchBeginPoints[t.identifier] = t.location;
}

void GBTouchImageView::removeTouchesFromCache(const GBTouchSet &touches)
{
    for (const GBTouch &t : touches)
        m_touchBeginPoints.erase(t.identifier);
}

// Gives the change since the begin points. The move bit wins over resizing and follows the first
// finger alone; without it, one finger changes nothing. Two fingers scale about the centre when
// the resize bit is set, and scale, rotate and shift together in the remaining non-zero modes.
QTransform GBTouchImageView::incrementalTransformWithTouches(const GBTouchSet &touches) const
{
    const GBTouchSet sorted = sortedTouchImageTouches(touches);
    if (sorted.empty())
        return QTransform();
    if (m_editMode & 1) {
        const QPointF d = sorted[0].location - cachedBeginPointForTouch(sorted[0]);
        return QTransform::fromTranslate(d.x(), d.y());
    }
    if (sorted.size() == 1 || m_editMode == 0)
        return QTransform();

    const QPointF c = center();
    const QPointF b0 = cachedBeginPointForTouch(sorted[0]) - c;
    const QPointF b1 = cachedBeginPointForTouch(sorted[1]) - c;
    const QPointF p0 = sorted[0].location - c;
    const QPointF p1 = sorted[1].location - c;
    const QPointF u = b0 - b1;
    const QPointF v = p0 - p1;
    const qreal D = touchDotProduct(u, u);
    // Fingers that began at one point give no scale: follow the first one.
    if (D < 0.1) {
        const QPointF d = p0 - b0;
        return QTransform::fromTranslate(d.x(), d.y());
    }
    // Scale times the cosine of the turn: fingers 100 apart that spread to 150 along the same line
    // give 1.5.
    const qreal a = touchDotProduct(u, v) / D;
    if (m_editMode & 2)
        return QTransform(a, 0, 0, a, 0, 0);
    // Scale times the sine of the turn: a finger vector going from (100, 0) to (0, 100) gives a =
    // 0 and b = 1, a quarter turn.
    const qreal b = (u.x() * v.y() - u.y() * v.x()) / D;
    const qreal G = b1.x() * b0.y() - b0.x() * b1.y();
    const qreal H = touchDotProduct(b0, b1);
    const qreal b0b0 = touchDotProduct(b0, b0);
    const qreal b1b1 = touchDotProduct(b1, b1);
    // Solves for the shift that puts both begin points exactly under their fingers. Starts at x =
    // 50 and -50 that move to 60 and -40 give a = 1, b = 0 and tx = 10.
    const qreal tx = (p1.x() * b0b0 + p0.x() * b1b1 + (p1.y() - p0.y()) * G - (p0.x() + p1.x()) * H) / D;
    const qreal ty = (p1.y() * b0b0 + p0.y() * b1b1 - (p0.y() + p1.y()) * H + (p0.x() - p1.x()) * G) / D;
    return QTransform(a, b, -b, a, tx, ty);
}

// Commits the gesture so far, after checking that it can be inverted and holding it to the scale
// limit.
void GBTouchImageView::updateTransformForTouches(const GBTouchSet &touches)
{
    if (!m_allowsTransformChangeOnTouches)
        return;
    QTransform t = m_originalTransform * incrementalTransformWithTouches(touches);
    // Fingers pinched onto one point collapse the photo: keep the last good placement.
    if (!isUsableTouchTransform(t)) {
        setTransform(m_originalTransform);
        return;
    }
    const float scale = std::sqrt(float(t.m11() * t.m11() + t.m12() * t.m12()));
    // With a limit of 4 and a scale of 5 this is 0.8. The offset is multiplied by it too, so the
    // photo shrinks towards the frame's centre.
    const double r = m_maxScaleFactor / double(scale);
    if (r > 0 && r < 1) {
        t = t * QTransform::fromScale(r, r);
        // Springs back from where the fingers left it.
        setTransformAnimated(t, LimitAnimationDuration);
        return;
    }
    setTransform(t);
}

void GBTouchImageView::touchesBegan(const GBTouchSet &touches, const GBTouchSet &all)
{
    GBTouchSet others;
    for (const GBTouch &t : all) {
        const bool isNew = std::any_of(
            touches.begin(), touches.end(), [&t](const GBTouch &n) { return n.identifier == t.identifier; });
        if (!isNew)
            others.push_back(t);
    }
    // Fingers already down are settled first and start anew from where they are; otherwise the new
    // finger would change the formula in mid-gesture and the photo would jump.
    if (!others.empty()) {
        updateTransformForTouches(others);
        cacheBeginPointForTouches(others);
    }
    cacheBeginPointForTouches(touches);
}

void GBTouchImageView::touchesMoved(const GBTouchSet &all)
{
    if (!m_allowsTransformChangeOnTouches)
        return;
    // Computed afresh from the committed transform on each move, so rounding errors do not add up.
    // The scale limit waits until the commit.
    showTransform(m_originalTransform * incrementalTransformWithTouches(all));
}

void GBTouchImageView::touchesEnded(const GBTouchSet &touches, const GBTouchSet &all)
{
    // The lifting fingers still count here, so their begin points may be dropped only afterwards.
    // Those that stay are then measured from their present positions.
    updateTransformForTouches(all);
    removeTouchesFromCache(touches);
    GBTouchSet remaining;
    for (const GBTouch &t : all) {
        const bool ending = std::any_of(
            touches.begin(), touches.end(), [&t](const GBTouch &e) { return e.identifier == t.identifier; });
        if (!ending)
            remaining.push_back(t);
    }
    cacheBeginPointForTouches(remaining);
}

void GBTouchImageView::touchesCancelled(const GBTouchSet &touches, const GBTouchSet &all)
{
    // A cancelled gesture keeps the placement reached so far instead of going back.
    touchesEnded(touches, all);
}

void GBTouchImageView::draw(QPainter &painter) const
{
    if (m_image.isNull() || m_frame.isEmpty())
        return;
    const QPointF c = center();
    painter.save();
    // Moves the frame's centre to the origin, transforms, and moves it back, in the same order as
    // the hit test.
    painter.setTransform(QTransform::fromTranslate(-c.x(), -c.y()) * presentationTransform()
        * QTransform::fromTranslate(c.x(), c.y()) * painter.transform());
    // Set after the transform, so the clip moves, scales and turns with the photo.
    painter.setClipRect(m_frame, Qt::IntersectClip);
    // Aspect fit in the frame.
    const QSizeF size = QSizeF(m_image.size()).scaled(m_frame.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(m_frame.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_image);
    painter.restore();
}
