/*
 * Exercises the table sections that describe a print location: distance and phone rows, the
 * service's own sections, the legal row and the partner banner, together with the tablet info
 * cell. Tests describe a location in a LocationSpec, have the section's factory method build it,
 * then ask for rows, heights or the action behind a row. Factory methods answer null when a
 * location has nothing to show, which is why tests assert the pointer before using it. URLs that
 * rows open land in the fixture's recorder instead of leaving the process. The last test reaches
 * the same sections through the registered hook and the print configuration providers.
 */
#include "KRMSVDisclaimersViewController.h"
#include "KRMSVInfoSectionCell.h"
#include "KRMSVPartnerBannerSection.h"
#include "KRMSVPrintLocationInfoSections.h"
#include "KRMSVPrinterInfoSectionTableViewSection.h"
#include "KRMSVPrinterInfoTableViewSection.h"
#include "KRMSVPrinterLegalInfoTableViewSection.h"
#include "PrintLocationScreensTestSupport.h"

#include "../../platform/ui/UITestFixture.h"
#include "RecordingAnalytics.h"

#include "Sources/printconfig/KRPrintConfigurationTableViewSectionsFactory.h"
#include "platform/Locale.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace printlocationscreens;
using platform::ui::TableViewCell;

namespace {

class KRMSVPrinterInfoSectionsTest : public UITest
{
protected:
    // Tests may replace the disclaimers screen the application registers at start-up.
    KRMSVPrinterLegalInfoTableViewSection::DisclaimersScreenMaker startUpDisclaimersMaker
        = KRMSVPrinterLegalInfoTableViewSection::disclaimersScreenMaker();

    // The overrides made by these tests are undone before the base fixture takes its own
    // environment down.
    void TearDown() override
    {
        platform::Locale::setMeasurementSystem(std::nullopt);
        KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker(startUpDisclaimersMaker);
        UITest::TearDown();
    }

    // A fixture object is made anew for each test, so the list of opened URLs starts empty there;
    // within one test it grows until it is cleared.
    testsupport::RecordingInterface recorder;
};

// Turns a list of sections into comparable strings. The info section is recognised by its type and
// written as "<info>", so it can't be confused with a service section whose title is empty.
QStringList sectionTitles(const QList<std::shared_ptr<KRTableViewSection>> &sections)
{
    QStringList titles;
    for (const auto &section : sections)
        titles << (dynamic_cast<KRMSVPrinterInfoTableViewSection *>(section.get()) ? QStringLiteral("<info>")
                                                                                    : section->title());
    return titles;
}

} // namespace

// Each row depends on its own piece of data, and distance comes before phone when both exist. The
// phone row shows the number as the service wrote it, brackets and spaces included; cleaning
// happens only for the URL.
TEST_F(KRMSVPrinterInfoSectionsTest, InfoSectionHasADistanceRowAndAPhoneRowWhenTheLocationHasThem)
{
    struct Case
    {
        std::optional<double> distance;
        QString phone;
        QStringList rows; // texts of the rows; empty: no section
    };
    platform::Locale::setMeasurementSystem(QLocale::MetricSystem);
    const Case cases[] = {
        { 1500, QStringLiteral("(01) 23-45 6"), { QStringLiteral("1.50 km from you"), QStringLiteral("(01) 23-45 6") } },
        { 1500, QString(), { QStringLiteral("1.50 km from you") } },
        { std::nullopt, QStringLiteral("555"), { QStringLiteral("555") } },
        { std::nullopt, QString(), {} },
    };
    for (const Case &c : cases) {
        LocationSpec spec;
        spec.distance = c.distance;
        spec.phone = c.phone;
        const auto section = KRMSVPrinterInfoTableViewSection::create(locationOf(spec));
        // An empty list of rows means that create gives no section at all, rather than a section
        // with zero rows.
        if (c.rows.isEmpty()) {
            EXPECT_EQ(section, nullptr);
            continue;
        }
        ASSERT_NE(section, nullptr);
        QStringList rows;
        for (quint64 row = 0; row < section->numberOfRows(); ++row)
            rows << section->cellForRowIndex(row, nullptr)->textLabel()->text();
        EXPECT_EQ(rows, c.rows);
    }
    // Not a print location: no section.
    EXPECT_EQ(KRMSVPrinterInfoTableViewSection::create(nullptr), nullptr);
}

