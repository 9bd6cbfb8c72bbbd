/*
 * Runs the map's tile loader against a local HTTP server and checks drawing, request limits, disk
 * caching, attribution and the refusal of bad tiles. A tile is requested by calling tile or by
 * drawing the map; its state is then polled until it is no longer loading. The server counts
 * requests, can hold answers back and can fail chosen paths, so the tests see exactly what the
 * loader asked for. Each fixture test has its own cache folder, and the retry delay runs on the
 * fixture's clock. The attribution setting lives in the shared user defaults and is removed again
 * after use.
 */
#include "LocalHttpServer.h"
#include "OversizedImages.h"
#include "TestSupport.h"
#include "UITestFixture.h"

#include "platform/StandardPaths.h"
#include "platform/ui/MapTileLoader.h"
#include "platform/ui/MapView.h"
#include "platform/ui/MapWorldData.h"

#include "platform/UserDefaults.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

using namespace platform::ui;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

// One flat colour in a lossless format, so a pixel of the drawn map can be compared exactly with
// the colour sent.
QByteArray pngTile(const QColor &color)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tiles are alike except for the cache header, which decides how long the loader may keep
// them.
HttpResponse tileResponse(const QByteArray &cacheControl)
{
    HttpResponse response;
    response.headers = { { "Content-Type", "image/png" }, { "Cache-Control", cacheControl } };
    response.body = pngTile(QColor(200, 0, 0));
    return response;
}

class FixedAnnotation : public MapAnnotation
{
public:
    explicit FixedAnnotation(QGeoCoordinate at)
        : where(at)
    { }
    QGeoCoordinate coordinate() const override { return where; }
    QGeoCoordinate where;
};

class MapTileLoaderTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server or a cache folder.
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(cacheFolder.isValid());
    }
    QString urlTemplate() const
    {
        // The placeholders are added as plain text after the address has become a string, so their
        // braces do not pass through QUrl.
        return server.url(QStringLiteral("/tiles/")).toString() + QStringLiteral("{z}/{x}/{y}.png");
    }
    // Waits for every tile asked for to be loaded or given up.
    bool settled(MapTileLoader &loader, const QList<std::array<int, 3>> &tiles)
    {
        return testsupport::waitUntil([&] {
            for (const auto &t : tiles)
                if (loader.state(t[0], t[1], t[2]) == MapTileLoader::State::Loading)
                    return false;
            // A failed tile counts as settled too, so callers have to check the states they expect
            // themselves.
            return true;
        });
    }

    LocalHttpServer server;
    // The trailing X characters are replaced by a unique suffix, so no test finds tiles cached by
    // another.
    QTemporaryDir cacheFolder { platform::StandardPaths::temporaryDirectory() + QStringLiteral("/tiles-XXXXXX") };
};

} // namespace

