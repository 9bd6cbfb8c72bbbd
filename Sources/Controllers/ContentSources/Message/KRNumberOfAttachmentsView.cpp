/*
 * Draws a small badge made of a background image, a clip image and a number, and works out how
 * much room it needs. The base class builds the three subviews, measures them and lays them out;
 * the phone and tablet variants decide when the number shows and how much spacing surrounds it. A
 * new count sets the label's text, the subviews' visibility and the insets, which sizeThatFits()
 * and layoutSubviews() then read. Each variant's constructor has to build the subviews before it
 * sets the first count.
 */
#include "KRNumberOfAttachmentsView.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

namespace {

// Insets are given top, left, bottom, right; QMarginsF takes left, top, right, bottom.
platform::ui::EdgeInsets badgeInsets(qreal top, qreal left, qreal bottom, qreal right)
{
    // The order changes here: badgeInsets(3, 6, 3, 10) gives left 6, top 3, right 10, bottom 3.
    return platform::ui::EdgeInsets(left, top, right, bottom);
}

std::shared_ptr<MPUIBuilder> badgeBuilder(const QObject *view)
{
    return UIBuilderOrPlain(view);
}

} // namespace

// The new view has no parent yet, so the caller must add it to a view or delete it.
KRNumberOfAttachmentsView *KRNumberOfAttachmentsView::numberOfAttachmentsView()
{
    if (isPad())
        return new KRiPadNumberOfAttachmentsView();
    return new KRiPhoneNumberOfAttachmentsView();
}

KRNumberOfAttachmentsView::KRNumberOfAttachmentsView(const QRectF &frame)
    : platform::ui::View(frame)
{
    // The variants finish the set-up in their own constructors.
}

QString KRNumberOfAttachmentsView::textForNumberOfAttachments(quint64 count)
{
    if (count > 10)
        return QStringLiteral("%1+").arg(10);
    return QString::number(count);
}

void KRNumberOfAttachmentsView::setupSubviews()
{
    // Added first so that the clip and the number lie over it.
    m_backgroundView = new platform::ui::ImageView(KRUIBuilder::stretchableImage(QStringLiteral("staple_background")));
    addSubview(m_backgroundView);
    m_numberOfAttachmentsLabel = new platform::ui::Label();
    m_numberOfAttachmentsLabel->setFont(badgeBuilder(this)->defaultFontOfSize(14));
    m_numberOfAttachmentsLabel->setBackgroundColor(Qt::transparent);
    m_numberOfAttachmentsLabel->setTextColor(Qt::white);
    addSubview(m_numberOfAttachmentsLabel);
    m_attachmentImageView = new platform::ui::ImageView();
    m_attachmentImageView->setImage(KRUIBuilder::image(QStringLiteral("staple")));
    addSubview(m_attachmentImageView);
}

void KRNumberOfAttachmentsView::setNumberOfAttachments(quint64 count)
{
    m_numberOfAttachments = count;
    // Before setupSubviews() has run there is no label, and only the count is stored.
    if (m_numberOfAttachmentsLabel)
        m_numberOfAttachmentsLabel->setText(textForNumberOfAttachments(count));
}

void KRNumberOfAttachmentsView::setContentInsets(const platform::ui::EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

QSizeF KRNumberOfAttachmentsView::sizeThatFits(const QSizeF &size) const
{
    // Returns before the insets are added, so an empty badge takes no space at all.
    if (m_numberOfAttachments == 0 || !m_attachmentImageView)
        return QSizeF(0, 0);
    const QSizeF clip = m_attachmentImageView->sizeThatFits(size);
    qreal width = clip.width();
    // Measured without a limit, so a narrow offered size does not shrink the number's share of the
    // width.
    if (!m_numberOfAttachmentsLabel->isHidden())
        width += m_numberOfAttachmentsLabel->sizeThatFits(QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)).width();
    width += m_contentInsets.left() + m_contentInsets.right();
    return QSizeF(width, clip.height() + m_contentInsets.top() + m_contentInsets.bottom());
}

