/*
 * Checks the table cells that show print locations, both single ones and whole directories, in
 * their phone and tablet forms. Most expectations sit in case tables: a test forces the locale or
 * the device idiom, fills a cell with locations made by the support helpers, then reads labels,
 * fonts and frames back. The measurement system, the idiom and the manager's current printer are
 * shared by the whole process, so the fixture resets them after a test. Where positions are
 * compared, the cell gets its frame before it is updated.
 */
#include "KRMSVPrinterCell.h"
#include "KRMSVAnnotationPrinterCell.h"
#include "KRMSVDirectoriesList.h"
#include "KRMSVDirectoryPrinterCell.h"
#include "PrintLocationListsSupport.h"

#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "platform/Device.h"
#include "platform/Locale.h"
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

using namespace printlocationlists;

namespace {

class KRMSVPrinterCellTest : public ::testing::Test
{
protected:
    // Read before the test body can change the idiom, so that TearDown has the true starting value
    // to write back.
    void SetUp() override { savedIdiom = platform::Device::current().userInterfaceIdiom(); }
    void TearDown() override
    {
        // The empty optional withdraws whatever system useMetric forced during the test.
        platform::Locale::setMeasurementSystem(std::nullopt);
        platform::Device::current().setUserInterfaceIdiom(savedIdiom);
        // A current printer left set would leak into later directory tests, where it takes
        // precedence over the nearest location.
        GBPrintersManager::defaultManager().setCurrentPrinter(nullptr);
    }
    static void useMetric(bool metric)
    {
        platform::Locale::setMeasurementSystem(metric ? QLocale::MetricSystem : QLocale::ImperialUSSystem);
    }
    platform::Device::UserInterfaceIdiom savedIdiom {};
};

} // namespace

// The same metres go through both unit systems: 1500 / 1609.344 is 0.932 and reads "0.93 mi", 2400
// / 1609.344 is 1.491 and reads "1.49 mi". Zero is a real distance and still gives a text, unlike
// a missing one.
TEST_F(KRMSVPrinterCellTest, DistanceInKilometresOrMilesByTheLocale)
{
    const struct
    {
        bool metric;
        double metres;
        const char *text;
    } cases[] = {
        { true, 1500, "1.50 km" },
        { false, 1500, "0.93 mi" },
        { true, 0, "0.00 km" },
        { false, 2400, "1.49 mi" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        useMetric(c.metric);
        EXPECT_EQ(KRMSVPrinterCell::stringWithDistance(c.metres), QString::fromLatin1(c.text));
    }
    useMetric(false);
    // The number behind the text stays unrounded; cutting to two decimals belongs to the string
    // alone.
    EXPECT_FLOAT_EQ(KRMSVPrinterCell::localDistanceWithDistance(1500), 0.932056788f);

    // The tablet's text: the number bold and large, the unit small, all in one grey.
    useMetric(true);
    MPUIBuilder builder;
    const auto attributed = KRMSVPrinterCell::attributedStringWithDistance(1500, builder);
    ASSERT_TRUE(attributed);
    EXPECT_EQ(attributed->string, QStringLiteral("1.50 km"));
    // An assertion rather than an expectation, because the lines below index into the runs. Run 1
    // starts at 0 and is 4 long, which is exactly "1.50"; run 2 carries the unit.
    ASSERT_EQ(attributed->runs.size(), 3);
    EXPECT_EQ(attributed->runs.at(1).location, 0);
    EXPECT_EQ(attributed->runs.at(1).length, 4);
    EXPECT_EQ(attributed->runs.at(1).font, builder.boldDefaultFontOfSize(22));
    EXPECT_EQ(attributed->runs.at(2).font, builder.defaultFontOfSize(14));
    EXPECT_EQ(attributed->runs.at(2).foregroundColor, QColor(135, 137, 139));
}

// Three independent conditions hide the distance, and each case after the first breaks just one of
// them. Label and picture have to agree, so neither is left on screen without the other.
TEST_F(KRMSVPrinterCellTest, DistanceShowsOnlyForAnUnselectedLocationWithADistanceAndNoAccessory)
{
    useMetric(true);
    const struct
    {
        const char *name;
        std::optional<double> metres;
        bool selected;
        bool accessory;
        bool shown;
    } cases[] = {
        { "plain", 1500, false, false, true },
        { "current printer", 1500, true, false, false },
        { "accessory", 1500, false, true, false },
        { "unknown distance", std::nullopt, false, false, false },
    };
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KRMSVPrinterCell cell;
        cell.setFrame(QRectF(0, 0, 320, 81));
        // Set before the update, since the update is where the cell decides whether the distance
        // fits beside an accessory.
        if (c.accessory)
            cell.setAccessoryType(platform::ui::TableViewCell::AccessoryType::Checkmark);
        cell.updateForPrinter(locationOf(QStringLiteral("p"), QStringLiteral("D"), c.metres), c.selected);
        EXPECT_EQ(!cell.distanceLabel()->isHidden(), c.shown);
        EXPECT_EQ(!cell.distanceImageView()->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(cell.distanceLabel()->text(), QStringLiteral("1.50 km"));
            // The names end before the distance picture.
            EXPECT_LE(cell.humanReadableNameLabel()->frame().right(), cell.distanceImageView()->frame().left() + 8);
            // The distance is anchored to the right edge of the content view with a 15-point
            // margin, whatever the length of its text.
            EXPECT_EQ(cell.distanceLabel()->frame().right(), cell.contentView()->frame().width() - 15);
        }
    }
}

