/*
 * Fills and lays out a message row in a phone or a tablet form, with one device check behind both
 * the cell made and the height reported. In either form the constructor builds the subviews, an
 * update copies the message into them and sets what is hidden, and layout then places them by
 * measured text sizes. The phone row asks for a later layout and lines up its unread mark with the
 * sender inside the shared header. The tablet row lays out at once and sets its first line on one
 * baseline, where the sender gives way when width runs short.
 */
#include "KREmailMessageTableViewCell.h"

#include "KREmailMessageBodyPart.h"
#include "KREmailMessageHeaderView.h"
#include "KREmailMessageUIAdditions.h"

#include "Sources/Controllers/ContentSources/Message/KRNumberOfAttachmentsView.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtGui/QFontMetricsF>

#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {

ImageView *makeEmailUnreadMark()
{
    auto *view = new ImageView(platform::ResizableImage { platform::NamedImageCache::imageNamed(QStringLiteral("email-unread-badge")), {} });
    view->setContentMode(ContentMode::ScaleAspectFit);
    return view;
}

// Sizes stop at zero, so bounds smaller than the insets give an empty rectangle and not a negative
// one.
QRectF emailCellInset(const QRectF &bounds, const EdgeInsets &insets)
{
    return QRectF(bounds.left() + insets.left(), bounds.top() + insets.top(),
        std::max(0.0, bounds.width() - insets.left() - insets.right()),
        std::max(0.0, bounds.height() - insets.top() - insets.bottom()));
}

// The top of a one-line label whose baseline lies on the given line.
qreal emailCellTopForBaseline(const Label *label, qreal baseline)
{
    // The label must already have its height. With baseline 20, height 15 and descent 3 the top is
    // 8: the label then ends at 23, and 3 above that is 20.
    return std::round(baseline - label->frame().height() + QFontMetricsF(label->font()).descent());
}

Label *makeEmailCellLabel(const QFont &font, const QColor &color, int lines = 1)
{
    auto *label = new Label();
    label->setFont(font);
    label->setTextColor(color);
    label->setHighlightedTextColor(Qt::white);
    label->setNumberOfLines(lines);
    label->setBackgroundColor(Qt::transparent);
    return label;
}

} // namespace

KREmailMessageTableViewCell::KREmailMessageTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
}

QString KREmailMessageTableViewCell::reuseIdentifier()
{
    return QStringLiteral("KREmailMessageTableViewCell");
}

KREmailMessageTableViewCell *KREmailMessageTableViewCell::tableViewCell()
{
    if (MPUIBuilder::isTablet())
        return new KRiPadEmailMessageTableViewCell(Style::Default, reuseIdentifier());
    return new KRiPhoneEmailMessageTableViewCell(Style::Default, reuseIdentifier());
}

// Must use the same test as tableViewCell(), or rows would get the other cell's height: 78 on
// tablets, 94 otherwise.
qreal KREmailMessageTableViewCell::height()
{
    return MPUIBuilder::isTablet() ? KRiPadEmailMessageTableViewCell::Height : KRiPhoneEmailMessageTableViewCell::Height;
}

void KREmailMessageTableViewCell::updateWithEmailMessage(const KREmailMessage &) { }

void KREmailMessageTableViewCell::setContentInsets(const EdgeInsets &insets)
{
    m_contentInsets = insets;
    setNeedsLayout();
}

// Phone.

KRiPhoneEmailMessageTableViewCell::KRiPhoneEmailMessageTableViewCell(Style style, const QString &reuseIdentifier)
    : KREmailMessageTableViewCell(style, reuseIdentifier)
{
    // A virtual call in a constructor does not reach a further derived class; the qualified name
    // makes that plain. Run it once, as setup() creates and adds new subviews each time.
    KRiPhoneEmailMessageTableViewCell::setup();
}

void KRiPhoneEmailMessageTableViewCell::setup()
{
    setContentInsets(EdgeInsets(26, 9, 15, 8));
    const auto builder = UIBuilderOrPlain(this);
    m_headerView = new KREmailMessageHeaderView();
    m_headerView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    m_headerView->setSubjectRightOffset(30);
    contentView()->addSubview(m_headerView);
    Label *preview = textLabel();
    // A starting frame; layoutSubviews() replaces it.
    preview->setFrame(QRectF(0, 0, 320, 37));
    preview->setNumberOfLines(2);
    preview->setFont(builder->defaultFontOfSize(14));
    preview->setTextColor(QColor::fromRgbF(0.55, 0.55, 0.55));
    preview->setHighlightedTextColor(Qt::white);
    preview->setBackgroundColor(Qt::transparent);
    preview->setAutoresizingMask(FlexibleWidth);
    auto *arrow = new ImageView(platform::ResizableImage { platform::NamedImageCache::imageNamed(QStringLiteral("Forward_arrow")), {} });
    arrow->setHighlightedImage(platform::NamedImageCache::imageNamed(QStringLiteral("Forward_arrow-pressed")));
    setAccessoryView(arrow);
    m_statusImageView = makeEmailUnreadMark();
    contentView()->addSubview(m_statusImageView);
    KREmailMessageTableViewCell::setup();
}

