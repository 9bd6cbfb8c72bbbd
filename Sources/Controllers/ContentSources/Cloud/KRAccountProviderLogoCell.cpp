/*
 * Centres the logo in its image view and, once the base layout has run, stretches that view over
 * the whole content view.
 */
#include "KRAccountProviderLogoCell.h"

#include "platform/ui/ImageView.h"

KRAccountProviderLogoCell::KRAccountProviderLogoCell(Style style, const QString &reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    imageView()->setContentMode(platform::ui::ContentMode::Center);
}

void KRAccountProviderLogoCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    imageView()->setFrame(contentView()->bounds());
}
