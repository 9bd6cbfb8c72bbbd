/*
 * Lets the base class lay out the cell, then refits both labels to their text and, when they would
 * collide, pins the detail to the right and narrows the text.
 */
#include "KRTextSizableTableViewCell.h"

#include "platform/ui/Label.h"

namespace {
constexpr qreal kTextCellGap = 10;
} // namespace

KRTextSizableTableViewCell::KRTextSizableTableViewCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{ }

void KRTextSizableTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    platform::ui::Label *text = textLabel();
    platform::ui::Label *detail = detailTextLabel();
    if (!detail)
        return;
    // Fitted around the vertical centre the cell's layout gave each label.
    for (platform::ui::Label *label : { text, detail }) {
        const qreal centre = label->frame().center().y();
        label->sizeToFit();
        QRectF fitted = label->frame();
        fitted.moveTop(centre - fitted.height() / 2);
        label->setFrame(fitted);
    }
    const qreal contentWidth = contentView()->bounds().width();
    // The gap counts twice: once between the labels and once at the right edge.
    if (text->frame().right() + kTextCellGap + detail->frame().width() + kTextCellGap <= contentWidth)
        return;
    QRectF detailFrame = detail->frame();
    detailFrame.moveLeft(contentWidth - detailFrame.width() - kTextCellGap);
    detail->setFrame(detailFrame);
    QRectF textFrame = text->frame();
    // With a content width of 300 and a detail 80 wide, the detail moves to x 210; a text starting
    // at 15 becomes 185 wide and ends 10 before it.
    textFrame.setWidth(detailFrame.x() - textFrame.x() - kTextCellGap);
    text->setFrame(textFrame);
}