void KRiPhoneEmailMessageTableViewCell::updateWithEmailMessage(const KREmailMessage &message)
{
    KREmailMessageTableViewCell::updateWithEmailMessage(message);
    m_headerView->updateWithEmailMessage(message);
    const KREmailMessageBodyPartBasePtr body = message.body();
    // Set even without a body, so that a reused cell does not keep the preview of its former
    // message.
    textLabel()->setText(body ? body->preview() : QString());
    m_statusImageView->setHidden(message.isSeen());
    setNeedsLayout();
}

void KRiPhoneEmailMessageTableViewCell::layoutSubviews()
{
    KREmailMessageTableViewCell::layoutSubviews();
    // The header's date line reaches over the arrow: the content spans the whole row.
    const QRectF whole(0, contentView()->frame().top(), bounds().width(), contentView()->frame().height());
    if (contentView()->frame() != whole)
        contentView()->setFrame(whole);
    // Places in the cell's bounds, then into the content view's coordinates.
    const QRectF content = emailCellInset(bounds(), contentInsets());
    // The insets are applied to the cell's bounds, while the header, preview and mark live in the
    // content view; subtracting its origin converts between the two. Its x is 0 after the step
    // above, so just the vertical offset counts.
    const QPointF origin = contentView()->frame().topLeft();
    const QSizeF header = m_headerView->sizeThatFits(content.size());
    m_headerView->setFrame(QRectF(content.topLeft() - origin, QSizeF(content.width(), header.height())));
    // Laid out now because the unread mark below reads the sender label's frame.
    m_headerView->layoutSubviews();

    const QSizeF preview = textLabel()->sizeThatFits(content.size());
    const qreal headerBottom = content.top() + header.height();
    // The preview gets the height it wants or what the header leaves, whichever is smaller. With
    // 70 of content, a header of 40 and a preview of 37 it gets 30; a header taller than the
    // content leaves it 0.
    textLabel()->setFrame(QRectF(QPointF(content.left(), headerBottom) - origin,
        QSizeF(content.width(), std::min(preview.height(), std::max(0.0, content.bottom() - headerBottom)))));

    if (View *arrow = accessoryView()) {
        arrow->sizeToFit();
        // The arrow is placed in the cell's coordinates, so the origin is not subtracted. Its
        // right edge ends 3 past the content's right edge.
        arrow->setFrame(QRectF(content.right() - arrow->frame().width() + 3, content.top() + 25, arrow->frame().width(),
            arrow->frame().height()));
    }
    if (!m_statusImageView->isHidden()) {
        m_statusImageView->sizeToFit();
        const QSizeF mark = m_statusImageView->frame().size();
        Label *sender = m_headerView->senderLabel();
        // The sender's frame is relative to the header, which starts at the content's top. With a
        // top of 9, a label bottom of 21 and a descent of 4 the baseline is 26.
        const qreal baseline = content.top() + sender->frame().bottom() - QFontMetricsF(sender->font()).descent();
        // The mark is centred in the left inset and stands on the sender's baseline: a mark 10
        // wide in an inset of 26 starts at x 8.
        m_statusImageView->setFrame(
            QRectF(QPointF(std::round((contentInsets().left() - mark.width()) / 2), baseline - mark.height()) - origin,
                mark));
    }
}

// Tablet.

KRiPadEmailMessageTableViewCell::KRiPadEmailMessageTableViewCell(Style style, const QString &reuseIdentifier)
    : KREmailMessageTableViewCell(style, reuseIdentifier)
{
    KRiPadEmailMessageTableViewCell::setup();
}

void KRiPadEmailMessageTableViewCell::setup()
{
    setContentInsets(EdgeInsets(24, 4, 4, 8));
    const auto builder = UIBuilderOrPlain(this);
    m_senderLabel = makeEmailCellLabel(builder->boldListFontOfSize(17), builder->greyTextColor());
    m_subjectLabel = makeEmailCellLabel(builder->listFontOfSize(14), builder->greyTextColor());
    m_timeLabel = makeEmailCellLabel(builder->listFontOfSize(12), builder->lightBlueTextColor());
    m_textLabel = makeEmailCellLabel(builder->listFontOfSize(13), QColor(135, 137, 139), 2);
    m_attachmnetsView = KRNumberOfAttachmentsView::numberOfAttachmentsView();
    m_statusImageView = makeEmailUnreadMark();
    for (View *view : std::initializer_list<View *> {
             m_senderLabel, m_subjectLabel, m_timeLabel, m_textLabel, m_attachmnetsView, m_statusImageView })
        contentView()->addSubview(view);
    KREmailMessageTableViewCell::setup();
}

