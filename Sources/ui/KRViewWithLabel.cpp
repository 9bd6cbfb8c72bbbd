/*
 * Keeps one transparent label inset from the view's bounds. Layout runs from view to label, while
 * sizeToFit() goes the other way and derives the view's size from the fitted label.
 */
#include "KRViewWithLabel.h"

#include "platform/ui/Label.h"

KRViewWithLabel::KRViewWithLabel(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_textLabel = new platform::ui::Label(platform::ui::insetRect(bounds(), m_textInsets));
    m_textLabel->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setOpaque(false);
    addSubview(m_textLabel);
}

void KRViewWithLabel::setTextInsets(const platform::ui::EdgeInsets &insets)
{
    m_textInsets = insets;
    setNeedsLayout();
}

void KRViewWithLabel::layoutSubviews()
{
    View::layoutSubviews();
    m_textLabel->setFrame(platform::ui::insetRect(bounds(), m_textInsets));
}

void KRViewWithLabel::sizeToFit()
{
    // Starts the fit from the full inset area, not from a frame left by an earlier fit.
    layoutSubviews();
    m_textLabel->sizeToFit();
    const QRectF label = m_textLabel->frame();
    // The label's right edge already includes the left inset.
    const QRectF frame(
        this->frame().topLeft(), QSizeF(label.right() + m_textInsets.right(), label.bottom() + m_textInsets.bottom()));
    // The label keeps its fitted frame: the new size is exactly label plus insets.
    setFrame(frame);
    m_textLabel->setFrame(label);
}
