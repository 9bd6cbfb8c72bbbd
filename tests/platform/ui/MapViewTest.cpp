/*
 * Checks the map in three layers: the projection arithmetic in MapGeometry, the MapView built on
 * it, and the coastline data that MapWorldData reads and the view draws. The geometry tests need
 * no window. The MapViewTest fixture puts a 300 by 200 map into a test window and records what its
 * delegate is told, so a test can drive the map with calls or simulated fingers, then compare the
 * visible rectangle, the annotation frames or the pixels of a snapshot. The world's line data is
 * shared by the whole process, so the drawing tests allow for it being read already, still loading
 * or not installed.
 */
#include "TestSupport.h"
#include "UITestFixture.h"

#include "platform/ui/MapView.h"
#include "platform/ui/MapWorldData.h"

#include <QtCore/QtEndian>

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtPositioning/QGeoPositionInfoSource>

#include <cmath>
#include <numbers>

using namespace platform::ui;
namespace MapGeometry = platform::ui::MapGeometry;

namespace {

// The world is a square of this side in map points, with x growing eastwards from 180° W and y
// growing southwards from the northern edge, so latitude 0, longitude 0 lies at half of it both
// ways.
constexpr double World = MapGeometry::WorldSize;

// A position source the test moves by hand.
class HandPositionSource : public QGeoPositionInfoSource
{
public:
    explicit HandPositionSource(QObject *parent)
        : QGeoPositionInfoSource(parent)
    { }
    // Follows startUpdates() and stopUpdates(), so a test can tell whether the map is still asking
    // for positions. deliver() does not look at it.
    bool running = false;
    // An empty answer means no position is known before the first deliver(), so whatever the map
    // shows comes from a fix the test sent.
    QGeoPositionInfo lastKnownPosition(bool = false) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { running = true; }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override { }
    // Hands one fix to whoever listens to positionUpdated. The accuracy is in metres and travels
    // as an attribute, since a position info has no field of its own for it. The current time is
    // stamped on because a QGeoPositionInfo without a valid timestamp does not count as valid.
    void deliver(const QGeoCoordinate &where, double accuracy)
    {
        QGeoPositionInfo info(where, QDateTime::currentDateTimeUtc());
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, accuracy);
        Q_EMIT positionUpdated(info);
    }
};

// One row of the projection table: a coordinate in degrees and the map point it must land on.
struct MapPointCase
{
    double latitude, longitude;
    MapPoint expected;
};

// The smallest annotation a map can show: a coordinate fixed at construction, with no view or
// reuse identifier of its own.
class PinAnnotation : public MapAnnotation
{
public:
    explicit PinAnnotation(QGeoCoordinate at)
        : where(at)
    { }
    QGeoCoordinate coordinate() const override { return where; }
    QGeoCoordinate where;
};

// Keeps what the map tells its delegate, in order of arrival. The views are plain pointers that it
// does not own. `changes` holds one entry for each reported region change, true when the change
// was animated, so its length counts the reports as well.
class MapRecorder : public MapViewDelegate
{
public:
    void didAddAnnotationViews(MapView *, const QList<MapAnnotationView *> &views) override { added << views; }
    void regionDidChangeAnimated(MapView *, bool animated) override { changes << animated; }
    void didSelectAnnotationView(MapView *, MapAnnotationView *view) override { selected << view; }
    QList<MapAnnotationView *> added, selected;
    QList<bool> changes;
};

} // namespace

TEST(MapGeometryTest, MapPointsOfKnownCoordinates)
{
    // Longitude maps linearly: x = (longitude / 360 + 0.5) * World, so 90° E gives 0.25 + 0.5 =
    // 0.75 of the world. Latitude runs the other way, the northern limit giving y = 0 and the
    // southern one y = World.
    const MapPointCase cases[] = {
        { 0, 0, { World / 2, World / 2 } },
        { 0, -180, { 0, World / 2 } },
        { 0, 180, { World, World / 2 } },
        { MapGeometry::MaxLatitude, 0, { World / 2, 0 } },
        { -MapGeometry::MaxLatitude, 90, { World * 0.75, World } },
        // Beyond the map's edges a latitude lands on them.
        { 89.9, 0, { World / 2, 0 } },
        { -90, 0, { World / 2, World } },
    };
    for (const MapPointCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << ", " << c.longitude);
        const MapPoint point = MapGeometry::mapPointForCoordinate(QGeoCoordinate(c.latitude, c.longitude));
        EXPECT_NEAR(point.x, c.expected.x, 1e-3);
        EXPECT_NEAR(point.y, c.expected.y, 1e-3);
    }
}

