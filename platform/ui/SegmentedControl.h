/*
 * Declares a control that holds its segments by value and lets callers edit them by index. Segment
 * state, selection and the touch in progress are kept apart, so a touch shows feedback before it
 * changes the selection. Setters repaint but send no events; ValueChanged comes from a finished
 * touch.
 */
#pragma once

#include "Control.h"

#include <QtGui/QFont>
#include <QtGui/QImage>

#include <vector>

namespace platform::ui {

// A row of segments, one selected (or, momentary, none after the touch); a change sends
// ValueChanged.
class SegmentedControl : public Control
{
    Q_OBJECT

public:
    // Stands for no selection and no touched segment. It is below every valid index, which the
    // index arithmetic on insertion relies on.
    static constexpr int NoSegment = -1;

    explicit SegmentedControl(const QStringList &titles = {});

    int numberOfSegments() const { return int(m_segments.size()); }
    void insertSegmentWithTitle(const QString &title, int index);
    void insertSegmentWithImage(const QImage &image, int index);
    void removeSegmentAtIndex(int index);
    void removeAllSegments();
    QString titleForSegmentAtIndex(int index) const;
    void setTitle(const QString &title, int index);
    QImage imageForSegmentAtIndex(int index) const;
    void setImage(const QImage &image, int index);
    bool isEnabledForSegmentAtIndex(int index) const;
    void setEnabled(bool enabled, int index);
    using Control::setEnabled;
    qreal widthForSegmentAtIndex(int index) const;
    void setWidth(qreal width, int index);

    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return m_momentary; }
    // Leaves a current selection in place; it is the next completed touch that clears it.
    void setMomentary(bool v) { m_momentary = v; }
    QFont font() const { return m_font; }
    void setFont(const QFont &font)
    {
        // Repaints but does not resize, so a caller that wants the new fitting size has to ask for
        // it.
        m_font = font;
        update();
    }

    // The segment's rectangle in the bounds.
    QRectF rectForSegment(int index) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

protected:
    bool beginTracking(const Touch &touch) override;
    void endTracking(const Touch &touch) override;
    void cancelTracking() override;

private:
    // Holds a title or an image. Width 0 means an equal share of what the fixed widths leave.
    struct Segment
    {
        QString title;
        QImage image;
        bool enabled = true;
        qreal width = 0;
    };
    int segmentAt(const QPointF &point) const;

    std::vector<Segment> m_segments;
    int m_selected = NoSegment;
    // Set from touch down until the touch ends or is cancelled, and used for the pale highlight.
    int m_touched = NoSegment;
    bool m_momentary = false;
    QFont m_font;
};

} // namespace platform::ui
