/*
 * Shows one attachment as a table row in a tablet or a phone form. tableViewCell() picks the form,
 * the constructors apply the fixed look, and updateWithMessageAttachment() fills in the name, the
 * size and the form's own picture. The base update asks for a new layout, in which
 * layoutSubviews() places the size at the right first and gives the title what is left. A reused
 * cell must go through the update again, as it still holds the previous row's content.
 */
#include "KRMessageAttachmentTableViewCell.h"

#include "Sources/ui/KRInterfaceConditions.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "documents/Factory/KRDocumentInfoThumbnailFactory.h"
#include "foundation/NumberExtension.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

KRMessageAttachmentTableViewCell::KRMessageAttachmentTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(
        style, reuseIdentifier.isEmpty() ? KRMessageAttachmentTableViewCell::reuseIdentifier() : reuseIdentifier)
{
    // The qualified call runs this class's setup; a subclass's version could not run yet, as its
    // part of the object is not built at this point.
    KRMessageAttachmentTableViewCell::setup();
}

QString KRMessageAttachmentTableViewCell::reuseIdentifier()
{
    return KRTableViewCell::reuseIdentifierForClass<KRMessageAttachmentTableViewCell>();
}

KRMessageAttachmentTableViewCell *KRMessageAttachmentTableViewCell::tableViewCell()
{
    if (isPad())
        return new KRiPadMessageAttachmentTableViewCell(Style::Value1, reuseIdentifier());
    return new KRiPhoneMessageAttachmentTableViewCell(Style::Value1, reuseIdentifier());
}

void KRMessageAttachmentTableViewCell::setup()
{
    KRTableViewCell::setup();
    // Cutting a long name in the middle keeps its beginning and its file extension readable.
    textLabel()->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
}

void KRMessageAttachmentTableViewCell::updateWithMessageAttachment(const KRMessageAttachment &attachment)
{
    textLabel()->setText(attachment.fileName());
    // The body's row has no size of its own to show: "0 bytes" would be wrong.
    const bool sizeKnown = !(attachment.isMessageBody() && attachment.size() <= 0);
    // A negative size is raised to 0 before the cast, which would otherwise turn -1 into
    // 18446744073709551615. An attached part of 0 bytes still shows its size, and so does a body
    // of 2048; a body of 0 gets an empty text.
    detailTextLabel()->setText(sizeKnown
            ? KRExtension::fileSizeStringRepresentation(quint64(std::max<qint64>(0, attachment.size())))
            : QString());
    // The frames depend on the text widths, so new texts need a new layout.
    setNeedsLayout();
}

KRiPadMessageAttachmentTableViewCell::KRiPadMessageAttachmentTableViewCell(Style style, const QString &reuseIdentifier)
    : KRMessageAttachmentTableViewCell(style, reuseIdentifier)
{
    KRiPadMessageAttachmentTableViewCell::setup();
}

// The base version is not called here: the base constructor has already run it, so the middle
// truncation is in place.
void KRiPadMessageAttachmentTableViewCell::setup()
{
    const auto builder = UIBuilderOrPlain(this);
    textLabel()->setBackgroundColor(Qt::transparent);
    textLabel()->setTextColor(builder->greyTextColor());
    textLabel()->setHighlightedTextColor(Qt::white);
    textLabel()->setFont(builder->listFontOfSize(16));
    detailTextLabel()->setBackgroundColor(Qt::transparent);
    detailTextLabel()->setTextColor(builder->lightBlueTextColor());
    detailTextLabel()->setHighlightedTextColor(Qt::white);
    detailTextLabel()->setFont(builder->listFontOfSize(14));
}

void KRiPadMessageAttachmentTableViewCell::updateWithMessageAttachment(const KRMessageAttachment &attachment)
{
    KRMessageAttachmentTableViewCell::updateWithMessageAttachment(attachment);
    imageView()->setImage(KRDocumentInfoThumbnailFactory::imageForDocumentType(attachment.documentType(), 1));
    // Set on each update and not in setup(), because the attachments section sets the accessory to
    // None on a cell it has just created.
    setAccessoryType(AccessoryType::DisclosureIndicator);
}