TEST(MapGeometryTest, CoordinatesSurviveTheRoundTrip)
{
    // The places cover both signs of latitude and of longitude, so a flipped axis in only one of
    // the two directions would show up here.
    for (const auto &[lat, lon] : { std::pair { 52.52, 13.405 }, { -33.87, 151.21 }, { 64.13, -21.9 }, { 0.0, 0.0 } }) {
        const QGeoCoordinate back
            = MapGeometry::coordinateForMapPoint(MapGeometry::mapPointForCoordinate({ lat, lon }));
        EXPECT_NEAR(back.latitude(), lat, 1e-9);
        EXPECT_NEAR(back.longitude(), lon, 1e-9);
    }
}

TEST(MapGeometryTest, RegionsAndRectanglesConvertBothWays)
{
    // The spans must come back to within rounding, because the rectangle's edges are the region's
    // edges. The centre latitude has a far wider tolerance, as Mercator stretches the half nearer
    // the pole more than the other.
    const CoordinateRegion region { QGeoCoordinate(48.85, 2.35), { 0.5, 0.8 } };
    const MapRect rect = MapGeometry::mapRectForRegion(region);
    const CoordinateRegion back = MapGeometry::regionForMapRect(rect);
    EXPECT_NEAR(back.span.latitudeDelta, 0.5, 1e-9);
    EXPECT_NEAR(back.span.longitudeDelta, 0.8, 1e-9);
    // The centre of the rectangle is not the centre latitude on a Mercator map, but close.
    EXPECT_NEAR(back.center.latitude(), 48.85, 1e-3);
    EXPECT_NEAR(back.center.longitude(), 2.35, 1e-9);

    const CoordinateRegion world = MapGeometry::regionForMapRect(MapGeometry::worldRect());
    EXPECT_NEAR(world.center.latitude(), 0, 1e-9);
    EXPECT_NEAR(world.span.latitudeDelta, 2 * MapGeometry::MaxLatitude, 1e-9);
    EXPECT_NEAR(world.span.longitudeDelta, 360, 1e-9);
}

TEST(MapGeometryTest, DistanceRegionsShrinkInLongitudeAwayFromTheEquator)
{
    // Length of one degree along a great circle of the map's sphere, the same along any meridian
    // and along the equator.
    const double metresPerDegree = 2 * std::numbers::pi * MapGeometry::EarthRadius / 360;
    const CoordinateRegion equator = MapGeometry::regionMakeWithDistance(QGeoCoordinate(0, 10), 8000, 8000);
    EXPECT_NEAR(equator.span.latitudeDelta, 8000 / metresPerDegree, 1e-12);
    EXPECT_NEAR(equator.span.longitudeDelta, 8000 / metresPerDegree, 1e-12);
    // A degree of longitude shrinks with the cosine of the latitude. At 60° that is 0.5, so the
    // same 8000 metres span twice as many degrees as on the equator.
    const CoordinateRegion north = MapGeometry::regionMakeWithDistance(QGeoCoordinate(60, 10), 8000, 8000);
    EXPECT_NEAR(north.span.longitudeDelta, 2 * 8000 / metresPerDegree, 1e-9);
}

TEST(MapGeometryTest, BoundingInsetAndAspect)
{
    // No points give the null rectangle, not one at the origin that a caller might take for a real
    // place.
    EXPECT_TRUE(MapGeometry::boundingMapRect({}).isNull());
    // The smallest x and y are 10 and 20, the largest 30 and 60, hence origin (10, 20) and size 20
    // by 40.
    const MapRect box = MapGeometry::boundingMapRect({ { 10, 40 }, { 30, 20 }, { 20, 60 } });
    EXPECT_EQ(box, (MapRect { { 10, 20 }, { 20, 40 } }));
    // Negative insets grow the rectangle on both sides: the origin moves by -2 and -4, and the
    // size gains 4 and 8. An inset of 30 would take 60 from a width of 20, so the width stops at 0
    // instead of turning negative.
    EXPECT_EQ(MapGeometry::insetMapRect(box, -2, -4), (MapRect { { 8, 16 }, { 24, 48 } }));
    EXPECT_EQ(MapGeometry::insetMapRect(box, 30, 0).size.width, 0);
    // Grown to a wide view about its centre; a wide rectangle for a tall view grows in height.
    EXPECT_EQ(MapGeometry::fitMapRectToAspect(box, 2), (MapRect { { -20, 20 }, { 80, 40 } }));
    // The width of 100 stays and the height becomes 100 / 0.5 = 200. The old middle at y = 5 is
    // kept, so the top moves to 5 - 100 = -95. In the case above, the height of 40 stays and the
    // width grows to 80 about x = 20.
    EXPECT_EQ(MapGeometry::fitMapRectToAspect({ { 0, 0 }, { 100, 10 } }, 0.5), (MapRect { { 0, -95 }, { 100, 200 } }));
}

