/*
 * Checks how translation, scale and rotation angle are read back from a QTransform, with exact
 * comparison where the matrix holds the value directly and a tolerance of 1e-12 where sines and
 * cosines bring rounding.
 */
#include "foundation/AffineTransformFunctions.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(AffineTransformFunctions, ScaleRotationAndTranslation)
{
    constexpr double pi = std::numbers::pi;
    EXPECT_EQ(KRAffineTransformGetTranslation(QTransform(1, 0, 0, 1, 10, -5)), QPointF(10, -5));
    EXPECT_EQ(KRAffineTransformGetScale(QTransform::fromScale(2, 2)), QSizeF(2, 2));
    EXPECT_EQ(KRAffineTransformGetScale(QTransform::fromScale(3, 0.5)), QSizeF(3, 0.5));
    // The first matrix entry here is 2·cos 30°, about 1.732, so a scale of 2 appears only when the
    // sine part is counted in too.
    const QSizeF rotatedScale = KRAffineTransformGetScale(QTransform().rotate(30).scale(2, 2));
    EXPECT_NEAR(rotatedScale.width(), 2, 1e-12);
    EXPECT_NEAR(rotatedScale.height(), 2, 1e-12);

    // (a, b, c, d) of a counter-clockwise quarter turn: (0, 1, -1, 0).
    const struct
    {
        QTransform transform;
        // Radians. No rotation is expected as a full turn, 2π, while 0 is kept for the all-zero
        // matrix.
        double angle;
    } cases[] = {
        { QTransform(), 2 * pi },
        { QTransform(0, 0, 0, 0, 0, 0), 0 },
        { QTransform(0, 1, -1, 0, 0, 0), pi / 2 },
        { QTransform(0, -1, 1, 0, 0, 0), 3 * pi / 2 },
        { QTransform(-1, 0, 0, -1, 4, 4), pi },
        { QTransform(2, 0, 0, 2, 7, 7), 2 * pi },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_NEAR(KRAffineTransformGetRotationAngle(c.transform), c.angle, 1e-12);
    }
}
