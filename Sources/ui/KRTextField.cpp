#include "KRTextField.h"

namespace {
constexpr qreal kClearButtonSize = 19;
constexpr qreal kClearButtonMargin = 6;
} // namespace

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
    const QRectF system(bounds.right() - kClearButtonMargin - kClearButtonSize,
        bounds.top() + (bounds.height() - kClearButtonSize) / 2, kClearButtonSize, kClearButtonSize);
    return system.translated(m_clearButtonOffset);
}

QRectF KRTextField::placeholderRectForBounds(const QRectF &bounds) const
{
    const QRectF system = textRectForBounds(bounds);
    return QRectF(system.topLeft(),
        QSizeF(bounds.width() - (system.x() - bounds.x()), bounds.height() - (system.y() - bounds.y())));
}
