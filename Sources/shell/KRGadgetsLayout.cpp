/*
 * Works out sizes and frames from the arguments alone and keeps nothing between calls. For the
 * generic holder, gadgetSize() gives the cell and isVerticalLayout() the direction, and
 * preferredSize() and cellFrames() turn these into a total size or a list of frames. The overloads
 * that take a style do both steps at once. Content-source tiles go from a row count to a column
 * count to a centred grid.
 */
#include "KRGadgetsLayout.h"

#include "KRGadget.h"

#include <algorithm>
#include <cmath>

namespace KRGadgetsLayout {

qreal roundPoint(qreal value)
{
    return std::round(static_cast<float>(value));
}

QSizeF gadgetSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    if (style == KRGadgetRepresentationStyleSidebar) {
        const qreal side = std::min(size.width(), size.height());
        return QSizeF(side, side);
    }
    const qreal height = size.height() - insets.top() - insets.bottom();
    // This also keeps the division below from a zero divisor.
    if (visibleCount <= 0)
        return QSizeF(0, height);
    // The share is rounded once for all cells, so the row can miss the inset width slightly: 1004
    // points over 3 gadgets give 334.67, rounded to 335, and a row of 1005.
    const float width = static_cast<float>(size.width() - insets.left() - insets.right()) / visibleCount;
    return QSizeF(std::round(width), height);
}

bool isVerticalLayout(int style, const QSizeF &size, const QMarginsF &insets)
{
    // Insets count here although the sidebar cell ignores them. The comparison is strict, so equal
    // sides give a row.
    return style == KRGadgetRepresentationStyleSidebar
        && size.height() - insets.top() - insets.bottom() > size.width() - insets.left() - insets.right();
}

QSizeF preferredSize(const QSizeF &size, const QSizeF &cell, bool vertical, int count)
{
    count = std::max(count, 0);
    // Only the extent along the direction grows with the count: five cells of 80 in an offered 80
    // by 300 need 400 and are cut to 300.
    if (vertical)
        return QSizeF(std::min(size.width(), cell.width()), std::min(size.height(), cell.height() * count));
    return QSizeF(std::min(size.width(), cell.width() * count), std::min(size.height(), cell.height()));
}

QSizeF preferredSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    return preferredSize(
        size, gadgetSize(style, size, insets, visibleCount), isVerticalLayout(style, size, insets), visibleCount);
}

QList<QRectF> cellFrames(const QPointF &origin, const QSizeF &cell, bool vertical, int count)
{
    QList<QRectF> frames;
    QPointF at = origin;
    for (int i = 0; i < count; ++i) {
        frames << QRectF(at, cell);
        if (vertical)
            at.ry() += cell.width();
        else
            at.rx() += cell.width();
    }
    return frames;
}

QList<QRectF> cellFrames(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount)
{
    return cellFrames(QPointF(insets.left(), insets.top()), gadgetSize(style, size, insets, visibleCount),
        isVerticalLayout(style, size, insets), visibleCount);
}

int contentSourceRows(int statusBarOrientation)
{
    return statusBarOrientation == 1 || statusBarOrientation == 2 ? 2 : 1;
}

int contentSourceColumns(int count, int rows)
{
    if (count <= 0 || rows <= 0)
        return 1;
    // Division rounded up: 5 tiles in 2 rows give (5 + 1) / 2 = 3 columns, 4 tiles give 2.
    return std::max(1, (count + rows - 1) / rows);
}

QList<QRectF> contentSourceTileFrames(const QSizeF &size, int rows, int count)
{
    const int columns = contentSourceColumns(count, rows);
    const qreal step = ContentSourceTileSide + ContentSourceTileSpacing;
    // Four tiles in one row take 4 * 180 + 3 * 37 = 831 points. In a width of 1024 that leaves
    // 96.5 on each side, so the first tile starts at 97 and the next at 314.
    const qreal x0
        = roundPoint((size.width() - ContentSourceTileSide * columns - ContentSourceTileSpacing * (columns - 1)) / 2);
    const qreal y0
        = roundPoint((size.height() - ContentSourceTileSide * rows - ContentSourceTileSpacing * (rows - 1)) / 2);
    QList<QRectF> frames;
    qreal x = x0;
    qreal y = y0;
    int column = 0;
    for (int i = 0; i < count; ++i) {
        frames << QRectF(x, y, ContentSourceTileSide, ContentSourceTileSide);
        // A new row starts at x0 again, so with five tiles in two rows the last two stand under
        // the first two.
        if (++column == columns) {
            column = 0;
            x = x0;
            y += step;
        } else {
            x += step;
        }
    }
    return frames;
}

QMarginsF contentSourcesInsets(int style, const QSizeF &size, quint64 systemVersion)
{
    if (style == KRGadgetRepresentationStyleSidebar)
        return QMarginsF(0, systemVersion >= 70000 ? 20 : 0, 0, 0);
    // A height of 748 gives 279 above and below, which leaves exactly 190. A height under 190
    // gives negative insets.
    const qreal band = roundPoint((size.height() - 190) / 2);
    return QMarginsF(10, band, 10, band);
}

QMarginsF printerSelectionInsets(const QSizeF &size)
{
    const qreal side = roundPoint((size.width() - 670) / 2);
    // The bottom inset takes up the rest, so 80 points remain at any height: 200 gives 107.
    return QMarginsF(side, 13, side, size.height() - 80 - 13);
}

QRectF printerButtonFrame(const QSizeF &gadgetSize, const QSizeF &fittedSize)
{
    const qreal height = std::min(fittedSize.height(), gadgetSize.height());
    // The gadget's width is applied last and so beats the minimum: texts of 120 points in a
    // 300-point gadget give 300, not 336.
    const qreal width = std::min(std::max<qreal>(336, std::ceil(fittedSize.width())), gadgetSize.width());
    return QRectF(gadgetSize.width() / 2 - std::round(width / 2), gadgetSize.height() / 2 - height / 2, width, height);
}

} // namespace KRGadgetsLayout
