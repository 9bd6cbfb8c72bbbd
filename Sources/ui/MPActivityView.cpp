/*
 * Lays out a spinner and a single line of text side by side. sizeThatFits and layoutSubviews add
 * up the same parts in the same order, namely insets, spinner width, gap and text, so a change to
 * one must be repeated in the other. The spinner's current frame supplies its size to both, and
 * starting or stopping it changes neither.
 */
#include "MPActivityView.h"

#include "KRActivityIndicatorView.h"
#include "MPUIManager.h"

#include "platform/Device.h"
#include "platform/ui/Label.h"

#include <limits>

using platform::ui::roundHalfAway;

MPActivityView::MPActivityView(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_indicator = new KRActivityIndicatorView();
    // A stopped spinner disappears, but its width stays reserved, so the text does not jump when
    // activity starts or stops.
    m_indicator->setHidesWhenStopped(true);
    // Phones use the small spinner; a device that does not say counts as a phone.
    if (platform::Device::current().userInterfaceIdiom() != platform::Device::UserInterfaceIdiom::Pad)
        m_indicator->setFrame(QRectF(0, 0, 19, 19));
    m_textLabel = new platform::ui::Label();
    // Without a builder the label keeps its own font family and only its size is set to 16.
    if (auto builder = MPUIManager::sharedManager().defaultUIBuilder())
        m_textLabel->setFont(builder->defaultFontOfSize(16));
    else {
        QFont font = m_textLabel->font();
        font.setPointSizeF(16);
        m_textLabel->setFont(font);
    }
    m_textLabel->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setOpaque(false);
    addSubview(m_indicator);
    addSubview(m_textLabel);
}

void MPActivityView::setTextXOffset(qreal offset)
{
    m_textXOffset = offset;
    // This only asks for a new layout. The row's own size is not changed here, so a caller that
    // wants it to fit its content must size it again.
    setNeedsLayout();
}

void MPActivityView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

void MPActivityView::startActivity()
{
    m_indicator->startAnimating();
}

void MPActivityView::stopActivity()
{
    m_indicator->stopAnimating();
}

QSizeF MPActivityView::sizeThatFits(const QSizeF &) const
{
    // The proposed size is ignored and the text is measured without a limit, giving the width it
    // needs on one line.
    const qreal unlimited = std::numeric_limits<float>::max();
    const QSizeF text = m_textLabel->sizeThatFits(QSizeF(unlimited, unlimited));
    const QSizeF spinner = m_indicator->frame().size();
    // With the default insets and gap, a 19-wide spinner and text 100 wide, this is 10 + 10 + 10 +
    // 19 + 100 = 149.
    const qreal width
        = m_contentInsets.left() + m_contentInsets.right() + m_textXOffset + spinner.width() + text.width();
    const qreal height = std::max(spinner.height(), text.height()) + m_contentInsets.top() + m_contentInsets.bottom();
    return QSizeF(width, height);
}

void MPActivityView::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF content = platform::ui::insetRect(bounds(), m_contentInsets);
    const QSizeF spinner = m_indicator->frame().size();
    m_indicator->setCenter(
        QPointF(roundHalfAway(content.left() + spinner.width() / 2), roundHalfAway(content.center().y())));
    // In a row 149 wide the content runs from 10 to 139, so the label starts at 10 + 19 + 10 = 39
    // and is 100 wide, just what the text needs. In a narrower row the label shrinks and its tail
    // is cut off.
    m_textLabel->setFrame(content.adjusted(spinner.width() + m_textXOffset, 0, 0, 0));
}