// The map points agree with an independent spherical-Mercator projection when one is installed.
TEST(MapGeometryTest, AgreesWithTheProjectionTool)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("cs2cs"));
    if (tool.isEmpty())
        GTEST_SKIP() << "cs2cs is not installed";
    QProcess process;
    // The target is a sphere, with both radii 6378137. The null grid keeps the tool from shifting
    // between the WGS84 ellipsoid and that sphere, which would move the latitudes and make the
    // results incomparable.
    process.start(tool,
        { QStringLiteral("-f"), QStringLiteral("%.4f"), QStringLiteral("+proj=longlat"), QStringLiteral("+datum=WGS84"),
            QStringLiteral("+to"), QStringLiteral("+proj=merc"), QStringLiteral("+a=6378137"),
            QStringLiteral("+b=6378137"), QStringLiteral("+nadgrids=@null"), QStringLiteral("+no_defs") });
    const std::pair<double, double> coordinates[] = { { 52.52, 13.405 }, { -33.87, 151.21 }, { 64.13, -21.9 } };
    for (const auto &[lat, lon] : coordinates)
        process.write(QStringLiteral("%1 %2\n").arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6).toLatin1());
    // The tool reads until its input ends. Without closing the channel it would keep waiting and
    // the next line would run into its ten seconds.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One output line for each coordinate, in the order written. The loop indexes both lists by
    // the same number, so a wrong count must stop the test here.
    ASSERT_EQ(lines.size(), 3);
    const double circumference = 2 * std::numbers::pi * MapGeometry::EarthRadius;
    for (int i = 0; i < 3; ++i) {
        // The tool separates its columns with tabs and spaces; simplified() turns each run into
        // one space so that the split gives clean numbers.
        const QStringList fields = lines[i].simplified().split(' ');
        ASSERT_GE(fields.size(), 2);
        const MapPoint point = MapGeometry::mapPointForCoordinate({ coordinates[i].first, coordinates[i].second });
        // The tool answers in metres from latitude 0, longitude 0. The map point becomes a
        // fraction of the world, then metres: longitude 13.405 is 13.405 / 360 = 0.0372 of the
        // circumference. For y the subtraction is turned round, because map points grow southwards
        // and the tool's metres northwards.
        EXPECT_NEAR((point.x / World - 0.5) * circumference, fields[0].toDouble(), 0.01);
        EXPECT_NEAR((0.5 - point.y / World) * circumference, fields[1].toDouble(), 0.01);
    }
}

// The map lies at the window's origin, so a point in the window is the same point in the map. The
// gesture tests rely on this when they pass one point both to the window and to a conversion on
// the map.
class MapViewTest : public UITest
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the window of the base fixture.
        UITest::SetUp();
        map = new MapView(QRectF(0, 0, 300, 200));
        window->addSubview(map);
        map->setDelegate(&recorder);
    }
    MapView *map = nullptr;
    MapRecorder recorder;
};

TEST_F(MapViewTest, VisibleRectangleTakesTheViewsShapeAndReadsBackUnchanged)
{
    // The view is 300 by 200, so a width of 3000 needs a height of 2000. The rectangle grows about
    // its middle at y = 1500, which puts the top at 500. Setting the result again must change
    // nothing, otherwise the map would creep with each save and restore.
    map->setVisibleMapRect({ { 1000, 1000 }, { 3000, 1000 } }, false);
    EXPECT_EQ(map->visibleMapRect(), (MapRect { { 1000, 500 }, { 3000, 2000 } }));
    const MapRect once = map->visibleMapRect();
    map->setVisibleMapRect(once, false);
    EXPECT_EQ(map->visibleMapRect(), once);
    EXPECT_EQ(recorder.changes, (QList<bool> { false, false }));
    // A rectangle of one point opens to one map point per screen point.
    map->setVisibleMapRect({ { 5000, 5000 }, { 0, 0 } }, false);
    // A size of zero has no shape to fit, so the scale stops at 1: 300 by 200 map points about
    // (5000, 5000), starting at 5000 - 150 and 5000 - 100.
    EXPECT_EQ(map->visibleMapRect(), (MapRect { { 4850, 4900 }, { 300, 200 } }));
}

