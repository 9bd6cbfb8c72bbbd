#pragma once

#include "platform/ui/Button.h"

// A button that stacks its image above its title, both centred inside a 10-point margin, and
// can draw a thin separator line along its left edge.
class KRFormattedButton : public platform::ui::Button
{
    Q_OBJECT

public:
    explicit KRFormattedButton(const QRectF &frame = QRectF());

    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);

    // Fills either rectangle (a null pointer is skipped) for the content rectangle.
    void getTitleFrame(QRectF *titleFrame, QRectF *imageFrame, const QRectF &contentRect) const;

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    QSizeF currentImageSize() const;

    QColor m_separatorColor;
};
