/*
 * Reads scale, rotation and translation straight from the matrix elements, without changing the
 * transform.
 */
#include "AffineTransformFunctions.h"

#include <cmath>
#include <numbers>

QSizeF KRAffineTransformGetScale(const QTransform &transform)
{
    return QSizeF(std::hypot(transform.m11(), transform.m12()), std::hypot(transform.m21(), transform.m22()));
}

qreal KRAffineTransformGetRotationAngle(const QTransform &transform)
{
    // The image of (1, 1) without the translation, which has no part in the angle.
    const qreal x = transform.m11() + transform.m21();
    const qreal y = transform.m12() + transform.m22();
    if (std::hypot(x, y) == 0)
        return 0;
    constexpr qreal twoPi = 2 * std::numbers::pi;
    // Measured as written: the first coordinate goes first, against the identity's (1, 1).
    qreal delta = std::atan2(x, y) - std::atan2(1.0, 1.0);
    // A quarter turn takes (1, 1) to (-1, 1): delta is -pi/2, becomes 3 pi/2 here, and the result
    // is pi/2.
    if (delta < 0)
        delta += twoPi;
    return twoPi - delta;
}

QPointF KRAffineTransformGetTranslation(const QTransform &transform)
{
    return QPointF(transform.dx(), transform.dy());
}
