/*
 * Keeps a map of printer pins in step with a printers list and with the user's location.
 * Presenting hooks the controller up to the map, the location manager and the list, and removing
 * it undoes this. List changes add or take away pins, which are held by printer identifier, and
 * inserts also ask for a delayed region change that fits the pins and the user. An open callout
 * disables the pins it covers, and each region change or closed callout works that out afresh. A
 * printer chosen in the callout goes on to the delegate.
 */
#include "KRPrintersListMapViewController.h"
#include "KRMSVPrinterMapAnnotation.h"
#include "KRPrintLocationServices.h"

#include "Sources/ui/KRNavigationController.h"
#include "foundation/KRGATracker.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"

#include <algorithm>

using platform::ui::CoordinateRegion;
using platform::ui::MapAnnotationPtr;
using platform::ui::MapAnnotationView;
using platform::ui::MapPoint;
using platform::ui::MapRect;
using platform::ui::MapView;
namespace MapGeometry = platform::ui::MapGeometry;

KRPrintersListMapViewController::KRPrintersListMapViewController(std::shared_ptr<PrintersList> printersList)
    : m_printersList(std::move(printersList))
{ }

KRPrintersListMapViewController::~KRPrintersListMapViewController()
{
    // The list, the location manager, the callout and the map hold plain pointers to this object,
    // so each is unhooked here. The location manager is asked for only if it exists, so that
    // teardown does not create one.
    cancelRegionUpdate();
    if (m_printersList)
        m_printersList->removeDelegate(this);
    if (KRLocationManager *locations = KRLocationManager::sharedManagerIfCreated())
        locations->removeDelegate(this);
    if (m_printerCalloutViewController)
        m_printerCalloutViewController->setDelegate(nullptr);
    if (isViewLoaded()) {
        MapView *map = mapView();
        map->removeAnnotations(map->annotations());
        map->setDelegate(nullptr);
    }
}

// Collects the points to show, takes the box around them and widens it by the margin. A user at x
// 100 and a pin at 130 give, while tracking, a mirror point at 70, so the box runs from 70 to 130
// with the user in the middle; the margin of 6 on each side makes it 64 to 136. Without a valid
// user there are no mirrors, and invalid coordinates are left out.
CoordinateRegion KRPrintersListMapViewController::regionForCoordinates(
    const std::optional<QGeoCoordinate> &user, const QList<QGeoCoordinate> &annotations, bool trackingUserLocation)
{
    const bool userValid = user && MapGeometry::isValidCoordinate(*user);
    const MapPoint u = userValid ? MapGeometry::mapPointForCoordinate(*user) : MapPoint {};
    std::vector<MapPoint> points;
    points.reserve(size_t(annotations.size()) * (trackingUserLocation ? 2 : 1) + 1);
    if (userValid)
        points.push_back(u);
    for (const QGeoCoordinate &coordinate : annotations) {
        if (!MapGeometry::isValidCoordinate(coordinate))
            continue;
        const MapPoint p = MapGeometry::mapPointForCoordinate(coordinate);
        points.push_back(p);
        if (trackingUserLocation && userValid)
            points.push_back({ u.x - (p.x - u.x), u.y - (p.y - u.y) });
    }
    if (points.empty())
        return MapGeometry::regionForMapRect(MapGeometry::worldRect());
    // One point has a box of no size, so it gets a fixed distance around it instead.
    if (points.size() == 1)
        return MapGeometry::regionMakeWithDistance(
            MapGeometry::coordinateForMapPoint(points.front()), UserRegionMeters, UserRegionMeters);
    const MapRect bounds = MapGeometry::boundingMapRect(points);
    return MapGeometry::regionForMapRect(
        MapGeometry::insetMapRect(bounds, -RegionMargin * bounds.size.width, -RegionMargin * bounds.size.height));
}

// Turns each overstep of a margin from view units into map units and shifts the rectangle by it.
// With 3200 map units across a view 320 wide, a pin whose left edge is at 4 is 6 short of the
// margin of 10, so x drops by 60; a right edge at 330 is 20 past the limit of 310, so x grows by
// 200.
MapRect KRPrintersListMapViewController::calloutScrolledMapRect(
    const MapRect &visible, const QSizeF &mapSize, const QRectF &annotationFrame)
{
    double x = visible.origin.x, y = visible.origin.y;
    const double w = visible.size.width, h = visible.size.height;
    const double W = mapSize.width(), H = mapSize.height();
    // A map without a size has no scale, and the divisions below would be by zero.
    if (W <= 0 || H <= 0)
        return visible;
    const QRectF &e = annotationFrame;
    if (e.left() < CalloutMargins.left())
        x -= w / W * (CalloutMargins.left() - e.left());
    if (e.top() < CalloutMargins.top())
        y -= h / H * (CalloutMargins.top() - e.top());
    if (e.right() > W - CalloutMargins.right())
        x += w / W * (e.right() - (W - CalloutMargins.right()));
    if (e.bottom() > H - CalloutMargins.bottom())
        y += h / H * (e.bottom() - (H - CalloutMargins.bottom()));
    // The size stays as it was, so the map scrolls without zooming.
    return { { std::max(0.0, x), std::max(0.0, y) }, { w, h } };
}

