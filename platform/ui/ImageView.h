#pragma once

#include "View.h"
#include "platform/ResizableImage.h"

namespace platform::ui {

// Shows an image (a stretchable one keeps its caps) placed by the content mode; the highlighted
// image, when there is one, while highlighted.
class ImageView : public View
{
    Q_OBJECT

public:
    explicit ImageView(const QRectF &frame = QRectF());
    explicit ImageView(const ResizableImage &image);

    ResizableImage image() const { return m_image; }
    void setImage(const ResizableImage &image);
    void setImage(const QImage &image) { setImage(ResizableImage { image, {} }); }
    ResizableImage highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const ResizableImage &image);
    void setHighlightedImage(const QImage &image) { setHighlightedImage(ResizableImage { image, {} }); }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    QSizeF sizeThatFits(const QSizeF &size) const override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

private:
    ResizableImage m_image;
    ResizableImage m_highlightedImage;
    bool m_highlighted = false;
};

} // namespace platform::ui
