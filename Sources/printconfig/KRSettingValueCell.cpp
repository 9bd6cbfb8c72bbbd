/*
 * Builds and lays out a tile of picture and title, and drives its background from both touch and
 * selection. The setters write into the two child views and then ask for a new layout, because the
 * fitted height of the title decides how much room the picture gets. setHighlighted fades the
 * background only while the tile is not selected, and setSelected overrides whatever that fade
 * left behind.
 */
#include "KRSettingValueCell.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>

#include <cmath>

using namespace platform::ui;

KRSettingValueCell::KRSettingValueCell(const QRectF &frame)
    : CollectionViewCell(frame)
{
    setup();
}

void KRSettingValueCell::setup()
{
    auto *background = new ImageView(GBExtension::stretchableImage(
        platform::NamedImageCache::imageNamed(QStringLiteral("print-settings-value-background"))));
    setSelectedBackgroundView(background);
    m_imageView = new ImageView();
    m_imageView->setContentMode(ContentMode::Center);
    m_titleLabel = new Label();
    m_titleLabel->setBackgroundColor(Qt::transparent);
    const auto builder = UIBuilderOrPlain(this);
    m_titleLabel->setFont(builder->boldListFontOfSize(16));
    m_titleLabel->setTextColor(builder->greyTextColor());
    m_titleLabel->setNumberOfLines(2);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_titleLabel);
}

QImage KRSettingValueCell::image() const
{
    return m_imageView->image().image;
}

void KRSettingValueCell::setImage(const QImage &image)
{
    m_imageView->setImage(image);
    setNeedsLayout();
}

QString KRSettingValueCell::title() const
{
    return m_titleLabel->text();
}

void KRSettingValueCell::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
    setNeedsLayout();
}

// The title is fitted first and the picture takes what is left above it. In a 100 by 100 cell the
// inner rect is 90 by 90 at (5, 5); a title that fits in a height of 20 gets its top at 90 - 20 =
// 70, and the picture gets a height of 90 - 30 = 60, ending at 65.
void KRSettingValueCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const QRectF inner = bounds().adjusted(5, 5, -5, -5);
    m_titleLabel->setFrame(inner);
    m_titleLabel->sizeToFit();
    QRectF label = m_titleLabel->frame();
    // A fitted title can be wider than the tile, so it is cut to the inner width before it is
    // centred.
    label.setWidth(std::min(label.width(), inner.width()));
    label.moveLeft(std::round(float(inner.x() + (inner.width() - label.width()) / 2)));
    label.moveTop(inner.height() - label.height());
    m_titleLabel->setFrame(label);
    m_imageView->setFrame(QRectF(inner.x(), inner.y(), inner.width(), inner.height() - (label.height() + 10)));
}

void KRSettingValueCell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted || isSelected())
        return;
    m_highlighted = highlighted;
    View *background = selectedBackgroundView();
    if (!background)
        return;
    background->setHidden(false);
    // Sets the starting alpha without animation, so that a fade in begins at 0 and a fade out at
    // 1.
    Animation::performWithoutAnimation([&] { background->setAlpha(highlighted ? 0 : 1); });
    QPointer<KRSettingValueCell> self(this);
    Animation::animate(
        0.3, [&] { background->setAlpha(highlighted ? 1 : 0); },
        [self](bool) {
            // The cell may have been deleted, touched again or chosen during the fade, and in
            // those cases the background must not be hidden.
            if (self && !self->isSelected() && !self->m_highlighted && self->selectedBackgroundView())
                self->selectedBackgroundView()->setHidden(true);
        });
}

void KRSettingValueCell::setSelected(bool selected)
{
    CollectionViewCell::setSelected(selected);
    // The chosen value's background shows in full whatever a touch left it at.
    if (selected)
        if (View *background = selectedBackgroundView()) {
            Animation::removeAlpha(background);
            Animation::performWithoutAnimation([&] { background->setAlpha(1); });
        }
}
