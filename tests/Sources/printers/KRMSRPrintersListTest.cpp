/*
 * Tests the print-location screens: the list on phone and tablet, the map with its pins and
 * callouts, and the arithmetic behind the map's region. A fake set of services stands in for the
 * real searches: a search starts when a screen asks for it and runs until the test calls finish()
 * or fail(), whose notifications drive the controllers. location() fills the manager, the kind
 * sets and the fake together, so that lists, directories and pins agree. Answers such as
 * nearSucceeded must be in place before show(), because making a list active may start the near
 * search.
 */
#include "PrintersFixture.h"
#include "PrintersNmeaLine.h"

#include "Sources/printers/KRAnnotationViewWithCustomCalloutView.h"
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRMSVPrinterMapAnnotation.h"
#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/printers/KRPrintersListMapViewController.h"
#include "Sources/printers/KRPrintersTableViewSection.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Spoolcraft/PrintService/core/KRSearchPrintersList.h"
#include "foundation/KRFilteredObjectsList.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Application.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/BarButtonItem.h"

#include <QtCore/QCoreApplication>

#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"

using namespace printerstest;
using platform::ui::IndexPath;
using platform::ui::MapRect;

namespace {

// A callout with a button that chooses its print location.
class FakeLocationCallout : public KRMSVPrinterCalloutViewController
{
public:
    using KRMSVPrinterCalloutViewController::KRMSVPrinterCalloutViewController;
    // Lets a test make the choice directly, without finding and tapping a button inside the
    // callout.
    void choose() { notifyDidSelectPrinter(); }
};

// Print-location services whose searches the test ends by hand; printers have the positions
// and directories the test gives them.
class FakePrintLocations : public KRPrintLocationServices
{
public:
    // True for either kind of search, while the next method answers for the text search alone.
    // Together they let a caller tell a near search from a text search.
    bool isSearchingForMSRServices(GBPrintersManager &) override { return nearSearching || textSearching; }
    bool isSearchingForMSRServicesWithSearchString(GBPrintersManager &) override { return textSearching; }
    bool searchForNearMSRServices(GBPrintersManager &manager) override
    {
        ++nearSearches;
        // The flag is set before the notification, so a listener that asks during it already sees
        // the search running. It stays set until finish() or fail().
        nearSearching = true;
        notifyDidStartSearching(manager);
        return true;
    }
    bool searchForMSRServicesWithSearchString(GBPrintersManager &manager, const QString &text, bool nearby) override
    {
        // The log keeps the text and the nearby choice in one entry, so a search for "Far" near
        // the user is logged as "Far (nearby)".
        textSearches << text + (nearby ? QStringLiteral(" (nearby)") : QString());
        textSearching = true;
        // Kept after the search ends, since the controllers may ask for it while they handle the
        // end. A test clears it to make the next end count as that of a near search.
        searchText = text;
        notifyDidStartSearching(manager);
        return true;
    }
    void stopSearchingForMSRServicesWithSearchString(GBPrintersManager &) override
    {
        // Counts a stop only when a text search was running; a call with nothing to stop leaves
        // the counter alone. No notification is sent from here.
        if (textSearching)
            ++stops;
        textSearching = false;
    }
    // Counts the calls only. The found list and the kinds of the printers stay as the test set
    // them.
    void removeMSRServicesFoundWithSearchString(GBPrintersManager &) override { ++removals; }
    std::optional<bool> MSVNearSearchHasSucceed(GBPrintersManager &) override { return nearSucceeded; }
    platform::ErrorPtr MSVNearSearchError(GBPrintersManager &) override { return nearError; }
    QList<GBPrinter::Ptr> foundMSRPrinters(GBPrintersManager &) override { return found; }
    QString MSRSearchString(GBPrintersManager &) override { return searchText; }

    // One object per directory: the first printer of each.
    PrintersListPtr newDirectoriesList(const PrintersListPtr &printers) override
    {
        // The block is kept by the filtered list and must not itself own the source list, so it
        // holds it weakly and lets nothing through once the source is gone. It also uses this
        // object's directory table, so the fake has to outlive the lists made here.
        std::weak_ptr<PrintersList> source = printers;
        auto first
            = KRObjectsListFilter<GBPrinter::Ptr>::filterWithBlock([this, source](const GBPrinter::Ptr &printer) {
                  const auto list = source.lock();
                  if (!list)
                      return false;
                  // The first object with the same directory decides. With A1 and A2 in "Shop A"
                  // and B1 in "Shop B", A1 meets itself and stays, A2 meets A1 first and is
                  // dropped, and B1 stays.
                  for (const GBPrinter::Ptr &other : list->objects()) {
                      if (directory.value(other->identifier()) == directory.value(printer->identifier()))
                          return other == printer;
                  }
                  return false;
              });
        return std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(
            printers, QList<KRFilteredObjectsList<GBPrinter::Ptr>::FilterPtr> { first });
    }
    // Looks through the printers made by location(), in the order they were made, and not through
    // the list passed in. The result includes the given printer itself.
    QList<GBPrinter::Ptr> directoryPrinters(PrintersList *, const GBPrinter::Ptr &object) override
    {
        QList<GBPrinter::Ptr> members;
        for (const GBPrinter::Ptr &printer : all) {
            if (directory.value(printer->identifier()) == directory.value(object->identifier()))
                members << printer;
        }
        return members;
    }
    // Empty when the test gave no position. A position of 0, 0 is handed on as it is, so leaving
    // it off the map is up to the map controller.
    std::optional<QGeoCoordinate> coordinateForPrinter(const GBPrinter &printer) override
    {
        const auto at = positions.constFind(printer.identifier());
        return at == positions.constEnd() ? std::nullopt : std::optional<QGeoCoordinate>(*at);
    }
    std::shared_ptr<KRMSVPrinterCalloutViewController> newPrinterCalloutViewController(
        const GBPrinter::Ptr &printer) override
    {
        return std::make_shared<FakeLocationCallout>(printer);
    }