MapView *KRPrintersListMapViewController::mapView()
{
    // The cast holds because loadView() installs a MapView as the view.
    return static_cast<MapView *>(view());
}

void KRPrintersListMapViewController::loadView()
{
    // The size is a starting value; presentInView() replaces it with the superview's bounds, and
    // the mask lets the map follow later changes.
    auto *map = new MapView(QRectF(0, 0, 320, 460));
    map->setShowsUserLocation(true);
    map->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    setView(map);
}

void KRPrintersListMapViewController::presentInView(platform::ui::View *superview)
{
    if (m_presented || !superview)
        return;
    m_presented = true;
    MapView *map = mapView();
    map->setFrame(superview->bounds());
    superview->addSubview(map);
    // The delegate is set before the pins are added, so that the map can ask this controller for
    // their views.
    map->setDelegate(this);
    KRLocationManager &locations = KRLocationManager::sharedManager();
    map->setUserLocation(locations.location());
    locations.addDelegate(this);
    // The pins for the printers already in the list are made first. The list delegate comes next
    // and monitoring last, so that changes found by monitoring reach this object and meet a filled
    // hash.
    setupMapAnnotations();
    m_printersList->addDelegate(this);
    m_printersList->startMonitoring();
    updateMapRegionAnimated(false);
}

void KRPrintersListMapViewController::removeFromView()
{
    if (!m_presented)
        return;
    m_presented = false;
    // A region update still waiting would otherwise move the map and report a screen after the map
    // is gone from view.
    cancelRegionUpdate();
    MapView *map = mapView();
    // Cleared before the pins go, so that the map does not call back during the teardown.
    map->setDelegate(nullptr);
    map->removeAnnotations(map->annotations());
    m_printerMapAnnotations.clear();
    m_printersList->removeDelegate(this);
    m_printersList->stopMonitoring();
    KRLocationManager::sharedManager().removeDelegate(this);
    map->removeFromSuperview();
}

// Region.

void KRPrintersListMapViewController::updateMapRegion()
{
    reportGANScreen();
    updateMapRegionAnimated(true);
}

void KRPrintersListMapViewController::updateMapRegionAnimated(bool animated)
{
    MapView *map = mapView();
    const platform::LocationPtr location = KRLocationManager::sharedManager().location();
    std::optional<QGeoCoordinate> user;
    // A negative accuracy marks a location whose coordinate is not valid.
    if (location && location->horizontalAccuracy >= 0)
        user = location->coordinate;
    QList<QGeoCoordinate> coordinates;
    for (const MapAnnotationPtr &annotation : map->annotations()) {
        // The user's dot is among the map's annotations but is passed on separately; counted here
        // too, it would be treated as a pin.
        if (annotation != map->userLocation())
            coordinates << annotation->coordinate();
    }
    CoordinateRegion region = regionForCoordinates(user, coordinates, m_trackingUserLocation);
    if (!MapGeometry::isValidCoordinate(region.center))
        return;
    // The margins widen the box by a fifth, so widely spread pins could ask for more degrees than
    // the globe has.
    region.span.latitudeDelta = std::clamp(region.span.latitudeDelta, 0.0, 180.0);
    region.span.longitudeDelta = std::clamp(region.span.longitudeDelta, 0.0, 360.0);
    map->setRegion(region, animated);
}

void KRPrintersListMapViewController::scheduleRegionUpdate()
{
    // Each call restarts the delay: inserts at 0, 60 and 120 ms lead to one update, at 220 ms.
    cancelRegionUpdate();
    QPointer<KRPrintersListMapViewController> guard(this);
    m_pendingRegionUpdate = platform::Scheduler::current().schedule(RegionUpdateDelay, this, [guard] {
        if (!guard)
            return;
        // The timer has fired, so its id is dropped before the update; a later cancel must not use
        // it, and isRegionUpdatePending() must turn false.
        guard->m_pendingRegionUpdate = 0;
        guard->updateMapRegion();
    });
}

void KRPrintersListMapViewController::cancelRegionUpdate()
{
    if (m_pendingRegionUpdate)
        platform::Scheduler::current().cancel(std::exchange(m_pendingRegionUpdate, 0));
}

