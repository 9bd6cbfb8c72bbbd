// Road 6: print locations as a new user meets them. The device's position comes from an NMEA log
// named in the settings (the position source a person names), the cloud print sign-in through the
// screens, then under a photo's preview the Locations list of the printer list (as a list, then
// as a map), a location chosen, its terms agreed, Print, and the job's page in the history shows
// the release code.
#include "ApplicationRoad.h"

#include "CloudServiceStandIn.h"
#include "PrintLocationsStandIn.h"
#include "TestCertificateAuthority.h"
#include "TestSupport.h"
#include "TryStandIns.h"

#include "ExecutionService.h"
#include "KRMSVServiceManager.h"
#include "OVAuthentication.h"
#include "Sources/cloudprint/KRPrintServicesAccountManager.h"
#include "foundation/KRLocationManager.h"
#include "platform/GeoLocation.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/MapView.h"
#include "platform/ui/Window.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace {

namespace content = testsupport::trycontent;

const QString LocationsAddress = QStringLiteral("jane.doe@example.com");

class RoadPrintLocationsTest : public testsupport::ApplicationRoad
{
protected:
    void SetUp() override
    {
        ApplicationRoad::SetUp();
        const auto &authority = testsupport::TestCertificateAuthority::shared();
        ASSERT_TRUE(authority.isValid()) << "no test certificate authority (openssl)";
        trusted = std::make_unique<testsupport::ScopedTrustedAuthority>(authority);

        // Printing at a location needs the cloud print sign-in.
        const QString source = qEnvironmentVariable("ORVIO_SOURCE_DIR");
        ASSERT_FALSE(source.isEmpty()) << "ORVIO_SOURCE_DIR names no source tree";
        const auto bundle = platform::PropertyList::readFile(source + QStringLiteral("/Resources/Defaults.plist"));
        ASSERT_TRUE(bundle.has_value());
        const QVariantMap values = bundle->toMap();
        cloud = std::make_unique<testsupport::CloudServiceStandIn>(
            values.value(QStringLiteral("OAuthConsumerKey")).toString(),
            values.value(QStringLiteral("OAuthConsumerSecret")).toString());
        ASSERT_TRUE(cloud->server().isListening());
        locations = std::make_unique<testsupport::PrintLocationsStandIn>(
            testsupport::PrintLocationsStandIn::Scheme::Https, &authority);
        ASSERT_TRUE(locations->isListening());
        content::fill(*locations);

        // The services' addresses and the position source, as a person sets them.
        auto &defaults = platform::UserDefaults::standard();
        const QVariantMap pointing = cloud->defaults();
        for (const QString &name : { QStringLiteral("CloudPrintServiceURL"), QStringLiteral("OAuth") })
            defaults.setObject(pointing.value(name), name);
        defaults.setObject(locations->hostAndPort(), ExecutionService::ProductionServiceHostDefaultsKey);
        defaults.setObject(content::hereLocationSource(), platform::LocationManager::SourceDefaultsKey);

        // The picture to print, in the pictures folder.
        ASSERT_TRUE(pictures.isValid());
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(QColor(220, 120, 40));
        QPainter(&picture).fillRect(0, 450, 1200, 450, QColor(30, 80, 200));
        ASSERT_TRUE(QDir(pictures.path()).mkpath(QStringLiteral("Pictures")));
        ASSERT_TRUE(picture.save(pictures.filePath(QStringLiteral("Pictures/Harbour.jpg")), "JPEG", 92));
        defaults.setObject(pictures.filePath(QStringLiteral("Pictures")), platform::PhotoLibrary::RootFolderKey);
        defaults.synchronize();
    }
    void TearDown() override
    {
        ApplicationRoad::TearDown();
        locations.reset();
        cloud.reset();
        trusted.reset();
    }

