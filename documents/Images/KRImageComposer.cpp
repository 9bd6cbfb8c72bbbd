/*
 * Arranges copies of an image in a grid on a page. An option holds the grid's counts and derives
 * the cell size from them; the composer picks between two grids by comparing cell proportions with
 * the image's. It then decides whether to turn the image and centres one scaled rectangle in each
 * cell, row by row.
 */
#include "documents/Images/KRImageComposer.h"

#include <cmath>

KRImageCompositionOption::KRImageCompositionOption(
    const QSizeF &compositionSize, quint64 imagesPerRow, quint64 imagesPerColumn, double preferredAspectRatio)
    : m_compositionSize(compositionSize)
    , m_imagesPerRow(imagesPerRow)
    , m_imagesPerColumn(imagesPerColumn)
    , m_preferredAspectRatio(preferredAspectRatio)
{ }

double KRImageCompositionOption::imageWidth() const
{
    if (m_imagesPerRow == 0)
        return 0;
    const double c = double(m_imagesPerRow);
    // Neighbouring cells are one unit apart, so c columns lose c - 1 units: three columns in a
    // width of 302 are (302 - 2) / 3 = 100 wide.
    return (m_compositionSize.width() - (c - 1)) / c;
}

double KRImageCompositionOption::imageHeight() const
{
    if (m_imagesPerColumn == 0)
        return 0;
    const double r = double(m_imagesPerColumn);
    return (m_compositionSize.height() - (r - 1)) / r;
}

double KRImageCompositionOption::imageAspectRatio() const
{
    const double width = imageWidth();
    const double height = imageHeight();
    if (!(width > 0) || !(height > 0))
        return 0;
    const double a = width / height;
    // The image may be turned, so the cell's ratio is moved to the same side of 1 as the preferred
    // one. A 200 x 100 cell counts as 0.5 for an image of ratio 0.75.
    if ((m_preferredAspectRatio > 1 && a < 1) || (m_preferredAspectRatio <= 1 && a > 1))
        return 1 / a;
    return a;
}

KRImageCompositionOption KRImageComposer::bestImageCompositionOptionForNumberOfImages(
    quint64 n, const QSizeF &size) const
{
    const double ratio = m_imageSize.height() > 0 ? m_imageSize.width() / m_imageSize.height() : 1.0;
    // Below two copies the two-row or two-column grid has no cells at all.
    if (n < 2)
        return KRImageCompositionOption(size, n, n, ratio);
    const KRImageCompositionOption a(size, 2, n / 2, ratio);
    const KRImageCompositionOption b(size, n / 2, 2, ratio);
    // The comparison is strict, so a tie keeps the two-column grid. With four copies both grids
    // are 2 x 2.
    if (std::abs(b.imageAspectRatio() - ratio) < std::abs(a.imageAspectRatio() - ratio))
        return b;
    return a;
}

QVariantMap KRImageComposer::imageRectsToFitSize(const QSizeF &size, quint64 numberOfImages) const
{
    QList<QRectF> rects;
    bool rotated = false;
    const double iw = m_imageSize.width();
    const double ih = m_imageSize.height();
    if (iw > 0 && ih > 0) {
        const KRImageCompositionOption option = bestImageCompositionOptionForNumberOfImages(numberOfImages, size);
        const double cellWidth = option.imageWidth();
        const double cellHeight = option.imageHeight();
        const double cw = std::ceil(cellWidth);
        const double ch = std::ceil(cellHeight);
        // Turning a square image, or any image in a square cell, gains no room, so the page's
        // shape decides. Otherwise the image is turned when it is upright and the cell is wide, or
        // the reverse.
        if (iw == ih || cw == ch)
            rotated = size.width() > size.height();
        else
            rotated = (cw > ch && ih > iw) || (ch > cw && iw > ih);
        const QSizeF drawn = rotated ? QSizeF(ih, iw) : QSizeF(iw, ih);
        // The smaller factor makes both sides fit. An unturned 400 x 300 image in a 200 x 200 cell
        // gets 0.5, becomes 200 x 150 and is centred with 25 above and below.
        const double s = std::min(cw / drawn.width(), ch / drawn.height());
        const QSizeF scaled = drawn * s;
        for (quint64 j = 0; j < option.imagesPerColumn(); ++j) {
            for (quint64 k = 0; k < option.imagesPerRow(); ++k) {
                const QPointF cell(double(k) * (cellWidth + 1), double(j) * (cellHeight + 1));
                rects.append(QRectF(
                    QPointF(cell.x() + (cw - scaled.width()) / 2, cell.y() + (ch - scaled.height()) / 2), scaled));
            }
        }
    }
    return QVariantMap { { ImageRectsKey, QVariant::fromValue(rects) }, { ImageShouldBeRotatedKey, rotated } };
}
