/*
 * Draws the normal image, or the highlighted one while the flag is set and that image is not null;
 * the setters store a value and ask for a repaint, and drawRect makes the choice afresh each time.
 */
#include "ImageView.h"

#include <QtGui/QPainter>

namespace platform::ui {

ImageView::ImageView(const QRectF &frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const ResizableImage &image)
    : ImageView(QRectF(QPointF(), image.size()))
{
    m_image = image;
}

void ImageView::setImage(const ResizableImage &image)
{
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const ResizableImage &image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

// Answers from the normal image alone: neither the proposed size nor a highlighted image of
// another size matters.
QSizeF ImageView::sizeThatFits(const QSizeF &) const
{
    return m_image.isNull() ? QSizeF(0, 0) : m_image.size();
}

void ImageView::drawRect(QPainter &painter, const QRectF &rect)
{
    const ResizableImage &image = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (image.isNull())
        return;
    const bool stretchable = !image.capInsets.isNull();
    // With caps the image fills the whole rect and the content mode is ignored.
    const QRectF target = stretchable ? rect : rectForContentMode(contentMode(), image.size(), rect);
    painter.save();
    // Cuts off a target that reaches beyond rect; restore() lifts the clip again for whatever
    // paints next.
    painter.setClipRect(rect);
    image.draw(painter, target);
    painter.restore();
}

} // namespace platform::ui