TEST_F(KRMSVPrinterInfoSectionsTest, DistanceRowFollowsTheLocaleAndOpensTheLocationAsAGeoURL)
{
    LocationSpec spec;
    spec.distance = 1500;
    spec.latitude = 48.8584;
    spec.longitude = 2.2945;
    const auto printer = locationOf(spec);
    auto section = KRMSVPrinterInfoTableViewSection::create(printer);
    ASSERT_NE(section, nullptr);

    // Set after the section was created, so the row text has to follow the system in force when
    // the cell is asked for.
    platform::Locale::setMeasurementSystem(QLocale::ImperialUSSystem);
    TableViewCell *cell = section->cellForRowIndex(0, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("0.93 mi from you"));
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    EXPECT_FALSE(cell->imageView()->image().isNull());

    // Null means there is no screen to push: the row acts by handing a URL to the system, which
    // the recorder catches.
    EXPECT_EQ(section->contentViewControllerForRowAtIndex(0), nullptr);
    ASSERT_EQ(recorder.openedUrls.size(), 1u);
    const QUrl opened = recorder.openedUrls.front();
    EXPECT_EQ(opened.scheme(), QStringLiteral("geo"));
    // The coordinates appear twice, as the path and again in the query, where the label in
    // brackets is added. The query is compared fully decoded because the spaces in that label are
    // percent-encoded in the URL.
    EXPECT_EQ(opened.path(), QStringLiteral("48.8584,2.2945"));
    EXPECT_EQ(opened.query(QUrl::FullyDecoded), QStringLiteral("q=48.8584,2.2945(12 Harbour Street)"));

    // Without a position nothing opens.
    LocationSpec nowhere;
    // A distance without coordinates still produces the row, so the section exists and can be
    // tapped, but the URL is empty. The count staying at 1 refers to the URL opened earlier in
    // this test.
    nowhere.distance = 10;
    EXPECT_TRUE(KRMSVPrinterInfoDistanceSectionElement::mapsURLForPrinter(*locationOf(nowhere)).isEmpty());
    KRMSVPrinterInfoTableViewSection::create(locationOf(nowhere))->contentViewControllerForRowAtIndex(0);
    EXPECT_EQ(recorder.openedUrls.size(), 1u);
}

// Spaces, brackets and hyphens are dropped; digits, "+", "*" and "#" are kept. One other character
// rejects the whole number instead of being skipped: dropping the slash from "0123/456" would dial
// a number nobody wrote. A line break counts as such a character too, and "( ) -" is refused
// because nothing remains after dropping.
TEST_F(KRMSVPrinterInfoSectionsTest, PhoneURLKeepsOnlyWhatADiallerTakes)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("(01) 23-45 6"), QStringLiteral("tel:0123456") },
        // Digits alone would read as a host address in the authority form.
        { QStringLiteral("0123456"), QStringLiteral("tel:0123456") },
        { QStringLiteral("+44 20 7946-0000"), QStringLiteral("tel:+442079460000") },
        { QStringLiteral("*31#"), QStringLiteral("tel:*31%23") },
        // Anything else makes no URL, so the row opens nothing.
        { QStringLiteral("0123/456"), QString() },
        { QStringLiteral("555 call us"), QString() },
        { QStringLiteral("01@evil.example/x"), QString() },
        { QStringLiteral("0123\n456"), QString() },
        { QStringLiteral("( ) -"), QString() },
    };
    // Compared fully encoded so that "%23" is visible: a bare "#" would begin the URL's fragment
    // and cut the number short.
    for (const auto &[phone, expected] : cases)
        EXPECT_EQ(KRMSVPrinterInfoPhoneSectionElement::phoneURLForNumber(phone).toString(QUrl::FullyEncoded), expected)
            << phone.toStdString();
    // Why not the authority form: the digits after "//" are read as a host address and rewritten.
    const QUrl authority(QStringLiteral("tel://0123456"));
    EXPECT_NE(authority.host(), QStringLiteral("0123456"));
    EXPECT_NE(authority.toString(), QStringLiteral("tel://0123456"));
}

