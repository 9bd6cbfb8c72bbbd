/*
 * Styles a title-and-detail row with the builder's fonts and colours when it is created, and
 * corrects its geometry on older phone systems. The correction has two halves under the same test:
 * setFrame() widens the cell and layoutSubviews() moves the icon and title inward.
 */
#include "KRContentSourceTableViewCell.h"

#include "MPUIManager.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

KRContentSourceTableViewCell::KRContentSourceTableViewCell(const QString &reuseIdentifier)
    : KRContentSourceTableViewCell(Style::Value1, reuseIdentifier)
{ }

KRContentSourceTableViewCell::KRContentSourceTableViewCell(Style style, const QString &reuseIdentifier)
    : KRTableViewCell(style, reuseIdentifier)
{
    applyLook();
}

bool KRContentSourceTableViewCell::usesLegacyGeometry()
{
    return !MPUIBuilder::isTablet() && GBSystemVersion::version() < 70000;
}

void KRContentSourceTableViewCell::applyLook()
{
    auto builder = UIBuilder(this);
    // Without a builder the cell keeps the look its base gave it.
    if (!builder)
        return;
    const QColor detailColour = builder->lightBlueTextColor();
    for (platform::ui::Label *label : { textLabel(), detailTextLabel() }) {
        // A style may come without a detail label.
        if (!label)
            continue;
        label->setBackgroundColor(Qt::transparent);
        label->setOpaque(false);
        label->setFont(builder->defaultFontOfSize(16));
        // Highlighted text turns white because the selected background has the detail text's own
        // colour.
        label->setHighlightedTextColor(Qt::white);
        label->setShadowColor(builder->lightGreyBackgroundColor());
        label->setShadowOffset(QSizeF(0, 1));
    }
    textLabel()->setTextColor(Qt::black);
    if (detailTextLabel())
        detailTextLabel()->setTextColor(detailColour);
    auto *selected = new platform::ui::View(QRectF(0, 0, 320, 44));
    selected->setBackgroundColor(detailColour);
    setSelectedBackgroundView(selected);
}

void KRContentSourceTableViewCell::setFrame(const QRectF &frame)
{
    QRectF widened = frame;
    // With an offset of 9, a frame at x 0 and 320 wide becomes x -9 and 338 wide.
    if (usesLegacyGeometry())
        widened.adjust(-cellOffset(), 0, cellOffset(), 0);
    KRTableViewCell::setFrame(widened);
}

void KRContentSourceTableViewCell::layoutSubviews()
{
    KRTableViewCell::layoutSubviews();
    if (!usesLegacyGeometry())
        return;
    // The shift is relative, so the base layout has to place both views first.
    for (platform::ui::View *view :
        { static_cast<platform::ui::View *>(imageView()), static_cast<platform::ui::View *>(textLabel()) })
        view->setFrame(view->frame().translated(11, 0));
}