// Works from right to left. With content 320 wide starting at 0, inner runs from 6 to 305; a size
// text 50 wide starts at 255, the title starts at 56 and may be 255 - 6 - 56 = 193 wide, and the
// icon's strip runs from 11 to 51.
void KRiPadMessageAttachmentTableViewCell::layoutSubviews()
{
    // The base layout goes first, as the frames set below replace its own.
    KRMessageAttachmentTableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const QRectF inner(
        content.left() + 6, content.top(), std::max<qreal>(0, content.width() - 6 - 15), content.height());
    const QSizeF detail = detailTextLabel()->sizeThatFits(inner.size());
    const QRectF detailFrame(std::round(inner.right() - detail.width()),
        std::round(inner.top() + (inner.height() - detail.height()) / 2), detail.width(), detail.height());
    detailTextLabel()->setFrame(detailFrame);
    const qreal titleLeft = inner.left() + 50;
    const qreal titleWidth = std::max<qreal>(0, detailFrame.left() - 6 - titleLeft);
    QSizeF title = textLabel()->sizeThatFits(QSizeF(titleWidth, inner.height()));
    // Holds the title to its space even if the label asks for more, so it cannot run into the size
    // text.
    title.setWidth(std::min(title.width(), titleWidth));
    textLabel()->setFrame(QRectF(std::round(titleLeft), std::round(inner.top() + (inner.height() - title.height()) / 2),
        title.width(), title.height()));
    const QRectF strip(
        inner.left() + 5, inner.top(), std::max<qreal>(0, titleLeft - 5 - (inner.left() + 5)), inner.height());
    QSizeF icon = imageView()->sizeThatFits(strip.size());
    // Only an icon too large for the strip is scaled: 60 by 80 in a strip of 40 by 44 becomes 33
    // by 44. A smaller one keeps its size and is centred.
    if (icon.width() > strip.width() || icon.height() > strip.height())
        icon.scale(strip.size(), Qt::KeepAspectRatio);
    imageView()->setFrame(QRectF(std::round(strip.left() + (strip.width() - icon.width()) / 2),
        std::round(strip.top() + (strip.height() - icon.height()) / 2), icon.width(), icon.height()));
}

KRiPhoneMessageAttachmentTableViewCell::KRiPhoneMessageAttachmentTableViewCell(
    Style style, const QString &reuseIdentifier)
    : KRMessageAttachmentTableViewCell(style, reuseIdentifier)
{ }

void KRiPhoneMessageAttachmentTableViewCell::updateWithMessageAttachment(const KRMessageAttachment &attachment)
{
    KRMessageAttachmentTableViewCell::updateWithMessageAttachment(attachment);
    // The check box mirrors the row object's flag, so a flip shows only after the row is updated
    // again.
    imageView()->setImage(
        KRUIBuilder::image(attachment.isSelected() ? QStringLiteral("Check_Filled") : QStringLiteral("Check_empty")));
}

void KRiPhoneMessageAttachmentTableViewCell::layoutSubviews()
{
    KRMessageAttachmentTableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const QSizeF detail = detailTextLabel()->sizeThatFits(content.size());
    const QRectF detailFrame(content.right() - 15 - detail.width(),
        std::round(content.top() + (content.height() - detail.height()) / 2) - 1, detail.width(), detail.height());
    detailTextLabel()->setFrame(detailFrame);
    // The check box keeps the frame the base layout gave it, so that layout must run before this
    // is read. With its right edge at 40 and the size text starting at 255, the title starts at 56
    // and is 255 - 8 - 56 = 191 wide.
    const qreal titleLeft = imageView()->frame().right() + 16;
    const qreal titleWidth = std::max<qreal>(0, detailFrame.left() - 8 - titleLeft);
    const QSizeF title = textLabel()->sizeThatFits(QSizeF(titleWidth, content.height()));
    textLabel()->setFrame(QRectF(
        titleLeft, std::round(content.top() + (content.height() - title.height()) / 2), titleWidth, title.height()));
}
