#include "JobDetailScreenTestSupport.h"

#include "KRJobStatusSection.h"
#include "KRFilesListSection.h"
#include "KRMSVInfoSection.h"
#include "KRMSVPrintJobHistoryInfoViewController.h"
#include "KRMSVPrintLocationSections.h"
#include "KRReleaseCodeSection.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "OVFileInfo.h"
#include "OVLink.h"
#include "OVServiceInfo.h"

#include "foundation/KRLocationManager.h"
#include "platform/Locale.h"
#include "platform/ui/Label.h"


namespace {

// What the print-location screens would give for the printer of the test.
class LocationSectionsStandIn : public KRMSVPrintLocationSections
{
public:
    // The answer for whichever printer is asked about. Null, the initial value, stands for a
    // printer without a known service.
    std::shared_ptr<OVService> service;
    QString important;
    bool banner = false;
    // The exclusion list of the latest request. It stays empty until the screen asks for service
    // sections, so an empty list also shows that no request with exclusions was made.
    QStringList excludedAsked;

    // A banner needs both a printer and the flag; otherwise the null result means there is no such
    // section.
    std::shared_ptr<KRTableViewSection> partnerBannerSectionWithPrinter(const GBPrinter::Ptr &printer) override
    {
        if (!printer || !banner)
            return nullptr;
        auto section = std::make_shared<KRTableViewSection>();
        section->setTitle(QStringLiteral("banner"));
        return section;
    }
    QList<std::shared_ptr<KRTableViewSection>> sectionsForMSVService(
        const std::shared_ptr<OVService> &forService, const QStringList &excludeTypes) override
    {
        // Stored before the null check, so a test can see what was asked for even when there is no
        // service.
        excludedAsked = excludeTypes;
        if (!forService)
            return {};
        auto section = std::make_shared<KRTableViewSection>();
        section->setTitle(QStringLiteral("hours"));
        return { section };
    }
    std::shared_ptr<OVService> MSVServiceForPrinter(const GBPrinter &) override { return service; }
    QString importantMessageForPrinter(const GBPrinter &) override { return important; }
};

struct LocationScreenTest : jobdetailtest::DetailScreenFixture
{
    std::shared_ptr<LocationSectionsStandIn> location = std::make_shared<LocationSectionsStandIn>();
    std::shared_ptr<OVJob> sdkJob = std::make_shared<OVJob>();
    std::shared_ptr<OVUser> user = std::make_shared<OVUser>();
    // The screen does not know this printer at first. It gets it only through findPrinter(), which
    // lets a test look at the state before and after.
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(QStringLiteral("MSVPrintServiceType"), QStringLiteral("LOC-1")));

    // Prepares a job that is ready for release, with a code and a chosen service, so that each
    // test changes only the fields it is about. The base fixture is set up first and, in TearDown,
    // taken down last.
    void SetUp() override
    {
        jobdetailtest::DetailScreenFixture::SetUp();
        KRMSVPrintLocationSections::registerSections(location);
        // A location left over from another test would give the chosen service a distance, and
        // with it an extra row.
        KRLocationManager::sharedManager().setLocation(nullptr);
        sdkJob->setJobId(QStringLiteral("J1"));
        sdkJob->setDirectoryId(QStringLiteral("D1"));
        sdkJob->setStatusCode(OVJob::Ready);
        sdkJob->setReleaseCode(QStringLiteral("4711"));
        auto chosen = std::make_shared<OVServiceInfo>();
        chosen->setName(QStringLiteral("Corner Shop"));
        sdkJob->setServiceSelected(chosen);
    }
    void TearDown() override
    {
        KRMSVPrintLocationSections::registerSections(nullptr);
        KRLocationManager::sharedManager().setLocation(nullptr);
        // An empty optional takes away the measurement system that the distance test forces, so
        // later tests do not inherit miles.
        platform::Locale::setMeasurementSystem(std::nullopt);
        jobdetailtest::DetailScreenFixture::TearDown();
    }
    // Makes a new record around the same sdkJob and user each time, so fields changed before the
    // call are part of what the next screen shows.
    std::shared_ptr<KRMSVPrintJobHistoryJob> record() { return std::make_shared<KRMSVPrintJobHistoryJob>(sdkJob, user); }
    // An empty optional means the distance is unknown, which is not the same as zero metres. An
    // empty phone adds no link at all, so the service has no telephone entry rather than a blank
    // one.
    std::shared_ptr<OVService> serviceWith(std::optional<double> metres, const QString &phone)
    {
        auto service = std::make_shared<OVService>();
        service->setName(QStringLiteral("Corner Shop, Main Street"));
        service->setDisplay(QStringLiteral("Open 8-20"));
        service->setGeoDistance(metres);
        if (!phone.isEmpty()) {
            auto link = std::make_shared<OVLink>();
            link->setType(QStringLiteral("PHONE"));
            link->setData(phone);
            service->addLink(link);
        }
        return service;
    }
    // Calls the screen's callback directly, as the printers manager would after a successful
    // search. No search runs, so the printer arrives at a moment the test chooses.
    void findPrinter(KRMSVPrintJobHistoryInfoViewController &screen)
    {
        screen.printersManagerDidFindPrinterForHistoryJob(&GBPrintersManager::defaultManager(), printer, screen.job());
    }
    // Returns the first section of the wanted type, or null if the screen has none. Tests use the
    // null result to prove that a section is absent.
    template <typename Section> std::shared_ptr<Section> find(const KRMSVPrintJobHistoryInfoViewController &screen)
    {
        for (const auto &section : screen.sections())
            if (auto found = std::dynamic_pointer_cast<Section>(section))
                return found;
        return nullptr;
    }
    // Gives class name and title joined by a colon, in screen order, so one comparison checks
    // which sections exist, their order and their headings. A section without a heading ends in
    // the bare colon, as in "KRMSVInfoSection:".
    QStringList titles(const KRMSVPrintJobHistoryInfoViewController &screen)
    {
        QStringList list;
        for (const auto &section : screen.sections())
            list << QString::fromLatin1(section->metaObject()->className()) + QLatin1Char(':') + section->title();
        return list;
    }
    QStringList rowTexts(KRTableViewSection &section)
    {
        QStringList texts;
        for (auto *cell : section.cells())
            texts << cell->textLabel()->text();
        return texts;
    }
};

} // namespace