    // Ends the running search as the subsystem would.
    void finish(GBPrintersManager &manager)
    {
        // Both flags fall before the notification, so a listener that asks during it sees no
        // search running. The outcome in nearSucceeded and nearError is not touched; a test sets
        // it separately.
        nearSearching = textSearching = false;
        notifyDidStopSearching(manager);
    }
    void fail(GBPrintersManager &manager, qint64 code)
    {
        nearSearching = textSearching = false;
        // The error goes to the listeners only. A later question through MSVNearSearchError() is
        // still answered from nearError, so tests that depend on a retry set both.
        notifyFailedToSearch(manager, std::make_shared<platform::Error>(ErrorDomain, code));
    }

    bool nearSearching = false, textSearching = false;
    int nearSearches = 0, stops = 0, removals = 0;
    QStringList textSearches;
    // Three states: empty while no near search has an outcome, then false or true.
    std::optional<bool> nearSucceeded;
    platform::ErrorPtr nearError;
    QString searchText;
    // found is what the text search is said to have turned up; all holds every printer made by
    // location() and is used to list the members of a directory.
    QList<GBPrinter::Ptr> found, all;
    QHash<QString, QGeoCoordinate> positions;
    QHash<QString, QString> directory;
};

// Fixture for the list and map tests. The services, the user's position and the connection flag
// are shared by the whole process, so they are put in place for each test and reset after it. The
// sets near and byText decide the kind of a printer.
class KRMSRPrintersListTest : public PrintersUITest
{
protected:
    void SetUp() override
    {
        PrintersUITest::SetUp();
        // Before anything makes the shared location manager, so that it reads the NMEA line.
        printersNmeaLine();
        // No position left by an earlier test.
        KRLocationManager::sharedManager().setLocation(nullptr);
        fake = std::make_shared<FakePrintLocations>();
        KRPrintLocationServices::registerServices(fake);
        // The hooks read the sets at the time of the call, so printers added after SetUp() are
        // recognised too. They capture the fixture and are valid only as long as it lives.
        GBPrinterKinds::hooks().isFoundAsNear = [this](const GBPrinter &p) { return near.contains(p.identifier()); };
        GBPrinterKinds::hooks().isFoundWithSearchString
            = [this](const GBPrinter &p) { return byText.contains(p.identifier()); };
    }
    void TearDown() override
    {
        KRPrintLocationServices::registerServices(nullptr);
        KRLocationManager::sharedManager().setLocation(nullptr);
        // A text search turns this on in the shared manager. Left on, it would carry over into the
        // next test.
        MPNetworkTasksManager::sharedInternetTasksManager().setForceConnectionRequired(false);
        PrintersUITest::TearDown();
    }

    // A print location near the user (or found by text), in the manager, at a position.
    GBPrinter::Ptr location(
        const QString &serial, std::optional<QGeoCoordinate> at, const QString &dir = {}, bool foundByText = false)
    {
        printer(serial, { "msr" });
        // Registered first, because the printer's identifier is the key for the sets and tables
        // below. Until it is in one of the two sets the hooks do not recognise the printer, so
        // tests that show a list call location() before they make it.
        const GBPrinter::Ptr made = manager.registerPrintService(services.value(serial));
        (foundByText ? byText : near) << made->identifier();
        if (at)
            fake->positions.insert(made->identifier(), *at);
        // Without a directory name the serial is used, which gives the printer a directory of its
        // own.
        fake->directory.insert(made->identifier(), dir.isEmpty() ? serial : dir);
        fake->all << made;
        return made;
    }
    // The window takes ownership and the caller keeps a plain pointer, which must not be used once
    // another root controller has replaced this one. The controller is made active after the view
    // has settled, and that is the step that may start a near search.
    template <class Controller> Controller *show(std::unique_ptr<Controller> made)
    {
        auto *controller = made.get();
        window->setRootViewController(std::shared_ptr<platform::ui::ViewController>(std::move(made)));
        settle();
        controller->setActive(true);
        return controller;
    }
    static bool barShows(const platform::ui::BarButtonItem &item, const char *name)
    {
        // Copies of an image share its cache key, so equal keys mean the very image from the named
        // cache. An unknown name gives a null image; the null check keeps two null images from
        // counting as a match.
        const QImage named = platform::NamedImageCache::imageNamed(QString::fromLatin1(name));
        return !named.isNull() && item.image().cacheKey() == named.cacheKey();
    }
    // Only stores the position in the shared manager. A test that needs the delegates to hear of
    // it posts the update itself.
    static void tellUserAt(double lat, double lon)
    {
        auto fix = std::make_shared<platform::Location>();
        fix->coordinate = QGeoCoordinate(lat, lon);
        fix->horizontalAccuracy = 5;
        KRLocationManager::sharedManager().setLocation(fix);
    }