TEST_F(MapTileLoaderTest, MapShowsServedTilesWithTheAttributionAndTheWorldWhereATileFails)
{
    // Zoom 1: four tiles; the south-west one is missing on the server.
    server.setFallback([](const HttpRequest &request) {
        // Paths run zoom, column, row, and rows count from the north: column 0, row 1 is the
        // south-west tile.
        if (request.path() == "/tiles/1/0/1.png")
            return LocalHttpServer::text(404, "no such tile");
        return tileResponse("max-age=3600");
    });
    MapTileLoader loader(urlTemplate(), cacheFolder.path());
    auto *map = new MapView(QRectF(0, 0, 512, 512));
    window->addSubview(map);
    map->setTileLoader(&loader);
    // At zoom 1 the world is two tiles of 256 pixels each way, which exactly fills the 512-point
    // map.
    map->setVisibleMapRect(MapGeometry::worldRect(), false);
    ASSERT_EQ(map->tileZoomLevel(), 1);
    map->snapshotImage(1); // asks for the tiles
    ASSERT_TRUE(settled(loader, { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 0, 1 }, { 1, 1, 1 } }));
    EXPECT_EQ(loader.state(1, 0, 1), MapTileLoader::State::Failed);
    EXPECT_EQ(loader.state(1, 1, 1), MapTileLoader::State::Loaded);
    // The world's line data, read in the background since the first drawing.
    ASSERT_TRUE(testsupport::waitUntil([] { return MapWorldData::sharedIfLoaded() != nullptr; }));

    const QImage image = map->snapshotImage(1);
    // Looks up a pixel by latitude and longitude. View points serve as pixels because the snapshot
    // is taken at scale 1.
    const auto colorAt = [&](double latitude, double longitude) {
        return image.pixelColor(map->convertCoordinateToPoint(QGeoCoordinate(latitude, longitude), map).toPoint());
    };
    EXPECT_EQ(colorAt(50, 100), QColor(200, 0, 0)); // a served tile
    EXPECT_EQ(colorAt(-10, -55), MapWorldData::landColor()); // Brazil, drawn in place of the missing tile
    // This point is open sea, also within the missing tile, so both colours of the drawn world are
    // seen there.
    EXPECT_EQ(colorAt(-20, -20), MapWorldData::seaColor());
    // The attribution line, bottom right, over the tiles: this server's, never the default one's.
    EXPECT_NE(image.pixelColor(image.width() - 3, image.height() - 3), QColor(200, 0, 0));
    EXPECT_EQ(map->shownAttribution(), QStringLiteral("127.0.0.1"));

    // Every request named the application; none was asked twice meanwhile.
    const QList<HttpRequest> requests = server.requests();
    // Two snapshots drew the same four tiles, yet there are four requests: loaded tiles are
    // reused, and the failed one is left alone.
    EXPECT_EQ(requests.size(), 4);
    for (const HttpRequest &request : requests)
        EXPECT_TRUE(request.header("User-Agent").startsWith("Orvio/")) << request.header("User-Agent").constData();

    // A failed tile is not asked for again until a while has passed.
    loader.tile(1, 0, 1);
    // Had the call started a request, the state would be Loading; Failed shows that the delay was
    // respected.
    EXPECT_EQ(loader.state(1, 0, 1), MapTileLoader::State::Failed);
    // Exactly the delay is enough, so the next call asks again and the server's count goes from 4
    // to 5.
    clock.advance(std::chrono::milliseconds(MapTileLoader::RetryAfterMilliseconds));
    loader.tile(1, 0, 1);
    ASSERT_TRUE(settled(loader, { { 1, 0, 1 } }));
    EXPECT_EQ(server.requestCount(), 5);
}

TEST_F(MapTileLoaderTest, NeverMoreThanTwoRequestsAtATime)
{
    server.setFallback([](const HttpRequest &) { return tileResponse("max-age=3600"); });
    // Answers stay on the server until released one by one, so the number of open requests can be
    // counted at rest.
    server.setHoldResponses(true);
    MapTileLoader loader(urlTemplate(), cacheFolder.path());
    constexpr int Tiles = 10;
    for (int x = 0; x < Tiles; ++x)
        loader.tile(4, x, 3);
    const auto loaded = [&] {
        int count = 0;
        for (int x = 0; x < Tiles; ++x)
            count += loader.state(4, x, 3) == MapTileLoader::State::Loaded;
        return count;
    };
    int answered = 0;
    while (answered < Tiles) {
        // Two requests are open until the last round, when 10 - 9 = 1 tile is left.
        const int expected = std::min(MapTileLoader::MaxConnections, Tiles - answered);
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() >= expected; }));
        EXPECT_LE(server.heldCount(), MapTileLoader::MaxConnections);
        // Answered plus open requests is everything sent so far: 0 + 2 at the start, 8 + 2 near
        // the end and 9 + 1 in the last round.
        EXPECT_EQ(server.requestCount(), answered + expected);
        server.releaseOne();
        ++answered;
        // The tile must be loaded before the next round, since its finished request is what frees
        // a place for the next one.
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded() == answered; }));
    }
    EXPECT_EQ(loader.requestsInFlight(), 0);
    // Of the tiles waiting, those asked for last went first.
    const QList<HttpRequest> requests = server.requests();
    // Columns 0 and 1 go out at once and 2 to 9 wait. Newest first, the third request is column 9
    // and the last is column 2.
    EXPECT_EQ(requests[2].path(), QByteArray("/tiles/4/9/3.png"));
    EXPECT_EQ(requests.last().path(), QByteArray("/tiles/4/2/3.png"));
}

