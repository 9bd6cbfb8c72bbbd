#pragma once

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>

// One candidate grid for several copies of an image on one sheet: c copies per row, r rows,
// cells separated by gaps of 1 unit.
class KRImageCompositionOption
{
public:
    KRImageCompositionOption(
        const QSizeF &compositionSize, quint64 imagesPerRow, quint64 imagesPerColumn, double preferredAspectRatio);
    static KRImageCompositionOption imageCompositionOptionWithCompositionSize(
        const QSizeF &compositionSize, quint64 imagesPerRow, quint64 imagesPerColumn, double preferredAspectRatio)
    {
        return KRImageCompositionOption(compositionSize, imagesPerRow, imagesPerColumn, preferredAspectRatio);
    }

    QSizeF compositionSize() const { return m_compositionSize; }
    quint64 imagesPerRow() const { return m_imagesPerRow; }
    quint64 imagesPerColumn() const { return m_imagesPerColumn; }
    double preferredAspectRatio() const { return m_preferredAspectRatio; }

    // 0 for a grid without columns (or rows).
    double imageWidth() const;
    double imageHeight() const;
    // The cell's width over its height, measured in the image's own orientation (landscape for
    // a landscape image); 0 for an empty cell.
    double imageAspectRatio() const;

private:
    QSizeF m_compositionSize;
    quint64 m_imagesPerRow;
    quint64 m_imagesPerColumn;
    double m_preferredAspectRatio;
};

// Lays out several copies of one image on one sheet: a grid of two rows or two columns, each
// copy scaled to its cell and centred in it, turned a quarter when that fills the cells better.
class KRImageComposer
{
public:
    static inline const QString ImageRectsKey = QStringLiteral("KRImageComposerImageRectsKey");
    static inline const QString ImageShouldBeRotatedKey = QStringLiteral("KRImageComposerImageShouldBeRotatedKey");

    // The image's size as shown.
    explicit KRImageComposer(const QSizeF &imageSize)
        : m_imageSize(imageSize)
    { }

    QSizeF imageSize() const { return m_imageSize; }

    // Two per row or two rows, whichever cell is closer to the image's shape. Fewer than 2
    // images give a single cell (none for 0).
    KRImageCompositionOption bestImageCompositionOptionForNumberOfImages(quint64 n, const QSizeF &size) const;
    // ImageRectsKey: QList<QRectF>, one per copy, row by row from the top, left to right;
    // ImageShouldBeRotatedKey: bool. An image without area gives no rectangles.
    QVariantMap imageRectsToFitSize(const QSizeF &size, quint64 numberOfImages) const;

private:
    QSizeF m_imageSize;
};
