#pragma once

#include <QtCore/QRectF>

class GBImagePaperView;
class QPainter;

// Lies over the photo and draws the sheet again outside the printable area, so whatever part of
// the photo was moved beyond it is hidden as the printer would cut it off. A part of the preview
// widget; its frame is larger than the host's bounds.
class GBPaperCoverView
{
public:
    explicit GBPaperCoverView(const GBImagePaperView *paperView = nullptr)
        : m_paperView(paperView)
    { }

    const GBImagePaperView *paperView() const { return m_paperView; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }

    // How far the host's origin lies inside the cover.
    qreal horizontalOffset() const { return bounds().left() - m_frame.left(); }
    qreal verticalOffset() const { return bounds().top() - m_frame.top(); }
    // The paper view's rectangles in the cover's coordinates.
    QRectF paperRect() const;
    QRectF pageRect() const;

    // Limits drawing to the outer rectangle less the inner one.
    static void clipRect(const QRectF &clipRect, const QRectF &inRect, QPainter &painter);
    // In the cover's own coordinates.
    void drawRect(QPainter &painter, const QRectF &rect) const;

private:
    const GBImagePaperView *m_paperView;
    QRectF m_frame;
};
