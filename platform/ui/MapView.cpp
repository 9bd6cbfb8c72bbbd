/*
 * Shows a world map that can be panned and pinched, with annotation views laid over it. Two
 * rectangles hold its place: m_visibleMapRect is where the map is set to be and serves annotation
 * placement and coordinate conversion, while m_drawnMapRect is what the tiles are painted from and
 * trails behind it during an animation. Painting goes from drawRect to drawTiles, which leaves
 * flags in members for the overlay's drawOverlay to read afterwards. Annotations, the user's dot
 * included, share one entry list changed through addEntries and removeEntry, and removed views
 * with an identifier wait in a pool. Touches are kept by finger, and become calls of moveMap or a
 * tap that clears the selection.
 */
#include "MapView.h"

#include "Animation.h"
#include "Font.h"
#include "MapTileLoader.h"
#include "MapWorldData.h"
#include "Touch.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/RunLoop.h"

#include <QtCore/QCache>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <bit>
#include <cmath>

namespace platform::ui {

namespace {

constexpr QSizeF PinSize(22, 36);
constexpr QSizeF UserDotSize(22, 22);
// Views given up by removed annotations, kept per identifier.
constexpr int MaxReusableViews = 32;

constexpr double MapTilePoints = 256;
constexpr int MapMaxTileZoom = 19;
// A finger moves this far before the map follows it, so that a tap stays a tap.
constexpr qreal MapPanSlop = 6;
// Beyond this many tiles across the drawing is cut short (a map far wider than the screen).
constexpr int MapMaxTilesDrawn = 400;

// The height kept free for the attribution line below the map's notes.
constexpr qreal MapAttributionRoom = 16;

// The drawn world tiles, shared by all maps, up to this many kilobytes.
constexpr int MapVectorTileCacheKilobytes = 64 * 1024;
// The tiles in view drawn ahead, in the background, while the world is read: no more than this.
constexpr int MapVectorTilesDrawnAhead = 64;

// The address of the world is part of the key, so that maps with different world data can share
// one cache without getting each other's tiles. The pixel size is in it too: the same tile drawn
// at 256 and at 512 pixels makes two entries.
QString mapVectorTileCacheKey(const MapWorldData &world, const MapVectorTileKey &tile)
{
    return QStringLiteral("%1/%2/%3@%4:%5")
        .arg(tile.z)
        .arg(tile.x)
        .arg(tile.y)
        .arg(tile.pixelSize)
        .arg(quintptr(&world), 0, 16);
}

// Main thread only.
QCache<QString, QImage> &mapVectorTileCache()
{
    // The limit and the cost given with each insertion are both in kilobytes; changing the unit of
    // one means changing the other.
    static QCache<QString, QImage> cache(MapVectorTileCacheKilobytes);
    return cache;
}

void cacheMapVectorTile(const QString &key, const QImage &image)
{
    // The cache owns the new QImage, which shares its pixels with the one passed in. A 512 by 512
    // tile of four bytes a pixel costs 1024, so 64 of them fill the cache. The lower bound of 1
    // makes an image under a kilobyte count as well, where the division would give 0.
    mapVectorTileCache().insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

QImage mapVectorTile(const MapWorldData &world, const MapVectorTileKey &tile)
{
    const QString key = mapVectorTileCacheKey(world, tile);
    // The pointer belongs to the cache and may die with the next insertion, so the image is handed
    // out as a value. Looking it up also marks it as recently used, which keeps tiles in view from
    // being the first to go.
    if (const QImage *image = mapVectorTileCache().object(key))
        return *image;
    QImage image = world.renderTile(tile.z, tile.x, tile.y, tile.pixelSize);
    cacheMapVectorTile(key, image);
    return image;
}

// Mixes origin and size linearly: at t = 0.25 a width going from 1000 to 200 is 800. Two
// rectangles of one aspect give a mix of that same aspect, so the tiles are not stretched on the
// way.
MapRect interpolatedRect(const MapRect &from, const MapRect &to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return { { mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y) },
        { mix(from.size.width, to.size.width), mix(from.size.height, to.size.height) } };
}

} // namespace

// The device's position for a map that shows the user: each fix moves the dot.
class MapUserLocationTracker : private LocationManagerDelegate
{
public:
    explicit MapUserLocationTracker(MapView *map)
        : m_map(map)
    {
        m_locations.setDelegate(this);
        m_locations.startUpdatingLocation();
    }
    // The delegate is cleared before the location manager member is destroyed, so that no fix is
    // delivered to a tracker that is half gone.
    ~MapUserLocationTracker() override { m_locations.setDelegate(nullptr); }

private:
    void locationManagerDidUpdateToLocation(
        LocationManager *, const LocationPtr &location, const LocationPtr &) override
    {
        // A fix with a negative accuracy is dropped and the dot stays where the last accepted fix
        // put it. An accuracy of 0 passes.
        if (location && location->horizontalAccuracy >= 0)
            m_map->setUserLocation(location);
    }