    GBPrintersManager manager;
    std::shared_ptr<FakePrintLocations> fake;
    QSet<QString> near, byText;
    testsupport::ScopedRecordingAnalytics analytics;
};

// No shared location manager made: a fresh process each time.
class KRMSRPrintersListLeavingTest : public PrintersUITest
{
};

} // namespace

// Leaving the screens without having shown the map or searched near the user does not start the
// position service (its plug-ins load on the interface thread) only to be removed from it.
TEST_F(KRMSRPrintersListLeavingTest, ListsAndMapsNeverActiveLeaveThePositionServiceUnmade)
{
    // The threadsafe style runs the test program anew for the child process. A plain fork would
    // inherit a location manager made by an earlier test, and the check for an unmade one would
    // then fail. The child exits with 0 only if both conditions hold.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GBPrintersManager manager;
            {
                KRMSRPrintersListViewController list(&manager);
                list.view();
            }
            {
                KRPrintersListMapViewController map(std::make_shared<ScriptedPrintersList>());
                map.view();
            }
            const bool leftUnmade = KRLocationManager::sharedManagerIfCreated() == nullptr;
            // Once made, it is the one handed out.
            KRLocationManager &made = KRLocationManager::sharedManager();
            std::exit(leftUnmade && KRLocationManager::sharedManagerIfCreated() == &made ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Map region.

TEST(KRPrintersListMapRegionTest, RegionsForWhatTheMapShows)
{
    using Map = KRPrintersListMapViewController;
    namespace MapGeometry = platform::ui::MapGeometry;
    const QGeoCoordinate user(46.0, 7.0);
    // Both places lie east of the user, and one of them also lies north, so a centre kept on the
    // user cannot come about by chance.
    const QList<QGeoCoordinate> east { QGeoCoordinate(46.0, 7.2), QGeoCoordinate(46.1, 7.3) };

    // Nothing to show: the whole world.
    const auto world = Map::regionForCoordinates(std::nullopt, {}, true);
    // Tracking is asked for, but there is no user to keep in the centre, so the whole world wins.
    EXPECT_NEAR(world.span.longitudeDelta, 360, 1e-9);
    EXPECT_NEAR(world.center.latitude(), 0, 1e-9);
    // An invalid position counts as none.
    EXPECT_NEAR(Map::regionForCoordinates(QGeoCoordinate(), {}, false).span.longitudeDelta, 360, 1e-9);

    // The user alone, or one print location alone: 8 km each way around it.
    for (const auto &[who, places] : { std::pair { std::optional(user), QList<QGeoCoordinate>() },
             { std::optional<QGeoCoordinate>(), QList<QGeoCoordinate> { user } } }) {
        const auto alone = Map::regionForCoordinates(who, places, false);
        // The expected spans come from the geometry helper and are not written out, because the
        // length of a degree of longitude depends on the latitude: at 46 degrees north the same
        // distance takes more degrees of longitude than of latitude.
        const auto expected = MapGeometry::regionMakeWithDistance(user, 8000, 8000);
        EXPECT_NEAR(alone.center.latitude(), 46.0, 1e-9);
        EXPECT_NEAR(alone.span.latitudeDelta, expected.span.latitudeDelta, 1e-12);
        EXPECT_NEAR(alone.span.longitudeDelta, expected.span.longitudeDelta, 1e-12);
    }

    // Tracking keeps the user in the centre though every location lies east.
    const auto tracked = Map::regionForCoordinates(user, east, true);
    EXPECT_NEAR(tracked.center.longitude(), 7.0, 1e-9);
    // Compared in map points, because the projection is not linear in latitude: the middle of a
    // region on the map is not exactly the mean of its latitudes.
    EXPECT_NEAR(MapGeometry::mapPointForCoordinate(tracked.center).y, MapGeometry::mapPointForCoordinate(user).y, 1e-3);
    const auto untracked = Map::regionForCoordinates(user, east, false);
    // The longitudes run from 7.0 for the user to 7.3, so the middle is near 7.15.
    EXPECT_GT(untracked.center.longitude(), 7.1);

    // 10 % of the width and height added on every side.
    const auto margins = Map::regionForCoordinates(std::nullopt, east, false);
    // The places are 0.1 degrees apart, and a tenth of that on both sides gives 0.12.
    EXPECT_NEAR(margins.span.longitudeDelta, 0.1 * 1.2, 1e-9);
    const MapRect rect = MapGeometry::mapRectForRegion(margins);
    const auto a = MapGeometry::mapPointForCoordinate(east[0]), b = MapGeometry::mapPointForCoordinate(east[1]);
    // The height is measured in map points, where y grows towards the south. The first place is
    // the southern one, so a.y is the larger value.
    EXPECT_NEAR(rect.size.height, (a.y - b.y) * 1.2, 0.5);
}

TEST(KRPrintersListMapRegionTest, CalloutScrollKeepsTheMargins)
{
    // 100 map points per screen point across a 300 x 200 map.
    const MapRect visible { { 10000, 10000 }, { 30000, 20000 } };
    const QSizeF size(300, 200);
    struct Case
    {
        QRectF pin;
        QPointF origin;
    };
    // The expected origins follow from margins of 10 points at the left, right and bottom and 60
    // at the top. A pin at x = 4 lacks 6 points, so the origin moves 600 map points to 9400. A pin
    // at x = 288 ends at 310, which is 20 past the limit of 290, so the origin moves to 12000. In
    // the last case the result would be negative and is held at 0.
    const Case cases[] = {
        { QRectF(100, 80, 22, 36), { 10000, 10000 } }, // inside the margins: no move
        { QRectF(4, 80, 22, 36), { 9400, 10000 } }, // 6 points too far left
        { QRectF(100, 20, 22, 36), { 10000, 6000 } }, // 40 points too high
        { QRectF(288, 80, 22, 36), { 12000, 10000 } }, // 20 points too far right
        { QRectF(100, 180, 22, 36), { 10000, 12600 } }, // 26 points too low
        { QRectF(-500, -500, 22, 36), { 0, 0 } }, // never before the map's origin
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pin.x() << "," << c.pin.y());
        const MapRect moved = KRPrintersListMapViewController::calloutScrolledMapRect(visible, size, c.pin);
        EXPECT_NEAR(moved.origin.x, c.origin.x(), 1e-6);
        EXPECT_NEAR(moved.origin.y, c.origin.y(), 1e-6);
        // Making room for the callout moves the map but must not zoom it.
        EXPECT_EQ(moved.size, visible.size);
    }
}

// Map controller.

TEST_F(KRMSRPrintersListTest, PinsOnlyForPrintersWithAPosition)
{
    const auto a = location("A", QGeoCoordinate(46.0, 7.0));
    // B has no position at all, while C has the valid coordinate 0, 0. Neither gets a pin.
    const auto b = location("B", std::nullopt);
    const auto c = location("C", QGeoCoordinate(0, 0));
    auto list = std::make_shared<ScriptedPrintersList>();
    list->printers = { a, b, c };
    KRPrintersListMapViewController map(list);
    map.presentInView(window.get());
    EXPECT_EQ(map.printerMapAnnotations().keys(), QStringList { a->identifier() });
    // SetUp() cleared the user's position, so there is no dot for the user and the single
    // annotation is the pin of A.
    ASSERT_EQ(map.mapView()->annotations().size(), 1);
    const auto pin = std::dynamic_pointer_cast<KRMSVPrinterMapAnnotation>(map.mapView()->annotations().first());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->title(), a->humanReadableName());
    EXPECT_EQ(pin->subtitle(), a->name());
    EXPECT_TRUE(qobject_cast<KRAnnotationViewWithCustomCalloutView *>(map.mapView()->viewForAnnotation(pin)));
    // The report counts the printers in the list, which are three, and not the pins on the map.
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/service/map?number-of-printers=3")));
    map.removeFromView();
    EXPECT_TRUE(map.mapView()->annotations().isEmpty());
}

