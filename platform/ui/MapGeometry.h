#pragma once

#include <QtPositioning/QGeoCoordinate>

#include <vector>

namespace platform::ui {

// A point of the flat Web-Mercator world map: x grows east from 180° W, y grows south from the
// northern edge (about 85.05° N). The world is WorldSize points wide and high.
struct MapPoint
{
    double x = 0;
    double y = 0;
    friend bool operator==(const MapPoint &, const MapPoint &) = default;
};

struct MapSize
{
    double width = 0;
    double height = 0;
    friend bool operator==(const MapSize &, const MapSize &) = default;
};

struct MapRect
{
    MapPoint origin;
    MapSize size;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    MapPoint center() const { return { origin.x + size.width / 2, origin.y + size.height / 2 }; }
    bool isNull() const { return size.width <= 0 && size.height <= 0; }
    friend bool operator==(const MapRect &, const MapRect &) = default;
};

struct CoordinateSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion
{
    QGeoCoordinate center;
    CoordinateSpan span;
};

// The pure maths of the map: projections and conversions between regions and map rectangles.
namespace MapGeometry {

constexpr double WorldSize = 268435456.0; // 2^28
// The latitude of the map's northern edge (the southern one is its negative).
constexpr double MaxLatitude = 85.05112877980659;
// The radius of the sphere the map projects.
constexpr double EarthRadius = 6378137.0;

MapRect worldRect();
// Latitude and longitude inside their ranges (the map's own clamping aside).
bool isValidCoordinate(const QGeoCoordinate &coordinate);
// Latitudes beyond the map's edges land on them.
MapPoint mapPointForCoordinate(const QGeoCoordinate &coordinate);
QGeoCoordinate coordinateForMapPoint(const MapPoint &point);
// Metres on the ground that one map point covers at the latitude.
double metersPerMapPointAtLatitude(double latitude);
// A region of the given extent (metres north-south and east-west) around the centre.
CoordinateRegion regionMakeWithDistance(const QGeoCoordinate &center, double latitudeMeters, double longitudeMeters);
CoordinateRegion regionForMapRect(const MapRect &rect);
MapRect mapRectForRegion(const CoordinateRegion &region);
// The smallest rectangle holding every point; null for none.
MapRect boundingMapRect(const std::vector<MapPoint> &points);
// Positive insets shrink, negative ones grow.
MapRect insetMapRect(const MapRect &rect, double dx, double dy);
// The rectangle grown about its centre to the aspect (width / height) of a view, so that all of
// it stays visible.
MapRect fitMapRectToAspect(const MapRect &rect, double aspect);

} // namespace MapGeometry

} // namespace platform::ui