// Both cases keep the release code from SetUp and get the same status message, so only the status
// code can decide which of the two sections appears.
TEST_F(LocationScreenTest, StateFourShowsTheReleaseCodeAndNoStatus)
{
    struct Case
    {
        qint32 status;
        bool releaseCode;
        bool statusSection;
    };
    const Case cases[] = { { OVJob::Ready, true, false }, { OVJob::Processing, false, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        sdkJob->setStatusCode(c.status);
        sdkJob->setStatusMessage(QStringLiteral("Waiting"));
        auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
        ASSERT_TRUE(screen);
        EXPECT_EQ(find<KRReleaseCodeSection>(*screen) != nullptr, c.releaseCode);
        EXPECT_EQ(find<KRJobStatusSection>(*screen) != nullptr, c.statusSection);
        if (c.releaseCode) {
            EXPECT_EQ(find<KRReleaseCodeSection>(*screen)->title(), jobdetailtest::text("cGetYourPrintout"));
        }
    }
}

TEST_F(LocationScreenTest, WithoutPrinterTheRowsAndTextsAreThePlainOnes)
{
    // An invalid date stands for a code without an expiry; the label must then be empty instead of
    // showing a malformed date.
    sdkJob->setReleaseCodeExpiration(QDateTime());
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->printer(), nullptr);
    EXPECT_EQ(titles(*screen),
        QStringList({ "KRMSVInfoSection:", QStringLiteral("KRReleaseCodeSection:") + jobdetailtest::text("cGetYourPrintout") }));
    auto info = find<KRMSVInfoSection>(*screen);
    // With no printer there is no service to ask, so the row falls back to the short name of the
    // service chosen in the job, not the longer name that serviceWith() uses.
    EXPECT_EQ(rowTexts(*info), QStringList { "Corner Shop" });
    auto release = find<KRReleaseCodeSection>(*screen);
    EXPECT_EQ(release->cell()->releaseCodeLabel()->text(), QStringLiteral("4711"));
    EXPECT_TRUE(release->cell()->expirationDateLabel()->text().isEmpty());
    EXPECT_TRUE(location->excludedAsked.isEmpty()); // no service sections without a printer

    // A record without its SDK job, too.
    auto bare = std::make_shared<KRMSVPrintJobHistoryJob>(nullptr, user);
    // With a null SDK job there is neither a chosen service nor a code. The screen must still
    // open, without the location section and with the plain removal text.
    auto empty = open<KRMSVPrintJobHistoryInfoViewController>(bare);
    ASSERT_TRUE(empty);
    EXPECT_EQ(find<KRMSVInfoSection>(*empty), nullptr);
    EXPECT_EQ(empty->removalMessage(), jobdetailtest::text("cRemoveNotificationMessage"));
}