void KRPrintersListMapViewController::reportGANScreen()
{
    // Counts the printers in the list, not the pins, so printers that got no annotation are
    // included.
    const auto count = qulonglong(m_printersList->objects().size());
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    KRGATracker::trackScreen(tablet ? QStringLiteral("/printers/locations/map?number-of-locations=%1").arg(count)
                                    : QStringLiteral("/printers/service/map?number-of-printers=%1").arg(count));
}

// Annotations.

void KRPrintersListMapViewController::setupMapAnnotations()
{
    // Builds the new hash first, then swaps the pins. If two printers share an identifier, the
    // later annotation replaces the earlier one in the hash. The second pass follows the list
    // because a hash has no order of its own, and its contains() check adds a shared annotation
    // once.
    QHash<QString, std::shared_ptr<KRMSVPrinterMapAnnotation>> annotations;
    for (const GBPrinter::Ptr &printer : m_printersList->objects()) {
        if (auto annotation = KRMSVPrinterMapAnnotation::MSVPrinterMapAnnotationWithPrinter(printer))
            annotations.insert(printer->identifier(), annotation);
    }
    MapView *map = mapView();
    map->removeAnnotations(map->annotations());
    m_printerMapAnnotations = annotations;
    QList<MapAnnotationPtr> added;
    for (const GBPrinter::Ptr &printer : m_printersList->objects()) {
        if (const auto annotation = m_printerMapAnnotations.value(printer->identifier());
            annotation && !added.contains(annotation))
            added << annotation;
    }
    map->addAnnotations(added);
    reportGANScreen();
}

void KRPrintersListMapViewController::addPrinterAnnotation(const GBPrinter::Ptr &printer)
{
    // A known identifier keeps its present pin, which is why an update has to remove the pin
    // before adding it again.
    if (!printer || m_printerMapAnnotations.contains(printer->identifier()))
        return;
    if (auto annotation = KRMSVPrinterMapAnnotation::MSVPrinterMapAnnotationWithPrinter(printer)) {
        m_printerMapAnnotations.insert(printer->identifier(), annotation);
        mapView()->addAnnotation(annotation);
    }
}

void KRPrintersListMapViewController::removePrinterAnnotation(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    // take() gives null for a printer that had no pin, and then the map is left alone.
    if (const auto annotation = m_printerMapAnnotations.take(printer->identifier()))
        mapView()->removeAnnotation(annotation);
}

QList<MapAnnotationPtr> KRPrintersListMapViewController::allAnnotations()
{
    return mapView()->annotations();
}

// Disables the pins under the selected pin's callout. It does not enable any, so callers that need
// a fresh result run enableAnnotationViews() first.
void KRPrintersListMapViewController::disableOverlappedAnnotations(const QList<MapAnnotationPtr> &annotations)
{
    MapView *map = mapView();
    const QList<MapAnnotationPtr> selection = map->selectedAnnotations();
    const MapAnnotationPtr selected = selection.isEmpty() ? nullptr : selection.first();
    if (!selected || selected == map->userLocation())
        return;
    auto *selectedView = qobject_cast<KRAnnotationViewWithCustomCalloutView *>(map->viewForAnnotation(selected));
    if (!selectedView)
        return;
    for (const MapAnnotationPtr &annotation : annotations) {
        if (annotation == selected)
            continue;
        MapAnnotationView *other = map->viewForAnnotation(annotation);
        // The callout is tested in the selected view's own coordinates, so the other pin's frame
        // is converted to them. A pin without a view at the moment is passed over.
        if (other && selectedView->calloutOverlapsRect(map->convertRectToView(other->frame(), selectedView)))
            other->setEnabled(false);
    }
}

void KRPrintersListMapViewController::enableAnnotationViews()
{
    MapView *map = mapView();
    for (const MapAnnotationPtr &annotation : map->annotations()) {
        if (MapAnnotationView *view = map->viewForAnnotation(annotation))
            view->setEnabled(true);
    }
}

// The map.

MapAnnotationView *KRPrintersListMapViewController::viewForAnnotation(MapView *map, const MapAnnotationPtr &annotation)
{
    // Null leaves the user's location to the map's own dot.
    if (annotation == map->userLocation())
        return nullptr;
    MapAnnotationView *view = map->dequeueReusableAnnotationViewWithIdentifier(AnnotationReuseIdentifier);
    if (view) {
        // A reused view was given its data source and delegate when it was made below, so only its
        // annotation changes.
        view->setAnnotation(annotation);
        return view;
    }
    auto *made = new KRAnnotationViewWithCustomCalloutView(annotation, AnnotationReuseIdentifier);
    made->setDataSource(this);
    made->setDelegate(this);
    return made;
}