    // Not owned. The map holds this tracker and resets it first in its destructor, so the pointer
    // outlives every use here.
    MapView *m_map;
    LocationManager m_locations;
};

// Drawn after the annotation views, above them all; takes no touches.
class MapOverlayView : public View
{
public:
    explicit MapOverlayView(MapView *map)
        : View(map->bounds())
        , m_map(map)
    {
        setBackgroundColor(QColor());
        setOpaque(false);
        // Touches are kept out at several levels: the view's own interaction flag, Qt's mouse
        // delivery and hitTest below. The overlay covers the whole map, so taking even one of them
        // would block the pins and the panning underneath.
        setUserInteractionEnabled(false);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void drawRect(QPainter &painter, const QRectF &) override { m_map->drawOverlay(painter); }
    View *hitTest(const QPointF &) override { return nullptr; }

private:
    MapView *m_map;
};

// Annotations.

QGeoCoordinate MapUserLocation::coordinate() const
{
    // Without a location this is a default QGeoCoordinate, which is invalid;
    // updateUserLocationEntry tests for that to decide whether there is a dot.
    return m_location ? m_location->coordinate : QGeoCoordinate();
}

QString MapUserLocation::title() const
{
    return QStringLiteral("Current Location");
}

// The offset of half the height upwards, (0, -18) for a pin of 22 by 36, puts the bottom middle of
// the frame on the coordinate instead of its centre. A subclass of another size or shape has to
// set its own offset.
MapAnnotationView::MapAnnotationView(const MapAnnotationPtr &annotation, const QString &reuseIdentifier)
    : View(QRectF(QPointF(), PinSize))
    , m_annotation(annotation)
    , m_reuseIdentifier(reuseIdentifier)
    , m_centerOffset(0, -PinSize.height() / 2)
{
    setBackgroundColor(QColor());
    setOpaque(false);
}

void MapAnnotationView::setAnnotation(const MapAnnotationPtr &annotation)
{
    m_annotation = annotation;
}

void MapAnnotationView::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

// Changes the look of this view alone. The map's selection is kept in MapView, so a pin is
// selected through selectAnnotation, which calls this and tells the delegate.
void MapAnnotationView::setSelected(bool selected, bool)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay();
}

void MapAnnotationView::setCenterOffset(const QPointF &offset)
{
    m_centerOffset = offset;
    // The map places its views from their offsets during layout, so a new offset shows after the
    // next one. A view not yet on a map has nothing to notify and is placed when it is added.
    if (MapView *map = mapView())
        map->setNeedsLayout();
}

MapView *MapAnnotationView::mapView() const
{
    // Looks at the direct superview alone: the result is null for a view that is off the map, in
    // the reuse pool or nested inside another view.
    return qobject_cast<MapView *>(superview());
}

void MapAnnotationView::prepareForReuse()
{
    // Resets selection and enabling, nothing else. The annotation, frame and centre offset of the
    // former use stay until someone sets them; addEntries sets the annotation and the position.
    m_selected = false;
    m_enabled = true;
}

void MapAnnotationView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = bounds();
    // In a box of 22 by 36 the head is 18 across, from y = 2 to y = 20, and the tip lies at (11,
    // 35). The needle starts at y = 18, inside the head, and is drawn first so that the head
    // covers its upper end.
    const qreal head = box.width() - 4;
    const QPointF tip(box.center().x(), box.bottom() - 1);
    painter.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(tip.x(), box.top() + head), tip);
    // The gradient's centre is shifted up and to the left of the head's middle, which gives the
    // ball its highlight.
    QRadialGradient gradient(QPointF(box.center().x() - head / 6, box.top() + 2 + head / 3), head / 1.6);
    const QColor color = m_selected ? QColor(220, 60, 40) : QColor(200, 30, 30);
    gradient.setColorAt(0, color.lighter(160));
    gradient.setColorAt(1, color);
    painter.setPen(QPen(color.darker(140), 1));
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(box.center().x() - head / 2, box.top() + 2, head, head));
}

View *MapAnnotationView::hitTest(const QPointF &point)
{
    // Returning null lets the touch go on to whatever lies below a disabled view, so the map can
    // still be panned from there.
    return m_enabled ? View::hitTest(point) : nullptr;
}

void MapAnnotationView::touchesEnded(const Touch &touch)
{
    // The finger has to lift inside the view; sliding off before letting go selects nothing.
    if (MapView *map = mapView(); map && m_enabled && bounds().contains(touch.locationInView(this)))
        map->selectAnnotation(m_annotation, true);
}

MapUserLocationView::MapUserLocationView(const MapAnnotationPtr &annotation)
    : MapAnnotationView(annotation, QString())
{
    // The base constructor has set the pin's size and its upward offset. Both are replaced, since
    // the dot's middle marks the position.
    setFrame(QRectF(QPointF(), UserDotSize));
    setCenterOffset(QPointF());
}

void MapUserLocationView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // From 22 points the white disc keeps 18 and the blue one inside it 12, which leaves a white
    // ring 3 points wide.
    const QRectF box = bounds().adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(box);
    painter.setBrush(QColor(0, 122, 255));
    painter.drawEllipse(box.adjusted(3, 3, -3, -3));
}