// The code is emptied so that the printer alone makes the difference. The same screen gives
// another text once the printer is found, so the message is worked out from its current state and
// not fixed at opening.
TEST_F(LocationScreenTest, TheRemovalMessageFollowsTheCodeOrThePrinter)
{
    sdkJob->setReleaseCode(QString());
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    EXPECT_EQ(screen->removalMessage(), jobdetailtest::text("cRemoveNotificationMessage"));
    findPrinter(*screen);
    EXPECT_EQ(screen->removalMessage(), jobdetailtest::text("cRemoveNotificationMessageMSV"));
}

TEST_F(LocationScreenTest, DistanceRowFormatting)
{
    struct Case
    {
        const char *name;
        QLocale::MeasurementSystem system;
        const char *key;
        double shown; // the number the text is made with
    };
    // Both cases start from 5000 metres, which is 5 km. In miles that is 5 x 0.621371192 =
    // 3.10685596, so the rows show 5.00 and 3.11.
    const Case cases[] = {
        { "metric", QLocale::MetricSystem, "cDistanceKmFromYouLabelText", 5.0 },
        { "miles", QLocale::ImperialUSSystem, "cDistanceMiFromYouLabelText", 3.10685596 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::Locale::setMeasurementSystem(c.system);
        location->service = serviceWith(5000, {});
        auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
        findPrinter(*screen);
        auto info = find<KRMSVInfoSection>(*screen);
        ASSERT_TRUE(info);
        ASSERT_TRUE(info->distanceCell());
        // The section keeps kilometres whatever the measurement system is; only the row's text is
        // converted.
        EXPECT_FLOAT_EQ(info->distanceInKilometres(), 5.0f);
        const double value = c.system == QLocale::MetricSystem ? 5.0 : 5.0 * KRMSVInfoSection::KilometresToMiles;
        // Compares the conversion constant with an independently written number, so a wrong factor
        // fails here even if the row's text was made with the same wrong factor.
        EXPECT_NEAR(value, c.shown, 1e-8);
        // Two decimals, as the print-location screens show distances.
        EXPECT_EQ(info->distanceCell()->textLabel()->text(), jobdetailtest::text(c.key).arg(QString::number(value, 'f', 2)));
    }
}

TEST_F(LocationScreenTest, ADistanceOfZeroMakesNoRowUntilALocationUpdate)
{
    // The chosen service has coordinates, but the user's location is still null. No distance can
    // be worked out, so only the service row exists at first.
    auto chosen = sdkJob->serviceSelected();
    chosen->setGeoLatitude(48.0);
    chosen->setGeoLongitude(11.0);
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    auto info = find<KRMSVInfoSection>(*screen);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->distanceCell(), nullptr);
    EXPECT_EQ(info->cells().size(), 1);

    auto here = std::make_shared<platform::Location>();
    // A tenth of a degree further east at this latitude is roughly 7 km, clearly more than zero,
    // so the update has to add the row.
    here->coordinate = QGeoCoordinate(48.0, 11.1);
    here->horizontalAccuracy = 5;
    KRLocationManager::sharedManager().setLocation(here);
    // The manager is given the location first and the callback is then made by hand, so the
    // section finds the same position in its argument and in the manager.
    info->locationManagerDidUpdateLocation(&KRLocationManager::sharedManager(), here);
    ASSERT_EQ(info->cells().size(), 2);
    ASSERT_TRUE(info->distanceCell());
    // Row 0 is still the service; the distance was added behind it as row 1.
    EXPECT_TRUE(info->canSelectCellatIndex(1, nullptr));

    // A tap opens the map at the job's coordinates, built from the numbers only.
    info->contentViewControllerForRowAtIndex(1);
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_EQ(interface.openedUrls.front().scheme(), QStringLiteral("geo"));
    // The longitude 11.000000 tells the job's place from the user's at 11.1. Only the beginning is
    // compared, which leaves open what may follow the coordinates.
    EXPECT_TRUE(interface.openedUrls.front().toString().startsWith(QStringLiteral("geo:48.000000,11.000000")));
}