TEST_F(MapViewTest, AnnotationsStandAtTheirCoordinatesAndFollowAnimatedChanges)
{
    const QGeoCoordinate where(47.37, 8.54);
    auto pin = std::make_shared<PinAnnotation>(where);
    map->setRegion({ where, { 0.1, 0.1 } }, false);
    map->addAnnotation(pin);
    ASSERT_EQ(recorder.added.size(), 1);
    MapAnnotationView *view = map->viewForAnnotation(pin);
    ASSERT_TRUE(view);
    const QPointF point = map->convertCoordinateToPoint(where, map);
    // Only x is held against the middle of the view. The centre latitude of a region can lie a
    // little off the middle of its Mercator rectangle, so y is not exactly 100.
    EXPECT_NEAR(point.x(), 150, 1e-6);
    // The pin's point is at the bottom centre of its view.
    EXPECT_NEAR(view->frame().center().x(), point.x(), 1e-6);
    EXPECT_NEAR(view->frame().bottom(), point.y(), 1e-6);
    const QGeoCoordinate back = map->convertPointToCoordinate(point, map);
    EXPECT_NEAR(back.latitude(), where.latitude(), 1e-9);

    map->setRegion({ QGeoCoordinate(47.4, 8.5), { 0.2, 0.2 } }, true);
    // The animated change must not be reported when it starts. The only entry there may be is the
    // false of the unanimated setRegion() above.
    EXPECT_TRUE(recorder.changes.isEmpty() || recorder.changes.last() == false);
    const qsizetype before = recorder.changes.size();
    settle();
    // Exactly one report for the whole animation, made by the time it has settled and marked as
    // animated.
    ASSERT_EQ(recorder.changes.size(), before + 1);
    EXPECT_TRUE(recorder.changes.last());
    EXPECT_NEAR(view->frame().center().x(), map->convertCoordinateToPoint(where, map).x(), 1e-6);

    // Adding the same annotation twice keeps one view; removing it offers nothing for reuse
    // without an identifier.
    map->addAnnotation(pin);
    EXPECT_EQ(map->annotations().size(), 1);
    map->removeAnnotation(pin);
    EXPECT_TRUE(map->annotations().isEmpty());
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier(QString()), nullptr);
}

TEST_F(MapViewTest, UserLocationShowsOnlyWhenAskedAndKnown)
{
    // Asked for but not yet known: with no position there is nothing to place, so the annotations
    // stay empty until setUserLocation().
    map->setShowsUserLocation(true);
    EXPECT_TRUE(map->annotations().isEmpty());
    auto fix = std::make_shared<platform::Location>();
    fix->coordinate = QGeoCoordinate(40.0, -3.7);
    fix->horizontalAccuracy = 5;
    map->setUserLocation(fix);
    ASSERT_EQ(map->annotations().size(), 1);
    EXPECT_EQ(map->annotations().first(), map->userLocation());
    EXPECT_TRUE(qobject_cast<MapUserLocationView *>(map->viewForAnnotation(map->userLocation())));
    // The user's dot is never taken away with the annotations.
    map->removeAnnotations(map->annotations());
    EXPECT_EQ(map->annotations().size(), 1);
    map->setShowsUserLocation(false);
    EXPECT_TRUE(map->annotations().isEmpty());
}

TEST_F(MapViewTest, AMapThatShowsTheUserFollowsEveryFixOfTheDevice)
{
    QPointer<HandPositionSource> source;
    // The factory has to be in place before the map is told to show the user, since that call is
    // what creates the source. The QPointer turns null by itself if the map's side deletes the
    // source.
    platform::LocationManager::setSourceFactory([&source](QObject *parent) {
        source = new HandPositionSource(parent);
        return source.data();
    });
    // The factory is set for the whole process and refers to a local variable. The guard takes it
    // back on every way out, a failed ASSERT included, before that variable is gone.
    const auto restore = qScopeGuard([] { platform::LocationManager::setSourceFactory(nullptr); });
    map->setShowsUserLocation(true);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->running);
    // A desktop's position is seldom better than some tens of metres: the dot shows all the same.
    source->deliver(QGeoCoordinate(41.883, -87.6265), 65);
    ASSERT_EQ(map->annotations().size(), 1);
    EXPECT_EQ(map->userLocation()->coordinate(), QGeoCoordinate(41.883, -87.6265));
    source->deliver(QGeoCoordinate(41.884, -87.627), 30);
    EXPECT_EQ(map->userLocation()->coordinate(), QGeoCoordinate(41.884, -87.627));
    const QPointF expected = map->convertCoordinateToPoint(QGeoCoordinate(41.884, -87.627), map);
    // The dot stands with its centre on the position, unlike a pin, whose bottom edge does. It
    // must have moved along with the second fix.
    EXPECT_EQ(map->viewForAnnotation(map->userLocation())->frame().center(), expected);
    // Not shown: the position is no longer asked for.
    map->setShowsUserLocation(false);
    // The map may either stop the source or delete it; both end the asking.
    EXPECT_TRUE(!source || !source->running);
    EXPECT_TRUE(map->annotations().isEmpty());
}

