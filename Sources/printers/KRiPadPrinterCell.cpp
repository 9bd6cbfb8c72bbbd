/*
 * Restyles the base row for the tablet and places its views anew. updateForPrinter replaces the
 * base's version for plain rows and builds the content from the base's helper steps, then forces a
 * layout. layoutSubviews lets the base lay out first and then overrides its frames, working from
 * the tick at the right edge, through the picture, to the two text lines.
 */
#include "KRiPadPrinterCell.h"

#include "GBPrinterAdditions.h"
#include "KRPrinterTypeIconsHolder.h"

#include "Sources/ui/KRAttributedLabel.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::roundHalfAway;

KRiPadPrinterCell::KRiPadPrinterCell()
{
    const auto builder = UIBuilderOrPlain(this);
    humanReadableNameLabel()->setTextColor(QColor::fromRgbF(0.2, 0.2, 0.2));
    humanReadableNameLabel()->setFont(builder->defaultFontOfSize(17));
    nameLabel()->setTextColor(QColor(139, 139, 139));
    nameLabel()->setFont(builder->defaultFontOfSize(14));
    humanReadableNameLabel()->setShadowOffset(QSizeF(0, 0));
    nameLabel()->setShadowOffset(QSizeF(0, 0));
}

void KRiPadPrinterCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    showPrinterBasics(printer);
    // The cell may be reused for another printer, so requests for the earlier one are cancelled
    // before showPrinterIcon starts a new one.
    cancelIconRequests();
    returnToContentView(statusImageView());
    statusImageView()->setImage(printer ? GBPrinterAdditions::statusImageForPrinter(*printer) : QImage());
    showPrinterIcon(printer, MPPrinterIconSizeNormal);
    printerIconsHolder()->setState(selected ? KRPrinterTypeIconsHolder::Selected : KRPrinterTypeIconsHolder::Disabled);
    setNeedsLayout();
    layoutIfNeeded();
}

void KRiPadPrinterCell::layoutSubviews()
{
    KRPrinterCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    KRPrinterTypeIconsHolder *holder = printerIconsHolder();
    // The other two icons are switched off before the holder is measured, so its height doesn't
    // count them.
    holder->setShowingWiFiPrinterIcon(false);
    holder->setShowingCloudPrinterIcon(false);
    holder->sizeToFit();
    const qreal holderHeight = holder->frame().height();
    holder->setFrame(
        QRectF(content.width() - 24 - 14, roundHalfAway((content.height() - holderHeight) / 2), 14, holderHeight));
    // All rows of content hang on this rounded centre line. In a content height of 80 with a
    // holder 14 high it is 40, and the picture runs from 8 to 72.
    const qreal middle = roundHalfAway(holder->frame().center().y());
    const QRectF picture(18, middle - 32, 64, 64);
    printerIconImageView()->setFrame(picture);
    const qreal limit = std::max<qreal>(0, holder->frame().left() - picture.right() - 16);

    const qreal x = picture.right() + 18;
    const QSizeF first = humanReadableNameLabel()->sizeThatFits(QSizeF(limit, 0));
    const qreal firstWidth = std::min(roundHalfAway(first.width()), limit);
    const qreal firstHeight = roundHalfAway(first.height());
    // The first line ends 4 above the centre line and the second starts 3 below it, whatever their
    // heights: with a centre of 40, at 36 and 43.
    humanReadableNameLabel()->setFrame(QRectF(x, middle - 4 - firstHeight, firstWidth, firstHeight));

    // The dot is measured before the name, because its width decides where the name starts and how
    // wide it may be. With a dot 9 wide the name starts 19 to the right of the first line.
    statusImageView()->sizeToFit();
    const QSizeF dot = statusImageView()->frame().size();
    const QSizeF second = nameLabel()->sizeThatFits(QSizeF(limit, 0));
    const qreal secondWidth = std::max<qreal>(0, std::min(roundHalfAway(second.width()), limit - dot.width() - 4));
    const QRectF secondFrame(x + dot.width() + 10, middle + 3, secondWidth, roundHalfAway(second.height()));
    nameLabel()->setFrame(secondFrame);
    statusImageView()->setFrame(
        QRectF(x, roundHalfAway(secondFrame.center().y() - dot.height() / 2), dot.width(), dot.height()));

    // The badge lines up with the picture's left edge at the height of the second line. It
    // overlaps the picture there, so it has to be brought to the front.
    colorImageView()->sizeToFit();
    const QSizeF badge = colorImageView()->frame().size();
    colorImageView()->setFrame(
        QRectF(18, roundHalfAway(secondFrame.center().y() - badge.height() / 2), badge.width(), badge.height()));
    contentView()->bringSubviewToFront(colorImageView());
}
