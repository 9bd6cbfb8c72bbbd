// Road 6: print locations as a new user meets them. The device's position comes from an NMEA log
// named in the settings (the position source a person names), the cloud print sign-in through the
// screens, then under a photo's preview the Locations list of the printer list (as a list, then
// as a map; the hints over it put away with a tap), a location chosen, its terms agreed, Print, the
// job's page with its release code after the print, and the same page from the history.
#include "CloudPrintRoad.h"

#include "PrintLocationsStandIn.h"
#include "TestCertificateAuthority.h"
#include "TryStandIns.h"

#include "ExecutionService.h"
#include "KRMSVServiceManager.h"
#include "OVAuthentication.h"
#include "Sources/cloudprint/KRPrintServicesAccountManager.h"
#include "Sources/settings/KRRateApplicationManager.h"
#include "foundation/KRLocationManager.h"
#include "platform/GeoLocation.h"
#include "platform/ui/MapView.h"
#include "platform/ui/MapWorldData.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace {

namespace content = testsupport::trycontent;

const QString LocationsAddress = QStringLiteral("jane.doe@example.com");

class RoadPrintLocationsTest : public cloudprintroad::CloudPrintRoad
{
protected:
    void SetUp() override
    {
        // Printing at a location needs the cloud print sign-in.
        ASSERT_NO_FATAL_FAILURE(CloudPrintRoad::SetUp());
        const auto &authority = testsupport::TestCertificateAuthority::shared();
        ASSERT_TRUE(authority.isValid()) << "no test certificate authority (openssl)";
        trusted = std::make_unique<testsupport::ScopedTrustedAuthority>(authority);
        locations = std::make_unique<testsupport::PrintLocationsStandIn>(
            testsupport::PrintLocationsStandIn::Scheme::Https, &authority);
        ASSERT_TRUE(locations->isListening());
        content::fill(*locations);

        // The service's address and the position source, as a person sets them.
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(locations->hostAndPort(), ExecutionService::ProductionServiceHostDefaultsKey);
        defaults.setObject(content::hereLocationSource(), platform::LocationManager::SourceDefaultsKey);
        defaults.synchronize();
    }
    void TearDown() override
    {
        CloudPrintRoad::TearDown();
        locations.reset();
        trusted.reset();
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

    // The job's page shows where the job waits: the location's name and address, its distance from
    // here and how long the release code stays valid; the location's rows lie whole on the page,
    // clear of its top edge.
    void expectLocationOnJobPage()
    {
        for (const QString &text : { content::LocationName, content::LocationAddress, QStringLiteral("0.23 km from you") })
            EXPECT_TRUE(waitForShown(text)) << qPrintable(text + QStringLiteral(": ") + shownTextsJoined());
        static const QRegularExpression validity(QStringLiteral("^Valid for \\d+ hours?$"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !shownTexts().filter(validity).isEmpty(); }))
            << qPrintable(shownTextsJoined());
        platform::ui::View *name = findText(content::LocationName);
        ASSERT_TRUE(name) << qPrintable(shownTextsJoined());
        platform::ui::View *cell = name;
        while (cell && !qobject_cast<platform::ui::TableViewCell *>(cell))
            cell = cell->superview();
        ASSERT_TRUE(cell);
        platform::ui::View *table = cell;
        while (table && !qobject_cast<platform::ui::TableView *>(table))
            table = table->superview();
        ASSERT_TRUE(table);
        const QRectF row = cell->convertRectToView(cell->bounds(), nullptr);
        const QRectF page = table->convertRectToView(table->bounds(), nullptr);
        EXPECT_GE(row.top(), page.top() + 10) << "the location's row touches the top edge";
        EXPECT_LE(row.bottom(), page.bottom());
    }

    std::unique_ptr<testsupport::ScopedTrustedAuthority> trusted;
    std::unique_ptr<testsupport::PrintLocationsStandIn> locations;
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
    ASSERT_NO_FATAL_FAILURE(signInToCloudPrint(LocationsAddress, QStringLiteral("02-email"),
        QStringLiteral("03-code"), QStringLiteral("04-signed-in")));