// The map.

MapView::MapView(const QRectF &frame)
    : View(frame)
{
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
    setBackgroundColor(MapWorldData::seaColor());
    // With an empty frame fitted returns the world unchanged, and the first setFrame with a real
    // size brings it to the view's aspect.
    m_visibleMapRect = m_drawnMapRect = fitted(MapGeometry::worldRect());
    // The member is set before the overlay is added, because didAddSubview compares the new view
    // with it to tell the overlay from the others.
    m_overlay = new MapOverlayView(this);
    addSubview(m_overlay);
}

MapView::~MapView()
{
    // The tracker goes first: it holds a plain pointer to this map and would otherwise report a
    // fix to a map being torn down.
    m_userLocationTracker.reset();
    // Pooled views have left the view tree, so no superview deletes them. An entry whose view died
    // earlier is null, and deleting null does nothing.
    for (const auto &views : std::as_const(m_reusable)) {
        for (const auto &view : views)
            delete view.data();
    }
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    // The flag is set before the entry is updated, since updateUserLocationEntry reads it. The
    // last position is kept when the dot is switched off, so switching it on again shows the dot
    // there until a new fix arrives.
    m_showsUserLocation = shows;
    if (shows)
        m_userLocationTracker = std::make_unique<MapUserLocationTracker>(this);
    else
        m_userLocationTracker.reset();
    updateUserLocationEntry();
}

void MapView::setUserLocation(const LocationPtr &location)
{
    m_userLocation->setLocation(location);
    updateUserLocationEntry();
}

// Brings the entry list in line with the flag and the position. The dot's entry is removed when it
// should not show, moved when it is already there, and added otherwise. Calling it again without a
// change is harmless.
void MapView::updateUserLocationEntry()
{
    const qsizetype index = indexOf(m_userLocation.get());
    const bool shown = m_showsUserLocation && MapGeometry::isValidCoordinate(m_userLocation->coordinate());
    if (!shown) {
        if (index >= 0)
            removeEntry(index);
        return;
    }
    if (index >= 0) {
        if (m_entries[index].view)
            placeAnnotationView(m_entries[index].view);
        return;
    }
    // Goes straight to addEntries, because addAnnotations refuses the user location.
    addEntries({ m_userLocation });
}

MapRect MapView::fitted(const MapRect &rect) const
{
    const QSizeF size = bounds().size();
    // A view without an area has no aspect, and the division below would be by zero.
    if (size.width() <= 0 || size.height() <= 0)
        return rect;
    MapRect fit = MapGeometry::fitMapRectToAspect(rect, size.width() / size.height());
    // Closer than one map point to a screen point there is nothing more to see: a rectangle of
    // one point (or none across) opens to that.
    if (fit.size.width < size.width()) {
        const MapPoint c = fit.center();
        // Opens around the same centre: in a view of 400 by 300, a rectangle fitted to 100 by 75
        // becomes 400 by 300. The result keeps the view's aspect.
        fit = { { c.x - size.width() / 2, c.y - size.height() / 2 }, { size.width(), size.height() } };
    }
    return fit;
}

// The order of steps matters to the delegate: it hears of the coming change while the old
// rectangle is still in place, and of its end once drawn and visible rectangles agree again.
void MapView::setVisibleMapRect(const MapRect &rect, bool animated)
{
    const MapRect target = fitted(rect);
    if (m_delegate)
        m_delegate->regionWillChangeAnimated(this, animated);
    // Starts from what is on screen, not from the former goal, so that a change made in the middle
    // of an animation goes on from there without a jump.
    const MapRect from = m_drawnMapRect;
    m_visibleMapRect = target;
    // Each change takes a new number, and callbacks that carry an older one do nothing. An
    // unanimated change thereby stops a running animation as well.
    const int generation = ++m_animationGeneration;
    QPointer<MapView> guard(this);
    if (!animated) {
        m_drawnMapRect = target;
        Animation::performWithoutAnimation([this] { placeAnnotationViews(); });
        update();
        if (m_delegate)
            m_delegate->regionDidChangeAnimated(this, false);
        return;
    }
    // The visible rectangle already holds the target, so this places the views at their final
    // frames and leaves the way there to the animation. The tiles have no frame to animate and are
    // redrawn step by step below.
    Animation::animate(AnimationDuration, [this] { placeAnnotationViews(); });
    Animation::animateProgress(
        AnimationDuration,
        [guard, from, target, generation](qreal t) {
            if (!guard || guard->m_animationGeneration != generation)
                return;
            guard->m_drawnMapRect = interpolatedRect(from, target, t);
            guard->update();
        },
        [guard, generation](bool) {
            if (!guard || guard->m_animationGeneration != generation)
                return;
            // Takes the visible rectangle rather than the captured target: setFrame may have
            // fitted it to a new shape while the animation ran.
            guard->m_drawnMapRect = guard->m_visibleMapRect;
            guard->update();
            if (guard->m_delegate)
                guard->m_delegate->regionDidChangeAnimated(guard, true);
        });
}

