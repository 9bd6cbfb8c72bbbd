/*
 * Describes a scroll-driven move and fade for one view: an offset, a point and an alpha at the
 * start, the same three at the end, and a flag about hiding at the end. The setters only store
 * these values; updateWithOffset is the entry point that takes the current scroll offset.
 */
#pragma once

#include "platform/ui/View.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

// Where one subview of a paged screen sits, and how opaque it is, for each scroll offset.
class KRWelcomeSubViewHolder
{
public:
    explicit KRWelcomeSubViewHolder(platform::ui::View *view);

    platform::ui::View *view() const { return m_view; }
    double startOffset() const { return m_startOffset; }
    void setStartOffset(double offset) { m_startOffset = offset; }
    double endOffset() const { return m_endOffset; }
    void setEndOffset(double offset) { m_endOffset = offset; }
    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(const QPointF &point) { m_startPoint = point; }
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(const QPointF &point) { m_endPoint = point; }
    double startAlpha() const { return m_startAlpha; }
    void setStartAlpha(double alpha) { m_startAlpha = alpha; }
    double endAlpha() const { return m_endAlpha; }
    void setEndAlpha(double alpha) { m_endAlpha = alpha; }
    bool shouldHideAtEndPoint() const { return m_shouldHideAtEndPoint; }
    void setShouldHideAtEndPoint(bool hide) { m_shouldHideAtEndPoint = hide; }

    void updateWithOffset(double offset);

private:
    // Does not own the view. QPointer clears itself when the view is destroyed, so view() can
    // return null.
    QPointer<platform::ui::View> m_view;
    // Both offsets default to 0, so the range is empty until they are set.
    double m_startOffset = 0;
    double m_endOffset = 0;
    QPointF m_startPoint;
    QPointF m_endPoint;
    // Equal defaults describe no fade: fully opaque at both ends.
    double m_startAlpha = 1.0;
    double m_endAlpha = 1.0;
    bool m_shouldHideAtEndPoint = false;
};
