/*
 * Turns binary line records into shapes in map points and paints those shapes into square tile
 * images. The constructor passes each readable file to addFile, which appends to m_shapes, and
 * renderTile walks m_shapes in that same order, so later layers cover earlier ones. The shared
 * instance is built on the first call of shared(); an atomic flag set after that lets
 * sharedIfLoaded() answer without starting a load. Rendering works on copies of the points and
 * leaves m_shapes as it is.
 */
#include "MapWorldData.h"

#include "MapGeometry.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <atomic>
#include <cmath>

namespace platform::ui {

namespace {

using MapGeometry::WorldSize;

const QString kWorldDataErrorDomain = QStringLiteral("MapWorldDataErrorDomain");
// The largest of the files is a few hundred kilobytes.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kRecordBytes = 6;
constexpr int kLineStartHeader = 1000;
// The limits, 5400 and 10800, both fit in a signed 16-bit field, so addFile can compare the values
// as read.
constexpr int kMaxArcMinutesLatitude = 90 * 60;
constexpr int kMaxArcMinutesLongitude = 180 * 60;
// Below these zoom levels the lines would bury the land.
constexpr int kBordersFromZoom = 2;
constexpr int kRiversFromZoom = 4;

// Kept in a function-local static, so the flag is initialised by whichever caller comes first,
// whatever the order of start-up.
std::atomic<bool> &sharedLoaded()
{
    static std::atomic<bool> loaded { false };
    return loaded;
}

struct WorldFile
{
    const char *name;
    MapWorldData::Layer layer;
};

// Drawn in this order: land, then what lies on it.
constexpr WorldFile kWorldFiles[] = {
    { "PCOAST.PNT", MapWorldData::Layer::Land },
    { "PISLAND.PNT", MapWorldData::Layer::Land },
    { "PGLACIER.PNT", MapWorldData::Layer::Glacier },
    { "PLAKE.PNT", MapWorldData::Layer::Lake },
    { "PLAKEISLAND.PNT", MapWorldData::Layer::LakeIsland },
    { "RIVER.PNT", MapWorldData::Layer::River },
    { "PDIFFBORDER.PNT", MapWorldData::Layer::Border },
    { "PUSA48.DIFF.PNT", MapWorldData::Layer::Border },
};

// Areas are filled by renderTile and may be closed along the map's edge by addFile; the other two
// layers stay open lines.
bool isArea(MapWorldData::Layer layer)
{
    return layer != MapWorldData::Layer::River && layer != MapWorldData::Layer::Border;
}

// Longitude 0 is a placeholder, as just the y of the result is used. A latitude of 2700 becomes
// 45.0 degrees.
double mapYForArcMinutes(int latitude)
{
    return MapGeometry::mapPointForCoordinate(QGeoCoordinate(latitude / 60.0, 0)).y;
}

// Sutherland-Hodgman against one edge: keeps what lies on the inner side.
template <typename Inside, typename Cross> QPolygonF clipEdge(const QPolygonF &in, Inside inside, Cross cross)
{
    QPolygonF out;
    if (in.isEmpty())
        return out;
    out.reserve(in.size() + 4);
    // Starting from the last point makes the closing edge, from last to first, go through the same
    // test as the others.
    QPointF previous = in.last();
    bool previousInside = inside(previous);
    for (const QPointF &point : in) {
        const bool pointInside = inside(point);
        // The crossing is computed just for ends on different sides, so the divisor in atX and atY
        // is not zero.
        if (pointInside != previousInside)
            out << cross(previous, point);
        if (pointInside)
            out << point;
        previous = point;
        previousInside = pointInside;
    }
    return out;
}

// The part of a filled outline inside the rectangle, so that the painter only ever sees
// coordinates near the tile however far the shape reaches.
QPolygonF clipPolygon(const QPolygonF &polygon, const QRectF &rect)
{
    // Interpolates along the segment: from (0, 0) to (10, 20) with x = 4 the crossing is at y = 20
    // * 4 / 10 = 8.
    auto atX = [](double x) {
        return [x](const QPointF &a, const QPointF &b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    auto atY = [](double y) {
        return [y](const QPointF &a, const QPointF &b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    // Each pass clips the result of the one before, and an empty result stays empty. A square that
    // surrounds the rectangle comes out as the rectangle's four corners, so a tile deep inland is
    // still filled.
    QPolygonF out = clipEdge(
        polygon, [&](const QPointF &p) { return p.x() >= rect.left(); }, atX(rect.left()));
    out = clipEdge(
        out, [&](const QPointF &p) { return p.x() <= rect.right(); }, atX(rect.right()));
    out = clipEdge(
        out, [&](const QPointF &p) { return p.y() >= rect.top(); }, atY(rect.top()));
    return clipEdge(
        out, [&](const QPointF &p) { return p.y() <= rect.bottom(); }, atY(rect.bottom()));
}

// The runs of a line whose segments come near the rectangle.
QList<QPolygonF> clipPolyline(const QPolygonF &line, const QRectF &rect)
{
    QList<QPolygonF> runs;
    QPolygonF run;
    for (qsizetype i = 1; i < line.size(); ++i) {
        // A level or upright segment has a box without height or width, which QRectF::intersects
        // reports as not intersecting; the small widening prevents that. Because the box is tested
        // and not the segment itself, a slanting segment that just passes a corner is kept too.
        const QRectF segment = QRectF(line[i - 1], line[i]).normalized().adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
        if (segment.intersects(rect)) {
            // A new run also needs the start of its first segment, so a run has at least two
            // points. Segments are kept whole, not cut at the rectangle.
            if (run.isEmpty())
                run << line[i - 1];
            run << line[i];
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs << run;
    return runs;
}

} // namespace

QString MapWorldData::defaultFolder()
{
    return QStringLiteral("/usr/share/marble/data/mwdbii");
}

const MapWorldData &MapWorldData::shared()
{
    // C++ runs this initialiser once, with other threads waiting for it, so the files are read and
    // the warning is given at most once.
    static const MapWorldData data = [] {
        MapWorldData loaded(defaultFolder());
        if (loaded.isEmpty())
            qWarning("The world's line data is missing from %s (install marble-qt-data): maps draw sea "
                     "wherever no online tile shows",
                qPrintable(defaultFolder()));
        return loaded;
    }();
    // Stored after the data is complete; the release pairs with the acquire in sharedIfLoaded(),
    // so a thread that sees true also finds the shapes in place.
    sharedLoaded().store(true, std::memory_order_release);
    return data;
}

const MapWorldData *MapWorldData::sharedIfLoaded()
{
    return sharedLoaded().load(std::memory_order_acquire) ? &shared() : nullptr;
}

const QColor &MapWorldData::seaColor()
{
    static const QColor color(170, 211, 223);
    return color;
}

const QColor &MapWorldData::landColor()
{
    static const QColor color(242, 239, 233);
    return color;
}

MapWorldData::MapWorldData(const QString &folder)
{
    for (const WorldFile &file : kWorldFiles) {
        QFile in(folder + QLatin1Char('/') + QLatin1String(file.name));
        // The size is checked before reading, so an oversized file is not pulled into memory.
        if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxFileBytes)
            continue;
        addFile(in.read(kMaxFileBytes), file.layer);
    }
}

// Shapes collect in a local list and move to m_shapes after the last record has passed, so a bad
// record halfway leaves the object unchanged. Empty input counts as valid and adds nothing.
bool MapWorldData::addFile(const QByteArray &bytes, Layer layer, ErrorPtr *error)
{
    if (bytes.size() % kRecordBytes != 0 || bytes.size() > kMaxFileBytes) {
        setError(error, makeError(kWorldDataErrorDomain, 1, QStringLiteral("Not a whole number of records")));
        return false;
    }
    std::vector<Shape> added;
    QPolygonF line;
    int previousLongitude = 0;
    double previousUnwrapped = 0;
    double turned = 0; // longitude travelled, unwrapped
    // Ends the current line: fewer than two points are dropped, the rest become a shape. The two
    // previous values need no reset, because the first point of a line doesn't read them.
    auto finish = [&] {
        if (line.size() >= 2) {
            Shape shape { layer, line, {} };
            // An outline that goes once round the world (the Antarctic) closes along the map's
            // edge on its own side of the equator.
            if (isArea(layer) && std::abs(turned) > 180 * 60) {
                // An ordinary closed outline ends with turned near 0, while one round the world
                // reaches about 21600. The two extra points lie half a world beyond the map, so
                // the fill covers the strip up to its edge.
                const double edge = line.first().y() > WorldSize / 2 ? WorldSize * 1.5 : -WorldSize * 0.5;
                shape.points << QPointF(line.last().x(), edge) << QPointF(line.first().x(), edge);
            }
            // Taken after the closing points are added, since renderTile skips shapes by these
            // bounds.
            shape.bounds = shape.points.boundingRect();
            added.push_back(std::move(shape));
        }
        line.clear();
        turned = 0;
    };
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    for (qsizetype offset = 0; offset < bytes.size(); offset += kRecordBytes) {
        // Reading through qFromLittleEndian works at unaligned offsets and on hosts of either byte
        // order. The values widen to int, so std::abs is also defined for -32768.
        const int header = qFromLittleEndian<qint16>(data + offset);
        const int latitude = qFromLittleEndian<qint16>(data + offset + 2);
        const int longitude = qFromLittleEndian<qint16>(data + offset + 4);
        if (header < 0 || std::abs(latitude) > kMaxArcMinutesLatitude
            || std::abs(longitude) > kMaxArcMinutesLongitude) {
            setError(error, makeError(kWorldDataErrorDomain, 2, QStringLiteral("A record out of range")));
            return false;
        }
        // A start record closes the line before it and is itself the first point of the next one.
        if (header >= kLineStartHeader)
            finish();
        else if (line.isEmpty())
            continue; // a point of no line
        // Keep the line continuous where it crosses 180°.
        double unwrapped = longitude;
        if (!line.isEmpty()) {
            // Takes the shorter way round. From 10770 to -10770 the raw step is -21540, which
            // becomes 60, so the line goes on to 10830 instead of running back across the whole
            // map.
            double step = longitude - previousLongitude;
            while (step > kMaxArcMinutesLongitude)
                step -= 2 * kMaxArcMinutesLongitude;
            while (step < -kMaxArcMinutesLongitude)
                step += 2 * kMaxArcMinutesLongitude;
            unwrapped = previousUnwrapped + step;
            turned += step;
        }
        previousLongitude = longitude;
        previousUnwrapped = unwrapped;
        // Longitude -10800 maps to 0 and 10800 to WorldSize; an unwrapped 10830 lands slightly
        // beyond the right edge.
        line << QPointF((unwrapped + kMaxArcMinutesLongitude) / (2 * kMaxArcMinutesLongitude) * WorldSize,
            mapYForArcMinutes(latitude));
    }
    // No start record follows the last line, so it is closed here.
    finish();
    m_shapes.insert(m_shapes.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    return true;
}

QImage MapWorldData::renderTile(int z, int x, int y, int pixelSize) const
{
    QImage image(pixelSize, pixelSize, QImage::Format_RGB32);
    image.fill(seaColor());
    // Zoom 30 is the highest for which 1 << z fits in an int. Other zooms yield a plain sea tile.
    if (z < 0 || z > 30 || pixelSize <= 0)
        return image;
    const double span = WorldSize / double(1 << std::min(z, 30));
    const double scale = pixelSize / span;
    // A little beyond the tile, so that strokes on its edge are drawn whole.
    const double margin = 3 / scale;
    const QRectF tile(x * span, y * span, span, span);
    const QRectF reach = tile.adjusted(-margin, -margin, margin, margin);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto toPixels = [&](const QPolygonF &polygon, double shift) {
        QPolygonF out(polygon.size());
        for (qsizetype i = 0; i < polygon.size(); ++i)
            out[i] = QPointF((polygon[i].x() + shift - tile.left()) * scale, (polygon[i].y() - tile.top()) * scale);
        return out;
    };
    const QColor glacier(250, 250, 250);
    const QPen riverPen(QColor(140, 190, 215), 1);
    QPen borderPen(QColor(170, 150, 170), 1, Qt::DashLine);
    for (const Shape &shape : m_shapes) {
        if ((shape.layer == Layer::River && z < kRiversFromZoom)
            || (shape.layer == Layer::Border && z < kBordersFromZoom))
            continue;
        // A shape running from 0.95 to 1.05 world widths shows in the rightmost tiles unshifted
        // and in the leftmost ones when moved back by a world.
        for (const double shift : { 0.0, -WorldSize, WorldSize }) {
            if (!shape.bounds.translated(shift, 0).intersects(reach))
                continue;
            QPolygonF moved = shape.points;
            moved.translate(shift, 0);
            switch (shape.layer) {
            case Layer::Land:
            case Layer::LakeIsland:
            case Layer::Glacier:
            case Layer::Lake: {
                const QPolygonF clipped = clipPolygon(moved, reach);
                // Fewer than three points enclose no area.
                if (clipped.size() < 3)
                    break;
                // Lakes take the sea's colour, and islands in them, which come later in the load
                // order, are painted as land again.
                const QColor fill = shape.layer == Layer::Lake ? seaColor()
                    : shape.layer == Layer::Glacier            ? glacier
                                                               : landColor();
                // Where a lake was cut, its outline runs along reach, three pixels outside the
                // image, so no false shore appears in the tile.
                painter.setPen(shape.layer == Layer::Lake ? QPen(seaColor().darker(110), 0.6) : Qt::NoPen);
                painter.setBrush(fill);
                painter.drawPolygon(toPixels(clipped, 0), Qt::WindingFill);
                break;
            }
            case Layer::River:
            case Layer::Border:
                painter.setPen(shape.layer == Layer::River ? riverPen : borderPen);
                painter.setBrush(Qt::NoBrush);
                // Points are already shifted here, hence the 0 passed to toPixels.
                for (const QPolygonF &run : clipPolyline(moved, reach))
                    painter.drawPolyline(toPixels(run, 0));
                break;
            }
        }
    }
    return image;
}

} // namespace platform::ui