void KRiPadEmailMessageTableViewCell::updateWithEmailMessage(const KREmailMessage &message)
{
    KREmailMessageTableViewCell::updateWithEmailMessage(message);
    m_senderLabel->setText(EmailMessageUIAdditions::senderText(message));
    m_subjectLabel->setText(message.subject());
    m_timeLabel->setText(EmailMessageUIAdditions::dateString(message));
    const KREmailMessageBodyPartBasePtr body = message.body();
    m_textLabel->setText(body ? body->preview() : QString());
    const quint64 count = EmailMessageUIAdditions::numberOfAttachmentsToShow(message);
    m_attachmnetsView->setNumberOfAttachments(count);
    // Hidden flags must be set before the layout at the end, which gives hidden views no room.
    m_senderLabel->setHidden(m_senderLabel->text().isEmpty());
    m_subjectLabel->setHidden(m_subjectLabel->text().isEmpty());
    m_textLabel->setHidden(m_textLabel->text().isEmpty());
    m_timeLabel->setHidden(!message.date().isValid());
    m_attachmnetsView->setHidden(count == 0);
    m_statusImageView->setHidden(message.isSeen());
    // Laid out at once, so the frames and firstBaseline() match the new message when this returns.
    layoutSubviews();
}

// The order matters: the labels are stacked first, the time and the badge then claim width on the
// first line, the sender is cut to what is left, and the badge goes after the sender's final right
// edge.
void KRiPadEmailMessageTableViewCell::layoutSubviews()
{
    KREmailMessageTableViewCell::layoutSubviews();
    const QRectF first = emailCellInset(contentView()->bounds(), contentInsets());
    QRectF content = first;
    // Taken from the sender's font even when the sender is hidden, so the time, badge and unread
    // mark keep their line.
    const qreal baseline = std::round(first.top() + QFontMetricsF(m_senderLabel->font()).ascent());
    m_firstBaseline = baseline;

    // Puts a label at the top of the remaining area and moves that top down; the bottom stays, so
    // the area shrinks. From a top of 4, a sender 20 high and a subject 17 high leave the preview
    // starting at 41. Hidden labels take no space.
    const auto stack = [&content](Label *label) {
        if (label->isHidden())
            return;
        const QSizeF fitted = label->sizeThatFits(content.size());
        label->setFrame(QRectF(content.topLeft(), QSizeF(std::min(fitted.width(), content.width()), fitted.height())));
        content.setTop(content.top() + fitted.height());
    };
    stack(m_senderLabel);
    stack(m_subjectLabel);
    if (!m_textLabel->isHidden()) {
        // Measured without a height limit, then cut to the space left, which can be negative after
        // tall labels and then counts as 0.
        const QSizeF fitted = m_textLabel->sizeThatFits(QSizeF(content.width(), std::numeric_limits<double>::max()));
        m_textLabel->setFrame(QRectF(content.topLeft(),
            QSizeF(content.width(), std::min(fitted.height(), std::max(0.0, content.height())))));
    }

    if (!m_statusImageView->isHidden()) {
        m_statusImageView->sizeToFit();
        const QSizeF mark = m_statusImageView->frame().size();
        m_statusImageView->setFrame(
            QRectF(QPointF(std::round((contentInsets().left() - mark.width()) / 2), baseline - mark.height()), mark));
    }

    // The width the sender may use on the first line, with gaps of 7. In a width of 300, a time of
    // 50 and a badge of 30 leave 300 - 57 - 37 = 206. The badge then covers 213 to 243 and the
    // time starts at 250.
    qreal budget = first.width();
    if (!m_timeLabel->isHidden()) {
        m_timeLabel->sizeToFit();
        QRectF time = m_timeLabel->frame();
        // Needs the size set just above: the width aligns the time to the right edge and the
        // height gives its top.
        time.moveTopLeft(QPointF(first.right() - time.width(), emailCellTopForBaseline(m_timeLabel, baseline)));
        m_timeLabel->setFrame(time);
        budget -= time.width() + 7;
    }
    if (!m_attachmnetsView->isHidden()) {
        m_attachmnetsView->sizeToFit();
        // The badge places its number here; the baseline step below reads that label's frame.
        m_attachmnetsView->layoutSubviews();
        budget -= m_attachmnetsView->frame().width() + 7;
    }
    if (!m_senderLabel->isHidden()) {
        QRectF sender = m_senderLabel->frame();
        // The sender is cut but never widened, and a negative budget gives it zero width.
        sender.setWidth(std::max(0.0, std::min(sender.width(), budget)));
        m_senderLabel->setFrame(sender);
    }
    if (!m_attachmnetsView->isHidden()) {
        // The badge's number sits on the first baseline.
        const Label *number = m_attachmnetsView->numberOfAttachmentsLabel();
        // The number's baseline inside the badge. With a label top of 2 and an ascent of 11 it is
        // 13, so a row baseline of 20 puts the badge's top at 7.
        const qreal numberBaseline = number->frame().top() + QFontMetricsF(number->font()).ascent();
        // Without a sender the badge moves to the left edge, with no gap.
        const qreal x = m_senderLabel->isHidden() ? first.left() : m_senderLabel->frame().right() + 7;
        QRectF badge = m_attachmnetsView->frame();
        badge.moveTopLeft(QPointF(x, std::round(baseline - numberBaseline)));
        m_attachmnetsView->setFrame(badge);
    }
}
