/*
 * Shows a message's sender, attachment count, date and subject in fixed places. The constructor
 * makes the subviews, updateWithEmailMessage() fills them and lays them out at once, and
 * setSubjectRightOffset() only asks for a later layout. layoutSubviews() and sizeThatFits() work
 * out the subject's width and the gap above it separately, so a change to one has to be made in
 * the other, or the measured height no longer matches the layout.
 */
#include "KREmailMessageHeaderView.h"

#include "KREmailMessageUIAdditions.h"

#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

Label *makeEmailHeaderLabel(const QFont &font, const QColor &color)
{
    auto *label = new Label();
    label->setFont(font);
    label->setNumberOfLines(1);
    label->setTextColor(color);
    label->setHighlightedTextColor(Qt::white);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

QColor emailHeaderWhite(double level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

KREmailMessageHeaderView::KREmailMessageHeaderView(const QRectF &frame)
    : View(frame)
{
    setupSubviews();
}

void KREmailMessageHeaderView::setupSubviews()
{
    const auto builder = UIBuilderOrPlain(this);
    m_senderLabel = makeEmailHeaderLabel(builder->boldDefaultFontOfSize(17), emailHeaderWhite(0.2));
    m_subjectLabel = makeEmailHeaderLabel(builder->defaultFontOfSize(14), emailHeaderWhite(0.2));
    m_dateLabel = makeEmailHeaderLabel(builder->defaultFontOfSize(14), emailHeaderWhite(0.55));
    m_numberOfAttachmentsView = KRNumberOfAttachmentsView::numberOfAttachmentsView();
    addSubview(m_senderLabel);
    addSubview(m_subjectLabel);
    addSubview(m_dateLabel);
    addSubview(m_numberOfAttachmentsView);
}

void KREmailMessageHeaderView::setSubjectRightOffset(double offset)
{
    m_subjectRightOffset = offset;
    setNeedsLayout();
}

void KREmailMessageHeaderView::updateWithEmailMessage(const KREmailMessage &message)
{
    m_senderLabel->setText(EmailMessageUIAdditions::senderText(message));
    m_subjectLabel->setText(message.subject());
    m_dateLabel->setText(EmailMessageUIAdditions::dateString(message));
    m_numberOfAttachmentsView->setNumberOfAttachments(EmailMessageUIAdditions::numberOfAttachmentsToShow(message));
    // New texts change the fitted sizes, so the frames are brought up to date before returning.
    layoutSubviews();
}

void KREmailMessageHeaderView::layoutSubviews()
{
    View::layoutSubviews();
    const double width = bounds().width();

    // The badge and the date get their sizes first, because the sender may take only what they
    // leave.
    m_numberOfAttachmentsView->sizeToFit();
    m_dateLabel->sizeToFit();
    QRectF date = m_dateLabel->frame();
    date.moveLeft(width - date.width());

    const QSizeF fitted = m_senderLabel->sizeThatFits(QSizeF());
    const double badgeWidth = m_numberOfAttachmentsView->frame().width();
    // The 14 is a gap of 7 on either side of the badge. At width 320 with a date of 60 and a badge
    // of 20, the sender gets at most 260 - 20 - 14 = 226; the badge then spans 233 to 253, and the
    // date starts at 260. A shorter sender keeps its own width, and a very narrow view gives 0,
    // not a negative width.
    const double senderWidth = std::max(0.0, std::min(fitted.width(), date.left() - 0 - badgeWidth - 14));
    m_senderLabel->setFrame(QRectF(0, 0, senderWidth, fitted.height()));

    const double middle = m_senderLabel->frame().center().y();
    QRectF badge = m_numberOfAttachmentsView->frame();
    badge.moveTopLeft(QPointF(m_senderLabel->frame().right() + 7, std::round(middle - badge.height() / 2)));
    m_numberOfAttachmentsView->setFrame(badge);
    // Centred on the sender's line and rounded to a whole coordinate: a sender 21 high and a date
    // 17 high give 10.5 - 8.5 = 2.
    date.moveTop(std::round(middle - date.height() / 2));
    m_dateLabel->setFrame(date);

    const double subjectWidth = std::max(0.0, bounds().width() - m_subjectRightOffset);
    // The height is left open, so the label answers with the height it needs at this width.
    const QSizeF subject = m_subjectLabel->sizeThatFits(QSizeF(subjectWidth, std::numeric_limits<double>::max()));
    m_subjectLabel->setFrame(QRectF(0, m_senderLabel->frame().bottom() + 4, subjectWidth, subject.height()));
}

QSizeF KREmailMessageHeaderView::sizeThatFits(const QSizeF &size) const
{
    const double subjectWidth = std::max(0.0, size.width() - m_subjectRightOffset);
    const double sender = m_senderLabel->sizeThatFits(QSizeF()).height();
    const double subject
        = m_subjectLabel->sizeThatFits(QSizeF(subjectWidth, std::numeric_limits<double>::max())).height();
    // A sender 21 high and a subject 17 high give 42. The badge and the date don't count towards
    // the height.
    return QSizeF(size.width(), sender + 4 + subject);
}
