/*
 * Draws a row of segments that share the control's width and turns touches on them into a
 * selection. The drawing, the hit test and the touch handling take their geometry from one method,
 * so what is painted and what reacts stay in step. A touch marks a segment on the way down, and
 * the selection changes only if the finger lifts over that same segment. The selected and touched
 * positions are plain indices or NoSegment, so inserting and removing have to move the selected
 * one along with its segment.
 */
#include "SegmentedControl.h"

#include "Font.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace platform::ui {

SegmentedControl::SegmentedControl(const QStringList &titles)
    : Control(QRectF(0, 0, 0, 29))
    , m_font(Font::systemFont(13))
{
    for (const QString &title : titles)
        m_segments.push_back({ title, {}, true, 0 });
    // The segments have to be in place first, because the fitting size is measured from them.
    sizeToFit();
}

void SegmentedControl::insertSegmentWithTitle(const QString &title, int index)
{
    // An index out of range is pulled to the nearest end: inserting at 10 into three segments
    // appends at 3.
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, Segment { title, {}, true, 0 });
    // Keeps the same segment selected. With 1 selected, inserting at 1 moves the selection to 2.
    // NoSegment is -1, below any clamped index, so it stays as it is.
    if (m_selected >= index)
        ++m_selected;
    update();
}

void SegmentedControl::insertSegmentWithImage(const QImage &image, int index)
{
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, Segment { {}, image, true, 0 });
    if (m_selected >= index)
        ++m_selected;
    update();
}

void SegmentedControl::removeSegmentAtIndex(int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment leaves nothing selected, while removing an earlier one shifts
    // the index: with 2 selected, removing 0 makes it 1.
    if (m_selected == index)
        m_selected = NoSegment;
    else if (m_selected > index)
        --m_selected;
    update();
}

void SegmentedControl::removeAllSegments()
{
    m_segments.clear();
    m_selected = NoSegment;
    update();
}

QString SegmentedControl::titleForSegmentAtIndex(int index) const
{
    return index >= 0 && index < numberOfSegments() ? m_segments[index].title : QString();
}

void SegmentedControl::setTitle(const QString &title, int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[index].title = title;
    // A segment shows either text or a picture. Drawing prefers the picture, so an old one would
    // hide the new title.
    m_segments[index].image = QImage();
    update();
}

QImage SegmentedControl::imageForSegmentAtIndex(int index) const
{
    return index >= 0 && index < numberOfSegments() ? m_segments[index].image : QImage();
}

void SegmentedControl::setImage(const QImage &image, int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[index].image = image;
    m_segments[index].title.clear();
    update();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int index) const
{
    return index >= 0 && index < numberOfSegments() && m_segments[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    m_segments[index].enabled = enabled;
    update();
}

qreal SegmentedControl::widthForSegmentAtIndex(int index) const
{
    return index >= 0 && index < numberOfSegments() ? m_segments[index].width : 0;
}

void SegmentedControl::setWidth(qreal width, int index)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    // Zero means that the segment takes a share of the free width, and negative widths fall back
    // to that.
    m_segments[index].width = std::max<qreal>(0, width);
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // An index out of range clears the selection. No ValueChanged is sent here; that is left to
    // touches.
    m_selected = index >= 0 && index < numberOfSegments() ? index : NoSegment;
    update();
}

// Adds up the widths of the segments before this one. In a control 300 wide with widths 0, 60 and
// 0, fixed is 60 and share is 120, so segment 2 starts at 180 and is 120 wide. An index out of
// range gives a null rectangle.
QRectF SegmentedControl::rectForSegment(int index) const
{
    const QRectF b = bounds();
    if (index < 0 || index >= numberOfSegments())
        return QRectF();
    // Segments without a width share what the fixed ones leave.
    qreal fixed = 0;
    int free = 0;
    for (const Segment &s : m_segments) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++free;
    }
    // If the fixed widths already fill the bounds, the remaining segments get no width instead of
    // a negative one.
    const qreal share = free > 0 ? std::max<qreal>(0, b.width() - fixed) / free : 0;
    qreal x = b.left();
    for (int i = 0; i < index; ++i)
        x += m_segments[i].width > 0 ? m_segments[i].width : share;
    const qreal w = m_segments[index].width > 0 ? m_segments[index].width : share;
    return QRectF(x, b.top(), w, b.height());
}

