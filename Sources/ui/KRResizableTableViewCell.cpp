/*
 * Places an optional image at the left and a wrapping text beside it, both centred vertically, and
 * works out the size they need. layoutSubviews and sizeThatFits subtract the same margins and gap,
 * so for equal widths the text wraps alike in both; a change to one needs the same change in the
 * other.
 */
#include "KRResizableTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

using platform::ui::roundHalfAway;

namespace {
constexpr qreal kCellMargin = 18;
constexpr qreal kCellGap = 8;
} // namespace

KRResizableTableViewCell::KRResizableTableViewCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    // Zero lifts the line limit, so the text can take as many lines as its width demands.
    textLabel()->setNumberOfLines(0);
    textLabel()->setLineBreakMode(platform::ui::LineBreakMode::WordWrap);
}

void KRResizableTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    const bool hasImage = !imageView()->image().isNull();
    QRectF imageFrame;
    if (hasImage) {
        const QSizeF size = imageView()->image().size();
        imageFrame
            = QRectF(kCellMargin, roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height());
        imageView()->setFrame(imageFrame);
    }
    platform::ui::Label *label = textLabel();
    if (label->text().isEmpty())
        return;
    const qreal x = hasImage ? imageFrame.right() + kCellGap : kCellMargin;
    // In 320 points an image 40 wide puts x at 66 and leaves 236 for the text; without an image
    // 284 are left.
    const qreal width = hasImage ? content.width() - x - kCellMargin : content.width() - 2 * kCellMargin;
    const QSizeF fitted = label->sizeThatFits(QSizeF(width, content.height()));
    label->setFrame(
        QRectF(x, roundHalfAway((content.height() - fitted.height()) / 2), fitted.width(), fitted.height()));
}

QSizeF KRResizableTableViewCell::sizeThatFits(const QSizeF &size) const
{
    const bool hasImage = !imageView()->image().isNull();
    const QSizeF image = imageView()->image().size();
    // The image's share includes its left margin and the gap to the text, so 40 by 40 gives 66 by
    // 48.
    QSizeF answer = hasImage ? QSizeF(image.width() + kCellMargin + kCellGap, image.height() + kCellGap) : QSizeF(0, 0);
    if (textLabel()->text().isEmpty())
        return answer;
    const qreal unlimited = std::numeric_limits<float>::max();
    if (hasImage) {
        const QSizeF label = textLabel()->sizeThatFits(QSizeF(size.width() - answer.width() - kCellMargin, unlimited));
        return QSizeF(answer.width() + label.width() + kCellMargin, std::max(answer.height(), label.height() + kCellGap));
    }
    const QSizeF label = textLabel()->sizeThatFits(QSizeF(size.width() - 2 * kCellMargin, unlimited));
    // Text alone gets its own height again as free space, split above and below by the centring:
    // 20 high asks for 40.
    return QSizeF(label.width() + 2 * kCellMargin, 2 * label.height());
}