TEST_F(MapTileLoaderTest, DiskCacheKeepsATileAsLongAsItsAnswerAllows)
{
    server.setFallback([](const HttpRequest &request) {
        // This tile may be used for a day without asking; the other must be checked with the
        // server before each reuse.
        if (request.path() == "/tiles/2/1/1.png")
            return tileResponse("max-age=86400");
        HttpResponse response = tileResponse("no-cache");
        response.headers << qMakePair(QByteArray("ETag"), QByteArray("\"v1\""));
        // A matching tag is answered with 304 and no body, so the loader has to take the picture
        // from its own cache.
        if (request.header("If-None-Match") == "\"v1\"") {
            response.status = 304;
            response.body.clear();
        }
        return response;
    });
    const QList<std::array<int, 3>> both { { 2, 1, 1 }, { 2, 2, 1 } };
    {
        // The first loader is gone at the end of this block, so the second has only the folder to
        // draw on.
        MapTileLoader first(urlTemplate(), cacheFolder.path());
        first.tile(2, 1, 1);
        first.tile(2, 2, 1);
        ASSERT_TRUE(settled(first, both));
    }
    ASSERT_EQ(server.requestCount(), 2);
    // A new start: the fresh tile comes from the disk, the other is asked again with its tag.
    MapTileLoader second(urlTemplate(), cacheFolder.path());
    second.tile(2, 1, 1);
    second.tile(2, 2, 1);
    ASSERT_TRUE(settled(second, both));
    EXPECT_EQ(second.state(2, 1, 1), MapTileLoader::State::Loaded);
    // The 304 answer carried no image; Loaded here means that the stored one was used again.
    EXPECT_EQ(second.state(2, 2, 1), MapTileLoader::State::Loaded);
    const QList<HttpRequest> requests = server.requests();
    // Two requests from the first loader and one from the second, which asked only about the tile
    // marked no-cache.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.last().path(), QByteArray("/tiles/2/2/1.png"));
    EXPECT_EQ(requests.last().header("If-None-Match"), QByteArray("\"v1\""));
}

// The attribution is drawn last: over pins, over a selected pin and over a callout laid on the
// map, in the bottom right corner.
TEST_F(MapTileLoaderTest, TheAttributionStaysAbovePinsAndCallouts)
{
    server.setFallback([](const HttpRequest &) { return tileResponse("max-age=3600"); });
    platform::UserDefaults::standard().setObject(QStringLiteral("Tiles: Example"), MapTileLoader::AttributionKey);
    // The guard also runs when an ASSERT leaves the test early, so the setting does not leak into
    // later tests.
    const auto forget
        = qScopeGuard([] { platform::UserDefaults::standard().removeObjectForKey(MapTileLoader::AttributionKey); });
    MapTileLoader loader(urlTemplate(), cacheFolder.path());
    auto *map = new MapView(QRectF(0, 0, 320, 240));
    window->addSubview(map);
    map->setTileLoader(&loader);
    map->setRegion({ QGeoCoordinate(20, 0), { 30, 30 } }, false);
    map->snapshotImage(1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return loader.requestsInFlight() == 0; }));
    // Four pixels in from the corner of a 320 x 240 map: (316, 236), where the attribution line is
    // drawn.
    const QPoint corner(map->bounds().width() - 4, map->bounds().height() - 4);

    // A pin whose head covers the corner, selected (so brought to the front).
    const QPointF point(map->bounds().width() - 11, map->bounds().height() + 18);
    // The pin's coordinate is at (309, 258), 18 points below the map's edge, so that its head
    // reaches up into the corner.
    auto pin = std::make_shared<FixedAnnotation>(map->convertPointToCoordinate(point, map));
    map->addAnnotation(pin);
    map->selectAnnotation(pin, false);
    // If the pin's size or anchor changes and it no longer covers the corner, the test stops here
    // and does not pass without an overlap.
    ASSERT_TRUE(map->viewForAnnotation(pin)->frame().contains(corner));
    // A callout over the lower part of the map, added after everything.
    auto *callout = new View(QRectF(map->bounds().width() - 200, map->bounds().height() - 60, 200, 60));
    // The callout spans (120, 180) to (320, 240) and so covers the same corner as the pin.
    callout->setBackgroundColor(QColor(0, 0, 255));
    map->addSubview(callout);

    const QImage image = map->snapshotImage(1);
    EXPECT_EQ(map->shownAttribution(), QStringLiteral("Tiles: Example"));
    // White-backed text, not the callout's blue nor the pin's red.
    const QColor at = image.pixelColor(corner);
    EXPECT_GT(at.red(), 150) << at.name().toStdString();
    // Green also rules out the served tiles, whose colour is red 200 with no green.
    EXPECT_GT(at.green(), 150) << at.name().toStdString();
    // Beside the line the callout shows.
    EXPECT_EQ(
        image.pixelColor(QPoint(int(callout->frame().left()) + 4, int(callout->frame().top()) + 4)), QColor(0, 0, 255));
}