// A banner takes the place of the service row, but the section must not end up empty. With a
// distance of 1200 the service row goes and one row is left; with neither distance nor phone,
// dropping it would leave none, so it stays. Without a banner, service, distance and phone make
// three rows.
TEST_F(LocationScreenTest, ABannerHidesTheServiceRowUnlessThereIsNoOtherRow)
{
    struct Case
    {
        const char *name;
        bool banner;
        std::optional<double> metres;
        QString phone;
        int rows;
        bool serviceRow;
    };
    const Case cases[] = {
        { "banner with distance", true, 1200, {}, 1, false },
        { "banner with phone", true, std::nullopt, "555 1234", 1, false },
        { "banner alone keeps the service row", true, std::nullopt, {}, 1, true },
        { "no banner", false, 1200, "555 1234", 3, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        location->banner = c.banner;
        location->service = serviceWith(c.metres, c.phone);
        auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
        findPrinter(*screen);
        auto info = find<KRMSVInfoSection>(*screen);
        ASSERT_TRUE(info);
        // This flag follows the banner alone. In the third case it is false although the row is
        // present, because cells() puts the row back when there would be no other.
        EXPECT_EQ(info->showsServiceCell(), !c.banner);
        const auto rows = info->cells();
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.contains(info->serviceCell()), c.serviceRow);
        EXPECT_EQ(screen->sections().first()->title() == QStringLiteral("banner"), c.banner);
    }
}