// The disclosure arrow needs both a usable number and a system that says it can open the URL. The
// tap depends on the number alone: in the second case the arrow is gone, yet the URL is still
// passed on. Text such as "ask at the desk" keeps its row but does nothing.
TEST_F(KRMSVPrinterInfoSectionsTest, PhoneRowCallsOnlyAUsableNumber)
{
    struct Case
    {
        QString phone;
        bool canOpen;
        TableViewCell::AccessoryType accessory;
        QString opened;
    };
    const Case cases[] = {
        { QStringLiteral("(01) 23-45 6"), true, TableViewCell::AccessoryType::DisclosureIndicator,
            QStringLiteral("tel:0123456") },
        { QStringLiteral("(01) 23-45 6"), false, TableViewCell::AccessoryType::None, QStringLiteral("tel:0123456") },
        { QStringLiteral("ask at the desk"), true, TableViewCell::AccessoryType::None, QString() },
    };
    for (const Case &c : cases) {
        // The recorder is shared by all cases of the loop, so the URLs of the previous one have to
        // go before counting.
        recorder.openedUrls.clear();
        recorder.canOpenAnswer = c.canOpen;
        LocationSpec spec;
        spec.phone = c.phone;
        auto section = KRMSVPrinterInfoTableViewSection::create(locationOf(spec));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->cellForRowIndex(0, nullptr)->accessoryType(), c.accessory) << c.phone.toStdString();
        EXPECT_EQ(section->contentViewControllerForRowAtIndex(0), nullptr);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(recorder.openedUrls.empty()) << c.phone.toStdString();
        } else {
            ASSERT_EQ(recorder.openedUrls.size(), 1u);
            EXPECT_EQ(recorder.openedUrls.front().toString(), c.opened);
        }
    }
}

// Rows are computed when the section is created and again on update, not on each query. A phone
// link added to the service afterwards leaves the count at 1 until update raises it to 2.
TEST_F(KRMSVPrinterInfoSectionsTest, UpdateBuildsTheRowsAgain)
{
    LocationSpec spec;
    spec.distance = 100;
    // The service is kept apart from the printer so that the test can change it behind the
    // existing section.
    auto service = serviceOf(spec);
    auto section = KRMSVPrinterInfoTableViewSection::create(printerOf(service, spec));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->numberOfRows(), 1u);
    // The phone number of a location is its link of type "PHONE"; the link's data is the text
    // shown.
    auto link = std::make_shared<OVLink>();
    link->setType(QStringLiteral("PHONE"));
    link->setData(QStringLiteral("555"));
    service->setLinks({ link });
    EXPECT_EQ(section->numberOfRows(), 1u);
    section->update();
    EXPECT_EQ(section->numberOfRows(), 2u);
}

