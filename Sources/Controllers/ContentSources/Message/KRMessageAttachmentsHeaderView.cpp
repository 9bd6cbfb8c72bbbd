/*
 * Draws the header of the attachments list: a count with a triangle, centred, and a shadow that
 * lies above the header's own area. The info view measures and places the count and the triangle;
 * the header asks it for its size and centres it. inHiddenState() changes only the triangle's turn
 * and the shadow's alpha, so no new layout is needed for it.
 */
#include "KRMessageAttachmentsHeaderView.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtGui/QTransform>

#include <cmath>

KRMessageAttachmentsInfoView::KRMessageAttachmentsInfoView(const QRectF &frame)
    : platform::ui::View(frame)
{
    m_countLabel = new platform::ui::Label();
    m_countLabel->setBackgroundColor(Qt::transparent);
    addSubview(m_countLabel);
    m_triangleView = new platform::ui::ImageView();
    m_triangleView->setImage(KRUIBuilder::image(QStringLiteral("Attachment-list-triangle")));
    addSubview(m_triangleView);
}

void KRMessageAttachmentsInfoView::setNumberOfAttachments(quint64 count)
{
    // The singular text is used as it stands, without a number. Every other count, 0 included,
    // goes into the plural text through arg(), so that text needs a place marker such as %1.
    m_countLabel->setText(count == 1 ? platform::localizedString(QStringLiteral("cAttachment"))
                                     : platform::localizedString(QStringLiteral("cAttachments")).arg(count));
    setNeedsLayout();
}

// Ignores the offered size and measures both parts without a limit. A label of 90 by 18 and a
// triangle of 10 by 6 give 102 by 18.
QSizeF KRMessageAttachmentsInfoView::sizeThatFits(const QSizeF &) const
{
    const QSizeF label = m_countLabel->sizeThatFits(QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    const QSizeF triangle = m_triangleView->sizeThatFits(QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    return QSizeF(label.width() + 2 + triangle.width(), std::max(label.height(), triangle.height()));
}

void KRMessageAttachmentsInfoView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    const QRectF b = bounds();
    const QSizeF label = m_countLabel->sizeThatFits(QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    m_countLabel->setFrame(
        QRectF(b.left(), std::round(b.top() + (b.height() - label.height()) / 2), label.width(), label.height()));
    const QSizeF triangle = m_triangleView->sizeThatFits(QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The gap of 2 must match the one in sizeThatFits(), or the triangle would no longer end at
    // the view's right edge.
    m_triangleView->setFrame(QRectF(b.left() + label.width() + 2,
        std::round(b.top() + (b.height() - triangle.height()) / 2), triangle.width(), triangle.height()));
}

KRMessageAttachmentsHeaderView::KRMessageAttachmentsHeaderView(const QRectF &frame)
    : platform::ui::View(frame)
{
    m_infoView = new KRMessageAttachmentsInfoView();
    m_infoView->countLabel()->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(15));
    m_infoView->countLabel()->setTextColor(grey(120));
    addSubview(m_infoView);
    m_shadowView = new platform::ui::ImageView();
    m_shadowView->setImage(KRUIBuilder::stretchableImage(QStringLiteral("Attachment-list-shadow-attachment")));
    addSubview(m_shadowView);
    // Created hidden: the triangle turned and no shadow.
    m_infoView->triangleView()->setTransform(QTransform().rotate(180));
    // These start values match m_hidden = true and equal what inHiddenState(true) sets; change
    // them together.
    m_shadowView->setAlpha(0);
}

void KRMessageAttachmentsHeaderView::inHiddenState(bool hidden)
{
    m_hidden = hidden;
    // The transform is set outright and not added to the old one, so repeating a call with the
    // same value turns nothing further.
    m_infoView->triangleView()->setTransform(hidden ? QTransform().rotate(180) : QTransform());
    m_shadowView->setAlpha(hidden ? 0 : 1);
}

// Takes the full width offered but only the info view's height; the shadow is left out because it
// lies outside the bounds.
QSizeF KRMessageAttachmentsHeaderView::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width(), m_infoView->sizeThatFits(size).height());
}

void KRMessageAttachmentsHeaderView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    const QRectF b = bounds();
    const QSizeF info = m_infoView->sizeThatFits(b.size());
    m_infoView->setFrame(QRectF(std::round(b.left() + (b.width() - info.width()) / 2),
        std::round(b.top() + (b.height() - info.height()) / 2), info.width(), info.height()));
    const QSizeF shadow = m_shadowView->sizeThatFits(b.size());
    // With bounds starting at 0 and a shadow 8 high, the frame runs from -8 to 0. It would not be
    // seen if this view clipped its subviews.
    m_shadowView->setFrame(QRectF(b.left(), b.top() - shadow.height(), b.width(), shadow.height()));
}
