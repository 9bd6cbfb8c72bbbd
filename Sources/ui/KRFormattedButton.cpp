/*
 * Lays out a button with its image above its title, both centred, and can draw a separator down
 * its left edge. getTitleFrame() computes the two frames that layoutSubviews() applies, while
 * sizeThatFits() adds up the same margins and gap to report the size needed.
 */
#include "KRFormattedButton.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtGui/QPainter>

#include <algorithm>

using platform::ui::roundHalfAway;

namespace {
constexpr qreal kButtonMargin = 10;
constexpr qreal kButtonGap = 4;
} // namespace

KRFormattedButton::KRFormattedButton(const QRectF &frame)
    : Button(Type::Custom, frame)
{ }

void KRFormattedButton::setSeparatorColor(const QColor &color)
{
    // drawRect() reads the colour, so a change needs a redraw.
    m_separatorColor = color;
    setNeedsDisplay();
}

QSizeF KRFormattedButton::currentImageSize() const
{
    const QImage image = currentImage();
    // Measured in points, not pixels, so a high-density image is not laid out too large.
    return image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
}

void KRFormattedButton::getTitleFrame(QRectF *titleFrame, QRectF *imageFrame, const QRectF &contentRect) const
{
    const QSizeF image = currentImageSize();
    const QRectF inner = contentRect.adjusted(kButtonMargin, kButtonMargin, -kButtonMargin, -kButtonMargin);
    const qreal cw = inner.width(), ch = inner.height();
    const QSizeF title = titleLabel()->sizeThatFits(QSizeF(cw, ch - (image.height() + kButtonGap)));
    // Image and title are centred as one block. In a 100 by 100 rect, a 32 by 32 image and a 40 by
    // 16 title put the image at (34, 24) and the title at (30, 60), with 24 free above and below.
    const QRectF imageRect(roundHalfAway((cw - image.width()) * 0.5 + kButtonMargin) + contentRect.x(),
        roundHalfAway((ch - image.height() - title.height() - kButtonGap) * 0.5) + kButtonMargin + contentRect.y(), image.width(),
        image.height());
    if (imageFrame)
        *imageFrame = imageRect;
    if (titleFrame)
        *titleFrame = QRectF(roundHalfAway((cw - title.width()) * 0.5) + kButtonMargin + contentRect.x(),
            imageRect.bottom() + kButtonGap, title.width(), title.height());
}

QSizeF KRFormattedButton::sizeThatFits(const QSizeF &size) const
{
    const QSizeF image = currentImageSize();
    const bool hasImage = !currentImage().isNull();
    qreal titleHeightLimit = size.height() - 2 * kButtonMargin;
    // The gap counts only with an image: the same contents need 60 by 72, the title alone 60 by
    // 36.
    if (hasImage)
        titleHeightLimit -= image.height() + kButtonGap;
    const QSizeF title = titleLabel()->sizeThatFits(QSizeF(size.width() - 2 * kButtonMargin, titleHeightLimit));
    const qreal height = hasImage ? image.height() + kButtonGap + title.height() : title.height();
    return QSizeF(std::max(image.width(), title.width()) + 2 * kButtonMargin, height + 2 * kButtonMargin);
}

void KRFormattedButton::layoutSubviews()
{
    Button::layoutSubviews();
    QRectF title, image;
    getTitleFrame(&title, &image, bounds());
    imageView()->setFrame(image);
    titleLabel()->setFrame(title);
}

void KRFormattedButton::drawRect(QPainter &painter, const QRectF &rect)
{
    Button::drawRect(painter, rect);
    // An invalid colour means no separator.
    if (!m_separatorColor.isValid())
        return;
    // Saved and restored so that the pen does not leak into later drawing.
    painter.save();
    painter.setPen(QPen(m_separatorColor, 0.5));
    painter.drawLine(QPointF(0, 0), QPointF(0, rect.height()));
    painter.restore();
}