// The info section leads and the service's sections follow by title. A section without tags is
// left out, as "Blank" shows, while one without a title stays and goes last, hence the trailing
// empty string. Two sections of type "HOURS" both survive: the type is not used to merge them.
TEST_F(KRMSVPrinterInfoSectionsTest, ServiceSectionsAreOrderedByTitleWithoutExcludedOrEmptyOnes)
{
    LocationSpec spec;
    spec.distance = 800;
    auto service = serviceOf(spec);
    const auto tag = tagOf(QStringLiteral("Open"), QStringLiteral("9-5"), 0);
    service->setSections({
        sectionOf(QStringLiteral("IMPORTANT"), QStringLiteral("Notice"), { tag }),
        sectionOf(QStringLiteral("HOURS"), QString(), { tag }),
        sectionOf(QStringLiteral("ADDRESS"), QStringLiteral("Address"), { tag }),
        sectionOf(QStringLiteral("CONTACT"), QStringLiteral("Contact"), { tag }),
        sectionOf(QStringLiteral("EXTRA"), QStringLiteral("Blank"), {}),
        sectionOf(QStringLiteral("HOURS"), QStringLiteral("Hours"), { tag }),
    });
    const auto printer = printerOf(service, spec);

    struct Case
    {
        QStringList exclude;
        QStringList titles;
    };
    // Exclusion goes by the section's type and not by its title: "IMPORTANT" removes the section
    // titled "Notice". The order of those that remain does not change.
    const Case cases[] = {
        { {}, { "<info>", "Address", "Contact", "Hours", "Notice", "" } },
        { { "CONTACT" }, { "<info>", "Address", "Hours", "Notice", "" } },
        { { "CONTACT", "IMPORTANT" }, { "<info>", "Address", "Hours", "" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(sectionTitles(KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(printer, c.exclude)), c.titles)
            << c.exclude.join(',').toStdString();

    // Without distance or phone the service sections come first.
    LocationSpec bare;
    auto bareService = serviceOf(bare);
    // The same sections under a location with neither distance nor phone: "Address" moves to the
    // front because no info section is made.
    bareService->setSections(service->sections());
    const auto noInfo = printerOf(bareService, bare);
    EXPECT_EQ(sectionTitles(KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(noInfo, { "CONTACT" })),
        (QStringList { "Address", "Hours", "Notice", "" }));
    // A null service is accepted and gives an empty list, so callers need no check of their own.
    EXPECT_TRUE(KRMSVPrinterInfoTableViewSection::sectionsForMSVService(nullptr, {}).isEmpty());
}

// With both parts the label is the main text and the tag's text the detail. With one part missing
// the other moves into the main text, so a row never starts with an empty line.
TEST_F(KRMSVPrinterInfoSectionsTest, TagRowsShowLabelAndTextOrWhicheverThereIs)
{
    struct Case
    {
        QString label, text, main, detail;
    };
    const Case cases[] = {
        { "Phone", "555 0100", "Phone", "555 0100" },
        { "", "Closed on Sundays", "Closed on Sundays", "" },
        { "Self service", "", "Self service", "" },
    };
    auto table = new platform::ui::TableView(QRectF(0, 0, 320, 400));
    window->addSubview(table);
    for (const Case &c : cases) {
        auto section = KRMSVPrinterInfoSectionTableViewSection::create(
            sectionOf(QStringLiteral("ADDRESS"), QStringLiteral("Address"), { tagOf(c.label, c.text, 0) }));
        ASSERT_NE(section, nullptr);
        // These rows are for reading only, so the section refuses selection.
        EXPECT_FALSE(section->canSelectCellatIndex(0, table));
        TableViewCell *cell = section->cellForRowIndex(0, table);
        EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("KRServiceSectionCellIdentifier"));
        EXPECT_EQ(cell->textLabel()->text(), c.main);
        EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->textLabel()->numberOfLines(), 0);
        // A detail adds its height and 2 points to the one line and the 20 points of padding.
        const qreal height = section->cellHeightForRowIndex(0, table);
        // 45 points lies between the two kinds of row: one line of text plus padding stays below
        // it, and a second line goes above.
        if (c.detail.isEmpty())
            EXPECT_LT(height, 45) << c.main.toStdString();
        else
            EXPECT_GT(height, 45) << c.main.toStdString();
        EXPECT_GT(height, 20);
        delete cell;
    }
    // Tags in their order.
    auto ordered = KRMSVPrinterInfoSectionTableViewSection::create(sectionOf(QStringLiteral("ADDRESS"), "Address",
        { tagOf("second", "", 1), tagOf("first", "", 0) }));
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(ordered->tags().first()->label(), QStringLiteral("first"));
}

// No disclaimers, no legal section. Otherwise there is a single "Legal" row, and opening it asks
// the screen maker for a screen with the section's own printer and records the screen name set on
// the section.
TEST_F(KRMSVPrinterInfoSectionsTest, LegalSectionOpensTheDisclaimersAndRecordsItsScreen)
{
    testsupport::ScopedRecordingAnalytics analytics;
    LocationSpec none;
    EXPECT_EQ(KRMSVPrinterLegalInfoTableViewSection::create(locationOf(none)), nullptr);

    LocationSpec spec;
    spec.disclaimers = 2;
    const auto printer = locationOf(spec);
    GBPrinter::Ptr asked;
    // The maker is stored statically while this lambda refers to a local variable, so it must not
    // be called after the test body ends. TearDown replaces it with the start-up maker.
    KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker([&](const GBPrinter::Ptr &p) {
        asked = p;
        return std::make_shared<platform::ui::ViewController>();
    });
    auto legal = KRMSVPrinterLegalInfoTableViewSection::create(printer);
    ASSERT_NE(legal, nullptr);
    legal->setGANScreenName(QStringLiteral("/print-settings/legal"));
    EXPECT_EQ(legal->numberOfRows(), 1u);
    TableViewCell *cell = legal->cellForRowIndex(0, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Legal"));
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    EXPECT_NE(legal->contentViewControllerForRowAtIndex(0), nullptr);
    EXPECT_EQ(asked, printer);
    // Building the cell and opening the row together leave exactly one entry, so the screen is not
    // recorded twice.
    EXPECT_EQ(analytics.lines(), QStringList { "screen /print-settings/legal" });
}

// Follows the path that runs without any replacement: the registered maker has to build the real
// disclaimers screen and hand it the location's two disclaimers.
TEST_F(KRMSVPrinterInfoSectionsTest, LegalRowOpensTheDisclaimersScreenRegisteredAtStartUp)
{
    // No test maker: the application's own, set when the library loads.
    ASSERT_TRUE(KRMSVPrinterLegalInfoTableViewSection::disclaimersScreenMaker());
    LocationSpec spec;
    spec.disclaimers = 2;
    auto legal = KRMSVPrinterLegalInfoTableViewSection::create(locationOf(spec));
    ASSERT_NE(legal, nullptr);
    auto screen = std::dynamic_pointer_cast<KRMSVDisclaimersViewController>(
        legal->contentViewControllerForRowAtIndex(0));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->disclaimers().size(), 2);
    QStringList titles;
    for (const auto &disclaimer : screen->disclaimers())
        titles << disclaimer->title();
    // Sorted here because the order of the disclaimers is not part of this check. The screen's
    // title is compared with whichever comes first in the screen's own list.
    titles.sort();
    EXPECT_EQ(titles, QStringList({ "Terms 1", "Terms 2" }));
    EXPECT_EQ(screen->title(), screen->disclaimers().first()->title());
}

// The row is pushed down by the height of its header, not by empty rows. Were the row 44 points
// high, the header would take 500 - 44 - 20 = 436 points.
TEST_F(KRMSVPrinterInfoSectionsTest, LegalRowIsPushedToTheBottomOfTheTable)
{
    LocationSpec spec;
    spec.disclaimers = 1;
    auto legal = KRMSVPrinterLegalInfoTableViewSection::create(locationOf(spec));
    ASSERT_NE(legal, nullptr);
    platform::ui::TableView table(QRectF(0, 0, 320, 500));
    const qreal row = legal->cellHeightForRowIndex(0, &table);
    // First section: the table's height less the row and the 20-point margin; a table too short: 0.
    EXPECT_DOUBLE_EQ(legal->heightForHeaderInTableView(&table, 0), 500 - row - 20);
    // At a height of 30 the subtraction goes below zero for a row of more than 10 points, and the
    // header is then 0 instead of negative.
    table.setFrame(QRectF(0, 0, 320, 30));
    EXPECT_EQ(legal->heightForHeaderInTableView(&table, 0), 0);
    EXPECT_NE(legal->headerView(), nullptr);
    // Two calls must give the same object, so the section keeps its header view instead of making
    // a new one per call.
    EXPECT_EQ(legal->headerView(), legal->headerView());
}

// A partner is recognised by a part of either the directory ID or the location's name. In the
// first case the name fits the second partner but the ID picks the first, so the order of the
// table decides when two entries match. Without a match the image name is empty and the colour
// transparent.
TEST_F(KRMSVPrinterInfoSectionsTest, PartnerBannerFollowsTheTableOfPartners)
{
    struct Case
    {
        QString directoryID, name, image;
        QColor color;
    };
    const QColor violet(71, 47, 145), blue(26, 117, 206), yellow(255, 212, 0), red(229, 25, 55), navy(0, 84, 159);
    const Case cases[] = {
        { "us-fxo-7", "Walmart Supercenter", "banner-fedexoffice", violet },
        { "dir-1", "FedEx Office Print", "banner-fedexoffice", violet },
        { "WMART-2", "Store 12", "banner-walmart", blue },
        { "dir-1", "WALMART #12", "banner-walmart", blue },
        { "mbe-es", "Shop", "banner-tupss", Qt::black },
        { "dir-1", "the ups store 4021", "banner-tupss", Qt::black },
        { "dir-1", "Die Post Filiale", "banner-diepost", yellow },
        { "dir-1", "Filiale DiePost", "banner-diepost", yellow },
        { "dir-1", "Walgreens #5", "banner-walgreens", red },
        { "dir-1", "PrinterOn Lobby", "banner-printon", navy },
        { "dir-1", "Corner Copy Shop", "", Qt::transparent },
        { "", "", "", Qt::transparent },
    };
    for (const Case &c : cases) {
        const auto banner = KRMSVPartnerBannerSection::bannerForDirectory(c.directoryID, c.name);
        EXPECT_EQ(banner.imageName, c.image) << c.name.toStdString();
        EXPECT_EQ(banner.color, c.color) << c.name.toStdString();
    }

    // Diacritics and case do not matter; an empty string holds nothing.
    EXPECT_TRUE(KRMSVPartnerBannerSection::isStringContainsSubstring(QStringLiteral("DIÉ POST"), "die post"));
    // Differs from QString::contains, which finds an empty string in any text. If an empty pattern
    // matched here, it would fit every location.
    EXPECT_FALSE(KRMSVPartnerBannerSection::isStringContainsSubstring(QString(), ""));

    LocationSpec spec;
    spec.name = QStringLiteral("walmart pickup");
    auto section = KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(locationOf(spec));
    ASSERT_NE(section, nullptr);
    // A non-null image shows that the name from the table leads to a picture that can be loaded,
    // which the string comparison above can't tell.
    EXPECT_FALSE(section->bannerImage().isNull());
    EXPECT_EQ(section->bannerColor(), blue);
    EXPECT_EQ(section->cells().size(), 1);
    // The row is as high as the picture itself. An index past the only row gives 0 instead of
    // failing.
    EXPECT_EQ(section->cellHeightForRowIndex(0, nullptr), section->bannerImage().height());
    EXPECT_EQ(section->cellHeightForRowIndex(1, nullptr), 0);
    EXPECT_EQ(section->bannerCell()->backgroundColor(), blue);
    // Tested against a tiny bound and not for equality with 0, so a header height just above zero
    // is accepted.
    EXPECT_LT(section->heightForHeaderInTableView(nullptr, 0), 1e-6);

    LocationSpec plain;
    EXPECT_EQ(KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(locationOf(plain)), nullptr);
    EXPECT_EQ(KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(nullptr), nullptr);
}

// The frame widens evenly on both sides, so its centre stays at x = 160. On the phone it gains 9
// points per side (10 becomes 1, 300 becomes 318). On the tablet it gains 18 per side and also
// moves up by 9 (5 becomes -4), with the height unchanged.
TEST_F(KRMSVPrinterInfoSectionsTest, BannerCellReachesPastTheTableMargins)
{
    const QRectF given(10, 5, 300, 50);
    EXPECT_EQ(KRBannerTableViewCell::stretchedFrame(given), QRectF(1, 5, 318, 50));
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    EXPECT_EQ(KRBannerTableViewCell::stretchedFrame(given), QRectF(-8, -4, 336, 50));
}

// The factory method chooses the class by the idiom at the time of the call, which is why the
// phone answer is taken before the switch to the tablet. Both layouts are checked on the tablet
// cell: a single centred label, then text with a detail below it.
TEST_F(KRMSVPrinterInfoSectionsTest, TabletInfoCellPlacesItsIconAndLabels)
{
    EXPECT_STREQ(KRMSVInfoSectionCell::tableViewCellWithStyle(TableViewCell::Style::Subtitle)->metaObject()->className(),
        "KRMSVInfoSectionCell");
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    std::unique_ptr<KRMSVInfoSectionCell> cell(KRMSVInfoSectionCell::tableViewCellWithStyle(TableViewCell::Style::Subtitle));
    EXPECT_STREQ(cell->metaObject()->className(), "KRiPadMSVInfoSectionCell");
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("KRMSVInfoSectionCell"));
    cell->setFrame(QRectF(0, 0, 400, 60));
    cell->textLabel()->setText(QStringLiteral("Open today"));
    // At 20 by 20 the picture fits the 40-point icon box and is centred at its own size. The 100
    // by 20 picture used later is too wide, so the cell switches to scaling it down in proportion.
    cell->imageView()->setImage(QImage(20, 20, QImage::Format_ARGB32));
    // Called directly because the frames are read at once, without waiting for a layout pass. It
    // has to run again after the texts or the image change.
    cell->layoutSubviews();
    const qreal W = cell->contentView()->bounds().width(), H = cell->contentView()->bounds().height();
    EXPECT_EQ(cell->imageView()->frame(), QRectF(2, (H - 40) / 2, 40, 40));
    EXPECT_EQ(cell->imageView()->contentMode(), platform::ui::ContentMode::Center);
    EXPECT_EQ(cell->textLabel()->frame().x(), 48);
    // Starting at 48 with a width of W - 54, the label ends 6 points before the right edge of the
    // content view.
    EXPECT_EQ(cell->textLabel()->frame().width(), W - 54);
    EXPECT_NEAR(cell->textLabel()->frame().center().y(), H / 2, 0.5);

    cell->detailTextLabel()->setText(QStringLiteral("9 to 5"));
    cell->imageView()->setImage(QImage(100, 20, QImage::Format_ARGB32));
    cell->layoutSubviews();
    // With a detail the text is no longer centred: it moves up to y = 3 and the detail starts 1
    // point below it.
    EXPECT_EQ(cell->textLabel()->frame().y(), 3);
    EXPECT_EQ(cell->detailTextLabel()->frame().y(), cell->textLabel()->frame().bottom() + 1);
    EXPECT_EQ(cell->detailTextLabel()->frame().x(), 48);
    EXPECT_EQ(cell->imageView()->contentMode(), platform::ui::ContentMode::ScaleAspectFit);
}

