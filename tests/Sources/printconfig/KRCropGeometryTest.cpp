/*
 * Pins down the arithmetic of a crop frame: rounding to whole points, turning marker centres into
 * crop edges, moving markers and the whole frame within limits, and mapping a crop on a turned
 * photo to the stored one. The functions take plain values and the tests share no state, so they
 * can run in any order. Crop edges are fractions of the image's width or height, while centres,
 * steps and frames are in points.
 */
#include "Sources/printconfig/KRCropGeometry.h"

#include <gtest/gtest.h>

#include <QtCore/QtMath>

using namespace KRCropGeometry;

namespace {

// Takes the edges as top, left, bottom, right, while QMarginsF is built as left, top, right,
// bottom. The tolerance fits expected values written with four decimals.
void expectCropEdge(
    const QMarginsF &actual, double top, double left, double bottom, double right, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.top(), top, tolerance);
    EXPECT_NEAR(actual.left(), left, tolerance);
    EXPECT_NEAR(actual.bottom(), bottom, tolerance);
    EXPECT_NEAR(actual.right(), right, tolerance);
}

} // namespace

TEST(KRCropGeometryTest, CroppedRectRoundsHalvesAwayFromZero)
{
    // 100 x 140 at (20, 20): a quarter off the left is 25 points, a tenth off the top 14.
    EXPECT_EQ(croppedRect(QRectF(20, 20, 100, 140), QMarginsF(0.25, 0.1, 0, 0)), QRectF(45, 34, 75, 126));
    // 0.5 of a point goes up, -0.5 down.
    EXPECT_EQ(croppedRect(QRectF(0.5, -0.5, 3, 3), QMarginsF()), QRectF(1, -1, 3, 3));
    EXPECT_EQ(roundPoint(2.5), 3);
    EXPECT_EQ(roundPoint(-2.5), -3);
}

TEST(KRCropGeometryTest, CropEdgeFromTheExtremeCentres)
{
    // The image spans 20 to 220 across and 20 to 120 down. Centres from x 70 to 170 leave 50 of
    // 200 at each side, and y 45 to 95 leaves 25 of 100, so all four edges are 0.25.
    const QRectF image(20, 20, 200, 100);
    expectCropEdge(cropEdgeForCenters(image, { QPointF(70, 45), QPointF(170, 45), QPointF(170, 95), QPointF(70, 95) }),
        0.25, 0.25, 0.25, 0.25);
    // Two opposite corners are enough, since only the extreme coordinates count.
    expectCropEdge(cropEdgeForCenters(image, { QPointF(20, 20), QPointF(220, 120) }), 0, 0, 0, 0);
    // An empty image rectangle gives the whole image, never a division by zero.
    expectCropEdge(cropEdgeForCenters(QRectF(0, 0, 0, 0), { QPointF(1, 1) }), 0, 0, 0, 0);
}