TEST_F(MapViewTest, TappingAPinSelectsItUnlessDisabled)
{
    const QGeoCoordinate where(47.37, 8.54);
    auto pin = std::make_shared<PinAnnotation>(where);
    map->setRegion({ where, { 0.1, 0.1 } }, false);
    map->addAnnotation(pin);
    MapAnnotationView *view = map->viewForAnnotation(pin);
    // Passing no target view converts to the window's coordinates, which is what tap() takes.
    const QPointF inPin = view->convertPointToView(view->bounds().center(), nullptr);

    view->setEnabled(false);
    testsupport::tap(*window, inPin);
    EXPECT_TRUE(map->selectedAnnotations().isEmpty());

    view->setEnabled(true);
    testsupport::tap(*window, inPin);
    ASSERT_EQ(map->selectedAnnotations().size(), 1);
    EXPECT_TRUE(view->isSelected());
    // A single entry also proves that the tap on the disabled pin reported nothing.
    EXPECT_EQ(recorder.selected, (QList<MapAnnotationView *> { view }));

    // A tap on a view laid over the map keeps it; a tap on the ground lets go of it.
    auto *over = new View(QRectF(200, 150, 80, 40));
    map->addSubview(over);
    testsupport::tap(*window, over->convertPointToView(over->bounds().center(), nullptr));
    EXPECT_EQ(map->selectedAnnotations().size(), 1);
    testsupport::tap(*window, map->convertPointToView(QPointF(10, 190), nullptr));
    EXPECT_TRUE(map->selectedAnnotations().isEmpty());
    EXPECT_FALSE(view->isSelected());
}

TEST_F(MapViewTest, OneFingerPansAndTwoFingersPinchAboutTheirMiddle)
{
    const QGeoCoordinate where(47.37, 8.54);
    map->setRegion({ where, { 1, 1 } }, false);
    // setRegion() has reported its own change already; from here on only gestures count.
    recorder.changes.clear();
    const auto coordinateAt = [this](const QPointF &point) { return map->convertPointToCoordinate(point, map); };

    // What lay under the finger stays under it.
    const QGeoCoordinate grabbed = coordinateAt(QPointF(100, 100));
    testsupport::drag(*window, QPointF(100, 100), QPointF(180, 60));
    const QGeoCoordinate dropped = coordinateAt(QPointF(180, 60));
    EXPECT_NEAR(dropped.latitude(), grabbed.latitude(), 1e-6);
    EXPECT_NEAR(dropped.longitude(), grabbed.longitude(), 1e-6);
    // One report for the whole drag, however many moves it was made of.
    EXPECT_EQ(recorder.changes, (QList<bool> { false }));

    // Fingers spread to twice their distance: half the map across, the middle held.
    const double widthBefore = map->visibleMapRect().size.width;
    const QGeoCoordinate middle = coordinateAt(QPointF(150, 100));
    testsupport::touchPress(*window, 1, QPointF(130, 100));
    testsupport::touchPress(*window, 2, QPointF(170, 100));
    // The fingers go from 40 apart to 80 apart, both times with their middle at x = 150. Both move
    // in one step, so the middle does not wander in between.
    testsupport::touchMoveTwo(*window, 1, QPointF(110, 100), 2, QPointF(190, 100));
    testsupport::touchRelease(*window, 2, QPointF(190, 100));
    testsupport::touchRelease(*window, 1, QPointF(110, 100));
    EXPECT_NEAR(map->visibleMapRect().size.width, widthBefore / 2, widthBefore * 1e-9);
    EXPECT_NEAR(coordinateAt(QPointF(150, 100)).latitude(), middle.latitude(), 1e-6);
    EXPECT_NEAR(coordinateAt(QPointF(150, 100)).longitude(), middle.longitude(), 1e-6);
    // The two fingers lift one after the other, yet the pinch adds a single report.
    EXPECT_EQ(recorder.changes, (QList<bool> { false, false }));

    // Pinching far out stops at the whole world; panning stops with the middle on the map.
    for (int i = 0; i < 30; ++i)
        testsupport::wheel(*window, QPointF(150, 100), -120);
    // Wheel steps act as a pinch that stays open until this pause has passed. The fingers it
    // stands for must be lifted before the drag below, or the drag would join the pinch.
    clock.advance(std::chrono::milliseconds(Window::WheelPinchEndDelayMs));
    // To show the whole square world in height, a 300 by 200 view needs 300 / 200 = 1.5 worlds
    // across. The 1 leaves room for rounding.
    EXPECT_LE(map->visibleMapRect().size.width, World * 1.5 + 1);
    // At that scale a screen point is World / 200, so 170 points are 0.85 of the world. Even from
    // the world's middle an unchecked drag would end at about -0.35, above the northern edge.
    testsupport::drag(*window, QPointF(150, 20), QPointF(150, 190));
    EXPECT_GE(map->visibleMapRect().center().y, 0);
}