void MapView::setRegion(const CoordinateRegion &region, bool animated)
{
    setVisibleMapRect(MapGeometry::mapRectForRegion(region), animated);
}

QList<MapAnnotationPtr> MapView::annotations() const
{
    QList<MapAnnotationPtr> list;
    list.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        list << entry.annotation;
    return list;
}

// Compares by identity, not by coordinate or title: two annotations at one place are two entries.
// Gives -1 when there is no match.
qsizetype MapView::indexOf(const MapAnnotation *annotation) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].annotation.get() == annotation)
            return i;
    }
    return -1;
}

void MapView::addAnnotation(const MapAnnotationPtr &annotation)
{
    addAnnotations({ annotation });
}

void MapView::addAnnotations(const QList<MapAnnotationPtr> &annotations)
{
    QList<MapAnnotationPtr> fresh;
    for (const MapAnnotationPtr &annotation : annotations) {
        // Leaves out nulls, the user location, annotations already on the map and repeats within
        // the list. With B on the map, the list A, null, A, B adds A alone. If nothing remains,
        // addEntries returns without a word to the delegate.
        if (annotation && annotation != m_userLocation && indexOf(annotation.get()) < 0 && !fresh.contains(annotation))
            fresh << annotation;
    }
    addEntries(fresh);
}

MapAnnotationView *MapView::makeView(const MapAnnotationPtr &annotation)
{
    // The delegate is asked first, for the user's dot as well. A view it returns is inserted into
    // the map and later pooled or deleted by removeEntry, so it must not be in use elsewhere.
    MapAnnotationView *view = m_delegate ? m_delegate->viewForAnnotation(this, annotation) : nullptr;
    if (view)
        return view;
    if (annotation == m_userLocation)
        return new MapUserLocationView(annotation);
    // The empty identifier means that removeEntry deletes this view instead of keeping it for
    // reuse.
    return new MapAnnotationView(annotation, QString());
}

void MapView::addEntries(const QList<MapAnnotationPtr> &annotations)
{
    if (annotations.isEmpty())
        return;
    QList<MapAnnotationView *> added;
    for (const MapAnnotationPtr &annotation : annotations) {
        MapAnnotationView *view = makeView(annotation);
        // Needed for a view from the pool, which still carries its former annotation;
        // placeAnnotationView reads the coordinate through the view.
        view->setAnnotation(annotation);
        // The user's dot stays below the pins.
        if (annotation == m_userLocation)
            insertSubview(view, 0);
        else
            addSubview(view);
        view->setHidden(false);
        m_entries.append({ annotation, view });
        // Without this, a reused view added inside an animation would glide in from its former
        // place.
        Animation::performWithoutAnimation([this, view] { placeAnnotationView(view); });
        added << view;
    }
    // Called once for the whole batch, when every new annotation is in the list, so the delegate
    // can look up or select any of them.
    if (m_delegate)
        m_delegate->didAddAnnotationViews(this, added);
}

void MapView::removeAnnotation(const MapAnnotationPtr &annotation)
{
    removeAnnotations({ annotation });
}

void MapView::removeAnnotations(const QList<MapAnnotationPtr> &annotations)
{
    for (const MapAnnotationPtr &annotation : annotations) {
        // The user location is not removed this way: it goes when showsUserLocation is switched
        // off or its position is lost.
        if (!annotation || annotation == m_userLocation)
            continue;
        const qsizetype index = indexOf(annotation.get());
        if (index >= 0)
            removeEntry(index);
    }
}

void MapView::removeEntry(qsizetype index)
{
    // The entry leaves the list before the delegate is called, so a delegate that asks for the
    // annotations no longer finds it.
    const Entry entry = m_entries.takeAt(index);
    if (entry.annotation == m_selected) {
        // Cleared directly, without deselectAnnotation: that one looks the view up in the list,
        // where it no longer is, and would not notify the delegate.
        m_selected.reset();
        if (entry.view) {
            entry.view->setSelected(false, false);
            if (m_delegate)
                m_delegate->didDeselectAnnotationView(this, entry.view);
        }
    }
    if (!entry.view)
        return;
    MapAnnotationView *view = entry.view;
    view->removeFromSuperview();
    Animation::removeFrame(view);
    auto &pool = m_reusable[view->reuseIdentifier()];
    // Up to 32 views are kept for each identifier, and further ones are deleted. The deletion is
    // deferred because the removal can come from inside the view's own code, for example when the
    // delegate removes a pin on being told that a touch selected it.
    if (!view->reuseIdentifier().isEmpty() && pool.size() < MaxReusableViews)
        pool << view;
    else
        view->deleteLater();
}

MapAnnotationView *MapView::viewForAnnotation(const MapAnnotationPtr &annotation) const
{
    // A null annotation finds nothing, as no entry holds one. The result is also null when the
    // view was destroyed elsewhere while its entry remained.
    const qsizetype index = indexOf(annotation.get());
    return index >= 0 ? m_entries[index].view.data() : nullptr;
}

