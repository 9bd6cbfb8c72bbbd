#pragma once

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

// Measures of a transform against the identity. A transform maps (x, y) to
// (m11 x + m21 y + dx, m12 x + m22 y + dy).

// (horizontal scale, vertical scale): the lengths of the images of the unit vectors.
QSizeF KRAffineTransformGetScale(const QTransform &transform);
// The counter-clockwise rotation in radians, above 0 up to 2 pi: no rotation gives 2 pi, a
// transform that collapses (1, 1) onto the origin gives 0.
qreal KRAffineTransformGetRotationAngle(const QTransform &transform);
// The image of the origin.
QPointF KRAffineTransformGetTranslation(const QTransform &transform);
