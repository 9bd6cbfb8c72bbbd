/*
 * Draws a source's tile from two stretchable background images, a title label and an icon view.
 * The two subviews are made when a setter, a highlight change or a layout first needs them, while
 * the getters make nothing. Layout measures the title up from the bottom edge and gives the icon
 * the space left above it.
 */
#include "KRContentSourceButton.h"

#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

using platform::ui::ImageView;
using platform::ui::Label;

namespace {
// Room between the title and the bottom edge of the tile.
constexpr qreal kContentSourceTitleBottom = 22;
} // namespace

KRContentSourceButton::KRContentSourceButton(const QRectF &frame)
    : KRButton(Type::Custom, frame)
{
    setBackgroundImage(KRUIBuilder::stretchableImage(QStringLiteral("Homescreen-button-background-normal")), Normal);
    setBackgroundImage(
        KRUIBuilder::stretchableImage(QStringLiteral("Homescreen-button-background-pressed")), Highlighted);
    // A faint light edge under the card: white 230 at 30 % opacity, one point down.
    setShadowColor(QColor::fromRgbF(230 / 255.0, 230 / 255.0, 230 / 255.0, 0.3));
    setShadowOffset(QSizeF(0, 1));
}

Label *KRContentSourceButton::contentSourceTitleLabel()
{
    if (!m_contentSourceTitleLabel) {
        m_contentSourceTitleLabel = new Label;
        m_contentSourceTitleLabel->setBackgroundColor(Qt::transparent);
        // The label must let the card's background image show through, in its normal and its
        // pressed form.
        m_contentSourceTitleLabel->setOpaque(false);
        m_contentSourceTitleLabel->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(24));
        m_contentSourceTitleLabel->setTextColor(QColor(95, 95, 95));
        m_contentSourceTitleLabel->setHighlightedTextColor(Qt::white);
        m_contentSourceTitleLabel->setTextAlignment(platform::ui::TextAlignment::Center);
        addSubview(m_contentSourceTitleLabel);
    }
    return m_contentSourceTitleLabel;
}

ImageView *KRContentSourceButton::iconImageView()
{
    if (!m_iconImageView) {
        m_iconImageView = new ImageView;
        m_iconImageView->setContentMode(platform::ui::ContentMode::Center);
        addSubview(m_iconImageView);
    }
    return m_iconImageView;
}

QString KRContentSourceButton::contentSourceTitle() const
{
    // Reads the field rather than contentSourceTitleLabel(), so asking a tile without a title for
    // it adds no label.
    return m_contentSourceTitleLabel ? m_contentSourceTitleLabel->text() : QString();
}

void KRContentSourceButton::setContentSourceTitle(const QString &title)
{
    contentSourceTitleLabel()->setText(title);
    // A new title can need another height, which also moves the lower edge of the icon's area.
    setNeedsLayout();
}

QImage KRContentSourceButton::contentSourceIcon() const
{
    return m_iconImageView ? m_iconImageView->image().image : QImage();
}

void KRContentSourceButton::setContentSourceIcon(const QImage &icon)
{
    iconImageView()->setImage(icon);
}

QImage KRContentSourceButton::contentSourceIconHighlighted() const
{
    return m_iconImageView ? m_iconImageView->highlightedImage().image : QImage();
}

void KRContentSourceButton::setContentSourceIconHighlighted(const QImage &icon)
{
    iconImageView()->setHighlightedImage(icon);
}

void KRContentSourceButton::setHighlighted(bool highlighted)
{
    // Returning before the base call keeps background, title and icon in step: none of them
    // changes here while the highlight is forced.
    if (isForceHighlighted())
        return;
    KRButton::setHighlighted(highlighted);
    contentSourceTitleLabel()->setHighlighted(highlighted);
    iconImageView()->setHighlighted(highlighted);
}

void KRContentSourceButton::layoutSubviews()
{
    KRButton::layoutSubviews();
    const QSizeF size = frame().size();
    const qreal titleHeight = contentSourceTitleLabel()->sizeThatFits(size).height();
    // In a tile 200 high with a title 30 high, the title starts at 200 - 30 - 22 = 148 and the
    // icon fills 0 to 148.
    const qreal titleTop = size.height() - titleHeight - kContentSourceTitleBottom;
    contentSourceTitleLabel()->setFrame(QRectF(0, titleTop, size.width(), titleHeight));
    // A tile shorter than the title plus its bottom margin, such as one with an empty frame, has a
    // negative titleTop; the icon then gets height 0.
    iconImageView()->setFrame(QRectF(0, 0, size.width(), std::max<qreal>(0, titleTop)));
}
