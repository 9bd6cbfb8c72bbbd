/*
 * Declares a text view whose look is held in plain fields that the setters change and the paint
 * pass reads. A subclass can step in at two points: textRectForBounds decides where the text goes,
 * and drawTextInRect how it is painted. The base drawing calls the first from inside the second,
 * so an override of the rectangle alone already moves both text and shadow.
 */
#pragma once

#include "View.h"

#include <QtGui/QFont>

namespace platform::ui {

// Read-only text: one line by default, centred vertically, truncated at the tail.
class Label : public View
{
    Q_OBJECT

public:
    explicit Label(const QRectF &frame = QRectF());

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor &color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0 means as many lines as needed.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color);
    QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QSizeF &offset);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool v);
    qreal minimumScaleFactor() const { return m_minimumScaleFactor; }
    // Clamped to 0..1. It has an effect only with one line and size adjustment switched on.
    void setMinimumScaleFactor(qreal v);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    // Returns the full width of the bounds, with just the height fitted to the text; horizontal
    // alignment happens inside it when painting.
    virtual QRectF textRectForBounds(const QRectF &bounds, int numberOfLines) const;
    // Called by drawRect only when there is text, so an override that paints something for an
    // empty label has to override drawRect instead.
    virtual void drawTextInRect(QPainter &painter, const QRectF &rect);
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // The text as it would be drawn in the width (elided, wrapped), for tests and sizing.
    QString displayedText(qreal width) const;

private:
    QFont effectiveFont(qreal width) const;
    int textFlags() const;

    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    // Invalid until set; a highlighted label then keeps the normal text colour.
    QColor m_highlightedTextColor;
    bool m_highlighted = false;
    bool m_enabled = true;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    // Invalid until set, which means no shadow; the offset below has no effect until then.
    QColor m_shadowColor;
    // A negative height moves the shadow up, here by one unit.
    QSizeF m_shadowOffset { 0, -1 };
    bool m_adjusts = false;
    qreal m_minimumScaleFactor = 0;
};

} // namespace platform::ui
