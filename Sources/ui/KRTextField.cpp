/*
 * Shifts the rectangles computed by the base field by stored offsets; each setter asks for a new
 * layout so that the moved rectangles take effect.
 */
#include "KRTextField.h"

KRTextField::KRTextField(const QRectF &frame)
    : TextField(frame)
{ }

void KRTextField::setLeftViewOffset(const QPointF &offset)
{
    m_leftViewOffset = offset;
    setNeedsLayout();
}

void KRTextField::setClearButtonOffset(const QPointF &offset)
{
    m_clearButtonOffset = offset;
    setNeedsLayout();
}

QRectF KRTextField::leftViewRectForBounds(const QRectF &bounds) const
{
    return TextField::leftViewRectForBounds(bounds).translated(m_leftViewOffset);
}

QRectF KRTextField::clearButtonRectForBounds(const QRectF &bounds) const
{
    return TextField::clearButtonRectForBounds(bounds).translated(m_clearButtonOffset);
}

QRectF KRTextField::placeholderRectForBounds(const QRectF &bounds) const
{
    const QPointF origin = TextField::placeholderRectForBounds(bounds).topLeft();
    // With bounds of 200 by 30 at (0, 0) and an origin at (8, 5), the placeholder gets 192 by 25.
    return QRectF(
        origin, QSizeF(bounds.width() - (origin.x() - bounds.x()), bounds.height() - (origin.y() - bounds.y())));
}