void KRNumberOfAttachmentsView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    if (!m_backgroundView)
        return;
    m_backgroundView->setFrame(bounds());
    const QRectF inner = platform::ui::insetRect(bounds(), m_contentInsets);
    if (!m_attachmentImageView->isHidden()) {
        const QSizeF clip = m_attachmentImageView->sizeThatFits(inner.size());
        // The clip keeps to the left edge and the number to the right, so extra width from a
        // variant's sizeThatFits() becomes the gap between them. Rounding keeps the top on a whole
        // coordinate: 3 + (20 - 13) / 2 = 6.5 becomes 7.
        m_attachmentImageView->setFrame(QRectF(
            inner.left(), std::round(inner.top() + (inner.height() - clip.height()) / 2), clip.width(), clip.height()));
    }
    if (!m_numberOfAttachmentsLabel->isHidden()) {
        const QSizeF number = m_numberOfAttachmentsLabel->sizeThatFits(inner.size());
        m_numberOfAttachmentsLabel->setFrame(QRectF(inner.right() - number.width(),
            std::round(inner.top() + (inner.height() - number.height()) / 2), number.width(), number.height()));
    }
}

KRiPhoneNumberOfAttachmentsView::KRiPhoneNumberOfAttachmentsView(const QRectF &frame)
    : KRNumberOfAttachmentsView(frame)
{
    // This must come first, because setNumberOfAttachments() uses the label and the clip image
    // without a null check.
    setupSubviews();
    setNumberOfAttachments(0);
}

void KRiPhoneNumberOfAttachmentsView::setupSubviews()
{
    KRNumberOfAttachmentsView::setupSubviews();
    numberOfAttachmentsLabel()->setTextColor(grey(qRound(0.94 * 255)));
}

void KRiPhoneNumberOfAttachmentsView::setNumberOfAttachments(quint64 count)
{
    KRNumberOfAttachmentsView::setNumberOfAttachments(count);
    attachmentImageView()->setHidden(count == 0);
    // A count of 1 hides the number and uses 6 on both sides; from 2 on, the right inset grows to
    // 10.
    const bool numberHidden = count < 2;
    numberOfAttachmentsLabel()->setHidden(numberHidden);
    setContentInsets(numberHidden ? badgeInsets(3, 6, 3, 6) : badgeInsets(3, 6, 3, 10));
    setNeedsLayout();
}

QSizeF KRiPhoneNumberOfAttachmentsView::sizeThatFits(const QSizeF &size) const
{
    QSizeF fitting = KRNumberOfAttachmentsView::sizeThatFits(size);
    // The gap is needed only beside a visible number: a count of 3 takes the clip, the number, 6 +
    // 10 of insets and 7 more.
    if (numberOfAttachments() != 0 && !numberOfAttachmentsLabel()->isHidden())
        fitting.rwidth() += 7;
    return fitting;
}

KRiPadNumberOfAttachmentsView::KRiPadNumberOfAttachmentsView(const QRectF &frame)
    : KRNumberOfAttachmentsView(frame)
{
    setupSubviews();
    setNumberOfAttachments(0);
}

void KRiPadNumberOfAttachmentsView::setupSubviews()
{
    KRNumberOfAttachmentsView::setupSubviews();
    // Replaces the font set by the base class; the label's measured width follows it.
    numberOfAttachmentsLabel()->setFont(badgeBuilder(this)->listFontOfSize(14));
    setContentInsets(badgeInsets(3, 6, 3, 7));
}

void KRiPadNumberOfAttachmentsView::setNumberOfAttachments(quint64 count)
{
    KRNumberOfAttachmentsView::setNumberOfAttachments(count);
    attachmentImageView()->setHidden(count == 0);
    numberOfAttachmentsLabel()->setHidden(count == 0);
    setContentInsets(badgeInsets(3, 6, 3, 7));
    setNeedsLayout();
}

QSizeF KRiPadNumberOfAttachmentsView::sizeThatFits(const QSizeF &size) const
{
    QSizeF fitting = KRNumberOfAttachmentsView::sizeThatFits(size);
    // Without this check an empty badge would still be 4 wide. A count of 1 takes the clip, the
    // number, 6 + 7 of insets and these 4.
    if (numberOfAttachments() != 0)
        fitting.rwidth() += 4;
    return fitting;
}