TEST_F(KRMSRPrintersListTest, ABurstOfInsertsGivesOneRegionChangeAfterTheLast)
{
    auto list = std::make_shared<ScriptedPrintersList>();
    KRPrintersListMapViewController map(list);
    map.presentInView(window.get());
    settle();
    const MapRect world = map.mapView()->visibleMapRect();
    // The map reports its screen when its region is updated, so the number of these lines stands
    // for the number of updates.
    auto regionUpdates = [&] { return analytics.lines().filter(QStringLiteral("/printers/service/map?")).size(); };
    const qsizetype before = regionUpdates();
    list->insert(0, location("A", QGeoCoordinate(46.0, 7.0)));
    advance(60);
    list->insert(1, location("B", QGeoCoordinate(46.1, 7.1)));
    advance(60);
    list->insert(2, location("C", QGeoCoordinate(46.2, 7.2)));
    list->insert(3, location("D", std::nullopt));
    // The wait is 100, counted from the last insert. The inserts come at 0, 60 and 120, so a wait
    // counted from the first one would have ended before the third and been seen here at 219.
    advance(99);
    EXPECT_EQ(regionUpdates(), before);
    EXPECT_EQ(map.mapView()->visibleMapRect(), world);
    advance(1);
    EXPECT_EQ(regionUpdates(), before + 1);
    // Four inserts but three pins, since D has no position.
    EXPECT_EQ(map.printerMapAnnotations().size(), 3);
    EXPECT_LT(map.mapView()->visibleMapRect().size.width, world.size.width / 100);
    settle();
    // Settling must not bring a second update from the earlier inserts.
    EXPECT_EQ(regionUpdates(), before + 1);
}

