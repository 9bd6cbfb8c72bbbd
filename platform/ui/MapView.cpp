#include "MapView.h"

#include "Animation.h"
#include "Touch.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr QSizeF PinSize(22, 36);
constexpr QSizeF UserDotSize(22, 22);
// Views given up by removed annotations, kept per identifier.
constexpr int MaxReusableViews = 32;

// A graticule step (degrees) that draws a handful of lines across the span.
double graticuleStep(double span)
{
    static const double steps[] = { 30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001 };
    for (double step : steps) {
        if (span / step >= 3)
            return step;
    }
    return 0.0005;
}

MapRect interpolatedRect(const MapRect &from, const MapRect &to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return { { mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y) },
        { mix(from.size.width, to.size.width), mix(from.size.height, to.size.height) } };
}

} // namespace

// Annotations.

QGeoCoordinate MapUserLocation::coordinate() const
{
    return m_location ? m_location->coordinate : QGeoCoordinate();
}

QString MapUserLocation::title() const
{
    return QStringLiteral("Current Location");
}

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
    if (MapView *map = mapView())
        map->setNeedsLayout();
}

MapView *MapAnnotationView::mapView() const
{
    return qobject_cast<MapView *>(superview());
}

void MapAnnotationView::prepareForReuse()
{
    m_selected = false;
    m_enabled = true;
}

void MapAnnotationView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = bounds();
    const qreal head = box.width() - 4;
    const QPointF tip(box.center().x(), box.bottom() - 1);
    painter.setPen(QPen(QColor(90, 90, 90), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(tip.x(), box.top() + head), tip);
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
    return m_enabled ? View::hitTest(point) : nullptr;
}

void MapAnnotationView::touchesEnded(const Touch &touch)
{
    if (MapView *map = mapView(); map && m_enabled && bounds().contains(touch.locationInView(this)))
        map->selectAnnotation(m_annotation, true);
}

MapUserLocationView::MapUserLocationView(const MapAnnotationPtr &annotation)
    : MapAnnotationView(annotation, QString())
{
    setFrame(QRectF(QPointF(), UserDotSize));
    setCenterOffset(QPointF());
}

void MapUserLocationView::drawRect(QPainter &painter, const QRectF &)
{
    painter.setRenderHint(QPainter::Antialiasing);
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
    setBackgroundColor(QColor(170, 211, 223));
    m_visibleMapRect = m_drawnMapRect = fitted(MapGeometry::worldRect());
}

MapView::~MapView()
{
    for (const auto &views : std::as_const(m_reusable)) {
        for (const auto &view : views)
            delete view.data();
    }
}

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    updateUserLocationEntry();
}

void MapView::setUserLocation(const LocationPtr &location)
{
    m_userLocation->setLocation(location);
    updateUserLocationEntry();
}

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
    addEntries({ m_userLocation });
}

MapRect MapView::fitted(const MapRect &rect) const
{
    const QSizeF size = bounds().size();
    if (size.width() <= 0 || size.height() <= 0)
        return rect;
    MapRect fit = MapGeometry::fitMapRectToAspect(rect, size.width() / size.height());
    // Closer than one map point to a screen point there is nothing more to see: a rectangle of
    // one point (or none across) opens to that.
    if (fit.size.width < size.width()) {
        const MapPoint c = fit.center();
        fit = { { c.x - size.width() / 2, c.y - size.height() / 2 }, { size.width(), size.height() } };
    }
    return fit;
}

void MapView::setVisibleMapRect(const MapRect &rect, bool animated)
{
    const MapRect target = fitted(rect);
    if (m_delegate)
        m_delegate->regionWillChangeAnimated(this, animated);
    const MapRect from = m_drawnMapRect;
    m_visibleMapRect = target;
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
        if (annotation && annotation != m_userLocation && indexOf(annotation.get()) < 0 && !fresh.contains(annotation))
            fresh << annotation;
    }
    addEntries(fresh);
}

MapAnnotationView *MapView::makeView(const MapAnnotationPtr &annotation)
{
    MapAnnotationView *view = m_delegate ? m_delegate->viewForAnnotation(this, annotation) : nullptr;
    if (view)
        return view;
    if (annotation == m_userLocation)
        return new MapUserLocationView(annotation);
    return new MapAnnotationView(annotation, QString());
}

void MapView::addEntries(const QList<MapAnnotationPtr> &annotations)
{
    if (annotations.isEmpty())
        return;
    QList<MapAnnotationView *> added;
    for (const MapAnnotationPtr &annotation : annotations) {
        MapAnnotationView *view = makeView(annotation);
        view->setAnnotation(annotation);
        // The user's dot stays below the pins.
        if (annotation == m_userLocation)
            insertSubview(view, 0);
        else
            addSubview(view);
        view->setHidden(false);
        m_entries.append({ annotation, view });
        Animation::performWithoutAnimation([this, view] { placeAnnotationView(view); });
        added << view;
    }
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
        if (!annotation || annotation == m_userLocation)
            continue;
        const qsizetype index = indexOf(annotation.get());
        if (index >= 0)
            removeEntry(index);
    }
}