void KRPrintersListMapViewController::didAddAnnotationViews(MapView *map, const QList<MapAnnotationView *> &views)
{
    QList<MapAnnotationPtr> added;
    for (MapAnnotationView *view : views)
        added << view->annotation();
    // Must come before the drop, while the frames are still at their final places; the overlap
    // test reads them.
    disableOverlappedAnnotations(added);
    const qreal top = map->annotationVisibleRect().top();
    for (MapAnnotationView *view : views) {
        if (view->annotation() == map->userLocation())
            continue;
        const QRectF end = view->frame();
        QRectF start = end;
        // The pin starts just above the visible part: with the top at 0, a frame 40 high starts at
        // y -40. That first move is made without animation, so only the fall is seen.
        start.moveBottom(top);
        platform::ui::Animation::performWithoutAnimation([view, start] { view->setFrame(start); });
        platform::ui::Animation::animate(DropDuration, [view, end] { view->setFrame(end); });
    }
}

void KRPrintersListMapViewController::regionDidChangeAnimated(MapView *, bool)
{
    // Zooming changes the distances between pins on the screen, so earlier overlaps no longer
    // count and all pins start enabled again.
    enableAnnotationViews();
    disableOverlappedAnnotations(allAnnotations());
}

// The list.

void KRPrintersListMapViewController::objectsListDidInsertObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &)
{
    for (const GBPrinter::Ptr &printer : objects) {
        addPrinterAnnotation(printer);
        // Called for each printer, yet the restarted delay leaves one update; an empty insert
        // schedules none. Removals and updates keep the region as it is.
        scheduleRegionUpdate();
    }
}

void KRPrintersListMapViewController::objectsListDidRemoveObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &)
{
    for (const GBPrinter::Ptr &printer : objects)
        removePrinterAnnotation(printer);
}

void KRPrintersListMapViewController::objectsListDidUpdateObjects(
    PrintersList *, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &)
{
    for (const GBPrinter::Ptr &printer : objects) {
        // Removing first lets the add go through. A printer that no longer yields an annotation
        // loses its pin here.
        removePrinterAnnotation(printer);
        addPrinterAnnotation(printer);
    }
}

void KRPrintersListMapViewController::objectsListDidChange(PrintersList *)
{
    setupMapAnnotations();
}

// Callouts.

QSizeF KRPrintersListMapViewController::calloutViewSizeForAnnotationView(KRAnnotationViewWithCustomCalloutView *)
{
    return KRMSVPrinterCalloutViewController::contentSize();
}

std::shared_ptr<platform::ui::ViewController> KRPrintersListMapViewController::calloutViewControllerForAnnotationView(
    KRAnnotationViewWithCustomCalloutView *view)
{
    // Annotations that do not stand for a printer, such as the user's location, get no callout.
    const auto annotation = std::dynamic_pointer_cast<KRMSVPrinterMapAnnotation>(view->annotation());
    if (!annotation)
        return nullptr;
    auto callout = KRPrintLocationServices::shared().newPrinterCalloutViewController(annotation->printer());
    if (!callout)
        return nullptr;
    // The former callout is cut off, so that only the latest one can report a chosen printer here.
    if (m_printerCalloutViewController)
        m_printerCalloutViewController->setDelegate(nullptr);
    m_printerCalloutViewController = callout;
    callout->setDelegate(this);
    return std::make_shared<KRNavigationController>(callout);
}

void KRPrintersListMapViewController::annotationViewDidShowCalloutView(KRAnnotationViewWithCustomCalloutView *view)
{
    disableOverlappedAnnotations(allAnnotations());
    KRGATracker::trackScreen(QStringLiteral("/printers/service/map/location-detail"));
    MapView *map = mapView();
    map->setVisibleMapRect(map->visibleMapRect(), false);
    // Read after the unanimated set above, as is the frame, so both describe the same position of
    // the map.
    const MapRect visible = map->visibleMapRect();
    const QRectF frame = map->convertRectToView(view->frame(), this->view());
    map->setVisibleMapRect(calloutScrolledMapRect(visible, map->bounds().size(), frame), true);
}

void KRPrintersListMapViewController::annotationViewDidHideCalloutView(KRAnnotationViewWithCustomCalloutView *)
{
    enableAnnotationViews();
    disableOverlappedAnnotations(allAnnotations());
}

void KRPrintersListMapViewController::MSVPrinterCalloutViewControllerDidSelectPrinter(
    KRMSVPrinterCalloutViewController *controller)
{
    if (m_delegate && controller)
        m_delegate->printersListMapViewControllerDidSelectPrinter(this, controller->MSVPrinter());
}

void KRPrintersListMapViewController::locationManagerDidUpdateLocation(
    KRLocationManager *, const platform::LocationPtr &location)
{
    // Keeps a location update from loading the view just to move the dot. The region is not
    // changed here.
    if (isViewLoaded())
        mapView()->setUserLocation(location);
}
