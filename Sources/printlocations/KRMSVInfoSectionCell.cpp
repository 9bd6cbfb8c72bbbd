/*
 * Creates the information row suited to the device and, on tablets, places its icon and labels by
 * hand. The title is centred when it stands alone and moves to the top when there is a detail text
 * to go under it.
 */
#include "KRMSVInfoSectionCell.h"

#include "Sources/ui/MPUIBuilder.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

KRMSVInfoSectionCell *KRMSVInfoSectionCell::tableViewCellWithStyle(Style style)
{
    const QString identifier = reuseIdentifierForClass<KRMSVInfoSectionCell>();
    if (MPUIBuilder::isTablet())
        return new KRiPadMSVInfoSectionCell(style, identifier);
    return new KRMSVInfoSectionCell(style, identifier);
}

void KRiPadMSVInfoSectionCell::layoutSubviews()
{
    // The base layout runs first, so that the frames set below replace its own.
    KRMSVInfoSectionCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const qreal W = content.width();
    const qreal H = content.height();

    platform::ui::ImageView *icon = imageView();
    icon->setFrame(QRectF(2, (H - 40) / 2, 40, 40));
    icon->setContentMode(icon->image().size().width() > 40 ? platform::ui::ContentMode::ScaleAspectFit
                                                             : platform::ui::ContentMode::Center);

    platform::ui::Label *main = textLabel();
    // The labels start at 48 and leave 6 points at the right: a content width of 320 gives 266,
    // ending at 314.
    const qreal width = W - 54;
    const QSizeF fitted = main->sizeThatFits(QSizeF(width, std::numeric_limits<qreal>::max()));
    QRectF mainFrame(48, 0, width, fitted.height());
    platform::ui::Label *detail = detailTextLabel();
    if (detail && !detail->text().isEmpty()) {
        mainFrame.moveTop(3);
        const QSizeF detailSize = detail->sizeThatFits(QSizeF(width, std::numeric_limits<qreal>::max()));
        detail->setFrame(QRectF(48, mainFrame.bottom() + 1, width, detailSize.height()));
    } else {
        // With a height of 44 and a title 20 high, the top is 12.
        mainFrame.moveTop((H - mainFrame.height()) / 2);
    }
    main->setFrame(mainFrame);
}
