/*
 * Measures and paints a text with one set of rules for font, wrapping and line limit. Drawing runs
 * from drawRect to drawTextInRect, which gets the font from effectiveFont, the rectangle from
 * textRectForBounds and the string from displayedText, each worked out for the same width so that
 * they agree. Nothing is cached between paints, so a setter needs no more than to store its value
 * and call update().
 */
#include "Label.h"

#include "Font.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace platform::ui {

Label::Label(const QRectF &frame)
    : View(frame)
    , m_font(Font::systemFont(17))
{
    setUserInteractionEnabled(false);
}

void Label::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void Label::setFont(const QFont &font)
{
    m_font = font;
    update();
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void Label::setHighlightedTextColor(const QColor &color)
{
    m_highlightedTextColor = color;
    update();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

void Label::setNumberOfLines(int lines)
{
    // Negative counts become 0, which lifts the limit.
    m_numberOfLines = std::max(0, lines);
    update();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    update();
}

void Label::setShadowColor(const QColor &color)
{
    m_shadowColor = color;
    update();
}

void Label::setShadowOffset(const QSizeF &offset)
{
    m_shadowOffset = offset;
    update();
}

void Label::setAdjustsFontSizeToFitWidth(bool v)
{
    m_adjusts = v;
    update();
}

void Label::setMinimumScaleFactor(qreal v)
{
    m_minimumScaleFactor = std::clamp<qreal>(v, 0, 1);
    update();
}

// Sets no vertical flag, so text starts at the top of the rectangle it is given; textRectForBounds
// does the vertical centring. Without a wrap flag a single line stays on one line even when it is
// too wide.
int Label::textFlags() const
{
    int flags = 0;
    switch (m_alignment) {
    case TextAlignment::Left:
        flags |= Qt::AlignLeft;
        break;
    case TextAlignment::Center:
        flags |= Qt::AlignHCenter;
        break;
    case TextAlignment::Right:
        flags |= Qt::AlignRight;
        break;
    }
    if (m_numberOfLines != 1)
        flags |= m_lineBreakMode == LineBreakMode::CharWrap ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    return flags;
}

QFont Label::effectiveFont(qreal width) const
{
    if (!m_adjusts || m_numberOfLines != 1 || width <= 0)
        return m_font;
    QFont font = m_font;
    const qreal size = Font::pointSize(m_font);
    const qreal minimum = m_minimumScaleFactor > 0 ? size * m_minimumScaleFactor : size;
    for (qreal s = size; s >= minimum && s >= 1; s -= 0.5) {
        font.setPixelSize(qRound(s));
        if (QFontMetricsF(font).horizontalAdvance(m_text) <= width)
            return font;
    }
    font.setPixelSize(std::max(1, qRound(minimum)));
    return font;
}

QString Label::displayedText(qreal width) const
{
    const QFont font = effectiveFont(width);
    QFontMetricsF metrics(font);
    if (m_numberOfLines == 1) {
        Qt::TextElideMode mode = Qt::ElideRight;
        switch (m_lineBreakMode) {
        case LineBreakMode::TruncateHead:
            mode = Qt::ElideLeft;
            break;
        case LineBreakMode::TruncateMiddle:
            mode = Qt::ElideMiddle;
            break;
        case LineBreakMode::Clip:
        case LineBreakMode::WordWrap:
        case LineBreakMode::CharWrap:
            mode = Qt::ElideNone;
            break;
        case LineBreakMode::TruncateTail:
            mode = Qt::ElideRight;
            break;
        }
        // A newline would break the line when painted even without a wrap flag, so it becomes a
        // space; sizeThatFits does the same to measure the same string.
        const QString line = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return mode == Qt::ElideNone ? line : metrics.elidedText(line, mode, width);
    }
    return m_text;
}

QSizeF Label::sizeThatFits(const QSizeF &size) const
{
    if (m_text.isEmpty())
        return QSizeF(0, 0);
    // Measures with the font as set, not the shrunk one: the answer is the room the text wants at
    // full size. Widths and heights are rounded up, since a view a fraction too narrow would
    // already elide the text.
    QFontMetricsF metrics(m_font);
    if (m_numberOfLines == 1)
        return QSizeF(
            std::ceil(metrics.horizontalAdvance(QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' ')))),
            std::ceil(metrics.height()));
    // No proposed width means no limit; 100000 stands in for one.
    const qreal maxWidth = size.width() > 0 ? size.width() : 100000;
    QRectF r = metrics.boundingRect(QRectF(0, 0, maxWidth, 100000), textFlags(), m_text);
    qreal height = r.height();
    // Five wrapped lines with a spacing of 20 are 100 high; a limit of 3 cuts that to 60. With 0
    // lines the full height stays.
    if (m_numberOfLines > 1)
        height = std::min(height, m_numberOfLines * metrics.lineSpacing());
    return QSizeF(std::ceil(r.width()), std::ceil(height));
}

QRectF Label::textRectForBounds(const QRectF &bounds, int numberOfLines) const
{
    QFontMetricsF metrics(effectiveFont(bounds.width()));
    qreal height;
    if (numberOfLines == 1) {
        height = metrics.height();
    } else {
        height = metrics.boundingRect(QRectF(0, 0, bounds.width(), 100000), textFlags(), m_text).height();
        if (numberOfLines > 1)
            height = std::min(height, numberOfLines * metrics.lineSpacing());
    }
    // Text taller than the bounds is held to their height, which makes the offset below 0 and
    // starts it at the top edge. Otherwise the spare height is halved: text 20 high in bounds of
    // 50 starts 15 down.
    height = std::min(height, bounds.height());
    return QRectF(bounds.x(), bounds.y() + (bounds.height() - height) / 2, bounds.width(), height);
}

void Label::drawTextInRect(QPainter &painter, const QRectF &rect)
{
    const QFont font = effectiveFont(rect.width());
    painter.setFont(font);
    const QRectF textRect = textRectForBounds(rect, m_numberOfLines);
    const QString text = displayedText(rect.width());
    QColor color = m_highlighted && m_highlightedTextColor.isValid() ? m_highlightedTextColor : m_textColor;
    // Dims whichever colour was chosen, highlighted or not, relative to its own alpha: 0.8 becomes
    // 0.4. The shadow keeps its colour.
    if (!m_enabled)
        color.setAlphaF(color.alphaF() * 0.5);
    painter.save();
    painter.setClipRect(rect);
    // Painted before the text so that the text lies on top where they overlap.
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0) {
        painter.setPen(m_shadowColor);
        painter.drawText(textRect.translated(m_shadowOffset.width(), m_shadowOffset.height()), textFlags(), text);
    }
    painter.setPen(color);
    painter.drawText(textRect, textFlags(), text);
    painter.restore();
}

void Label::drawRect(QPainter &painter, const QRectF &rect)
{
    if (!m_text.isEmpty())
        drawTextInRect(painter, rect);
}

} // namespace platform::ui