// Neighbours share an edge and QRectF::contains counts edges as inside, so a point on the border
// goes to the lower index.
int SegmentedControl::segmentAt(const QPointF &point) const
{
    for (int i = 0; i < numberOfSegments(); ++i)
        if (rectForSegment(i).contains(point))
            return i;
    return NoSegment;
}

QSizeF SegmentedControl::sizeThatFits(const QSizeF &) const
{
    QFontMetricsF metrics(m_font);
    qreal widest = 0;
    for (const Segment &s : m_segments)
        widest = std::max(
            widest, s.image.isNull() ? metrics.horizontalAdvance(s.title) : s.image.deviceIndependentSize().width());
    // The widest content, with 20 of padding, sets the width for all segments: three titles of at
    // most 40 give 180.
    return QSizeF(std::ceil((widest + 20) * m_segments.size()), 29);
}

bool SegmentedControl::beginTracking(const Touch &touch)
{
    m_touched = segmentAt(touch.locationInView(this));
    // A touch on a disabled segment counts as a miss, and returning false below declines the
    // tracking.
    if (m_touched != NoSegment && !m_segments[m_touched].enabled)
        m_touched = NoSegment;
    update();
    return m_touched != NoSegment;
}

void SegmentedControl::endTracking(const Touch &touch)
{
    const int touched = m_touched;
    m_touched = NoSegment;
    // Lifting the finger over another segment, or outside them all, leaves the selection as it
    // was.
    if (touched == NoSegment || segmentAt(touch.locationInView(this)) != touched) {
        update();
        return;
    }
    // Touching the segment that is already selected sends nothing, but a momentary control reports
    // each completed touch.
    const bool changed = m_momentary || touched != m_selected;
    m_selected = m_momentary ? NoSegment : touched;
    update();
    if (changed) {
        // A momentary control reports the touched segment while the actions run.
        if (m_momentary)
            m_selected = touched;
        sendActionsForControlEvents(ValueChanged);
        if (m_momentary)
            m_selected = NoSegment;
    }
}

void SegmentedControl::cancelTracking()
{
    m_touched = NoSegment;
    update();
}

void SegmentedControl::drawRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintColor();
    // The half-unit inset keeps the one-wide outline stroke inside the rectangle.
    const QRectF outline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(outline, 4, 4);
    painter.setClipPath(clip);
    painter.setFont(m_font);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const QRectF r = rectForSegment(i);
        const bool on = i == m_selected || i == m_touched;
        if (on)
            painter.fillRect(
                r, i == m_touched && i != m_selected ? QColor(tint.red(), tint.green(), tint.blue(), 60) : tint);
        QColor text = on && i == m_selected ? QColor(Qt::white) : tint;
        if (!m_segments[i].enabled || !isEnabled())
            text.setAlphaF(0.3);
        if (!m_segments[i].image.isNull()) {
            const QSizeF s = m_segments[i].image.deviceIndependentSize();
            painter.drawImage(
                QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                m_segments[i].image);
        } else {
            painter.setPen(text);
            painter.drawText(r, Qt::AlignCenter, m_segments[i].title);
        }
        // Dividers go on left edges from the second segment on, since the outline already draws
        // the first edge.
        if (i > 0) {
            painter.setPen(QPen(tint, 1));
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
        }
    }
    // The clip follows the middle of the outline stroke and would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(tint, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 4, 4);
    painter.restore();
}

} // namespace platform::ui