TEST_F(KRMSRPrintersListTest, CalloutShowsScrollsAndChoosesItsPrinter)
{
    // The user's position has to be known before the map is presented, so that the first region is
    // already centred on it.
    tellUserAt(46.0, 7.0);
    const auto a = location("A", QGeoCoordinate(46.0, 7.01));
    const auto b = location("B", QGeoCoordinate(45.99, 6.99));
    auto list = std::make_shared<ScriptedPrintersList>();
    list->printers = { a, b };
    KRPrintersListMapViewController map(list);
    map.setTrackingUserLocation(true);
    map.presentInView(window.get());
    settle();
    // Records the choices. The map holds a plain pointer to its delegate, and log is declared
    // after map, so it is destroyed first.
    struct ChoiceLog : KRPrintersListMapViewControllerDelegate
    {
        void printersListMapViewControllerDidSelectPrinter(
            KRPrintersListMapViewController *, const GBPrinter::Ptr &p) override
        {
            chosen << p;
        }
        QList<GBPrinter::Ptr> chosen;
    } log;
    map.setDelegate(&log);
    platform::ui::MapView *mapView = map.mapView();
    // The user's dot and two pins; the user in the centre.
    EXPECT_EQ(mapView->annotations().size(), 3);
    // The two printers lie on opposite sides of the user, but B at nearly the same distance as A.
    // The check converts the user's coordinate to a point in the view, so it covers the region as
    // it is really shown.
    const QPointF centre = mapView->convertCoordinateToPoint(QGeoCoordinate(46.0, 7.0), mapView);
    EXPECT_NEAR(centre.x(), mapView->bounds().center().x(), 0.5);
    EXPECT_NEAR(centre.y(), mapView->bounds().center().y(), 0.5);

    const auto pinA = map.printerMapAnnotations().value(a->identifier());
    auto *view = qobject_cast<KRAnnotationViewWithCustomCalloutView *>(mapView->viewForAnnotation(pinA));
    ASSERT_TRUE(view);
    const MapRect before = mapView->visibleMapRect();
    // A touch through the window, so selecting the pin, opening the callout and scrolling the map
    // all run as they would for a user.
    testsupport::tap(*window, view->convertPointToView(view->bounds().center(), nullptr));
    settle();
    ASSERT_TRUE(view->calloutView());
    ASSERT_TRUE(map.printerCalloutViewController());
    EXPECT_EQ(map.printerCalloutViewController()->MSVPrinter(), a);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/service/map/location-detail")));
    EXPECT_EQ(view->calloutView()->frame().size(), KRMSVPrinterCalloutViewController::contentSize());
    // The pin sits in the top half with a tall callout above it: the map moved up to keep 60 points.
    EXPECT_GE(view->frame().top(), 60 - 0.5);
    // Map points grow towards the south, so a map moved up to show more of the north has a smaller
    // origin.y. Equal is allowed, for when the pin already had room.
    EXPECT_LE(mapView->visibleMapRect().origin.y, before.origin.y);

    // The cast holds because the fake services make the callouts, and they make this type.
    static_cast<FakeLocationCallout *>(map.printerCalloutViewController())->choose();
    EXPECT_EQ(log.chosen, QList<GBPrinter::Ptr> { a });
    // log goes out of scope before map, so the map must let go of it here.
    map.setDelegate(nullptr);
}

TEST_F(KRMSRPrintersListTest, PinsUnderAnOpenCalloutTakeNoTaps)
{
    // A and B differ by only 0.002 degrees of latitude, and A is the southern one, so a callout
    // above A covers B.
    const auto a = location("A", QGeoCoordinate(46.0, 7.0));
    const auto b = location("B", QGeoCoordinate(46.002, 7.0));
    // Far enough east that A and B stand close on the map.
    const auto c = location("C", QGeoCoordinate(46.0, 7.05));
    auto list = std::make_shared<ScriptedPrintersList>();
    list->printers = { a, b, c };
    KRPrintersListMapViewController map(list);
    map.presentInView(window.get());
    settle();
    platform::ui::MapView *mapView = map.mapView();
    const auto pinA = map.printerMapAnnotations().value(a->identifier());
    const auto pinB = map.printerMapAnnotations().value(b->identifier());
    // The lower pin (A) opens its callout over B.
    mapView->selectAnnotation(pinA, false);
    settle();
    EXPECT_FALSE(mapView->viewForAnnotation(pinB)->isEnabled());
    // Closing the callout gives B its taps back at once; no settle() is needed before the check.
    mapView->deselectAnnotation(pinA, false);
    EXPECT_TRUE(mapView->viewForAnnotation(pinB)->isEnabled());
}

// The list.