TEST_F(MapViewTest, ATouchpadPinchAndCtrlWheelZoomAboutThePointer)
{
    map->setRegion({ QGeoCoordinate(47.37, 8.54), { 1, 1 } }, false);
    const auto coordinateAt = [this](const QPointF &point) { return map->convertPointToCoordinate(point, map); };
    const QPointF pointer(120, 80);
    // Taken once and compared after each of the three zooms, so a small drift in every zoom would
    // add up and show.
    const QGeoCoordinate under = coordinateAt(pointer);
    const auto expectHeld = [&] {
        EXPECT_NEAR(coordinateAt(pointer).latitude(), under.latitude(), 1e-6);
        EXPECT_NEAR(coordinateAt(pointer).longitude(), under.longitude(), 1e-6);
    };

    // The touchpad's fingers spread by half, then by a third: twice as close.
    double width = map->visibleMapRect().size.width;
    testsupport::nativeGesture(*window, pointer, Qt::BeginNativeGesture);
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, 0.5);
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, 1.0 / 3);
    testsupport::nativeGesture(*window, pointer, Qt::EndNativeGesture);
    // Each step multiplies the scale by one plus its value: 1.5 * 4/3 = 2, so half the width is
    // left.
    EXPECT_NEAR(map->visibleMapRect().size.width, width / 2, width * 1e-9);
    expectHeld();
    // An explicit end lifts the simulated fingers at once, with no pause to wait for.
    EXPECT_EQ(window->secondaryTouchCount(), 0);
    EXPECT_FALSE(window->isTracking());

    // Closing them, with no begin and no end (some systems send neither): further out, and the
    // fingers lift after the pause.
    width = map->visibleMapRect().size.width;
    testsupport::nativeGesture(*window, pointer, Qt::ZoomNativeGesture, -0.5);
    // A value of -0.5 gives a scale of 0.5, so twice the width is in view. With no end sent, the
    // two fingers stay down until the pause runs out.
    EXPECT_NEAR(map->visibleMapRect().size.width, width * 2, width * 1e-9);
    EXPECT_EQ(window->secondaryTouchCount(), 2);
    clock.advance(std::chrono::milliseconds(Window::WheelPinchEndDelayMs));
    EXPECT_EQ(window->secondaryTouchCount(), 0);
    expectHeld();

    // Ctrl and the wheel: a notch closer.
    width = map->visibleMapRect().size.width;
    testsupport::wheel(*window, pointer, 120, Qt::ControlModifier);
    clock.advance(std::chrono::milliseconds(Window::WheelPinchEndDelayMs));
    EXPECT_NEAR(map->visibleMapRect().size.width, width / Window::WheelZoomFactorPerNotch, width * 1e-9);
    expectHeld();
}

