#pragma once

#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <array>

// The arithmetic of the crop view and the photo crop screens, free of widgets.
// A crop edge is a QMarginsF of fractions: left and right of the image rectangle's width, top and
// bottom of its height; zero margins are the whole image rectangle.
namespace KRCropGeometry {

// The marker positions around the crop rectangle, clockwise from the top-left corner.
enum Position { TopLeft = 0, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left, PositionCount };

bool isCorner(Position position);

// Whole points, halves away from zero, in single precision.
double roundPoint(double value);

// The crop rectangle in the view, each value rounded to whole points.
QRectF croppedRect(const QRectF &imageRect, const QMarginsF &cropEdge);
// The crop edge that the extreme marker centres span.
QMarginsF cropEdgeForCenters(const QRectF &imageRect, const QList<QPointF> &centers);

// A marker drag: the whole-point part of the translation moves the centre, limited to the area (when
// it has a size); the rest is kept, except on an axis that was limited.
struct MarkerStep
{
    QPointF center;
    QPointF remainder;
};
MarkerStep markerStep(const QPointF &center, const QPointF &translation, const QRectF &restrictedArea);

// The correction that keeps the aspect ratio after a corner moved by step, the opposite corner fixed.
// cropped is the crop rectangle before the step, markerCenter the corner after it.
QPointF symmetricOffset(Position corner, const QPointF &step, const QPointF &markerCenter, const QRectF &cropped,
    const QRectF &imageRect, double aspectRatio);

// Marker centres and frame sizes; a marker that does not exist has size 0.
struct MarkerFrames
{
    std::array<QPointF, PositionCount> centers {};
    std::array<QSizeF, PositionCount> sizes {};
    double width(Position p) const { return sizes[p].width(); }
    double height(Position p) const { return sizes[p].height(); }
    double x(Position p) const { return centers[p].x(); }
    double y(Position p) const { return centers[p].y(); }
};
// Opposite sides stay more than one corner marker plus one edge marker apart.
bool isCenterValid(Position marker, const QPointF &target, const MarkerFrames &frames);

// The translation of a rectangle drag, shortened so that no centre leaves the image rectangle.
QPointF limitedTranslation(const QPointF &translation, const QList<QPointF> &centers, const QRectF &imageRect);

// Photo crop.
// Mode 0 free, 1 square, 3 3.5x5, 4 4x6, 5 5x7.
bool isAspectLocked(int cropMode);
double aspectRatio(int cropMode);
// The starting crop size on a photo whose turned bounding box is boundingSize.
QSizeF initialCropSize(int cropMode, const QSizeF &boundingSize);
QMarginsF initialCropEdge(int cropMode, const QSizeF &boundingSize);
// The turn and flip of a preview transform, without its translation and scale.
QTransform turnAndFlip(const QTransform &previewTransform);
// A crop edge on the turned photo, as a crop edge of the stored photo.
QMarginsF adjustedCropEdge(const QMarginsF &cropEdge, const QTransform &imageTransform);
// The unit rectangle a crop edge selects.
QRectF selectedArea(const QMarginsF &cropEdge);
// The photo's frame in the area: fitted along its longer side, then down again on overflow, centred.
QRectF fittedImageFrame(const QRectF &area, const QSizeF &boundingSize);

} // namespace KRCropGeometry
