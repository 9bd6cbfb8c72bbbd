#pragma once

#include "platform/ui/Button.h"

// The button inside the application's bar button items: sized to its title (or image) plus the
// positive parts of its insets, its background and content moved by the position adjustment.
class KRBarButton : public platform::ui::Button
{
    Q_OBJECT

public:
    explicit KRBarButton(Type type = Type::Custom, const QRectF &frame = QRectF());

    QPointF positionAdjustment() const { return m_positionAdjustment; }
    // The background and content move off the bounds by the offset; the button keeps room to draw
    // them there.
    void setPositionAdjustment(const QPointF &offset);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    QRectF backgroundRectForBounds(const QRectF &bounds) const override;
    QRectF contentRectForBounds(const QRectF &bounds) const override;

private:
    QPointF m_positionAdjustment;
};