MapAnnotationView *MapView::dequeueReusableAnnotationViewWithIdentifier(const QString &identifier)
{
    // Looked up with find, so that asking for an unknown identifier does not leave an empty list
    // behind.
    auto found = m_reusable.find(identifier);
    while (found != m_reusable.end() && !found->isEmpty()) {
        QPointer<MapAnnotationView> view = found->takeLast();
        // A pooled view may have been destroyed in the meantime; such entries are dropped and the
        // next one is tried. The view returned is out of the pool, so the caller has to put it on
        // the map or delete it.
        if (view) {
            view->prepareForReuse();
            return view;
        }
    }
    return nullptr;
}

QList<MapAnnotationPtr> MapView::selectedAnnotations() const
{
    return m_selected ? QList<MapAnnotationPtr> { m_selected } : QList<MapAnnotationPtr>();
}

void MapView::selectAnnotation(const MapAnnotationPtr &annotation, bool animated)
{
    if (!annotation || annotation == m_selected)
        return;
    MapAnnotationView *view = viewForAnnotation(annotation);
    if (!view || !view->isEnabled())
        return;
    // The old selection is closed first, so the delegate hears of the deselection before the new
    // selection and no two views are selected at once.
    if (const MapAnnotationPtr previous = m_selected)
        deselectAnnotation(previous, animated);
    m_selected = annotation;
    bringSubviewToFront(view); // the overlay stays above it
    view->setSelected(true, animated);
    if (m_delegate)
        m_delegate->didSelectAnnotationView(this, view);
}

void MapView::deselectAnnotation(const MapAnnotationPtr &given, bool animated)
{
    // A copy: the caller may hand over the selection itself, which is cleared here.
    const MapAnnotationPtr annotation = given;
    if (!annotation || annotation != m_selected)
        return;
    // Cleared before the callback, so that a delegate asking for the selection, or selecting
    // something else in response, finds none.
    m_selected.reset();
    if (MapAnnotationView *view = viewForAnnotation(annotation)) {
        view->setSelected(false, animated);
        if (m_delegate)
            m_delegate->didDeselectAnnotationView(this, view);
    }
}

// The rectangle is a parameter because tiles are placed by the drawn one and annotations by the
// visible one. In a view 400 wide, with a rectangle from x = 1000 and 800 wide, map x = 1200 lands
// at (1200 - 1000) * 400 / 800 = 100.
QPointF MapView::pointForMapPoint(const MapPoint &point, const MapRect &rect) const
{
    const QSizeF size = bounds().size();
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return QPointF();
    return QPointF((point.x - rect.origin.x) * size.width() / rect.size.width,
        (point.y - rect.origin.y) * size.height() / rect.size.height);
}

QPointF MapView::convertCoordinateToPoint(const QGeoCoordinate &coordinate, const View *toView) const
{
    // Uses the visible rectangle, so during an animation the answer is where the coordinate will
    // be at the end.
    const QPointF local = pointForMapPoint(MapGeometry::mapPointForCoordinate(coordinate), m_visibleMapRect);
    return toView ? convertPointToView(local, toView) : local;
}

QGeoCoordinate MapView::convertPointToCoordinate(const QPointF &point, const View *fromView) const
{
    const QPointF local = fromView ? convertPointFromView(point, fromView) : point;
    const QSizeF size = bounds().size();
    if (size.width() <= 0 || size.height() <= 0)
        return QGeoCoordinate();
    // The inverse of pointForMapPoint: with the rectangle from 1000 and 800 wide in a view of 400,
    // x = 100 gives 1000 + 100 * 800 / 400 = 1200.
    return MapGeometry::coordinateForMapPoint(
        { m_visibleMapRect.origin.x + local.x() * m_visibleMapRect.size.width / size.width(),
            m_visibleMapRect.origin.y + local.y() * m_visibleMapRect.size.height / size.height() });
}

// Reads the annotation's coordinate anew at each call. Nothing here watches for changes, so an
// annotation that moves by itself is followed at the next layout or map movement.
void MapView::placeAnnotationView(MapAnnotationView *view) const
{
    const MapAnnotationPtr annotation = view->annotation();
    if (!annotation)
        return;
    const QGeoCoordinate coordinate = annotation->coordinate();
    if (!MapGeometry::isValidCoordinate(coordinate)) {
        // Hidden, not removed: the annotation stays in the list and shows again once it is placed
        // with a valid coordinate.
        view->setHidden(true);
        return;
    }
    view->setHidden(false);
    const QPointF point = convertCoordinateToPoint(coordinate, nullptr) + view->centerOffset();
    QRectF frame = view->frame();
    // Keeps the view's size and moves its centre. A pin of 22 by 36 for the point (100, 100) gets
    // its centre at (100, 82), so its bottom edge is at y = 100.
    frame.moveCenter(point);
    view->setFrame(frame);
}

void MapView::placeAnnotationViews()
{
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.view)
            placeAnnotationView(entry.view);
    }
}

void MapView::setFrame(const QRectF &frame)
{
    // Read before the base class takes the new frame, for the comparison below. The base call has
    // to come before fitted, which works from the new bounds.
    const QSizeF old = this->frame().size();
    View::setFrame(frame);
    if (frame.size() != old) {
        // The same middle of the map, to the new shape.
        m_visibleMapRect = m_drawnMapRect = fitted(m_visibleMapRect);
        setNeedsLayout();
    }
}