TEST_F(KRMSRPrintersListTest, BarButtonTogglesListAndMap)
{
    location("A", QGeoCoordinate(46.0, 7.0));
    auto *list = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
    // The item is fetched once and stays the same object; switching changes its image. The image
    // names the mode that a tap leads to, so the list shows "Map" and the map shows "List".
    const auto item = list->barButtonItem();
    ASSERT_TRUE(item);
    EXPECT_TRUE(barShows(*item, "Map"));
    item->trigger();
    settle();
    EXPECT_TRUE(list->isMapMode());
    ASSERT_TRUE(list->mapViewController());
    EXPECT_TRUE(list->mapViewController()->isTrackingUserLocation());
    EXPECT_EQ(list->mapViewController()->printersList(), list->mapPrintersList());
    EXPECT_TRUE(list->printersTableView()->isHidden());
    EXPECT_TRUE(barShows(*item, "List"));
    item->trigger();
    settle();
    EXPECT_FALSE(list->isMapMode());
    // The map controller exists only in map mode, so a pointer to it must not be kept across the
    // switch back.
    EXPECT_FALSE(list->mapViewController());
    EXPECT_FALSE(list->printersTableView()->isHidden());
    EXPECT_TRUE(barShows(*item, "Map"));

    // Leaving the list leaves map mode too.
    list->setMapMode(true, false);
    // Done by making the list inactive, without a call to setMapMode(false).
    list->setActive(false);
    EXPECT_FALSE(list->isMapMode());
}

TEST_F(KRMSRPrintersListTest, NearSearchStartsOnlyWhenNoneSucceededOrItHadNoPosition)
{
    struct Case
    {
        std::optional<bool> succeeded;
        qint64 errorCode;
        int searches;
    };
    // A near search starts when there is no outcome yet, or when the last one failed for want of a
    // position. After another error or a success, opening the list again starts nothing.
    const Case cases[] = {
        { std::nullopt, 0, 1 },
        { false, KRPrintLocationServices::NoSearchCriteriaError, 1 },
        { false, -1001, 0 },
        { true, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.succeeded.value_or(-1) << " " << c.errorCode);
        // The cases share one fake. The first one leaves its search running, so the count and the
        // flag are reset, or the next list would find a search already under way.
        fake->nearSearches = 0;
        fake->nearSearching = false;
        fake->nearSucceeded = c.succeeded;
        // A code of 0 stands for no error in the table.
        fake->nearError = c.errorCode
            ? std::make_shared<platform::Error>(KRPrintLocationServices::ErrorDomain, c.errorCode)
            : nullptr;
        KRMSRPrintersListViewController list(&manager);
        list.view();
        list.setActive(true);
        EXPECT_EQ(fake->nearSearches, c.searches);
        // The fake never ends the search by itself, so the list is still refreshing exactly when
        // it started one.
        EXPECT_EQ(list.isRefreshing(), c.searches == 1);
        list.setActive(false);
    }
}

TEST_F(KRMSRPrintersListTest, NearSearchWithoutAPositionRunsAgainWhenOneArrivesOrOnReturn)
{
    // Outcome and error must both be set, because the retry depends on the search having failed
    // for this very reason.
    fake->nearSucceeded = false;
    fake->nearError = std::make_shared<platform::Error>(
        KRPrintLocationServices::ErrorDomain, KRPrintLocationServices::NoSearchCriteriaError);
    auto *list = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
    ASSERT_EQ(fake->nearSearches, 1);
    // The end has to be told to the list, otherwise the fake still counts as searching and no new
    // search would be due.
    fake->fail(manager, KRPrintLocationServices::NoSearchCriteriaError);
    EXPECT_FALSE(list->isRefreshing());

    // A position arrives through the shared location manager. (Not from the NMEA line: its
    // source would keep the fix for the tests after this one.)
    KRLocationManager &locations = KRLocationManager::sharedManager();
    tellUserAt(46.0, 7.0);
    // Posts the update for this list's entry, in place of the location manager telling its
    // delegates. The call reaches the list through the event loop, which is why the events are
    // processed next.
    locations.postDidUpdateLocationForEntry(locations.entryForDelegate(list));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake->nearSearches, 2);
    EXPECT_TRUE(list->isRefreshing());
    fake->fail(manager, KRPrintLocationServices::NoSearchCriteriaError);

    // The second way to a retry: coming back to the foreground asks again, and here the search
    // starts without the event loop having to run.
    emit platform::Application::shared()->willEnterForeground();
    EXPECT_EQ(fake->nearSearches, 3);
    fake->finish(manager);

    // Another error is not retried.
    fake->nearError = std::make_shared<platform::Error>(KRPrintLocationServices::ErrorDomain, -1009);
    // Both triggers are repeated with the other error in place, and the count has to stay at 3.
    locations.postDidUpdateLocationForEntry(locations.entryForDelegate(list));
    QCoreApplication::processEvents();
    emit platform::Application::shared()->willEnterForeground();
    EXPECT_EQ(fake->nearSearches, 3);
}

