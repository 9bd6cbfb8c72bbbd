#pragma once

#include "MapGeometry.h"
#include "View.h"

#include "platform/GeoLocation.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <map>
#include <memory>

namespace platform::ui {

class MapTileLoader;
class MapUserLocationTracker;
class MapView;
class MapWorldData;

// A drawn tile of the world's line data.
struct MapVectorTileKey
{
    int z = 0;
    int x = 0;
    int y = 0;
    int pixelSize = 0;
};

// Something placed on the map at a coordinate.
class MapAnnotation
{
public:
    virtual ~MapAnnotation() = default;
    virtual QGeoCoordinate coordinate() const = 0;
    virtual QString title() const { return QString(); }
    virtual QString subtitle() const { return QString(); }
};
using MapAnnotationPtr = std::shared_ptr<MapAnnotation>;

// The user's position as the map shows it; its owner feeds it the positions it learns.
class MapUserLocation : public MapAnnotation
{
public:
    QGeoCoordinate coordinate() const override;
    QString title() const override;
    LocationPtr location() const { return m_location; }
    void setLocation(const LocationPtr &location) { m_location = location; }

private:
    LocationPtr m_location;
};

// The view that shows one annotation: by default a pin whose point is at the coordinate.
class MapAnnotationView : public View
{
    Q_OBJECT

public:
    MapAnnotationView(const MapAnnotationPtr &annotation, const QString &reuseIdentifier);

    MapAnnotationPtr annotation() const { return m_annotation; }
    virtual void setAnnotation(const MapAnnotationPtr &annotation);
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // A disabled view takes no touches and cannot be selected.
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);
    // Where the view's centre lies from the annotation's point.
    QPointF centerOffset() const { return m_centerOffset; }
    void setCenterOffset(const QPointF &offset);
    // The map the view is on, if any.
    MapView *mapView() const;
    virtual void prepareForReuse();

    void drawRect(QPainter &painter, const QRectF &rect) override;
    View *hitTest(const QPointF &point) override;
    void touchesEnded(const Touch &touch) override;

private:
    MapAnnotationPtr m_annotation;
    QString m_reuseIdentifier;
    QPointF m_centerOffset;
    bool m_enabled = true;
    bool m_selected = false;
};

// The map's own view of the user's position: a blue dot.
class MapUserLocationView : public MapAnnotationView
{
    Q_OBJECT

public:
    explicit MapUserLocationView(const MapAnnotationPtr &annotation);
    void drawRect(QPainter &painter, const QRectF &rect) override;
};

class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation; null leaves it to the map (a pin, or the user's dot).
    virtual MapAnnotationView *viewForAnnotation(MapView *, const MapAnnotationPtr &) { return nullptr; }
    virtual void didAddAnnotationViews(MapView *, const QList<MapAnnotationView *> &) { }
    virtual void regionWillChangeAnimated(MapView *, bool) { }
    virtual void regionDidChangeAnimated(MapView *, bool) { }
    virtual void didSelectAnnotationView(MapView *, MapAnnotationView *) { }
    virtual void didDeselectAnnotationView(MapView *, MapAnnotationView *) { }
};

// A map in the web map projection: the raster tiles of the tile loader where it has them, the
// world drawn from its line data (coastlines, lakes, rivers, borders) for every other tile,
// with the annotations' views placed at their coordinates and, when asked, the user's position.
// Over everything, pins and callouts included: the tiles' attribution in the bottom right
// corner while raster tiles show, and a note when the line data is missing. One finger pans,
// two pinch. The visible map rectangle always has the view's aspect: whatever is set is grown
// to it.
class MapView : public View
{
    Q_OBJECT

public:
    static constexpr double AnimationDuration = 0.3;

    explicit MapView(const QRectF &frame = QRectF());
    ~MapView() override;

    MapViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MapViewDelegate *delegate) { m_delegate = delegate; }

    bool showsUserLocation() const { return m_showsUserLocation; }
    // While shown, the map follows the device's position itself, every fix however coarse.
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<MapUserLocation> &userLocation() const { return m_userLocation; }
    // Places the user's dot at a new position (null: unknown, no dot).
    void setUserLocation(const LocationPtr &location);

    MapRect visibleMapRect() const { return m_visibleMapRect; }
    void setVisibleMapRect(const MapRect &rect, bool animated);
    CoordinateRegion region() const { return MapGeometry::regionForMapRect(m_visibleMapRect); }
    void setRegion(const CoordinateRegion &region, bool animated);
    // Where annotation views show, in this view's coordinates.
    QRectF annotationVisibleRect() const { return bounds(); }

    // The annotations, with the user location while it is shown and known.
    QList<MapAnnotationPtr> annotations() const;
    void addAnnotation(const MapAnnotationPtr &annotation);
    void addAnnotations(const QList<MapAnnotationPtr> &annotations);
    void removeAnnotation(const MapAnnotationPtr &annotation);
    void removeAnnotations(const QList<MapAnnotationPtr> &annotations);
    // Null for an annotation not on the map.
    MapAnnotationView *viewForAnnotation(const MapAnnotationPtr &annotation) const;
    // A view given up by a removed annotation, kept for reuse; null when none is kept.
    MapAnnotationView *dequeueReusableAnnotationViewWithIdentifier(const QString &identifier);

    QList<MapAnnotationPtr> selectedAnnotations() const;
    void selectAnnotation(const MapAnnotationPtr &annotation, bool animated);
    void deselectAnnotation(const MapAnnotationPtr &annotation, bool animated);

    // Where raster tiles come from; by default the shared loader (none while tiles are off).
    void setTileLoader(MapTileLoader *loader);
    MapTileLoader *tileLoader() const;
    // The tile zoom level drawn now.
    int tileZoomLevel() const;
    // The world drawn where no raster tile is; null: the installed line data.
    void setWorldData(const MapWorldData *data);
    const MapWorldData &worldData() const;
    // The attribution line as last drawn; empty when none was (no raster tile showed).
    QString shownAttribution() const { return m_rasterShown ? m_attribution : QString(); }
    // Whether the note that the world's line data is missing was last drawn.
    bool showsWorldDataMissingNote() const { return m_worldMissingShown; }

    QPointF convertCoordinateToPoint(const QGeoCoordinate &coordinate, const View *toView) const;
    QGeoCoordinate convertPointToCoordinate(const QPointF &point, const View *fromView) const;

    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;
    void didAddSubview(View *view) override;

private:
    friend class MapOverlayView;
    struct Entry
    {
        MapAnnotationPtr annotation;
        QPointer<MapAnnotationView> view;
    };

    QPointF pointForMapPoint(const MapPoint &point, const MapRect &rect) const;
    MapRect fitted(const MapRect &rect) const;
    void placeAnnotationView(MapAnnotationView *view) const;
    void placeAnnotationViews();
    MapAnnotationView *makeView(const MapAnnotationPtr &annotation);
    void addEntries(const QList<MapAnnotationPtr> &annotations);
    void removeEntry(qsizetype index);
    qsizetype indexOf(const MapAnnotation *annotation) const;
    void updateUserLocationEntry();
    // Moves the map so that what was under `from` lies under `to`, zoomed in by the factor.
    void moveMap(const QPointF &from, const QPointF &to, double zoom);
    void endTouch(const Touch &touch, bool cancelled);
    void drawTiles(QPainter &painter, const MapRect &rect);
    // The world to draw now: null while the shared data is still being read.
    const MapWorldData *drawableWorldData() const;
    void readWorldInBackground(const QList<MapVectorTileKey> &tiles);
    // Drawn over the annotations by the overlay, after them.
    void drawOverlay(QPainter &painter);

    MapViewDelegate *m_delegate = nullptr;
    bool m_showsUserLocation = false;
    std::unique_ptr<MapUserLocationTracker> m_userLocationTracker;
    std::shared_ptr<MapUserLocation> m_userLocation = std::make_shared<MapUserLocation>();
    MapRect m_visibleMapRect = MapGeometry::worldRect();
    // What is drawn: follows the visible rectangle through its animation.
    MapRect m_drawnMapRect = MapGeometry::worldRect();
    QList<Entry> m_entries;
    MapAnnotationPtr m_selected;
    QHash<QString, QList<QPointer<MapAnnotationView>>> m_reusable;
    int m_animationGeneration = 0;
    QPointer<MapTileLoader> m_tileLoader;
    bool m_tileLoaderSet = false;
    QPointer<MapTileLoader> m_connectedLoader;
    const MapWorldData *m_worldData = nullptr;
    bool m_worldDataAsked = false;
    // The topmost subview, which draws the attribution and the note.
    View *m_overlay = nullptr;
    // What the last drawing showed, for the overlay drawn after it.
    bool m_rasterShown = false;
    bool m_worldMissingShown = false;
    QString m_attribution;
    // Fingers on the map, in its coordinates; a gesture has begun once they moved.
    std::map<int, QPointF> m_fingers;
    QPointF m_touchStart;
    bool m_gesturing = false;
};

} // namespace platform::ui