void MapView::removeEntry(qsizetype index)
{
    const Entry entry = m_entries.takeAt(index);
    if (entry.annotation == m_selected) {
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
    if (!view->reuseIdentifier().isEmpty() && pool.size() < MaxReusableViews)
        pool << view;
    else
        view->deleteLater();
}

MapAnnotationView *MapView::viewForAnnotation(const MapAnnotationPtr &annotation) const
{
    const qsizetype index = indexOf(annotation.get());
    return index >= 0 ? m_entries[index].view.data() : nullptr;
}

MapAnnotationView *MapView::dequeueReusableAnnotationViewWithIdentifier(const QString &identifier)
{
    auto found = m_reusable.find(identifier);
    while (found != m_reusable.end() && !found->isEmpty()) {
        QPointer<MapAnnotationView> view = found->takeLast();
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
    if (const MapAnnotationPtr previous = m_selected)
        deselectAnnotation(previous, animated);
    m_selected = annotation;
    bringSubviewToFront(view);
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
    m_selected.reset();
    if (MapAnnotationView *view = viewForAnnotation(annotation)) {
        view->setSelected(false, animated);
        if (m_delegate)
            m_delegate->didDeselectAnnotationView(this, view);
    }
}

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
    const QPointF local = pointForMapPoint(MapGeometry::mapPointForCoordinate(coordinate), m_visibleMapRect);
    return toView ? convertPointToView(local, toView) : local;
}

QGeoCoordinate MapView::convertPointToCoordinate(const QPointF &point, const View *fromView) const
{
    const QPointF local = fromView ? convertPointFromView(point, fromView) : point;
    const QSizeF size = bounds().size();
    if (size.width() <= 0 || size.height() <= 0)
        return QGeoCoordinate();
    return MapGeometry::coordinateForMapPoint(
        { m_visibleMapRect.origin.x + local.x() * m_visibleMapRect.size.width / size.width(),
            m_visibleMapRect.origin.y + local.y() * m_visibleMapRect.size.height / size.height() });
}

void MapView::placeAnnotationView(MapAnnotationView *view) const
{
    const MapAnnotationPtr annotation = view->annotation();
    if (!annotation)
        return;
    const QGeoCoordinate coordinate = annotation->coordinate();
    if (!MapGeometry::isValidCoordinate(coordinate)) {
        view->setHidden(true);
        return;
    }
    view->setHidden(false);
    const QPointF point = convertCoordinateToPoint(coordinate, nullptr) + view->centerOffset();
    QRectF frame = view->frame();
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
    const QSizeF old = this->frame().size();
    View::setFrame(frame);
    if (frame.size() != old) {
        // The same middle of the map, to the new shape.
        m_visibleMapRect = m_drawnMapRect = fitted(m_visibleMapRect);
        setNeedsLayout();
    }
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    Animation::performWithoutAnimation([this] { placeAnnotationViews(); });
}

void MapView::drawRect(QPainter &painter, const QRectF &)
{
    const QRectF box = bounds();
    const MapRect rect = m_drawnMapRect;
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    painter.fillRect(box, QColor(170, 211, 223));
    // The ground: the map between its northern and southern edges.
    const QPointF topLeft = pointForMapPoint({ 0, 0 }, rect);
    const QPointF bottomRight = pointForMapPoint({ MapGeometry::WorldSize, MapGeometry::WorldSize }, rect);
    const QRectF ground = QRectF(topLeft, bottomRight).intersected(box);
    painter.fillRect(ground, QColor(238, 234, 224));

    const CoordinateRegion region = MapGeometry::regionForMapRect(rect);
    const double west = region.center.longitude() - region.span.longitudeDelta / 2;
    const double east = region.center.longitude() + region.span.longitudeDelta / 2;
    const double north = MapGeometry::coordinateForMapPoint({ 0, std::max(0.0, rect.minY()) }).latitude();
    const double south
        = MapGeometry::coordinateForMapPoint({ 0, std::min(MapGeometry::WorldSize, rect.maxY()) }).latitude();
    const double step = graticuleStep(std::max({ east - west, north - south, 1e-6 }));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(200, 194, 180), 1));
    for (double lon = std::ceil(std::max(-180.0, west) / step) * step; lon <= std::min(180.0, east); lon += step) {
        const qreal x = pointForMapPoint(MapGeometry::mapPointForCoordinate(QGeoCoordinate(0, lon)), rect).x();
        painter.drawLine(QPointF(x, ground.top()), QPointF(x, ground.bottom()));
    }
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const qreal y = pointForMapPoint(MapGeometry::mapPointForCoordinate(QGeoCoordinate(lat, 0)), rect).y();
        painter.drawLine(QPointF(ground.left(), y), QPointF(ground.right(), y));
    }
}

void MapView::touchesEnded(const Touch &touch)
{
    // A tap on the ground closes the selection; one on a view laid over the map (a callout) does not.
    if (m_selected && touch.view == this && bounds().contains(touch.locationInView(this)))
        deselectAnnotation(m_selected, true);
}

} // namespace platform::ui
