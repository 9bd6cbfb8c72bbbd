#pragma once

#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtGui/QImage>

class QPainter;

namespace platform {

// An image drawn at any size: the cap insets (in points) keep their size, the area between
// them is stretched. Caps of 0 on both sides of an axis scale the whole image along it.
struct ResizableImage
{
    QImage image;
    QMarginsF capInsets;

    bool isNull() const { return image.isNull(); }
    // The image's own size in points.
    QSizeF size() const { return image.deviceIndependentSize(); }

    void draw(QPainter &painter, const QRectF &target) const;
};

} // namespace platform