TEST(MapTileLoaderTemplateTest, OnlyTheDefaultServerCarriesTheDefaultCredit)
{
    auto &defaults = platform::UserDefaults::standard();
    const auto forget = qScopeGuard([&] { defaults.removeObjectForKey(MapTileLoader::AttributionKey); });
    const QString custom = QStringLiteral("https://tiles.example.org/{z}/{x}/{y}.png");
    struct Case
    {
        const char *what;
        QString urlTemplate;
        // An invalid QVariant stands for no setting at all; the loop then removes the key and
        // stores nothing.
        QVariant setting;
        QString shown;
    };
    const Case cases[] = {
        { "default server", MapTileLoader::DefaultURLTemplate, QVariant(), MapTileLoader::DefaultAttribution },
        { "default server, worded", MapTileLoader::DefaultURLTemplate, QStringLiteral("Map data © contributors"),
            QStringLiteral("Map data © contributors") },
        { "default server, set empty", MapTileLoader::DefaultURLTemplate, QString(""),
            MapTileLoader::DefaultAttribution },
        { "other server", custom, QVariant(), QStringLiteral("tiles.example.org") },
        { "other server, set", custom, QStringLiteral("© Example Tiles"), QStringLiteral("© Example Tiles") },
        { "other server, set empty", custom, QString(""), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets or clears the key itself, so none depends on what the case before it left
        // behind.
        if (c.setting.isValid())
            defaults.setObject(c.setting, MapTileLoader::AttributionKey);
        else
            defaults.removeObjectForKey(MapTileLoader::AttributionKey);
        EXPECT_EQ(MapTileLoader::attributionForTemplate(c.urlTemplate), c.shown);
    }
}

TEST(MapTileLoaderTemplateTest, OnlyWebAddressesMakeTiles)
{
    // Three different numbers, so a swapped zoom, column or row would give another address.
    EXPECT_EQ(MapTileLoader::tileURL(MapTileLoader::DefaultURLTemplate, 3, 4, 5),
        QUrl(QStringLiteral("https://tile.openstreetmap.org/3/4/5.png")));
    // One names a local file, one has no scheme and one has no host; none may lead to a request.
    for (const char *bad : { "file:///etc/{z}/{x}/{y}", "", "tiles/{z}/{x}/{y}.png", "http:///{z}" })
        EXPECT_FALSE(MapTileLoader::tileURL(QString::fromLatin1(bad), 1, 0, 0).isValid()) << bad;
    // Tiles stay off until the application switches them on.
    EXPECT_FALSE(MapTileLoader::isOnlineTilesEnabled());
    // With tiles off there is no shared loader, so callers must be ready for null.
    EXPECT_EQ(MapTileLoader::shared(), nullptr);
}

// A tile of a few bytes that declares a huge image is given up without being decoded.
TEST_F(MapTileLoaderTest, ATileDeclaringAHugeImageFailsWithoutADecode)
{
    server.setFallback([](const HttpRequest &request) {
        HttpResponse response = tileResponse("max-age=3600");
        // The closing slash matters: the good tile's path ends in /2/2/0.png, which contains /2/0
        // but not /2/0/, so it keeps its normal picture.
        if (request.path().contains("/2/0/"))
            response.body = testsupport::bitmapDeclaring(12, -589816, 16);
        else if (request.path().contains("/2/1/"))
            response.body = testsupport::pngDeclaring(60000, 60000);
        return response;
    });
    MapTileLoader loader(urlTemplate(), cacheFolder.path());
    const QList<std::array<int, 3>> tiles { { 2, 0, 0 }, { 2, 1, 0 }, { 2, 2, 0 } };
    // The watch has to exist before the first request so that it sees each decode. At 4 bytes a
    // pixel, 60000 x 60000 would need 14.4 GB.
    testsupport::LargeImageAllocationWatch watch;
    for (const auto &t : tiles)
        loader.tile(t[0], t[1], t[2]);
    ASSERT_TRUE(settled(loader, tiles));
    EXPECT_EQ(loader.state(2, 0, 0), MapTileLoader::State::Failed);
    EXPECT_EQ(loader.state(2, 1, 0), MapTileLoader::State::Failed);
    // The ordinary tile still loads, so refusing the other two does not stop the loader.
    EXPECT_EQ(loader.state(2, 2, 0), MapTileLoader::State::Loaded);
    // Zero means that no oversized allocation was even tried: the tiles were rejected on their
    // declared size and not because memory ran out.
    EXPECT_EQ(watch.refusedAllocations(), 0);
}