TEST_F(LocationScreenTest, ATelephoneRowIsCallableOnlyForANumber)
{
    struct Case
    {
        QString text;
        QString url; // empty: not callable
    };
    // Spaces, hyphens and parentheses are dropped, while digits, +, * and # are kept: "+49
    // (0)89-123 45-6" becomes +49089123456, including the zero in parentheses. Another character,
    // such as a letter, dot, colon, semicolon or line break, refuses the whole text instead of
    // being cut out. Separators without a digit give no number either.
    const Case cases[] = {
        { "+1 (555) 123 4567", "tel:+15551234567" },
        { "*21#", "tel:*21%23" },
        { "555-1234", "tel:5551234" },
        { "+49 (0)89-123 45-6", "tel:+49089123456" },
        { "javascript:alert(1)", {} },
        { "0800 call-us", {} },
        { "555.1234", {} },
        { "555\n1234", {} },
        { "tel:5551234", {} },
        { "1234;ext=5", {} },
        { "- ( ) -", {} },
        { "", {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QUrl url = KRMSVInfoSection::phoneURLFromString(c.text);
        EXPECT_EQ(url.isValid() && !url.isEmpty(), !c.url.isEmpty());
        if (!c.url.isEmpty()) {
            // The encoded form is compared because a bare # would begin a fragment in a URL; as
            // %23 it stays part of the number.
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.url);
        }
    }

    // Text that is no number still gets its row, so the user can read it, but the row has no
    // accessory and cannot be selected.
    location->service = serviceWith(std::nullopt, QStringLiteral("call us: 555"));
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    findPrinter(*screen);
    auto info = find<KRMSVInfoSection>(*screen);
    ASSERT_TRUE(info->phoneCell());
    EXPECT_EQ(info->phoneCell()->accessoryType(), platform::ui::TableViewCell::AccessoryType::None);
    // The row is looked up because its position depends on which other rows exist. Without a
    // distance, the phone follows the service directly.
    const int row = int(info->cells().indexOf(info->phoneCell()));
    EXPECT_FALSE(info->canSelectCellatIndex(quint64(row), nullptr));
    // The action is called although the row cannot be selected, to show that it opens nothing by
    // itself either.
    info->contentViewControllerForRowAtIndex(quint64(row));
    EXPECT_TRUE(interface.openedUrls.empty());

    location->service = serviceWith(std::nullopt, QStringLiteral("555 1234"));
    screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    findPrinter(*screen);
    info = find<KRMSVInfoSection>(*screen);
    const int callable = int(info->cells().indexOf(info->phoneCell()));
    EXPECT_TRUE(info->canSelectCellatIndex(quint64(callable), nullptr));
    info->contentViewControllerForRowAtIndex(quint64(callable));
    // The count is one because the earlier call for the uncallable text added nothing.
    ASSERT_EQ(interface.openedUrls.size(), 1u);
    EXPECT_EQ(interface.openedUrls.front(), QUrl(QStringLiteral("tel:5551234")));
}

TEST_F(LocationScreenTest, AnalyticsNameTheFileTypesOfAPublicUser)
{
    auto pdf = [](double id, const QString &name) {
        auto file = std::make_shared<OVFileInfo>();
        file->setFileId(id);
        file->setName(name);
        return file;
    };
    // IDs and names sort in opposite directions: z.pdf has ID 1 and b.pdf has ID 2. The list check
    // at the end can therefore tell the two orders apart.
    sdkJob->setFiles({ pdf(2, QStringLiteral("b.pdf")), pdf(1, QStringLiteral("z.pdf")) });
    struct Case
    {
        qint32 account;
        platform::Device::UserInterfaceIdiom idiom;
        QString expected;
    };
    // The file type is repeated for each file, not once per distinct type, so two PDFs give two
    // filetype entries and a files-number of 2. A public user on a tablet gets a fixed name
    // without file details, and an enterprise user on a phone gets an empty one.
    const Case cases[] = {
        { OVUser::PublicAccount, platform::Device::UserInterfaceIdiom::Phone,
            "/job-queue/msv?filetype=pdf&filetype=pdf&files-number=2" },
        { OVUser::PublicAccount, platform::Device::UserInterfaceIdiom::Pad, "/notifications-detail" },
        { OVUser::EnterpriseAccount, platform::Device::UserInterfaceIdiom::Phone, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        user->setAccountType(c.account);
        // The screen is only constructed, not opened, so the name must be available from the
        // record, the user and the device without a loaded view.
        auto screen = std::make_shared<KRMSVPrintJobHistoryInfoViewController>(record());
        EXPECT_EQ(screen->analyticsScreenName(), c.expected);
    }
    // Set explicitly so that the check of the file list does not depend on which case ran last.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);

    // Files are listed by file ID, not by name.
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    auto files = find<KRFilesListSection>(*screen);
    ASSERT_TRUE(files);
    EXPECT_EQ(rowTexts(*files), QStringList({ "z.pdf", "b.pdf" }));
}

TEST_F(LocationScreenTest, ServiceSectionsLeaveOutContactAndOnTabletsImportant)
{
    location->service = serviceWith(std::nullopt, {});
    location->important = QStringLiteral("Closed on Sundays");
    auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    findPrinter(*screen);
    // Contact details are left out of the extra sections on both kinds of device; the location
    // section has its own rows for the phone and the distance.
    EXPECT_EQ(location->excludedAsked, QStringList { "CONTACT" });
    EXPECT_EQ(screen->sections().last()->title(), QStringLiteral("hours"));
    // On a phone the important message stays out of the release code row.
    EXPECT_FALSE(find<KRReleaseCodeSection>(*screen)->shouldShowMessage());
    EXPECT_EQ(find<KRReleaseCodeSection>(*screen)->cell()->messageLabel(), nullptr);

    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
    findPrinter(*screen);
    // On tablets the release code row carries the important message itself, so that type is
    // excluded as well; otherwise the message could appear twice on one screen.
    EXPECT_EQ(location->excludedAsked, QStringList({ "CONTACT", "IMPORTANT" }));
    auto release = find<KRReleaseCodeSection>(*screen);
    ASSERT_TRUE(release->shouldShowMessage());
    EXPECT_EQ(release->cell()->messageLabel()->text(), QStringLiteral("Closed on Sundays"));
    EXPECT_EQ(find<KRMSVInfoSection>(*screen)->title(), jobdetailtest::text("cWhere"));
}

TEST_F(LocationScreenTest, TheLocationRowsOpenThePageBelowAMargin)
{
    // On phones the location section has no heading; its rows still start clear of the page's top
    // edge, as they do below the tablet's heading.
    location->service = serviceWith(1210, QStringLiteral("+33 1 23 45 67 89"));
    for (const auto idiom : { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        SCOPED_TRACE(int(idiom));
        platform::Device::current().setUserInterfaceIdiom(idiom);
        auto screen = open<KRMSVPrintJobHistoryInfoViewController>(record());
        ASSERT_TRUE(screen);
        findPrinter(*screen);
        auto *table = screen->tableView();
        ASSERT_TRUE(table);
        // The rows for distance and phone come with the printer, so the table is reloaded after
        // findPrinter() and before its row count and rectangles are read.
        table->reloadData();
        // value(0) gives a null pointer for an empty list, so a screen without sections fails the
        // assertion instead of reading past the end.
        ASSERT_TRUE(std::dynamic_pointer_cast<KRMSVInfoSection>(screen->sections().value(0)));
        EXPECT_EQ(table->numberOfRowsInSection(0), 3);
        const QRectF first = table->rectForRowAtIndexPath({ 0, 0 });
        EXPECT_GE(first.top(), 10) << "the first row sits against the top edge";
        // The margin must not push the rows out of sight: the third row still has to end within
        // the table's visible height.
        EXPECT_LE(table->rectForRowAtIndexPath({ 0, 2 }).bottom(), table->bounds().height());
    }
}
