#pragma once

#include "platform/Error.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPolygonF>

#include <memory>
#include <vector>

namespace platform::ui {

// The world as line data in map points: coastlines, islands, glaciers, lakes, rivers and borders
// of the Micro World Data Bank II files, drawn tile by tile in the map's projection.
class MapWorldData
{
public:
    enum class Layer { Land, Glacier, Lake, LakeIsland, River, Border };

    struct Shape
    {
        Layer layer = Layer::Land;
        // Map points; longitudes are kept continuous across 180°, so a shape may reach past
        // either edge of the world and is drawn once more a world to the side.
        QPolygonF points;
        QRectF bounds;
    };

    // Where the data files are installed.
    static QString defaultFolder();
    // Loaded from the default folder on first use; empty (no shapes) when nothing can be read.
    static const MapWorldData &shared();
    // The shared data when it is already loaded, else null (never waits).
    static const MapWorldData *sharedIfLoaded();

    // Reads the files of the folder that are there; a missing or unreadable file leaves its
    // layer out.
    explicit MapWorldData(const QString &folder);
    MapWorldData() = default;

    // Adds the shapes of one file's bytes: records of three little-endian 16-bit numbers
    // (header, latitude and longitude in arc minutes), a header of 1000 or more starting a new
    // line. False (with the reason, nothing added) for bytes that are not such a file.
    bool addFile(const QByteArray &bytes, Layer layer, ErrorPtr *error = nullptr);

    const std::vector<Shape> &shapes() const { return m_shapes; }
    bool isEmpty() const { return m_shapes.empty(); }

    // The square tile (z, x, y) of the usual web map scheme, pixelSize pixels across.
    QImage renderTile(int z, int x, int y, int pixelSize) const;

    static const QColor &seaColor();
    static const QColor &landColor();

private:
    std::vector<Shape> m_shapes;
};

} // namespace platform::ui
