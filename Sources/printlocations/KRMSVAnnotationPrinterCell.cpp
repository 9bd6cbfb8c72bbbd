/*
 * Styles and lays out a compact printer cell: a 32-point icon on the left, two stacked name lines
 * and an optional distance. Fonts are set once on construction, colours on each update and frames
 * on each layout pass, in the last two cases after the base class has done its own work.
 */
#include "KRMSVAnnotationPrinterCell.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRMSVAnnotationPrinterCell::KRMSVAnnotationPrinterCell()
{
    const auto builder = UIBuilderOrPlain(this);
    humanReadableNameLabel()->setFont(builder->boldDefaultFontOfSize(16));
    nameLabel()->setFont(builder->defaultFontOfSize(12));
    distanceLabel()->setFont(builder->boldDefaultFontOfSize(18));
    // The cast gives the braced list a single element type, which the loop needs to deduce it.
    for (platform::ui::Label *label :
        { static_cast<platform::ui::Label *>(humanReadableNameLabel()), nameLabel(), distanceLabel() })
        label->setShadowOffset(QSizeF(0, 0));
}

void KRMSVAnnotationPrinterCell::updateForPrinter(const GBPrinter::Ptr &printer, bool selected)
{
    KRMSVPrinterCell::updateForPrinter(printer, selected);
    // Set after the base update, so these colours replace any it has chosen.
    humanReadableNameLabel()->setTextColor(QColor(76, 76, 76));
    nameLabel()->setTextColor(QColor(118, 118, 118));
    distanceLabel()->setTextColor(QColor(76, 76, 76));
}

void KRMSVAnnotationPrinterCell::layoutSubviews()
{
    KRMSVPrinterCell::layoutSubviews();
    const QRectF content = contentView()->frame();
    platform::ui::ImageView *icon = printerIconImageView();
    if (!icon->image().isNull()) {
        icon->setFrame(QRectF(16, (content.height() - 32) / 2, 32, 32));
        const QSizeF natural = icon->image().size();
        // An image over 32 in either direction is shrunk to fit. A smaller one is centred at its
        // own size rather than enlarged.
        icon->setContentMode(natural.width() > 32 || natural.height() > 32 ? platform::ui::ContentMode::ScaleAspectFit
                                                                           : platform::ui::ContentMode::Center);
    }
    platform::ui::Label *title = humanReadableNameLabel();
    platform::ui::Label *second = nameLabel();
    title->sizeToFit();
    second->sizeToFit();
    // An icon ending at 48 puts the text at 59, and a content width of 320 then leaves 250. The
    // lower bound of 0 keeps a narrow cell from giving a negative width.
    const qreal x = icon->frame().right() + 11;
    const qreal width = std::max<qreal>(0, content.width() - x - 11);
    const qreal titleHeight = title->frame().height();
    const qreal y = (content.height() - titleHeight - second->frame().height()) / 2;
    title->setFrame(QRectF(x, y, width, titleHeight));
    second->setFrame(QRectF(x, y + titleHeight, width, second->frame().height()));
    if (!distanceLabel()->isHidden())
        endNameLabelsBeforeDistance();
}