TEST_F(MapViewTest, DrawsTheWorldFromItsLineData)
{
    ASSERT_FALSE(MapWorldData::shared().isEmpty()) << "the world's line data is not installed";
    // With no tile loader, no tiles can cover the line drawing whose colours are compared.
    map->setTileLoader(nullptr);
    const auto colorAt = [this](const QGeoCoordinate &where) {
        // At scale 1 a pixel of the image is a point of the view, so a converted coordinate can
        // index the image directly.
        const QImage image = map->snapshotImage(1);
        const QPointF point = map->convertCoordinateToPoint(where, map);
        return image.pixelColor(point.toPoint());
    };
    struct Place
    {
        const char *name;
        QGeoCoordinate where;
        QColor expected;
    };
    // The world's height fills the 200 points, which makes a pixel 1.8° of longitude. The places
    // are therefore picked far from any coast.
    map->setVisibleMapRect(MapGeometry::worldRect(), false);
    const QColor glacier(250, 250, 250);
    for (const Place &place : {
             Place { "the Sahara", QGeoCoordinate(23, 10), MapWorldData::landColor() },
             Place { "the Atlantic", QGeoCoordinate(0, -30), MapWorldData::seaColor() },
             Place { "the Pacific", QGeoCoordinate(10, -150), MapWorldData::seaColor() },
             Place { "Siberia", QGeoCoordinate(62, 100), MapWorldData::landColor() },
             Place { "inner Antarctica", QGeoCoordinate(-82, 60), glacier },
         })
        EXPECT_EQ(colorAt(place.where), place.expected) << place.name;
    // Closer in: a lake on the land.
    map->setRegion({ QGeoCoordinate(-1, 34), { 6, 6 } }, false);
    EXPECT_EQ(colorAt(QGeoCoordinate(-1, 33)), MapWorldData::seaColor()) << "Lake Victoria";
    EXPECT_EQ(colorAt(QGeoCoordinate(-1.3, 36.8)), MapWorldData::landColor()) << "Nairobi";
}

// Close in, as the print-locations map shows a position (8 km across): a view with no coastline in
// sight is all land or all water, as its place on the world is; a view across a coast shows both.
TEST_F(MapViewTest, CloseViewsAreLandOrWaterAsTheirPlaceIs)
{
    ASSERT_FALSE(MapWorldData::shared().isEmpty()) << "the world's line data is not installed";
    map->setTileLoader(nullptr);
    struct Place
    {
        const char *name;
        QGeoCoordinate centre;
        QColor expected;
        // Two points of the same view on either side of a coast, with their colours (none when
        // invalid).
        QGeoCoordinate inland = {};
        QColor inlandExpected = {};
        QGeoCoordinate across = {};
        QColor acrossExpected = {};
    };
    const QColor land = MapWorldData::landColor();
    const QColor sea = MapWorldData::seaColor();
    for (const Place &place : {
             Place { "Paris, inland", QGeoCoordinate(48.85, 2.35), land },
             Place { "Madrid, inland", QGeoCoordinate(40.42, -3.70), land },
             Place { "the open Atlantic", QGeoCoordinate(40, -40), sea },
             Place { "the inland of Madagascar, an island", QGeoCoordinate(-19, 46.5), land },
             Place { "the middle of Lake Superior", QGeoCoordinate(47.7, -87.5), sea },
             Place { "the Caspian Sea, a lake", QGeoCoordinate(42, 50.5), sea },
             Place { "the coast of the Landes", QGeoCoordinate(44.5, -1.25), land, QGeoCoordinate(44.5, -1.21), land,
                 QGeoCoordinate(44.5, -1.29), sea },
         }) {
        // The 8 km fit the short side of 200 points, about 40 metres to a point. The coast's two
        // places lie 0.04° of longitude from the centre, some 3.2 km or 80 points, well inside the
        // 150 on each side.
        map->setRegion(MapGeometry::regionMakeWithDistance(place.centre, 8000, 8000), false);
        // Taken after setRegion() and used for all points of this place: the conversion below uses
        // the map's current region, so picture and region must belong together.
        const QImage image = map->snapshotImage(1);
        const auto colourAt = [&](const QGeoCoordinate &where) {
            return image.pixelColor(map->convertCoordinateToPoint(where, map).toPoint());
        };
        // No coast in sight: the middle and the corners are the same.
        if (!place.across.isValid()) {
            EXPECT_EQ(colourAt(place.centre), place.expected) << place.name;
            for (const QPoint corner : { QPoint(2, 2), QPoint(image.width() - 3, image.height() - 3) })
                EXPECT_EQ(image.pixelColor(corner), place.expected) << place.name;
        } else {
            EXPECT_EQ(colourAt(place.inland), place.inlandExpected) << place.name << ", inland";
            EXPECT_EQ(colourAt(place.across), place.acrossExpected) << place.name << ", off the coast";
        }
    }
}