    // A photo and its preview.
    ASSERT_NO_FATAL_FAILURE(openPhotoPreview());
    // The photo is shot once it is drawn, not while it is prepared.
    ASSERT_TRUE(waitForPhotoDrawn()) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("05-preview"));

    // The printer list through the printer under the preview; its first hints put away with a tap.
    QString under;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        for (const QString &text : { QStringLiteral("No Printer Selected"), QStringLiteral("Orvio InkStudio 7500"),
                 QStringLiteral("Studio inkjet"), content::LocationName, content::OtherLocationName })
            if (findText(text))
                under = text;
        return !under.isEmpty();
    }, 30000)) << qPrintable(shownTextsJoined());
    tapText(under);
    const QString printersHint = QStringLiteral("Swipe left to rename or remove a printer");
    ASSERT_TRUE(waitForText(printersHint, 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("06-printers-hints"));
    tapText(printersHint);
    ASSERT_TRUE(waitForGone(printersHint)) << qPrintable(shownTextsJoined());

    // The Locations segment: its own hints over it the first time, put away with a tap as well.
    ASSERT_TRUE(waitForText(QStringLiteral("Locations"), 30000)) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Locations"));
    const QString mapHint = QStringLiteral("See the print locations on a map");
    ASSERT_TRUE(waitForText(mapHint, 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("07-locations-hints"));
    tapText(mapHint);
    ASSERT_TRUE(waitForGone(mapHint)) << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));

    // The locations near the position, nearest first.
    ASSERT_TRUE(waitForText(content::LocationName, 60000))
        << "position known: " << (KRLocationManager::sharedManager().location() != nullptr)
        << ", signed in to cloud print as " << qPrintable(KRPrintServicesAccountManager::defaultManager()->cloudUser())
        << ", print-location users: " << OVAuthentication::listUsers().size()
        << ", the service's requests: " << qPrintable(requestLines().join(QStringLiteral(", "))) << "; "
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    // One row for the directory: its nearest location, and how many it has around.
    ASSERT_TRUE(waitForText(content::LocationAddress)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForText(QStringLiteral("2 locations within 0.596 km"))) << qPrintable(shownTextsJoined());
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
    // The service reads single-precision positions: the log's, to a few decimetres.
    const QUrlQuery asked(search);
    EXPECT_NEAR(asked.queryItemValue(QStringLiteral("latitude")).toDouble(), content::HereLatitude, 1e-5)
        << qPrintable(search);
    EXPECT_NEAR(asked.queryItemValue(QStringLiteral("longitude")).toDouble(), content::HereLongitude, 1e-5)
        << qPrintable(search);
    shot(QStringLiteral("08-locations-list"));

    // The same locations on the map, then back to the list.
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap() != nullptr; }, 10000)) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap()->annotations().size() >= 2; }, 10000));
    // The world's line data is read in the background when the first map draws, sea until then;
    // the position is inland, so the window then shows land around it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        platform::ui::MapView *map = shownMap();
        if (!map || !platform::ui::MapWorldData::sharedIfLoaded())
            return false;
        const QImage picture = window().screenshot();
        return picture.pixelColor(map->mapTo(&window(), QPoint(12, 12))) == platform::ui::MapWorldData::landColor();
    }, 30000)) << "the map around the position is not land";
    shot(QStringLiteral("09-locations-map"));
    ASSERT_NO_FATAL_FAILURE(tapRightBarItem(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownMap() == nullptr; }, 10000));

    // The nearest location chosen: back under the preview.
    ASSERT_TRUE(waitForText(content::LocationName)) << qPrintable(shownTextsJoined());
    tapText(content::LocationName);
    ASSERT_TRUE(waitForText(QStringLiteral("Print"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForText(content::LocationName)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("10-preview-location"));

    // Print: the directory's terms first, agreed.
    tapText(QStringLiteral("Print"));
    ASSERT_TRUE(waitForText(QStringLiteral("Agree and Print"), 30000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    // Agreed once for the directory: the screen says so above the button.
    ASSERT_TRUE(waitForShown(
        QStringLiteral("These terms will not be shown again for %1.").arg(content::LocationsDirectoryName)))
        << qPrintable(shownTextsJoined());
    ASSERT_TRUE(shotWithWebViewInk(QStringLiteral("11-terms"))) << "the terms' text is not drawn";
    tapText(QStringLiteral("Agree and Print"));
    // The photo goes up at the size asked for: its own.
    ASSERT_TRUE(waitForText(QStringLiteral("Original Size"), 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("12-size-to-send"));
    tapText(QStringLiteral("Original Size"));

    // Printed.
    ASSERT_TRUE(waitForShown(QStringLiteral("Printing complete"), 120000))
        << (shot(QStringLiteral("failed")),
               qPrintable(shownTextsJoined() + QStringLiteral(" || ") + requestLines().join(QStringLiteral(", "))));
    shot(QStringLiteral("13-printed"));
    // The agreed terms went away with the print.
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("Agree and Print"))) << qPrintable(shownTextsJoined());
    watchdog.report("ROAD-06");

    // The service got one job, at the location chosen, with the photo as its one file.
    const QStringList lines = requestLines();
    EXPECT_TRUE(lines.filter(QStringLiteral(" refused: ")).isEmpty()) << qPrintable(lines.join(QStringLiteral(", ")));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^PUT /msv/job/"))),
        QStringList { QStringLiteral("PUT /msv/job/dir-harbour/svc-shop/") })
        << qPrintable(lines.join(QStringLiteral(", ")));
    QList<testsupport::StandInPart> files;
    for (const auto &request : locations->requests())
        if (request.method == "POST" && request.path == QStringLiteral("/msv/job/J1"))
            for (const auto &part : request.parts)
                if (!part.fileName.isEmpty())
                    files << part;
    ASSERT_EQ(files.size(), 1) << qPrintable(lines.join(QStringLiteral(", ")));
    const QImage sent = uploadedPicture(files.first().body);
    ASSERT_FALSE(sent.isNull()) << files.first().body.left(16).toHex().constData();
    EXPECT_TRUE(hasPicture(sent)) << sent.width() << "x" << sent.height();

    // The first print asks for a rating; put away, the job's page comes up with its release code, and
    // "Done" closes it.
    KRRateApplicationManager *rate = KRRateApplicationManager::sharedRateAppManager();
    if (rate && rate->alertView()) {
        ASSERT_TRUE(waitForText(QStringLiteral("No, thanks"))) << qPrintable(shownTextsJoined());
        shot(QStringLiteral("14-rate"));
        tapText(QStringLiteral("No, thanks"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !rate->alertView(); })) << qPrintable(shownTextsJoined());
    }
    ASSERT_TRUE(waitForShown(content::ReleaseCode, 60000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    ASSERT_NO_FATAL_FAILURE(expectLocationOnJobPage());
    shot(QStringLiteral("15-printed-release-code"));
    ASSERT_TRUE(waitForText(QStringLiteral("Done"))) << qPrintable(shownTextsJoined());
    tapText(QStringLiteral("Done"));
    ASSERT_TRUE(waitForGone(QStringLiteral("Printing complete"))) << qPrintable(shownTextsJoined());
    ASSERT_TRUE(waitForGone(content::ReleaseCode)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("16-after-done"));

    // The job in the history, its page with the release code.
    ASSERT_NO_FATAL_FAILURE(openHistory());
    ASSERT_TRUE(waitForText(PhotoName, 30000)) << qPrintable(shownTextsJoined());
    shot(QStringLiteral("17-history"));
    tapText(PhotoName);
    ASSERT_TRUE(waitForShown(content::ReleaseCode, 60000))
        << (shot(QStringLiteral("failed")), qPrintable(shownTextsJoined()));
    ASSERT_NO_FATAL_FAILURE(expectLocationOnJobPage());
    shot(QStringLiteral("18-job-release-code"));
}

} // namespace
