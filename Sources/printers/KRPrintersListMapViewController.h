#pragma once

#include "KRAnnotationViewWithCustomCalloutView.h"
#include "KRMSVPrinterCalloutViewController.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "foundation/KRLocationManager.h"
#include "foundation/KRObjectsList.h"
#include "foundation/KRObjectsListDelegate.h"
#include "platform/Scheduler.h"
#include "platform/ui/MapView.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QHash>

#include <optional>

class KRMSVPrinterMapAnnotation;
class KRPrintersListMapViewController;

class KRPrintersListMapViewControllerDelegate
{
public:
    virtual ~KRPrintersListMapViewControllerDelegate() = default;
    virtual void printersListMapViewControllerDidSelectPrinter(
        KRPrintersListMapViewController *, const GBPrinter::Ptr &)
    { }
};

// The print locations of a list as pins on a map, with the user's position; a pin's callout
// offers its print location for printing.
class KRPrintersListMapViewController : public platform::ui::ViewController,
                                        public platform::ui::MapViewDelegate,
                                        public KRObjectsListDelegate<GBPrinter::Ptr>,
                                        public KRAnnotationViewWithCustomCalloutViewDelegate,
                                        public KRAnnotationViewWithCustomCalloutViewDataSource,
                                        public KRMSVPrinterCalloutViewControllerDelegate,
                                        public KRLocationManagerDelegate
{
    Q_OBJECT

public:
    using PrintersList = KRObjectsList<GBPrinter::Ptr>;

    static inline const QString AnnotationReuseIdentifier = QStringLiteral("printerAnnotationView");
    // The region around the user when nothing else is shown, metres each way.
    static constexpr double UserRegionMeters = 8000;
    // Grows the region around the shown points by this part of its size on each side.
    static constexpr double RegionMargin = 0.1;
    // Inserts within this delay of each other give one region change.
    static constexpr std::chrono::milliseconds RegionUpdateDelay { 100 };
    // How close a pin may come to the map's edges when its callout shows (left, top, right, bottom).
    static constexpr QMarginsF CalloutMargins { 10, 60, 10, 10 };
    static constexpr double DropDuration = 0.3;

    explicit KRPrintersListMapViewController(std::shared_ptr<PrintersList> printersList);
    ~KRPrintersListMapViewController() override;

    // The region showing the user (when known) and the annotations: none for nothing at all
    // means the whole world. While tracking, each annotation's mirror about the user is shown as
    // well, so that the user lies in the centre.
    static platform::ui::CoordinateRegion regionForCoordinates(
        const std::optional<QGeoCoordinate> &user, const QList<QGeoCoordinate> &annotations, bool trackingUserLocation);
    // The visible rectangle moved so that a pin's frame (in the map's coordinates) keeps the
    // callout margins, never past the map's top-left origin.
    static platform::ui::MapRect calloutScrolledMapRect(
        const platform::ui::MapRect &visible, const QSizeF &mapSize, const QRectF &annotationFrame);

    const std::shared_ptr<PrintersList> &printersList() const { return m_printersList; }
    const QHash<QString, std::shared_ptr<KRMSVPrinterMapAnnotation>> &printerMapAnnotations() const
    {
        return m_printerMapAnnotations;
    }
    KRPrintersListMapViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintersListMapViewControllerDelegate *delegate) { m_delegate = delegate; }
    bool isTrackingUserLocation() const { return m_trackingUserLocation; }
    void setTrackingUserLocation(bool tracking) { m_trackingUserLocation = tracking; }
    KRMSVPrinterCalloutViewController *printerCalloutViewController() const
    {
        return m_printerCalloutViewController.get();
    }
    platform::ui::MapView *mapView();

    void loadView() override;
    // Only while not shown, respectively shown.
    void presentInView(platform::ui::View *superview);
    void removeFromView();
    bool isPresented() const { return m_presented; }

    void updateMapRegion();
    void updateMapRegionAnimated(bool animated);
    void setupMapAnnotations();
    void reportGANScreen();
    void disableOverlappedAnnotations(const QList<platform::ui::MapAnnotationPtr> &annotations);
    void enableAnnotationViews();
    // Whether a region update waits for its delay.
    bool isRegionUpdatePending() const { return m_pendingRegionUpdate != 0; }

    // The map.
    platform::ui::MapAnnotationView *viewForAnnotation(
        platform::ui::MapView *mapView, const platform::ui::MapAnnotationPtr &annotation) override;
    void didAddAnnotationViews(
        platform::ui::MapView *mapView, const QList<platform::ui::MapAnnotationView *> &views) override;
    void regionDidChangeAnimated(platform::ui::MapView *mapView, bool animated) override;

    // The list.
    void objectsListDidInsertObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidRemoveObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidUpdateObjects(
        PrintersList *list, const QList<GBPrinter::Ptr> &objects, const platform::IndexSet &indexes) override;
    void objectsListDidChange(PrintersList *list) override;

    // Callouts.
    QSizeF calloutViewSizeForAnnotationView(KRAnnotationViewWithCustomCalloutView *view) override;
    std::shared_ptr<platform::ui::ViewController> calloutViewControllerForAnnotationView(
        KRAnnotationViewWithCustomCalloutView *view) override;
    void annotationViewDidShowCalloutView(KRAnnotationViewWithCustomCalloutView *view) override;
    void annotationViewDidHideCalloutView(KRAnnotationViewWithCustomCalloutView *view) override;
    void MSVPrinterCalloutViewControllerDidSelectPrinter(KRMSVPrinterCalloutViewController *controller) override;

    // The user's position, for the map's dot.
    void locationManagerDidUpdateLocation(KRLocationManager *manager, const platform::LocationPtr &location) override;

private:
    void addPrinterAnnotation(const GBPrinter::Ptr &printer);
    void removePrinterAnnotation(const GBPrinter::Ptr &printer);
    void scheduleRegionUpdate();
    void cancelRegionUpdate();
    QList<platform::ui::MapAnnotationPtr> allAnnotations();

    std::shared_ptr<PrintersList> m_printersList;
    QHash<QString, std::shared_ptr<KRMSVPrinterMapAnnotation>> m_printerMapAnnotations;
    KRPrintersListMapViewControllerDelegate *m_delegate = nullptr;
    bool m_trackingUserLocation = false;
    bool m_presented = false;
    std::shared_ptr<KRMSVPrinterCalloutViewController> m_printerCalloutViewController;
    platform::Scheduler::TimerId m_pendingRegionUpdate = 0;
};