// The badge needs more than one location, and its radius is that of the farthest. With 100, 2400
// and 900 m it counts 3 and shows 2400 m as "2.4 km", with one decimal where the distance label
// uses two. The distances are out of order on purpose: neither the first nor the last is the
// largest.
TEST_F(KRMSVPrinterCellTest, DirectoryBadgeCountsLocationsWithinTheRadius)
{
    useMetric(true);
    const struct
    {
        const char *name;
        QList<double> distances;
        const char *badge; // null: no badge
    } cases[] = {
        { "one location", { 300 }, nullptr },
        { "three within 2400 m", { 100, 2400, 900 }, "3 locations within 2.4 km" },
    };
    for (const auto idiom :
        { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            auto printers = std::make_shared<PrintLocationsScriptedList>();
            // Every location carries the directory "D", so they end up in one directory list and
            // value(0) holds them all.
            for (qsizetype i = 0; i < c.distances.size(); ++i)
                printers->printers << locationOf(QString::number(i), QStringLiteral("D"), c.distances.at(i));
            KRMSVDirectoriesList list(printers);
            // Held through the phone class, from which the tablet cell derives, so both run the
            // same checks.
            std::unique_ptr<KRMSVDirectoryPrinterCell> cell(idiom == platform::Device::UserInterfaceIdiom::Pad
                    ? new KRiPadMSVDirectoryPrinterCell()
                    : new KRMSVDirectoryPrinterCell());
            cell->setFrame(QRectF(0, 0, 320, 81));
            cell->updateForMSVDirectory(list.directoryLists().value(0));
            EXPECT_EQ(!cell->detailsLabelHolder()->isHidden(), c.badge != nullptr);
            if (c.badge) {
                EXPECT_EQ(cell->detailsLabel()->text(), QString::fromLatin1(c.badge));
            }
            // The nearest location and its distance.
            EXPECT_EQ(cell->printer(), list.directoryLists().value(0)->objects().value(0));
            EXPECT_FALSE(cell->distanceLabel()->isHidden());
        }
    }
}