TEST_F(KRMSRPrintersListTest, LocalAndServerSearch)
{
    // With a near search already successful, showing the list starts none, so the searches seen
    // below are those of the text.
    fake->nearSucceeded = true;
    const auto nearby = location("Near", QGeoCoordinate(46.0, 7.0));
    const auto remote = location("Far", QGeoCoordinate(47.0, 8.0), {}, true);
    auto *list = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
    // The printer found by text is in the manager too, but the plain list takes only those found
    // near the user.
    EXPECT_EQ(list->printersList()->objects(), QList<GBPrinter::Ptr> { nearby });
    list->showSearchViewController();
    settle();
    EXPECT_TRUE(list->isLocalSearchSetuped());
    EXPECT_EQ(list->searchPrintersList()->objects(), QList<GBPrinter::Ptr> { nearby });

    // The user asks the server.
    list->searchViewController()->searchBar()->setText(QStringLiteral("Far"));
    // From here the search goes to the server: the local search is left, and the results hold the
    // near printer as well as those found by text.
    list->searchViewControllerDidSearch(list->searchViewController());
    EXPECT_FALSE(list->isLocalSearchSetuped());
    EXPECT_EQ(fake->textSearches, QStringList { QStringLiteral("Far (nearby)") });
    // The flag sits in a manager shared by the process; TearDown() turns it off again.
    EXPECT_TRUE(MPNetworkTasksManager::sharedInternetTasksManager().forceConnectionRequired());
    EXPECT_TRUE(list->isSearching());
    EXPECT_EQ(list->searchPrintersList()->objects(), (QList<GBPrinter::Ptr> { nearby, remote }));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("event Printers/Service/Search/0")));
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/service/search?q=Far&cat=service")));

    // Found: the row stays enabled. The map now shows the search results, without tracking.
    fake->found = { remote };
    fake->finish(manager);
    EXPECT_FALSE(list->isSearching());
    EXPECT_TRUE(list->searchViewController()->refreshSection()->isEnabled());
    list->setMapMode(true, false);
    ASSERT_TRUE(list->mapViewController());
    EXPECT_FALSE(list->mapViewController()->isTrackingUserLocation());
    // The map follows the results that the search screen shows, not the plain list behind it.
    EXPECT_EQ(list->mapViewController()->printersList(), list->searchViewController()->searchPrintersList());
    list->setMapMode(false, false);

    // Emptying the field goes back to the local search and drops what the server found.
    const int removalsBefore = fake->removals;
    KRPrintersListSearchViewController *search = list->searchViewController();
    search->searchBar()->setText(QString());
    // Setting the text in code is followed by the delegate call that typing would cause.
    search->searchBarTextDidChange(search->searchBar(), QString());
    EXPECT_TRUE(list->isLocalSearchSetuped());
    EXPECT_GT(fake->removals, removalsBefore);

    // A failed text search disables the row; a failed near search does not.
    list->searchViewController()->searchBar()->setText(QStringLiteral("Nowhere"));
    list->searchViewControllerDidSearch(list->searchViewController());
    // The fake still holds the search text here, so the failure counts as that of a text search.
    fake->fail(manager, -1001);
    EXPECT_FALSE(list->searchViewController()->refreshSection()->isEnabled());
    // Without a search text the next failure belongs to a near search.
    fake->searchText.clear();
    // The row was disabled by the failure before. It is enabled by hand so that the last check can
    // tell whether this failure disables it again.
    list->searchViewController()->refreshSection()->setEnabled(true);
    fake->fail(manager, -1001);
    EXPECT_TRUE(list->searchViewController()->refreshSection()->isEnabled());

    // Hiding the search stops the text search and removes its results.
    list->searchViewControllerDidSearch(list->searchViewController());
    // Makes sure that a text search is running, since the check after hiding would otherwise pass
    // without anything having been stopped.
    ASSERT_TRUE(fake->textSearching);
    list->hideSearchViewControllerAnimated(false);
    EXPECT_FALSE(fake->textSearching);
}

TEST_F(KRMSRPrintersListTest, UnregisteredTextSearchEndsAtOnceFindingNothing)
{
    // Takes away the fake registered in SetUp(), so the list has to work with no print-location
    // services registered.
    KRPrintLocationServices::registerServices(nullptr);
    auto *list = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
    EXPECT_FALSE(list->isRefreshing());
    list->showSearchViewController();
    settle();
    list->searchViewController()->searchBar()->setText(QStringLiteral("Anything"));
    list->searchViewControllerDidSearch(list->searchViewController());
    EXPECT_FALSE(list->isSearching());
    // The same state as after a failed text search: the search is over and the row cannot be used.
    EXPECT_FALSE(list->searchViewController()->refreshSection()->isEnabled());
    // The plain empty screen, with the search bar above it.
    list->hideSearchViewControllerAnimated(false);
    EXPECT_TRUE(list->isNoPrintersViewControllerVisible());
    EXPECT_TRUE(list->isShowingSearchBarWhenNoPrintersAvailable());
}

