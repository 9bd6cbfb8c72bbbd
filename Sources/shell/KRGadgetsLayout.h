#pragma once

#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

// The geometry of gadget holders, apart from any view: the row or column of equal cells of the
// generic holder, the grid of content-source tiles and the centred printer band.
namespace KRGadgetsLayout {

// Rounds to the nearest whole point, halves away from zero, in single precision.
qreal roundPoint(qreal value);

// The cell of one of `visibleCount` gadgets in a holder of the size and insets. Sidebar: a square
// of the shorter side, insets unused. Full: an equal share of the inset width, the inset height;
// with no visible gadget there are no cells (width 0).
QSizeF gadgetSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount);
// Vertical only in the sidebar style and only when the inset height exceeds the inset width.
bool isVerticalLayout(int style, const QSizeF &size, const QMarginsF &insets);
// The size `count` cells take in the direction, never more than the size offered.
QSizeF preferredSize(const QSizeF &size, const QSizeF &cell, bool vertical, int count);
QSizeF preferredSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount);
// The frames of `count` cells in order from the origin, each a cell width further along the
// direction (cells are square when vertical).
QList<QRectF> cellFrames(const QPointF &origin, const QSizeF &cell, bool vertical, int count);
// The same for the generic holder's cells, from the top-left inset.
QList<QRectF> cellFrames(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount);

// Content-source tiles: 180-point squares 37 points apart.
constexpr qreal ContentSourceTileSide = 180;
constexpr qreal ContentSourceTileSpacing = 37;
// Tile rows: two in portrait (orientation 1 or 2), else one.
int contentSourceRows(int statusBarOrientation);
// Columns for the count over the rows; never 0, so a short last row still centres.
int contentSourceColumns(int count, int rows);
// The tiles of `count` visible sources, row by row, the block centred in the size.
QList<QRectF> contentSourceTileFrames(const QSizeF &size, int rows, int count);
// The source holder's insets: sidebar, 20 points at the top from system version 70000 on;
// full, the 190-point tile band centred vertically, 10 points at each side.
QMarginsF contentSourcesInsets(int style, const QSizeF &size, quint64 systemVersion);

// The printer holder's insets: one band about 670 points wide and 80 high, 13 points down.
QMarginsF printerSelectionInsets(const QSizeF &size);
// The printer button, centred: at least 336 points wide, wider when its texts need it so that a
// printer's name shows whole, never wider or taller than the gadget.
QRectF printerButtonFrame(const QSizeF &gadgetSize, const QSizeF &fittedSize);

} // namespace KRGadgetsLayout
