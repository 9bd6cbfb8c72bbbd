#include "KRResizableTableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

using platform::ui::roundHalfAway;

namespace {
constexpr qreal kMargin = 18;
constexpr qreal kGap = 8;
} // namespace

KRResizableTableViewCell::KRResizableTableViewCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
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
            = QRectF(kMargin, roundHalfAway((content.height() - size.height()) / 2), size.width(), size.height());
        imageView()->setFrame(imageFrame);
    }
    platform::ui::Label *label = textLabel();
    if (label->text().isEmpty())
        return;
    const qreal x = hasImage ? imageFrame.right() + kGap : kMargin;
    const qreal width = hasImage ? content.width() - x - kMargin : content.width() - 2 * kMargin;
    const QSizeF fitted = label->sizeThatFits(QSizeF(width, content.height()));
    label->setFrame(
        QRectF(x, roundHalfAway((content.height() - fitted.height()) / 2), fitted.width(), fitted.height()));
}

QSizeF KRResizableTableViewCell::sizeThatFits(const QSizeF &size) const
{
    const bool hasImage = !imageView()->image().isNull();
    const QSizeF image = imageView()->image().size();
    QSizeF answer = hasImage ? QSizeF(image.width() + kMargin + kGap, image.height() + kGap) : QSizeF(0, 0);
    if (textLabel()->text().isEmpty())
        return answer;
    const qreal unlimited = std::numeric_limits<float>::max();
    if (hasImage) {
        const QSizeF label = textLabel()->sizeThatFits(QSizeF(size.width() - answer.width() - kMargin, unlimited));
        return QSizeF(answer.width() + label.width() + kMargin, std::max(answer.height(), label.height() + kGap));
    }
    const QSizeF label = textLabel()->sizeThatFits(QSizeF(size.width() - 2 * kMargin, unlimited));
    return QSizeF(label.width() + 2 * kMargin, 2 * label.height());
}
