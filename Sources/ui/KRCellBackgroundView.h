#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

// A grouped cell's background: a fill with border bands on chosen edges.
class KRCellBackgroundView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRCellBackgroundView(const QRectF &frame = QRectF());

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    // Width of the band on each edge; 0 draws none.
    platform::ui::EdgeInsets borderWidth() const { return m_borderWidth; }
    void setBorderWidth(const platform::ui::EdgeInsets &width);
    // How far the bands' rectangle sits in from the bounds.
    platform::ui::EdgeInsets borderInsets() const { return m_borderInsets; }
    void setBorderInsets(const platform::ui::EdgeInsets &insets);

    // The filled rectangle and the bands, in drawing order.
    QRectF fillRect() const;
    QList<QRectF> borderBands() const;

    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    QColor m_color;
    QColor m_borderColor;
    platform::ui::EdgeInsets m_borderWidth;
    platform::ui::EdgeInsets m_borderInsets;
};