void MapView::didAddSubview(View *view)
{
    View::didAddSubview(view);
    // A later subview would lie above the overlay and cover the attribution, so the overlay is
    // raised again after each addition.
    if (m_overlay && view != m_overlay)
        bringSubviewToFront(m_overlay);
}

void MapView::setWorldData(const MapWorldData *data)
{
    // Not owned: the data has to live as long as this map may draw with it.
    m_worldData = data;
    update();
}

const MapWorldData &MapView::worldData() const
{
    // May have to read the shared data on the spot. Drawing goes through drawableWorldData
    // instead, so that a paint does not wait for it.
    return m_worldData ? *m_worldData : MapWorldData::shared();
}

const MapWorldData *MapView::drawableWorldData() const
{
    return m_worldData ? m_worldData : MapWorldData::sharedIfLoaded();
}

void MapView::readWorldInBackground(const QList<MapVectorTileKey> &tiles)
{
    // Sea until the shared data is read, with the tiles in view drawn there as well; then drawn again.
    if (m_worldDataAsked)
        return;
    // Set once and not cleared, so that the repaints which come while the data is being read do
    // not start the reading again.
    m_worldDataAsked = true;
    QPointer<MapView> self(this);
    // The guarded pointer is only carried through the background work and looked at on the main
    // thread, where the view lives. The tile keys are copied in, since the caller's list is gone
    // by then.
    Dispatch::async([self, tiles] {
        const MapWorldData &world = MapWorldData::shared();
        QList<std::pair<QString, QImage>> drawn;
        for (const MapVectorTileKey &tile : tiles)
            drawn.append(
                { mapVectorTileCacheKey(world, tile), world.renderTile(tile.z, tile.x, tile.y, tile.pixelSize) });
        // The cache belongs to the main thread, so the finished images are handed over there. They
        // are stored even if this map is gone, because other maps use the same cache.
        performOnMainThread([self, drawn = std::move(drawn)] {
            for (const auto &[key, image] : drawn)
                cacheMapVectorTile(key, image);
            if (self)
                self->update();
        });
    });
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_overlay)
        m_overlay->setFrame(bounds());
    Animation::performWithoutAnimation([this] { placeAnnotationViews(); });
}

void MapView::setTileLoader(MapTileLoader *loader)
{
    m_tileLoader = loader;
    // Tells a loader set to null, which means no raster tiles, from one that was never set, which
    // means the shared loader.
    m_tileLoaderSet = true;
    update();
}

MapTileLoader *MapView::tileLoader() const
{
    return m_tileLoaderSet ? m_tileLoader.data() : MapTileLoader::shared();
}

int MapView::tileZoomLevel() const
{
    const double width = m_drawnMapRect.size.width;
    if (width <= 0 || bounds().width() <= 0)
        return 0;
    // Counts how many 256 point tiles would span the whole world at the current scale; the level
    // is the nearest power of two. If the world is 1024 points wide there are 4, giving level 2;
    // for 6 the logarithm is about 2.58 and level 3 is taken, with tiles shown smaller.
    const double tilesAcross = MapGeometry::WorldSize * bounds().width() / width / MapTilePoints;
    return std::clamp(int(std::lround(std::log2(std::max(tilesAcross, 1.0)))), 0, MapMaxTileZoom);
}

void MapView::drawRect(QPainter &painter, const QRectF &)
{
    const MapRect rect = m_drawnMapRect;
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    // The sea stays visible above and below the world, where there are no tile rows, and wherever
    // a tile cannot be drawn yet.
    painter.fillRect(bounds(), MapWorldData::seaColor());
    drawTiles(painter, rect);
}

