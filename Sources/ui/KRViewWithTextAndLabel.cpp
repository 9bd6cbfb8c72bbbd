/*
 * Stacks a text label and a link label, each centred across the content area. sizeToFit() relies
 * on the layout pass to place both labels, then takes the view's height from the lower one and
 * leaves its width alone.
 */
#include "KRViewWithTextAndLabel.h"

#include "KRLinkLabel.h"

#include "platform/ui/Label.h"

#include <limits>

using platform::ui::roundHalfAway;

KRViewWithTextAndLabel::KRViewWithTextAndLabel(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_textLabel = new platform::ui::Label();
    m_linkLabel = new KRLinkLabel();
    addSubview(m_textLabel);
    addSubview(m_linkLabel);
}

void KRViewWithTextAndLabel::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

QRectF KRViewWithTextAndLabel::contentFrame() const
{
    return platform::ui::insetRect(bounds(), m_contentInsets);
}

void KRViewWithTextAndLabel::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF content = contentFrame();
    const qreal unlimited = std::numeric_limits<float>::max();
    qreal top = content.top();
    for (platform::ui::Label *label : { m_textLabel, static_cast<platform::ui::Label *>(m_linkLabel) }) {
        // The width is limited but the height is not, so the text can wrap to as many lines as the
        // label allows.
        const QSizeF fitted = label->sizeThatFits(QSizeF(content.width(), unlimited));
        label->setFrame(
            QRectF(roundHalfAway(content.center().x() - fitted.width() / 2), top, fitted.width(), fitted.height()));
        // The next label starts where this one ends, so the order of the list is the order on
        // screen.
        top = label->frame().bottom();
    }
}

void KRViewWithTextAndLabel::sizeToFit()
{
    layoutSubviews();
    QRectF frame = this->frame();
    frame.setHeight(m_linkLabel->frame().bottom() + m_contentInsets.bottom());
    setFrame(frame);
}