    void tapFirstTile()
    {
        platform::ui::CollectionView *grid = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (auto *view : window().findChildren<platform::ui::CollectionView *>())
                if (isShown(view) && view->numberOfItemsInSection(0) > 0)
                    grid = view;
            return grid != nullptr;
        }, 30000)) << qPrintable(shownTextsJoined());
        const QRectF frame = grid->frameForItemAtIndexPath(platform::ui::IndexPath(0, 0));
        tapAt(grid->convertRectToView(frame, nullptr).center().toPoint());
    }

    platform::ui::MapView *shownMap() const
    {
        for (auto *map : main->window()->findChildren<platform::ui::MapView *>())
            if (isShown(map))
                return map;
        return nullptr;
    }

    // What the service was asked, "METHOD path" each.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const auto &request : locations->requests())
            lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
                    + (request.refusal.isEmpty() ? QString() : QStringLiteral(" refused: ") + request.refusal);
        return lines;
    }

    std::unique_ptr<testsupport::ScopedTrustedAuthority> trusted;
    std::unique_ptr<testsupport::CloudServiceStandIn> cloud;
    std::unique_ptr<testsupport::PrintLocationsStandIn> locations;
    QTemporaryDir pictures;
};

TEST_F(RoadPrintLocationsTest, NearbyLocationsListAndMapTermsAgreedPrintedReleaseCodeInTheHistory)
{
    prefix = QStringLiteral("ROAD-06");
    setDevice(false);
    launch();
    ASSERT_TRUE(waitForText(QStringLiteral("Photos"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("01-home"));
    testsupport::StallWatchdog watchdog;

    // Sign-in from the settings: the e-mail address, then the mailed code.
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    tapText(QStringLiteral("Activate"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return findField(QStringLiteral("you@example.com")) != nullptr; }))
        << qPrintable(shownTextsJoined());
    typeInto(QStringLiteral("you@example.com"), LocationsAddress);
    pressReturn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cloud->lastCodeFor(LocationsAddress).isNull(); }, 30000))
        << qPrintable(cloud->lastRefusal());
    ASSERT_TRUE(testsupport::waitUntil([&] { return findField(QStringLiteral("Activation code")) != nullptr; }, 30000))
        << qPrintable(shownTextsJoined());
    typeInto(QStringLiteral("Activation code"), cloud->lastCodeFor(LocationsAddress));
    pressReturn();
    ASSERT_TRUE(waitForShown(LocationsAddress, 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("02-signed-in"));

    // A photo and its preview.
    for (int i = 0; i < 5 && !findText(QStringLiteral("Photos")); ++i) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return barItem(true) || findText(QStringLiteral("Photos")); }))
            << qPrintable(shownTextsJoined());
        if (findText(QStringLiteral("Photos")))
            break;
        ASSERT_NO_FATAL_FAILURE(tapBack());
        waitForText(QStringLiteral("Photos"), 1000);
    }
    tapText(QStringLiteral("Photos"));
    tapText(QStringLiteral("Pictures"));
    ASSERT_NO_FATAL_FAILURE(tapFirstTile());
    ASSERT_TRUE(waitForText(QStringLiteral("Print"), 60000)) << qPrintable(shownTextsJoined());
    if (waitForText(QStringLiteral("Choose another printer near you"), 3000)) {
        tapText(QStringLiteral("Choose another printer near you"));
        ASSERT_TRUE(waitForGone(QStringLiteral("Choose another printer near you")));
    }
    shot(QStringLiteral("03-preview"));

    // The printer list, its Locations segment: the locations near the position, nearest first.
    QString under;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const QString &text : { QStringLiteral("No Printer Selected"), QStringLiteral("Orvio InkStudio 7500"),
                 QStringLiteral("Studio inkjet"), content::LocationName, content::OtherLocationName })
            if (findText(text))
                under = text;
        return !under.isEmpty();
    }, 30000)) << qPrintable(shownTextsJoined());
    tapText(under);
    if (waitForText(QStringLiteral("Swipe left to rename or remove a printer"), 5000))
        tapText(QStringLiteral("Swipe left to rename or remove a printer"));
    ASSERT_TRUE(waitForText(QStringLiteral("Locations"), 30000)) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Locations"));
    ASSERT_TRUE(waitForText(content::LocationName, 60000))
        << "position known: " << (KRLocationManager::sharedManager().location() != nullptr)
        << ", signed in to cloud print as " << qPrintable(KRPrintServicesAccountManager::defaultManager()->cloudUser())
        << ", print-location users: " << OVAuthentication::listUsers().size()
        << ", the service's requests: " << qPrintable(requestLines().join(QStringLiteral(", "))) << "; "
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined() + QStringLiteral(" || ")
                                                + requestLines().join(QStringLiteral(", "))));
    ASSERT_TRUE(waitForShown(content::OtherLocationName)) << qPrintable(shownTextsJoined());
    // The signed-in user was made known to the service, and the search went out from the position
    // of the log.
    EXPECT_TRUE(requestLines().contains(QStringLiteral("GET /msv/auth/check/")))
        << qPrintable(requestLines().join(QStringLiteral(", ")));
    const auto search = [&] {
        for (const auto &request : locations->requests())
            if (request.path == QStringLiteral("/msv/service/search/"))
                return request.query;
        return QString();
    }();
    EXPECT_TRUE(search.contains(QStringLiteral("48.85"))) << qPrintable(search);
    EXPECT_TRUE(search.contains(QStringLiteral("2.35"))) << qPrintable(search);
    if (waitForText(QStringLiteral("See the print locations on a map"), 3000)) {
        shot(QStringLiteral("04-locations-hint"));
        tapText(QStringLiteral("See the print locations on a map"));
    }
    shot(QStringLiteral("05-locations-list"));

    // The same locations on the map, then back to the list.
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap() != nullptr; }, 10000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap()->annotations().size() >= 2; }, 10000));
    shot(QStringLiteral("06-locations-map"));
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap() == nullptr; }, 10000));

    // The nearest location chosen: back under the preview.
    ASSERT_TRUE(waitForText(content::LocationName)) << qPrintable(shownTextsJoined());
    tapText(content::LocationName);
    if (!waitForText(QStringLiteral("Print"), 3000)) {
        ASSERT_NO_FATAL_FAILURE(tapBack());
    }
    ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForShown(content::LocationName)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-preview-location"));

    // Print: the location's terms first, agreed.
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("Agree and Print"), 30000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    // Shown once: the screen says so under the terms.
    ASSERT_TRUE(waitForShown(
        QStringLiteral("These terms will not be shown again for %1.").arg(content::LocationName)))
        << qPrintable(shownTextsJoined());
    shot(QStringLiteral("08-terms"));
    tapText(QStringLiteral("Agree and Print"));
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000))
        << (shot(QStringLiteral("failed")),
               qPrintable(shownTextsJoined() + QStringLiteral(" || ") + requestLines().join(QStringLiteral(", "))));
    if (waitForText(QStringLiteral("No, thanks"), 3000))
        tapText(QStringLiteral("No, thanks"));
    shot(QStringLiteral("09-printed"));
    watchdog.report("ROAD-06");
    // The photo went up as the job's one file.
    const QStringList lines = requestLines();
    EXPECT_EQ(lines.filter(QStringLiteral("PUT /msv/job/dir-harbour/svc-shop/")).size(), 1)
        << qPrintable(lines.join(QStringLiteral(", ")));
    EXPECT_TRUE(lines.filter(QStringLiteral(" refused: ")).isEmpty()) << qPrintable(lines.join(QStringLiteral(", ")));
    tapText(QStringLiteral("Done"));

    // The job in the history, its page with the release code.
    ASSERT_NO_FATAL_FAILURE(tapBack());
    ASSERT_TRUE(waitForText(QStringLiteral("Harbour.jpg"), 30000)) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Harbour.jpg"));
    ASSERT_TRUE(waitForShown(content::ReleaseCode, 60000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    shot(QStringLiteral("10-job-release-code"));
}

} // namespace
