/*
 * Fills an add-account row with either the preset's picture or its description, and centres the
 * picture. An update picks one view, hides the other and asks for layout, and the layout pass then
 * places the picture.
 */
#include "KREmailAccountPresetTableViewCell.h"

#include "KREmailAccountUIAdditions.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

KREmailAccountPresetTableViewCell::KREmailAccountPresetTableViewCell()
    : TableViewCell(Style::Default, reuseIdentifier())
{ }

void KREmailAccountPresetTableViewCell::updateWithEmailAccountPreset(const KREmailAccountPreset &preset)
{
    const QImage image = EmailAccountUIAdditions::imageForUIControlState(preset, 0);
    if (!image.isNull()) {
        // Both branches set both hidden flags, because a reused row may still show the other kind.
        textLabel()->setHidden(true);
        imageView()->setHidden(false);
        imageView()->setImage(image);
    } else {
        textLabel()->setHidden(false);
        textLabel()->setText(preset.presetDescription());
        imageView()->setHidden(true);
        imageView()->setImage(QImage());
    }
    setNeedsLayout();
}

void KREmailAccountPresetTableViewCell::layoutSubviews()
{
    // The base layout runs first so that the centred frame set below is the one that stays.
    TableViewCell::layoutSubviews();
    if (imageView()->isHidden())
        return;
    imageView()->sizeToFit();
    const QRectF content = contentView()->bounds();
    const QSizeF size = imageView()->frame().size();
    imageView()->setFrame(QRectF(std::round((content.width() - size.width()) / 2),
        std::round((content.height() - size.height()) / 2), size.width(), size.height()));
}
