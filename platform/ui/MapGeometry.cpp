/*
 * Converts between coordinates in degrees, points of the square Web-Mercator map and distances in
 * metres. Longitude maps linearly to x, while latitude goes through the pair mapYForLatitude and
 * latitudeForMapY, which undo each other within the map's edges. Regions and rectangles are built
 * on these conversions, and y grows southwards, so the north edge of a region is the smaller y.
 * The functions keep no state.
 */
#include "MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui::MapGeometry {

namespace {

double mapYForLatitude(double latitude)
{
    // At the poles the logarithm runs to infinity, so latitudes are held to the map's edges first.
    // The edge at 85.05° then gives y = 0, and the equator, where the logarithm is 0, gives half
    // of WorldSize.
    const double clamped = std::clamp(latitude, -MaxLatitude, MaxLatitude);
    const double phi = clamped * std::numbers::pi / 180;
    return (1 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / std::numbers::pi) / 2 * WorldSize;
}

double latitudeForMapY(double y)
{
    // The inverse projection: y = 0 gives n = pi and so about 85.05°, half of WorldSize gives n =
    // 0 and the equator. There is no clamping; a y outside the world yields a latitude beyond the
    // edge but short of the pole.
    const double n = std::numbers::pi * (1 - 2 * y / WorldSize);
    return std::atan(std::sinh(n)) * 180 / std::numbers::pi;
}

// Metres of one degree along a meridian (and along the equator) of the projected sphere.
constexpr double MetersPerDegree = 2 * std::numbers::pi * EarthRadius / 360;

} // namespace

MapRect worldRect()
{
    return { { 0, 0 }, { WorldSize, WorldSize } };
}

bool isValidCoordinate(const QGeoCoordinate &coordinate)
{
    const double lat = coordinate.latitude(), lon = coordinate.longitude();
    // The poles count as valid even though they lie outside the map; the projection moves them to
    // its edge.
    return std::isfinite(lat) && std::isfinite(lon) && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

MapPoint mapPointForCoordinate(const QGeoCoordinate &coordinate)
{
    return { (coordinate.longitude() + 180) / 360 * WorldSize, mapYForLatitude(coordinate.latitude()) };
}

QGeoCoordinate coordinateForMapPoint(const MapPoint &point)
{
    return QGeoCoordinate(latitudeForMapY(point.y), point.x / WorldSize * 360 - 180);
}

double metersPerMapPointAtLatitude(double latitude)
{
    const double clamped = std::clamp(latitude, -MaxLatitude, MaxLatitude);
    // The projection stretches the map by 1 / cosine, so a point covers less ground away from the
    // equator: about 0.149 m at 0° and half of that at 60°.
    return 2 * std::numbers::pi * EarthRadius * std::cos(clamped * std::numbers::pi / 180) / WorldSize;
}

CoordinateRegion regionMakeWithDistance(const QGeoCoordinate &center, double latitudeMeters, double longitudeMeters)
{
    // Degrees of longitude get shorter towards the poles: at 60° the cosine is 0.5, so the
    // distance that spans 1° of latitude spans 2° of longitude. The clamp keeps the divisor well
    // above 0 at the poles.
    const double cosine = std::cos(std::clamp(center.latitude(), -MaxLatitude, MaxLatitude) * std::numbers::pi / 180);
    return { center, { latitudeMeters / MetersPerDegree, longitudeMeters / (MetersPerDegree * cosine) } };
}

CoordinateRegion regionForMapRect(const MapRect &rect)
{
    // The centre is the middle in map points, not the mean of the two latitudes: for the northern
    // half of the world it lies near 66.5°, not 42.5°.
    const QGeoCoordinate center = coordinateForMapPoint(rect.center());
    const double north = latitudeForMapY(rect.minY());
    const double south = latitudeForMapY(rect.maxY());
    return { center, { north - south, rect.size.width / WorldSize * 360 } };
}

MapRect mapRectForRegion(const CoordinateRegion &region)
{
    const double north = region.center.latitude() + region.span.latitudeDelta / 2;
    const double south = region.center.latitude() - region.span.latitudeDelta / 2;
    const double west = region.center.longitude() - region.span.longitudeDelta / 2;
    const double top = mapYForLatitude(north), bottom = mapYForLatitude(south);
    // Not wrapped at 180°: a region reaching west of it gets a negative x.
    const double left = (west + 180) / 360 * WorldSize;
    return { { left, top }, { region.span.longitudeDelta / 360 * WorldSize, bottom - top } };
}

MapRect boundingMapRect(const std::vector<MapPoint> &points)
{
    if (points.empty())
        return {};
    // Starting from the first point rather than from 0 keeps the origin out of the result; a
    // single point gives a rectangle of zero size there.
    double minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const MapPoint &p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { { minX, minY }, { maxX - minX, maxY - minY } };
}

MapRect insetMapRect(const MapRect &rect, double dx, double dy)
{
    // An inset of more than half the extent ends at size 0 instead of a negative one: width 10
    // with dx 6 gives 0.
    return { { rect.origin.x + dx, rect.origin.y + dy },
        { std::max(0.0, rect.size.width - 2 * dx), std::max(0.0, rect.size.height - 2 * dy) } };
}

MapRect fitMapRectToAspect(const MapRect &rect, double aspect)
{
    // Written as a negation so that NaN is turned away too.
    if (!(aspect > 0) || !std::isfinite(aspect))
        return rect;
    double width = rect.size.width, height = rect.size.height;
    if (width <= 0 && height <= 0)
        return rect;
    // Grows one side and leaves the other: for an aspect of 2, 100 x 100 becomes 200 x 100 and 300
    // x 100 becomes 300 x 150. A rectangle with one side of 0 gets that side from the other.
    if (width < height * aspect)
        width = height * aspect;
    else
        height = width / aspect;
    const MapPoint c = rect.center();
    return { { c.x - width / 2, c.y - height / 2 }, { width, height } };
}

} // namespace platform::ui::MapGeometry