// The current printer wins over the nearest location: "far" at 800 m is shown although "near" is
// at 100 m. Its distance is hidden, just as for a selected location in the plain cell.
TEST_F(KRMSVPrinterCellTest, DirectoryHoldingTheCurrentPrinterShowsItWithoutDistance)
{
    auto printers = std::make_shared<PrintLocationsScriptedList>();
    printers->printers << locationOf(QStringLiteral("near"), QStringLiteral("D"), 100)
                       << locationOf(QStringLiteral("far"), QStringLiteral("D"), 800);
    GBPrintersManager::defaultManager().setCurrentPrinter(printers->printers.at(1));
    KRMSVDirectoriesList list(printers);
    KRMSVDirectoryPrinterCell cell;
    cell.updateForMSVDirectory(list.directoryLists().value(0));
    EXPECT_EQ(idOf(cell.printer()), QStringLiteral("far"));
    EXPECT_TRUE(cell.distanceLabel()->isHidden());
}

// Tablet cells share the reuse identifier of their phone counterparts, and the annotation cell
// shares that of the plain one. Code that looks cells up by identifier therefore can't tell these
// classes apart.
TEST_F(KRMSVPrinterCellTest, SizesAndIdentifiersOfTheFiveCells)
{
    KRMSVPrinterCell phone;
    KRiPadMSVPrinterCell tablet;
    KRMSVDirectoryPrinterCell directory;
    KRiPadMSVDirectoryPrinterCell tabletDirectory;
    KRMSVAnnotationPrinterCell annotation;
    const struct
    {
        KRPrinterCell *cell;
        qreal height;
        QSizeF icon;
        const char *reuse;
    } cases[] = {
        { &phone, KRPrinterCell::cellHeight(), QSizeF(50, 50), "KRMSVPrinterCell" },
        { &tablet, 81, QSizeF(54, 54), "KRMSVPrinterCell" },
        { &directory, 81, QSizeF(54, 54), "MSVDirectoryPrinterCell" },
        { &tabletDirectory, 81, QSizeF(54, 54), "MSVDirectoryPrinterCell" },
        { &annotation, 53, QSizeF(32, 32), "KRMSVPrinterCell" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell->metaObject()->className());
        EXPECT_EQ(c.cell->printerIconSize(), c.icon);
        EXPECT_EQ(c.cell->reuseIdentifier(), QString::fromLatin1(c.reuse));
    }
    EXPECT_EQ(KRMSVPrinterCell::cellHeight(), KRPrinterCell::cellHeight());
    EXPECT_EQ(KRiPadMSVPrinterCell::cellHeight(), 81);
    EXPECT_EQ(KRMSVDirectoryPrinterCell::cellHeight(), 81);
    EXPECT_EQ(KRMSVAnnotationPrinterCell::cellHeight(), 53);

    // The callout's row: names centred together beside the small picture, in its greys.
    annotation.setFrame(QRectF(0, 0, 280, 53));
    annotation.updateForPrinter(locationOf(QStringLiteral("a"), QStringLiteral("D"), 1500), false);
    EXPECT_EQ(annotation.humanReadableNameLabel()->textColor(), QColor(76, 76, 76));
    EXPECT_EQ(annotation.nameLabel()->textColor(), QColor(118, 118, 118));
    const QRectF title = annotation.humanReadableNameLabel()->frame();
    const QRectF second = annotation.nameLabel()->frame();
    EXPECT_EQ(second.top(), title.bottom());
    // The two names are centred as one block: halfway between the title's top and the second
    // name's bottom must be 26.5, the middle of the 53-point row, give or take half a point.
    EXPECT_NEAR(title.top() + (second.bottom() - title.top()) / 2, 53.0 / 2, 0.5);
    EXPECT_LE(title.right(), annotation.distanceLabel()->frame().left() - 8);

    // The printers lists pick the print-location cells.
    const auto location = locationOf(QStringLiteral("p"), QStringLiteral("D"), 10);
    // The factory looks at the idiom on each call, so the same location gives another class once
    // the idiom changes.
    const auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
    EXPECT_EQ(factory.cellClassForPrinter(location).name, QStringLiteral("KRMSVPrinterCell"));
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    EXPECT_EQ(factory.cellClassForPrinter(location).name, QStringLiteral("KRiPadMSVPrinterCell"));
}