TEST_F(KRMSRPrintersListTest, DirectoryTapPicksItsFirstPrinterUnlessItHoldsTheCurrentOne)
{
    fake->nearSucceeded = true;
    const auto first = location("A1", QGeoCoordinate(46.0, 7.0), QStringLiteral("Shop A"));
    const auto second = location("A2", QGeoCoordinate(46.0, 7.0), QStringLiteral("Shop A"));
    const auto other = location("B1", QGeoCoordinate(46.1, 7.0), QStringLiteral("Shop B"));
    auto *list = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
    // The list has one row for each directory, shown by its first printer, so row 0 is A1 and row
    // 1 is B1. A2 has no row of its own.
    ASSERT_EQ(list->printersList()->objects(), (QList<GBPrinter::Ptr> { first, other }));

    struct Case
    {
        GBPrinter::Ptr current;
        int row;
        GBPrinter::Ptr expected;
    };
    // In the second case A2 is current and row 0 shows A1. A tap that simply picked the row's
    // printer would change to A1; the test expects A2 to stay.
    const Case cases[] = {
        { other, 0, first },
        { second, 0, second }, // the directory holds the current printer: nothing changes
        { first, 1, other },
    };
    for (const Case &c : cases) {
        // Set anew for each case, so that no case depends on the choice made in the one before.
        manager.setCurrentPrinter(c.current, 1);
        list->didSelectRowAtIndexPath(list->printersTableView(), IndexPath::forRow(c.row, 0));
        EXPECT_EQ(manager.currentPrinter(), c.expected);
    }
}

TEST_F(KRMSRPrintersListTest, PhoneAndTabletAnalytics)
{
    fake->nearSucceeded = true;
    location("A", QGeoCoordinate(46.0, 7.0));
    {
        auto *phone = show(std::make_unique<KRiPhoneMSRPrintersListViewController>(&manager));
        EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/service?number-of-printers=1")));
        phone->willShowCoachMark();
        EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/service/coachmark")));
        EXPECT_EQ(phone->coachMarkID(), QStringLiteral("KRPrintLocationsCoachMarkID"));
        phone->searchViewControllerDidRefresh(phone->searchViewController());
        EXPECT_TRUE(analytics.lines().contains(QStringLiteral("event Printers/Service/Continue on the server/0")));
        // Made inactive before the next show() replaces it, and its pointer ends with this block.
        phone->setActive(false);
    }
    setTablet();
    auto *tablet = show(std::make_unique<KRiPadMSRPrintersListViewController>(&manager));
    // The tablet reports under its own path and counts locations where the phone counts printers.
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/locations?number-of-locations=1")));
    tablet->showSearchViewController();
    settle();
    tablet->searchViewController()->searchBar()->setText(QStringLiteral("Copy"));
    tablet->searchViewControllerDidSearch(tablet->searchViewController());
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/search?q=Copy&cat=locations")));
    analytics->enabled = true;
    fake->finish(manager);
    // Once when the search was started and once more when it ended, because the search text was
    // still set.
    EXPECT_EQ(analytics.lines().filter(QStringLiteral("screen /printers/search?q=Copy&cat=locations")).size(), 2);
    // With the text gone, the next end is that of a near search, and the report is for the list
    // and not for the search.
    fake->searchText.clear();
    fake->finish(manager);
    EXPECT_EQ(analytics.lines().last(), QStringLiteral("screen /printers/locations?number-of-locations=1"));
    tablet->setMapMode(true, false);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/locations/map?number-of-locations=1")));
    tablet->setActive(false);
}

TEST_F(KRMSRPrintersListTest, TabletSegmentsAndLayout)
{
    setTablet();
    auto *tablet = show(std::make_unique<KRiPadMSRPrintersListViewController>(&manager));
    KRSegmentedControl *segments = tablet->segmentedControl();
    const QRectF bounds = tablet->view()->bounds();
    EXPECT_EQ(segments->numberOfSegments(), 2);
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    EXPECT_EQ(segments->frame().top(), 10);
    EXPECT_EQ(segments->frame().height(), 30);
    EXPECT_GE(segments->frame().width(), 210);
    // The control is centred and its left edge is rounded to a whole point, so an odd difference
    // in width does not leave it on half a point.
    EXPECT_EQ(segments->frame().left(), std::round((bounds.width() - segments->frame().width()) / 2));
    // The segments end at 40 and the list starts at 49, which leaves 9 points between them. The
    // list takes the rest of the height.
    EXPECT_EQ(tablet->holderView()->frame(), QRectF(0, 49, bounds.width(), bounds.height() - 49));

    // The tap goes through the window to the second segment, which covers the way from the control
    // to the map mode.
    testsupport::tap(*window, segments->convertPointToView(segments->frameForItemAtIndex(1).center(), nullptr));
    settle();
    EXPECT_TRUE(tablet->isMapMode());
    // In map mode the holder fills the whole view, including the strip at the top that the list
    // leaves to the segments.
    EXPECT_EQ(tablet->holderView()->frame(), bounds);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // The other direction: a change made in code has to move the selected segment and bring the
    // strip at the top back.
    tablet->setMapMode(false, true);
    settle();
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);
    EXPECT_EQ(tablet->holderView()->frame().top(), 49);
    tablet->setActive(false);
}
