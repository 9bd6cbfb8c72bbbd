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
// The size the cells take, never more than the size offered.
QSizeF preferredSize(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount);
// The frames of the cells in order, from the top-left inset along the layout direction.
QList<QRectF> cellFrames(int style, const QSizeF &size, const QMarginsF &insets, int visibleCount);

} // namespace KRGadgetsLayout