// The line data is read on the background queue, not while drawing: sea (and no note about
// missing data) until it is there, then the land.
TEST_F(MapViewTest, ReadsTheWorldInTheBackgroundThenDrawsIt)
{
    map->setTileLoader(nullptr);
    map->setVisibleMapRect(MapGeometry::worldRect(), false);
    const auto sahara = [this] {
        const QImage image = map->snapshotImage(1);
        return image.pixelColor(map->convertCoordinateToPoint(QGeoCoordinate(23, 10), map).toPoint());
    };
    // Has to be asked before the first drawing, after which the read may already have finished.
    const bool loadedBefore = MapWorldData::sharedIfLoaded() != nullptr;
    const QColor first = sahara();
    // Unless another test of this process read it already, or the read ended during the drawing.
    if (!loadedBefore && !MapWorldData::sharedIfLoaded()) {
        EXPECT_EQ(first, MapWorldData::seaColor());
        EXPECT_FALSE(map->showsWorldDataMissingNote());
    }
    // Loaded does not mean present: with no data installed the read still ends, with an empty
    // result, which the next check turns into a skip.
    ASSERT_TRUE(testsupport::waitUntil([] { return MapWorldData::sharedIfLoaded() != nullptr; }));
    if (MapWorldData::shared().isEmpty())
        GTEST_SKIP() << "the world's line data is not installed";
    EXPECT_EQ(sahara(), MapWorldData::landColor());
    EXPECT_FALSE(map->showsWorldDataMissingNote());
}

// Without the line data the map is all sea: a note over it says so; with it, no note.
TEST_F(MapViewTest, SaysSoWhenTheWorldsLineDataIsMissing)
{
    map->setTileLoader(nullptr);
    map->setVisibleMapRect(MapGeometry::worldRect(), false);
    const MapWorldData nothing;
    // The map is given the address of a local object, so it must be set back to null before the
    // test ends.
    map->setWorldData(&nothing);
    // A pin under the note: the note stays above it.
    const QPointF low(map->bounds().center().x(), map->bounds().height() - 8);
    auto pin = std::make_shared<PinAnnotation>(map->convertPointToCoordinate(low, map));
    map->addAnnotation(pin);
    QImage image = map->snapshotImage(1);
    EXPECT_TRUE(map->showsWorldDataMissingNote());
    // Inside the note's panel, above its text.
    const QColor note = image.pixelColor(QPoint(int(low.x()), int(map->bounds().height()) - 12 - 16 - 3));
    EXPECT_NE(note, MapWorldData::seaColor());
    EXPECT_GT(note.lightness(), 200) << note.name().toStdString();

    // Null returns the map to the shared data, so whether the note shows depends again on what is
    // installed.
    map->setWorldData(nullptr);
    if (MapWorldData::shared().isEmpty())
        GTEST_SKIP() << "the world's line data is not installed";
    image = map->snapshotImage(1);
    EXPECT_FALSE(map->showsWorldDataMissingNote());
}

TEST(MapWorldDataTest, RefusesBytesThatAreNotItsRecordsAndJoinsLinesAcross180)
{
    // Builds one record of six bytes: three signed 16-bit numbers, low byte first. Latitude and
    // longitude are in minutes of arc, so 179° is 10740, which still fits.
    const auto record = [](qint16 header, qint16 latitude, qint16 longitude) {
        QByteArray bytes(6, '\0');
        qToLittleEndian(header, bytes.data());
        qToLittleEndian(latitude, bytes.data() + 2);
        qToLittleEndian(longitude, bytes.data() + 4);
        return bytes;
    };
    MapWorldData data;
    platform::ErrorPtr error;
    // One byte short of a whole record.
    EXPECT_FALSE(data.addFile(record(1001, 0, 0).left(5), MapWorldData::Layer::Land, &error));
    ASSERT_TRUE(error);
    // Cleared so that the next check proves the second call set an error of its own.
    error.reset();
    // 90° is 5400 minutes, so 5401 lies just beyond the pole. The first record is good, but the
    // file is refused as a whole and must leave nothing behind.
    EXPECT_FALSE(data.addFile(record(1001, 0, 0) + record(1, 5401, 0), MapWorldData::Layer::Land, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(data.isEmpty());

    // A line from 179° E to 179° W goes two degrees east, past the world's edge.
    ASSERT_TRUE(data.addFile(record(1001, 600, 179 * 60) + record(1, 600, -179 * 60), MapWorldData::Layer::River));
    ASSERT_EQ(data.shapes().size(), 1u);
    const QPolygonF &line = data.shapes().front().points;
    // 179° E lies at 359/360 of the world. The second point goes on to 361/360 instead of back to
    // 1/360, which would draw the line across the whole map. Hence x may exceed World in stored
    // shapes.
    EXPECT_NEAR(line[1].x() - line[0].x(), World * 2 / 360, 1);
    EXPECT_GT(line[1].x(), World);
}