// One location carries what each kind of section needs: a distance for the info row, a partner's
// name for the banner, a disclaimer for the legal row and an "IMPORTANT" section for the message.
TEST_F(KRMSVPrinterInfoSectionsTest, JobHistoryAndPrintSettingsGetTheSectionsFromTheRegisteredHook)
{
    LocationSpec spec;
    spec.distance = 100;
    spec.name = QStringLiteral("Walgreens 9");
    spec.disclaimers = 1;
    auto service = serviceOf(spec);
    service->setSections({ sectionOf(QStringLiteral("IMPORTANT"), QStringLiteral("Notice"),
        { tagOf(QString(), QStringLiteral("Closed at noon"), 0) }) });
    const auto printer = printerOf(service, spec);

    auto &hook = KRMSVPrintLocationSections::shared();
    // The callers know just the base interface, so the cast proves that the print-location
    // implementation is the one registered behind it.
    EXPECT_NE(dynamic_cast<KRMSVPrintLocationInfoSections *>(&hook), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<KRMSVPartnerBannerSection>(hook.partnerBannerSectionWithPrinter(printer)),
        nullptr);
    EXPECT_EQ(hook.MSVServiceForPrinter(*printer), service);
    // The message is the text of the tag inside the "IMPORTANT" section, not the section's title
    // "Notice".
    EXPECT_EQ(hook.importantMessageForPrinter(*printer), QStringLiteral("Closed at noon"));
    // Asked by service, the hook returns service sections alone: excluding the single one leaves
    // nothing, and without exclusions there is 1, although the location has a distance. The
    // provider below works from the printer and puts the info section in front.
    EXPECT_EQ(hook.sectionsForMSVService(service, { "IMPORTANT" }).size(), 0);
    EXPECT_EQ(hook.sectionsForMSVService(service, {}).size(), 1);
    std::unique_ptr<TableViewCell> cell(hook.newInfoSectionCell(TableViewCell::Style::Subtitle));
    EXPECT_NE(qobject_cast<KRMSVInfoSectionCell *>(cell.get()), nullptr);

    const auto &providers = KRPrintConfigurationTableViewSectionsFactory::providers();
    // Checked with an assertion because the next line calls the provider, which has to be set for
    // that.
    ASSERT_TRUE(providers.MSVPrinterInfoSections);
    EXPECT_EQ(sectionTitles(providers.MSVPrinterInfoSections(printer, { "CONTACT" })),
        (QStringList { "<info>", "Notice" }));
    ASSERT_TRUE(providers.MSVPrinterLegalInfoSection);
    // The screen name given to the provider must reach the section, since opening the legal row
    // records it.
    auto legal = std::dynamic_pointer_cast<KRMSVPrinterLegalInfoTableViewSection>(
        providers.MSVPrinterLegalInfoSection(printer, QStringLiteral("/print-settings/legal")));
    ASSERT_NE(legal, nullptr);
    EXPECT_EQ(legal->GANScreenName(), QStringLiteral("/print-settings/legal"));
}