void MapView::drawTiles(QPainter &painter, const MapRect &rect)
{
    MapTileLoader *loader = tileLoader();
    // Connected at the first drawing with a loader and again when it changes, so that a tile
    // arriving later causes a repaint. The former loader is disconnected and no longer does.
    if (loader && loader != m_connectedLoader) {
        if (m_connectedLoader)
            disconnect(m_connectedLoader, nullptr, this, nullptr);
        m_connectedLoader = loader;
        connect(loader, &MapTileLoader::tileChanged, this, [this] { update(); });
    }
    const int z = tileZoomLevel();
    // At level z the world is 2^z tiles on a side, so at level 3 there are 8 and each spans an
    // eighth of the world.
    const int count = 1 << z;
    const double span = MapGeometry::WorldSize / count;
    // Together with the device's pixel ratio this sizes the vector tiles: a tile 200 points wide
    // at ratio 2 needs 400 pixels and is drawn at 512, the next power of two.
    const double pointsPerMapPoint = bounds().width() / rect.size.width;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Drawn tiles come in a few sizes, so that a pinch reuses them instead of drawing anew.
    const int pixels = std::clamp(int(std::bit_ceil(unsigned(std::ceil(span * pointsPerMapPoint * ratio)))), 256, 1024);
    // Tile edges on whole device pixels, so that neighbours meet without a seam.
    const auto snap = [ratio](qreal value) { return std::round(value * ratio) / ratio; };
    // Columns may be negative or beyond the last one, since the world repeats sideways. They need
    // floor, as a plain cast would turn -0.5 into 0 and leave out a column. With 8 tiles, column
    // -1 wraps to 7 further down.
    const qint64 firstX = qint64(std::floor(rect.minX() / span));
    const qint64 lastX = std::min<qint64>(qint64(std::floor(rect.maxX() / span)), firstX + MapMaxTilesDrawn);
    // Rows do not repeat, so they are limited to the world; a rectangle wholly above or below it
    // leaves the loop empty.
    const qint64 firstY = std::max<qint64>(0, qint64(std::floor(rect.minY() / span)));
    const qint64 lastY = std::min<qint64>(count - 1, qint64(std::floor(rect.maxY() / span)));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const MapWorldData *world = drawableWorldData();
    bool rasterShown = false;
    bool vectorShown = false;
    QList<MapVectorTileKey> ahead;
    for (qint64 ty = firstY; ty <= lastY; ++ty) {
        for (qint64 tx = firstX; tx <= lastX; ++tx) {
            const QPointF topLeft = pointForMapPoint({ tx * span, ty * span }, rect);
            const QPointF bottomRight = pointForMapPoint({ (tx + 1) * span, (ty + 1) * span }, rect);
            const QRectF target(
                QPointF(snap(topLeft.x()), snap(topLeft.y())), QPointF(snap(bottomRight.x()), snap(bottomRight.y())));
            // Beyond 180° the world repeats.
            const int wrappedX = int(((tx % count) + count) % count);
            const QImage raster = loader ? loader->tile(z, wrappedX, int(ty)) : QImage();
            if (!raster.isNull()) {
                painter.drawImage(target, raster);
                rasterShown = true;
            } else if (world) {
                // A tile missing from the cache is rendered here, during the paint. That is why
                // the first ones are prepared by readWorldInBackground.
                painter.drawImage(target, mapVectorTile(*world, { z, wrappedX, int(ty), pixels }));
                vectorShown = true;
            } else if (ahead.size() < MapVectorTilesDrawnAhead) {
                ahead.append({ z, wrappedX, int(ty), pixels });
            }
        }
    }
    if (!world)
        readWorldInBackground(ahead);
    // The overlay, drawn next, shows what this drawing needs.
    m_rasterShown = rasterShown;
    // vectorShown can be true only when there is a world, so the pointer is not followed when
    // null. The note therefore waits until the data has been read, found empty and needed for at
    // least one tile.
    m_worldMissingShown = vectorShown && world->isEmpty();
    m_attribution = rasterShown && loader ? loader->attribution() : QString();
}

