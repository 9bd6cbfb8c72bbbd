/*
 * Styles an album row and places its parts by hand once the base class has laid them out. The
 * poster goes to the left edge, the name follows it, and the count either follows the name or
 * makes it shrink. The tablet trimming of the poster comes last, so the labels are still placed
 * from its untrimmed frame.
 */
#include "KRPhotoLibraryTableViewCell.h"

#include "KRPhotosUIBuilder.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRPhotoLibraryTableViewCell::KRPhotoLibraryTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    KRPhotosUIBuilder fonts;
    const QFont font = fonts.boldListFontOfSize(17.0);
    for (platform::ui::Label *label : { textLabel(), detailTextLabel() }) {
        if (!label)
            continue;
        label->setFont(font);
        if (MPUIBuilder::isTablet()) {
            label->setTextColor(QColor::fromRgbF(0.298f, 0.298f, 0.302f, 1.0f));
            label->setHighlightedTextColor(Qt::white);
            label->setBackgroundColor(Qt::transparent);
        }
    }
    if (!MPUIBuilder::isTablet()) {
        textLabel()->setTextColor(Qt::black);
        if (detailTextLabel())
            detailTextLabel()->setTextColor(Qt::gray);
    }
}

void KRPhotoLibraryTableViewCell::setImageTopOffset(qreal offset)
{
    m_imageTopOffset = offset;
    setNeedsLayout();
}

qreal KRPhotoLibraryTableViewCell::detailTextLabelLeftOffset()
{
    return MPUIBuilder::isTablet() ? 5.0 : 10.0;
}

void KRPhotoLibraryTableViewCell::layoutSubviews()
{
    KRTableViewCell::layoutSubviews();
    platform::ui::ImageView *image = imageView();
    platform::ui::Label *text = textLabel();
    platform::ui::Label *detail = detailTextLabel();
    QRectF imageFrame = image->frame();
    imageFrame.moveLeft(0);
    image->setFrame(imageFrame);
    // Fitted labels stay centred on the row.
    const qreal middle = contentView()->bounds().center().y();
    text->sizeToFit();
    QRectF textFrame = text->frame();
    textFrame.moveLeft(imageFrame.right() + 10);
    textFrame.moveTop(middle - textFrame.height() / 2);
    text->setFrame(textFrame);
    if (detail) {
        detail->sizeToFit();
        const qreal left = detailTextLabelLeftOffset();
        const qreal width = contentView()->bounds().width();
        QRectF detailFrame = detail->frame();
        detailFrame.moveTop(middle - detailFrame.height() / 2);
        // With a width of 320, a name ending at 290, a gap of 10 and a count 40 wide, 290 + 10 +
        // 40 + 10 = 350 does not fit. The count then starts at 320 - 40 - 10 = 270 and the name is
        // cut to end at 260.
        if (width < textFrame.right() + left + detailFrame.width() + 10) {
            detailFrame.moveLeft(width - detailFrame.width() - 10);
            textFrame.setRight(detailFrame.left() - left);
            text->setFrame(textFrame);
        } else {
            detailFrame.moveLeft(textFrame.right() + left);
        }
        detail->setFrame(detailFrame);
    }
    // Leaves 1 point free at the right and bottom, plus the offset at the top: a poster 44 high
    // becomes 42 with offset 1 and 43 with offset 0.
    if (MPUIBuilder::isTablet() && !image->image().isNull()) {
        image->setFrame(QRectF(imageFrame.x(), imageFrame.y() + m_imageTopOffset, imageFrame.width() - 1,
            imageFrame.height() - (m_imageTopOffset + 1)));
    }
}