TEST(KRCropGeometryTest, MarkerStepsMoveInWholePointsAndKeepTheRest)
{
    struct Case
    {
        const char *name;
        QPointF translation;
        QRectF area;
        QPointF center;
        QPointF remainder;
    };
    // All rows start at (50, 50). The second passes the kept 0.3 plus a new 0.3: 50.6 rounds to
    // 51, which is 0.4 too far, so -0.4 is carried on. In the limited row x would reach 58 but is
    // cut to 55 and its rest dropped, while y goes on to 52 and keeps 0.3.
    const QList<Case> cases {
        { "below half a point", QPointF(0.3, 0), QRectF(), QPointF(50, 50), QPointF(0.3, 0) },
        { "two steps of 0.3", QPointF(0.6, 0), QRectF(), QPointF(51, 50), QPointF(-0.4, 0) },
        { "1.4 keeps 0.4", QPointF(1.4, -2.6), QRectF(), QPointF(51, 47), QPointF(0.4, 0.4) },
        { "limited axis loses its rest", QPointF(8.4, 2.3), QRectF(0, 0, 55, 100), QPointF(55, 52), QPointF(0, 0.3) },
        { "an empty area limits nothing", QPointF(-80.2, 0), QRectF(0, 0, 0, 100), QPointF(-30, 50), QPointF(-0.2, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MarkerStep step = markerStep(QPointF(50, 50), c.translation, c.area);
        EXPECT_EQ(step.center, c.center);
        EXPECT_NEAR(step.remainder.x(), c.remainder.x(), 1e-6);
        EXPECT_NEAR(step.remainder.y(), c.remainder.y(), 1e-6);
    }
}

TEST(KRCropGeometryTest, AspectLockCorrections)
{
    const QRectF image(0, 0, 400, 400);
    struct Case
    {
        const char *name;
        Position corner;
        QRectF cropped;
        QPointF step;
        double ratio;
        // Added to step, this gives the move that keeps the ratio: (10, 3) + (0, 11) = (10, 14)
        // turns 100 x 140 into 90 x 126.
        QPointF correction;
    };
    // The last row has the image's left edge as limit: 20 down asks for 120 x 120, whose left side
    // would lie at -10. The width stops at 110, so the corner moves by (-10, 10) instead of (-2,
    // 20), a correction of (-8, -10).
    const QList<Case> cases {
        // 100 x 140 (5:7), top-left 10 right and 3 down: 90 x 126, the corner 14 lower than before.
        { "horizontal leads", TopLeft, QRectF(100, 100, 100, 140), QPointF(10, 3), 5.0 / 7.0, QPointF(0, 11) },
        { "vertical leads", BottomRight, QRectF(100, 100, 100, 100), QPointF(2, 10), 1, QPointF(8, 0) },
        { "square from the top-left", TopLeft, QRectF(100, 100, 100, 100), QPointF(10, 2), 1, QPointF(0, 8) },
        // Bottom-right of a 100-square at the image's bottom edge pulled 30 right: 130 wide would need 130
        // high; 30 of them lie below the image, so it stays 100 x 100.
        { "overflow keeps the ratio", BottomRight, QRectF(300, 300, 100, 100), QPointF(30, 0), 1, QPointF(-30, 0) },
        { "overflow on the left", BottomLeft, QRectF(10, 100, 100, 100), QPointF(-2, 20), 1, QPointF(-8, -10) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointF corner;
        switch (c.corner) {
        case TopLeft:
            corner = c.cropped.topLeft();
            break;
        case BottomRight:
            corner = c.cropped.bottomRight();
            break;
        case BottomLeft:
            corner = c.cropped.bottomLeft();
            break;
        default:
            corner = QPointF(c.cropped.right(), c.cropped.top());
        }
        // The third argument is the corner after the step, while the rectangle is still the one
        // before it.
        EXPECT_EQ(symmetricOffset(c.corner, c.step, corner + c.step, c.cropped, image, c.ratio), c.correction);
    }
}

TEST(KRCropGeometryTest, MinimumSizeKeepsOppositeSidesApart)
{
    // Corner markers 20 x 20, edge markers 30 x 10 (top, bottom) and 10 x 30 (left, right): opposite sides
    // stay more than a corner and an edge marker, 50 points, apart.
    MarkerFrames frames;
    const auto set = [&frames](Position p, QPointF c, QSizeF s) {
        frames.centers[p] = c;
        frames.sizes[p] = s;
    };
    set(TopLeft, { 100, 100 }, { 20, 20 });
    set(TopRight, { 200, 100 }, { 20, 20 });
    set(BottomRight, { 200, 200 }, { 20, 20 });
    set(BottomLeft, { 100, 200 }, { 20, 20 });
    set(Top, { 150, 100 }, { 30, 10 });
    set(Bottom, { 150, 200 }, { 30, 10 });
    set(Left, { 100, 150 }, { 10, 30 });
    set(Right, { 200, 150 }, { 10, 30 });
    struct Case
    {
        Position marker;
        QPointF target;
        bool valid;
    };
    // Each valid target leaves 51 points to the opposite side and each invalid one exactly 50 on
    // some axis, so the limit itself is refused. For TopLeft the right side is at 200: x 149
    // passes, 150 does not.
    const QList<Case> cases {
        { TopLeft, { 149, 149 }, true },
        { TopLeft, { 150, 100 }, false },
        { TopLeft, { 100, 150 }, false },
        { TopRight, { 151, 149 }, true },
        { TopRight, { 150, 100 }, false },
        { BottomRight, { 151, 151 }, true },
        { BottomRight, { 200, 150 }, false },
        { BottomLeft, { 149, 151 }, true },
        { BottomLeft, { 150, 200 }, false },
        { Top, { 150, 149 }, true },
        { Top, { 150, 150 }, false },
        { Bottom, { 150, 151 }, true },
        { Bottom, { 150, 150 }, false },
        { Left, { 149, 150 }, true },
        { Left, { 150, 150 }, false },
        { Right, { 151, 150 }, true },
        { Right, { 150, 150 }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.marker) << " at " << c.target.x() << "," << c.target.y());
        EXPECT_EQ(isCenterValid(c.marker, c.target, frames), c.valid);
    }
}

TEST(KRCropGeometryTest, RectangleDragStopsPerAxis)
{
    const QRectF image(20, 20, 200, 200);
    const QList<QPointF> centers { { 150, 150 }, { 210, 150 }, { 210, 200 }, { 150, 200 } };
    // Towards the bottom-right corner: x stops after 10, y after 20.
    EXPECT_EQ(limitedTranslation(QPointF(30, 30), centers, image), QPointF(10, 20));
    // Leftwards the left centres count: from 150 to the image edge at 20 is 130.
    EXPECT_EQ(limitedTranslation(QPointF(-200, 0), centers, image), QPointF(-130, 0));
    EXPECT_EQ(limitedTranslation(QPointF(5, -5), centers, image), QPointF(5, -5));
}

TEST(KRCropGeometryTest, InitialCropEdgesOfTheModes)
{
    struct Case
    {
        const char *name;
        int mode;
        QSizeF photo;
        QSizeF size;
        double top, left;
    };
    // Modes 3 to 5 share a unit, a seventh of the photo height: 2000 / 7 = 285.7, so 5 x 7 units
    // are 1428.6 x 2000 and 3.5 x 5 units are 1000 x 1428.6. The first row then has (3000 -
    // 1428.6) / 2 / 3000 = 0.2619 at the left. The narrow portrait would need a width of 2143 but
    // has 1000, so its unit is 1000 / 5 = 200.
    const QList<Case> cases {
        { "5x7 on landscape", 5, { 3000, 2000 }, { 1428.571, 2000 }, 0, 0.2619 },
        { "4x6 on landscape", 4, { 3000, 2000 }, { 1142.857, 1714.286 }, 0.0714, 0.3095 },
        { "3.5x5 on landscape", 3, { 3000, 2000 }, { 1000, 1428.571 }, 0.1429, 0.3333 },
        { "square on portrait", 1, { 2000, 3000 }, { 2000, 2000 }, 0.1667, 0 },
        { "free on landscape", 0, { 3000, 2000 }, { 2000, 2000 }, 0, 0.1667 },
        // The unit comes from the width when a 5:7 of full height would not fit.
        { "5x7 on a narrow portrait", 5, { 1000, 3000 }, { 1000, 1400 }, 0.2667, 0 },
        { "5x7 on a square", 5, { 700, 700 }, { 500, 700 }, 0, 0.1429 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF size = initialCropSize(c.mode, c.photo);
        EXPECT_NEAR(size.width(), c.size.width(), 1e-3);
        EXPECT_NEAR(size.height(), c.size.height(), 1e-3);
        // Top and left serve for bottom and right as well because the crop is centred.
        expectCropEdge(initialCropEdge(c.mode, c.photo), c.top, c.left, c.top, c.left);
    }
    expectCropEdge(initialCropEdge(5, QSizeF()), 0, 0, 0, 0);
}

TEST(KRCropGeometryTest, CropOnTheTurnedPhotoMapsBackToTheStoredPhoto)
{
    struct Case
    {
        const char *name;
        QTransform preview;
        QMarginsF shown; // left, top, right, bottom
        QRectF stored;
    };
    // Shown margins and stored rectangles are fractions. With the horizontal flip a right margin
    // of 0.75 shows the left quarter, which is the right quarter of the stored photo, x 0.75. The
    // vertical flip shows 0.5 to 0.75 down, stored as 0.25 to 0.5.
    const QList<Case> cases {
        { "unturned", QTransform(), QMarginsF(0.1, 0.2, 0.3, 0.4), QRectF(0.1, 0.2, 0.6, 0.4) },
        // A quarter turn clockwise: a right strip of 0.3 is a top strip of the stored photo.
        { "quarter turn right", QTransform().rotate(90), QMarginsF(0.7, 0, 0, 0), QRectF(0, 0, 1, 0.3) },
        { "quarter turn in radians, scaled and moved",
            QTransform::fromTranslate(40, 9) * QTransform().rotateRadians(M_PI / 2) * QTransform::fromScale(3, 3),
            QMarginsF(0.7, 0, 0, 0), QRectF(0, 0, 1, 0.3) },
        { "quarter turn left", QTransform().rotate(-90), QMarginsF(0.7, 0, 0, 0), QRectF(0, 0.7, 1, 0.3) },
        { "flipped horizontally", QTransform::fromScale(-1, 1), QMarginsF(0, 0, 0.75, 0), QRectF(0.75, 0, 0.25, 1) },
        { "flipped vertically", QTransform::fromScale(1, -1), QMarginsF(0, 0.5, 0, 0.25), QRectF(0, 0.25, 1, 0.25) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // turnAndFlip() has to come first: scale and translation of the preview mean nothing to
        // margins given as fractions.
        const QRectF area = selectedArea(adjustedCropEdge(c.shown, turnAndFlip(c.preview)));
        EXPECT_NEAR(area.x(), c.stored.x(), 1e-9);
        EXPECT_NEAR(area.y(), c.stored.y(), 1e-9);
        EXPECT_NEAR(area.width(), c.stored.width(), 1e-9);
        EXPECT_NEAR(area.height(), c.stored.height(), 1e-9);
    }
}

TEST(KRCropGeometryTest, TurnAndFlipDropsTranslationAndScale)
{
    // QTransform products apply the left factor first, so this turns, then scales, then moves.
    const QTransform preview
        = QTransform().rotate(90) * QTransform::fromScale(0.25, 0.25) * QTransform::fromTranslate(7, 8);
    EXPECT_EQ(turnAndFlip(preview), QTransform().rotate(90));
    EXPECT_EQ(turnAndFlip(QTransform::fromScale(-2, 5)), QTransform::fromScale(-1, 1));
    // A transform that collapses everything keeps the photo as it is.
    EXPECT_EQ(turnAndFlip(QTransform(0, 0, 0, 0, 3, 4)), QTransform());
    // The photo's bounding box swaps its sides after a quarter turn.
    EXPECT_EQ(turnAndFlip(preview).mapRect(QRectF(0, 0, 3000, 2000)).size(), QSizeF(2000, 3000));
}

TEST(KRCropGeometryTest, PhotoFitsTheAreaAlongItsLongerSide)
{
    const QRectF area(20, 20, 400, 300);
    // Width leads: 400 x 2000 / 3000 = 266.7, rounded to 267, and centring leaves about 16.7
    // above, so y is 37.
    EXPECT_EQ(fittedImageFrame(area, QSizeF(3000, 2000)), QRectF(20, 37, 400, 267));
    EXPECT_EQ(fittedImageFrame(area, QSizeF(2000, 3000)), QRectF(120, 20, 200, 300));
    // Wider than the area's ratio along the height first, then down again for the width.
    EXPECT_EQ(fittedImageFrame(QRectF(0, 0, 100, 300), QSizeF(2000, 3000)), QRectF(0, 75, 100, 150));
    // An empty photo gives an empty frame; where it lies is left open.
    EXPECT_EQ(fittedImageFrame(area, QSizeF()).size(), QSizeF(0, 0));
}