void MapView::drawOverlay(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = bounds();
    // The tiles' source, as its terms ask, in the bottom right corner.
    if (m_rasterShown && !m_attribution.isEmpty()) {
        const QFont font = Font::systemFont(10);
        const QFontMetricsF metrics(font);
        // Four points of padding on each side, but no wider than the map. A text that does not fit
        // loses its middle, so its beginning and end stay readable.
        const qreal width = std::min(metrics.horizontalAdvance(m_attribution) + 8, box.width());
        const QRectF line(box.right() - width, box.bottom() - metrics.height() - 2, width, metrics.height() + 2);
        painter.fillRect(line, QColor(255, 255, 255, 200));
        painter.setFont(font);
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(line.adjusted(4, 0, -4, 0), Qt::AlignCenter,
            metrics.elidedText(m_attribution, Qt::ElideMiddle, line.width() - 8));
    }
    // Without the line data the ground is all sea: say why, low in the middle (the tablet's list
    // and map switch lies over the top), clear of the attribution line.
    if (m_worldMissingShown) {
        const QString text = Bundle::main().localizedString(QStringLiteral("cMapWorldDataMissing"),
            QStringLiteral("The world map is not installed (marble-qt-data): land shows only where online map "
                           "tiles load."));
        const QFont font = Font::systemFont(12);
        painter.setFont(font);
        const QRectF room = box.adjusted(12, 12, -12, -12 - MapAttributionRoom);
        if (room.width() <= 0)
            return;
        // Measured 16 points narrower than the room, for the panel's padding of 8 on each side: in
        // a map 320 wide the room is 296, the text at most 280 and the panel at most 296 again.
        const QRectF textRect = painter.boundingRect(
            QRectF(room.topLeft(), QSizeF(room.width() - 16, room.height())), Qt::AlignCenter | Qt::TextWordWrap, text);
        QRectF panel = textRect.adjusted(-8, -6, 8, 6);
        panel.moveBottom(room.bottom());
        panel.moveLeft(box.center().x() - panel.width() / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(panel, 6, 6);
        painter.setPen(QColor(60, 60, 60));
        // Takes off the same padding that was added, so the text gets the measured size and wraps
        // as it was measured.
        painter.drawText(panel.adjusted(8, 6, -8, -6), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
}

void MapView::moveMap(const QPointF &from, const QPointF &to, double zoom)
{
    const QSizeF size = bounds().size();
    if (size.width() <= 0 || size.height() <= 0 || zoom <= 0)
        return;
    const MapRect rect = m_visibleMapRect;
    // One scale serves both directions, because the visible rectangle has the view's aspect.
    const double scale = rect.size.width / size.width();
    const MapPoint held { rect.origin.x + from.x() * scale, rect.origin.y + from.y() * scale };
    // No closer than a map point to a screen point, no further than the whole world.
    const double widest = std::max(fitted(MapGeometry::worldRect()).size.width, size.width());
    // A zoom of 2 halves the width shown: 8000 map points become 4000. The upper limit is at least
    // the view's width, as std::clamp needs its bounds in order even when the whole world is
    // smaller than the view.
    const double width = std::clamp(rect.size.width / zoom, size.width(), widest);
    const double newScale = width / size.width();
    // Solves for the origin at which the held map point lies under the new finger position: origin
    // + to * newScale = held.
    MapRect moved { { held.x - to.x() * newScale, held.y - to.y() * newScale },
        { width, width * size.height() / size.width() } };
    // The middle stays on the world.
    const MapPoint middle = moved.center();
    // If the middle ends up at -50, the origin moves by 50. This goes before keeping the held
    // point under the finger, so the map stops at the edge while the finger goes on.
    moved.origin.x += std::clamp(middle.x, 0.0, MapGeometry::WorldSize) - middle.x;
    moved.origin.y += std::clamp(middle.y, 0.0, MapGeometry::WorldSize) - middle.y;
    ++m_animationGeneration; // a running animation gives way to the fingers
    m_visibleMapRect = m_drawnMapRect = moved;
    Animation::performWithoutAnimation([this] { placeAnnotationViews(); });
    update();
}

void MapView::touchesBegan(const Touch &touch)
{
    const QPointF point = touch.locationInView(this);
    m_fingers[touch.identifier] = point;
    // Taken from the first finger alone, as the slop is measured for a single finger.
    if (m_fingers.size() == 1)
        m_touchStart = point;
}

void MapView::touchesMoved(const Touch &touch)
{
    const auto found = m_fingers.find(touch.identifier);
    if (found == m_fingers.end())
        return;
    // All positions from before this event are kept, since a pinch compares both fingers' old and
    // new places, though one event moves a single finger.
    const std::map<int, QPointF> before = m_fingers;
    const QPointF point = touch.locationInView(this);
    found->second = point;
    if (!m_gesturing) {
        // The stored position has already advanced, so the map does not catch up on the slop: a
        // finger that moves 4 points and then 3 starts the pan at 7, and the map moves by the last
        // 3. Two fingers start without any slop.
        if (m_fingers.size() == 1 && QLineF(m_touchStart, point).length() < MapPanSlop)
            return;
        m_gesturing = true;
        if (m_delegate)
            m_delegate->regionWillChangeAnimated(this, false);
    }
    if (m_fingers.size() == 1) {
        moveMap(before.at(touch.identifier), point, 1);
        return;
    }
    // Two fingers: what lay under their middle follows it, zoomed as they spread or close.
    const auto first = m_fingers.begin();
    // The two lowest identifiers steer the pinch. When a third finger moves, their places are
    // unchanged and the map stays as it is.
    const auto second = std::next(first);
    const QPointF a0 = before.at(first->first), b0 = before.at(second->first);
    const QPointF a1 = first->second, b1 = second->second;
    const double spreadBefore = QLineF(a0, b0).length();
    const double spreadNow = QLineF(a1, b1).length();
    // Fingers 100 points apart that spread to 150 zoom by 1.5. A distance of a point or less would
    // give huge or undefined factors, so the map is then moved without zooming.
    const double zoom = spreadBefore > 1 && spreadNow > 1 ? spreadNow / spreadBefore : 1;
    moveMap((a0 + b0) / 2, (a1 + b1) / 2, zoom);
}

void MapView::endTouch(const Touch &touch, bool cancelled)
{
    // A finger that did not begin on this map is ignored.
    if (m_fingers.erase(touch.identifier) == 0)
        return;
    // The gesture lasts until the last finger is up; when one of two lifts, the other goes on
    // panning.
    if (!m_fingers.empty())
        return;
    // Closes the regionWillChange call made in touchesMoved. Returning here keeps a finished pan
    // or pinch from also counting as a tap.
    if (m_gesturing) {
        m_gesturing = false;
        if (m_delegate)
            m_delegate->regionDidChangeAnimated(this, false);
        return;
    }
    // A tap on the ground closes the selection; one on a view laid over the map (a callout) does not.
    if (!cancelled && m_selected && touch.view == this && bounds().contains(touch.locationInView(this)))
        deselectAnnotation(m_selected, true);
}

void MapView::touchesCancelled(const Touch &touch)
{
    // A cancelled touch ends a gesture just as a lifted finger does, but leaves the selection
    // alone.
    endTouch(touch, true);
}

void MapView::touchesEnded(const Touch &touch)
{
    endTouch(touch, false);
}

} // namespace platform::ui
