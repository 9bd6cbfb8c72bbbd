/*
 * Checks the callout that opens above a printer pin on a map, from the pin's position up to the
 * screens the callout leads to. The first group puts an annotation view on a real map and selects
 * it in code or by tapping, with a stand-alone source object supplying the callout's content and
 * size and logging when it shows and hides. The second group builds the printer callout
 * controllers directly, for phone or tablet according to the current device idiom, and reads their
 * rows, buttons and legal link. The legal link depends on a maker held in static state, which the
 * fixture saves before each test and puts back afterwards.
 */
#include "KRMSVAnnotationPrinterCell.h"
#include "KRMSVDisclaimersViewController.h"
#include "KRMSVPrinterLegalInfoTableViewSection.h"
#include "KRiPhoneMSVPrinterCalloutViewController.h"
#include "PrintLocationScreensTestSupport.h"

#include "../../platform/ui/UITestFixture.h"
#include "RecordingAnalytics.h"

#include "Sources/printers/KRAnnotationViewWithCustomCalloutView.h"
#include "Sources/printers/KRMSVPrinterAnnotationBackgroundView.h"
#include "Sources/printers/KRMSVPrinterMapAnnotation.h"
#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/ui/KRLinkLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

#include <cmath>

using namespace printlocationscreens;

namespace {

// Hands out a plain screen of a fixed size as the callout and logs what the view tells.
class MapCalloutSource : public KRAnnotationViewWithCustomCalloutViewDataSource,
                         public KRAnnotationViewWithCustomCalloutViewDelegate
{
public:
    QSizeF calloutViewSizeForAnnotationView(KRAnnotationViewWithCustomCalloutView *) override { return size; }
    std::shared_ptr<platform::ui::ViewController> calloutViewControllerForAnnotationView(
        KRAnnotationViewWithCustomCalloutView *) override
    {
        // Read anew at each call, so a test that resets the controller before selecting the pin
        // makes the view get null.
        return controller;
    }
    void annotationViewDidShowCalloutView(KRAnnotationViewWithCustomCalloutView *) override { log << "show"; }
    void annotationViewDidHideCalloutView(KRAnnotationViewWithCustomCalloutView *) override { log << "hide"; }

    // The default matches the phone callout's content size; a test may change it as long as it
    // does so before the pin is selected.
    QSizeF size { 300, 200 };
    std::shared_ptr<platform::ui::ViewController> controller = std::make_shared<platform::ui::ViewController>();
    // Holds "show" and "hide" in the order they arrive, so one comparison checks both the number
    // of calls and their sequence.
    QStringList log;
};

// Collects the printer behind each selection the callout reports, so a test can compare the whole
// list and notice a missing or doubled report.
class MapCalloutChoice : public KRMSVPrinterCalloutViewControllerDelegate
{
public:
    void MSVPrinterCalloutViewControllerDidSelectPrinter(KRMSVPrinterCalloutViewController *c) override
    {
        chosen << c->MSVPrinter();
    }
    QList<GBPrinter::Ptr> chosen;
};

class KRMSVPrinterMapCalloutTest : public UITest
{
protected:
    // Tests may replace the disclaimers screen the application registers at start-up.
    KRMSVPrinterLegalInfoTableViewSection::DisclaimersScreenMaker startUpDisclaimersMaker
        = KRMSVPrinterLegalInfoTableViewSection::disclaimersScreenMaker();

    void TearDown() override
    {
        // The maker is static and outlives the test, and one test installs a lambda that captures
        // a local variable by reference. Without this reset a later test could call it after that
        // variable is gone.
        KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker(startUpDisclaimersMaker);
        UITest::TearDown();
    }

    // A map filling the window with one pin, its view using the source.
    KRAnnotationViewWithCustomCalloutView *pinOnMap(const QGeoCoordinate &where)
    {
        map = new platform::ui::MapView(window->bounds());
        window->addSubview(map);
        map->setDelegate(&mapDelegate);
        // Set before the annotation is added, because the map delegate hands this pointer to each
        // view it creates.
        mapDelegate.source = &source;
        // Centres a region 2000 metres across on the pin, without animation, so positions can be
        // read straight after layout.
        map->setRegion(platform::ui::MapGeometry::regionMakeWithDistance(where, 2000, 2000), false);
        LocationSpec spec;
        spec.latitude = where.latitude();
        spec.longitude = where.longitude();
        annotation = KRMSVPrinterMapAnnotation::MSVPrinterMapAnnotationWithPrinter(locationOf(spec));
        map->addAnnotation(annotation);
        // Forces the layout now, so that the annotation's view exists and has its frame when it is
        // fetched on the next line.
        map->layoutIfNeeded();
        return qobject_cast<KRAnnotationViewWithCustomCalloutView *>(map->viewForAnnotation(annotation));
    }

    // Makes the map use the custom callout view for its annotations. One source object serves each
    // view as both data source and delegate.
    struct MapDelegate : platform::ui::MapViewDelegate
    {
        platform::ui::MapAnnotationView *viewForAnnotation(
            platform::ui::MapView *, const platform::ui::MapAnnotationPtr &annotation) override
        {
            auto *view = new KRAnnotationViewWithCustomCalloutView(annotation, QStringLiteral("pin"));
            view->setDataSource(source);
            view->setDelegate(source);
            return view;
        }
        MapCalloutSource *source = nullptr;
    } mapDelegate;

    MapCalloutSource source;
    platform::ui::MapView *map = nullptr;
    std::shared_ptr<KRMSVPrinterMapAnnotation> annotation;
    // Keeps the URLs the callout asks to open, so the test of the maps button can inspect them in
    // openedUrls.
    testsupport::RecordingInterface recorder;
};

// The null target stands for the window's own coordinates, which is what the simulated taps on the
// window need.
QPointF inWindow(platform::ui::View *view, const QPointF &point)
{
    return view->convertPointToView(point, nullptr);
}

} // namespace

TEST_F(KRMSVPrinterMapCalloutTest, PinsOnlyForLocationsWithARealPosition)
{
    struct Case
    {
        std::optional<double> latitude, longitude;
        bool pin;
    };
    // A single zero is a valid position on the equator or the prime meridian, but zero for both
    // counts as no position. A missing coordinate, a NaN and a latitude beyond 90 degrees are
    // refused too.
    const Case cases[] = {
        { 46.0, 7.0, true },
        { 0, 7.0, true },
        { 46.0, 0, true },
        { 0, 0, false },
        { std::nullopt, 7.0, false },
        { 46.0, std::nullopt, false },
        { std::nullopt, std::nullopt, false },
        { NAN, 7.0, false },
        { 95.0, 7.0, false },
    };
    for (const Case &c : cases) {
        LocationSpec spec;
        spec.latitude = c.latitude;
        spec.longitude = c.longitude;
        const auto pin = KRMSVPrinterMapAnnotation::MSVPrinterMapAnnotationWithPrinter(locationOf(spec));
        // The -1 merely labels a missing coordinate in the failure message; it takes no part in
        // the check.
        EXPECT_EQ(pin != nullptr, c.pin) << c.latitude.value_or(-1) << "," << c.longitude.value_or(-1);
        if (pin) {
            // Dereferencing the optional relies on the cases above, where each one that expects a
            // pin has both coordinates.
            EXPECT_DOUBLE_EQ(pin->coordinate().latitude(), *c.latitude);
            EXPECT_EQ(pin->title(), spec.name);
            EXPECT_EQ(pin->subtitle(), spec.display);
        }
    }
}

TEST_F(KRMSVPrinterMapCalloutTest, OpenCalloutGrowsTheViewAroundItAndThePinStaysOnItsPoint)
{
    for (const auto idiom : { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        platform::Device::current().setUserInterfaceIdiom(idiom);
        // The sign is reversed in the check further down: on the tablet the pin's centre is
        // expected 7 points to the right of the background's centre, on the phone exactly below
        // it.
        const qreal xOffset = idiom == platform::Device::UserInterfaceIdiom::Pad ? -7 : 0;
        // Both passes share the fixture's source, so the second would otherwise start with the
        // "show" and "hide" of the first.
        source.log.clear();
        // Near the left edge of the map: the callout reaches left of the pin.
        auto *view = pinOnMap(QGeoCoordinate(46.0, 7.0));
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->canShowCallout());
        const QRectF plain = view->frame();
        // Moved from the view's coordinates into the map's. The view's origin changes when the
        // callout opens, so the two pin positions can be compared only in the map's system.
        const QRectF pinBefore = view->pinImageView()->frame().translated(plain.topLeft());
        EXPECT_EQ(plain.size(), view->pinImageView()->frame().size());

        map->selectAnnotation(annotation, false);
        map->layoutIfNeeded();
        auto *background = view->calloutBackgroundView();
        ASSERT_NE(background, nullptr);
        const QMarginsF I = KRMSVPrinterAnnotationBackgroundView::contentViewInsets();
        // The background is the 300 by 200 content plus its insets, and 6 points more in height,
        // which is the height of the arrow.
        EXPECT_EQ(background->frame(), QRectF(0, 0, 300 + I.left() + I.right(), 200 + I.top() + I.bottom() + 6));
        // Direction 2 is the arrow at the bottom edge, pointing down to the pin.
        EXPECT_EQ(background->arrowDirection(), 2u);
        EXPECT_EQ(view->calloutView()->frame(), QRectF(QPointF(I.left(), I.top()), QSizeF(300, 200)));
        EXPECT_EQ(source.log, QStringList { "show" });

        // The view grew left and up; the pin kept its place on the map.
        const QRectF grown = view->frame();
        EXPECT_LT(grown.left(), plain.left());
        // From top to bottom the grown view holds the background, a gap of 6 points and the pin at
        // its old height.
        EXPECT_DOUBLE_EQ(grown.height(), background->frame().height() + 6 + plain.height());
        EXPECT_DOUBLE_EQ(grown.width(), background->frame().width());
        const QRectF pinAfter = view->pinImageView()->frame().translated(grown.topLeft());
        EXPECT_NEAR(pinAfter.center().x(), pinBefore.center().x(), 0.01);
        EXPECT_NEAR(pinAfter.bottom(), pinBefore.bottom(), 0.01);
        EXPECT_DOUBLE_EQ(view->pinImageView()->frame().center().x(), background->frame().center().x() - xOffset);
        // The rectangle is in the view's own coordinates, where the background starts at the
        // origin, so 10,10 lies within the callout. The pin's frame must not count as part of it.
        EXPECT_TRUE(view->calloutOverlapsRect(QRectF(10, 10, 5, 5)));
        EXPECT_FALSE(view->calloutOverlapsRect(view->pinImageView()->frame()));

        // Deselected without animation, so the background is gone and "hide" is logged without
        // waiting, unlike after a tap.
        map->deselectAnnotation(annotation, false);
        map->layoutIfNeeded();
        EXPECT_EQ(view->calloutBackgroundView(), nullptr);
        EXPECT_EQ(view->calloutViewController(), nullptr);
        EXPECT_EQ(view->frame().size(), plain.size());
        EXPECT_NEAR(view->frame().left(), plain.left(), 0.01);
        EXPECT_NEAR(view->frame().top(), plain.top(), 0.01);
        EXPECT_EQ(source.log, (QStringList { "show", "hide" }));
        map->removeFromSuperview();
        // The next pass builds a new map in the same window, so this one is taken out and deleted
        // first. The view pointer must not be used past this point.
        delete map;
    }
}

TEST_F(KRMSVPrinterMapCalloutTest, TapsInsideTheCalloutOrOnThePinKeepItOpenElsewhereCloseIt)
{
    auto *view = pinOnMap(QGeoCoordinate(46.0, 7.0));
    ASSERT_NE(view, nullptr);
    // Changed after the view was made but before the tap that opens the callout.
    source.size = QSizeF(200, 100);
    // While closed, the view is just as large as its pin, so the centre of its bounds hits the
    // pin.
    testsupport::tap(*window, inWindow(view, view->bounds().center()));
    settle();
    ASSERT_NE(view->calloutBackgroundView(), nullptr);
    EXPECT_EQ(source.log, QStringList { "show" });

    testsupport::tap(*window, inWindow(view->calloutBackgroundView(), QPointF(20, 20)));
    settle();
    EXPECT_NE(view->calloutBackgroundView(), nullptr);
    // A second tap on the pin must not toggle the callout shut.
    testsupport::tap(*window, inWindow(view->pinImageView(), view->pinImageView()->bounds().center()));
    settle();
    EXPECT_NE(view->calloutBackgroundView(), nullptr);
    EXPECT_TRUE(view->isSelected());

    // Beside the pin, below the callout: still the annotation view, neither pin nor callout.
    const QPointF beside(view->pinImageView()->frame().left() - 20, view->bounds().bottom() - 3);
    // Guards the point of the tap: outside the bounds it would land on the bare map, and the test
    // would no longer show how the view treats its own empty area.
    ASSERT_TRUE(view->bounds().contains(beside));
    testsupport::tap(*window, inWindow(view, beside));
    EXPECT_FALSE(view->isSelected());
    // Fading out: the delegate hears of it when the animation ends.
    EXPECT_EQ(source.log, QStringList { "show" });
    settle();
    EXPECT_EQ(view->calloutBackgroundView(), nullptr);
    // The map's selection has to be cleared along with the view's, or the two would disagree about
    // which pin is open.
    EXPECT_TRUE(map->selectedAnnotations().isEmpty());
    EXPECT_EQ(source.log, (QStringList { "show", "hide" }));
}

TEST_F(KRMSVPrinterMapCalloutTest, NoControllerShowsNoCallout)
{
    auto *view = pinOnMap(QGeoCoordinate(46.0, 7.0));
    // Done after the view exists, which shows that the controller is asked for on selection and
    // not when the view is created.
    source.controller.reset();
    const QRectF plain = view->frame();
    map->selectAnnotation(annotation, false);
    EXPECT_EQ(view->calloutBackgroundView(), nullptr);
    // Selecting must not grow the view or tell the delegate anything when there is nothing to
    // show.
    EXPECT_EQ(view->frame(), plain);
    EXPECT_TRUE(source.log.isEmpty());
}

TEST_F(KRMSVPrinterMapCalloutTest, BackgroundPlacesItsArrowBelowOrOnTop)
{
    KRMSVPrinterAnnotationBackgroundView background(QRectF(0, 0, 100, 56));
    background.setArrowDirection(2);
    background.setArrowOffset(10.5);
    // The background is in no window here, so the layout is run by hand after each change of
    // direction or offset.
    background.layoutSubviews();
    EXPECT_EQ(background.backgroundImageView()->frame(), QRectF(0, 0, 100, 51));
    // Centred, the 17 point arrow would start at (100 - 17) / 2 = 41.5; the offset of 10.5 moves
    // it to 52. Its top at 50 overlaps the image, which ends at 51, by one point, leaving no seam.
    EXPECT_EQ(background.arrowImageView()->frame(), QRectF(52, 50, 17, 6));
    background.setArrowDirection(1);
    background.setArrowOffset(0);
    background.layoutSubviews();
    EXPECT_EQ(background.backgroundImageView()->frame(), QRectF(0, 6, 100, 45));
    // With no offset the 41.5 is rounded up to 42. The arrow now spans 1 to 7 and again overlaps
    // the image, which starts at 6, by one point.
    EXPECT_EQ(background.arrowImageView()->frame(), QRectF(42, 1, 17, 6));
}

TEST_F(KRMSVPrinterMapCalloutTest, CalloutIsTheDeviceClassAndSizedForIt)
{
    LocationSpec spec;
    spec.latitude = 46.0;
    spec.longitude = 7.0;
    const auto printer = locationOf(spec);
    auto &services = KRPrintLocationServices::shared();
    auto phone = services.newPrinterCalloutViewController(printer);
    ASSERT_NE(phone, nullptr);
    EXPECT_STREQ(phone->metaObject()->className(), "KRiPhoneMSVPrinterCalloutViewController");
    // The size is a static function that follows the current device idiom, so the same call gives
    // another result once the idiom is switched below.
    EXPECT_EQ(KRMSVPrinterCalloutViewController::contentSize(), QSizeF(300, 200));
    EXPECT_EQ(phone->contentInsets(), QMarginsF(13, -2, 13, 8));

    // Must come before the controller is made, since the service picks the class by the idiom at
    // that moment.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto tablet = services.newPrinterCalloutViewController(printer);
    ASSERT_NE(tablet, nullptr);
    EXPECT_STREQ(tablet->metaObject()->className(), "KRiPadMSVPrinterCalloutViewController");
    EXPECT_EQ(KRMSVPrinterCalloutViewController::contentSize(), QSizeF(370, 173));
    EXPECT_EQ(tablet->contentInsets(), QMarginsF(13, -2, 13, 0));

    // Not a print location: no callout.
    EXPECT_EQ(services.newPrinterCalloutViewController(nullptr), nullptr);
    EXPECT_EQ(services.coordinateForPrinter(*printer), QGeoCoordinate(46.0, 7.0));
}

TEST_F(KRMSVPrinterMapCalloutTest, CalloutShowsAddressButtonsAndLegalLinkOnlyWithDisclaimers)
{
    testsupport::ScopedRecordingAnalytics analytics;
    LocationSpec spec;
    spec.latitude = 46.5;
    spec.longitude = 6.25;
    auto service = serviceOf(spec);
    // The town is blank on purpose: the address joins the non-empty values with " - ", so no
    // doubled separator may appear between street and zip.
    service->setSections({ sectionOf(QStringLiteral("ADDRESS"), QStringLiteral("Where"),
        { tagOf("Street", "2 Lake Road", 0), tagOf("Town", "", 1), tagOf("Zip", "1000 Town", 2) }) });
    const auto printer = printerOf(service, spec);
    auto callout = std::dynamic_pointer_cast<KRiPhoneMSVPrinterCalloutViewController>(
        KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(printer));
    ASSERT_NE(callout, nullptr);
    MapCalloutChoice choice;
    callout->setDelegate(&choice);
    // The view gets the callout's real size, because the button frames checked below are derived
    // from it.
    callout->view()->setFrame(QRectF(QPointF(), KRiPhoneMSVPrinterCalloutViewController::contentSize()));
    window->addSubview(callout->view());
    callout->view()->layoutIfNeeded();

    EXPECT_EQ(callout->addressTitle(), QStringLiteral("Where"));
    EXPECT_EQ(callout->address(), QStringLiteral("2 Lake Road - 1000 Town"));
    // The first row is the location itself, the second its address.
    EXPECT_EQ(callout->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(callout->legalInfoLabel(), nullptr);

    // The buttons share the width less the insets and the 9 points between them, 40 points high.
    const QRectF maps = callout->openInMapsButton()->frame();
    const QRectF select = callout->selectButton()->frame();
    EXPECT_EQ(maps.left(), 13);
    EXPECT_EQ(maps.height(), 40);
    // The bottom inset of 8 puts the lower edge at 192, and so the upper one at 152.
    EXPECT_EQ(maps.bottom(), 200 - 8);
    EXPECT_DOUBLE_EQ(select.left(), maps.right() + 9);
    // The buttons run from 13 to 287, which is 274 points, or 265 for the two of them once the gap
    // is taken off.
    EXPECT_NEAR(select.right(), 300 - 13, 0.01);

    callout->openInMapsButton()->sendActionsForControlEvents(platform::ui::Button::TouchUpInside);
    // Asserted, not just expected, because front() on an empty list is undefined.
    ASSERT_EQ(recorder.openedUrls.size(), 1u);
    EXPECT_EQ(recorder.openedUrls.front().scheme(), QStringLiteral("geo"));
    // Latitude comes first, then longitude, with no padding zeros.
    EXPECT_EQ(recorder.openedUrls.front().path(), QStringLiteral("46.5,6.25"));
    callout->selectButton()->sendActionsForControlEvents(platform::ui::Button::TouchUpInside);
    EXPECT_EQ(choice.chosen, QList<GBPrinter::Ptr> { printer });

    // Without disclaimers the legal action does nothing.
    callout->seeLegalInfo();
    // Opening the legal screen leaves this line in the analytics, so its absence shows that
    // nothing was opened.
    EXPECT_FALSE(analytics.lines().contains(QStringLiteral("screen /printers/locations/map/detail/legal")));
}

TEST_F(KRMSVPrinterMapCalloutTest, LegalLinkOpensTheDisclaimersTitledWithTheLocation)
{
    testsupport::ScopedRecordingAnalytics analytics;
    LocationSpec spec;
    spec.disclaimers = 1;
    const auto printer = locationOf(spec);
    // Keeps the screen the maker returned, so the test can look at it after the callout has
    // presented it.
    std::shared_ptr<platform::ui::ViewController> made;
    KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker([&](const GBPrinter::Ptr &) {
        made = std::make_shared<platform::ui::ViewController>();
        return made;
    });
    auto callout = std::dynamic_pointer_cast<KRiPhoneMSVPrinterCalloutViewController>(
        KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(printer));
    ASSERT_NE(callout, nullptr);
    // Called for its effect: the view has to be loaded before the legal label can be read.
    callout->view();
    ASSERT_NE(callout->legalInfoLabel(), nullptr);
    EXPECT_EQ(callout->legalInfoLabel()->linkText(), QStringLiteral("See legal information"));
    callout->seeLegalInfo();
    ASSERT_NE(made, nullptr);
    // The maker gives its screen no title, so the name must have been set by the callout.
    EXPECT_EQ(made->title(), spec.name);
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printers/locations/map/detail/legal")));
}

TEST_F(KRMSVPrinterMapCalloutTest, TabletLegalLinkPushesTheLocationsDisclaimersScreen)
{
    // The disclaimers screen the application registers at start-up, not a test's.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    LocationSpec spec;
    spec.disclaimers = 1;
    auto callout = KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(locationOf(spec));
    ASSERT_NE(callout, nullptr);
    // The callout is the root of its own navigation controller, as the tablet's legal link pushes
    // onto that stack.
    auto navigation = std::make_shared<platform::ui::NavigationController>(callout);
    navigation->view()->setFrame(QRectF(QPointF(), KRMSVPrinterCalloutViewController::contentSize()));
    window->addSubview(navigation->view());
    // The static cast checks nothing at run time, so whatever the factory returns on a tablet has
    // to derive from the phone class.
    static_cast<KRiPhoneMSVPrinterCalloutViewController *>(callout.get())->seeLegalInfo();
    settle();
    // Null if the callout is still on top or another kind of screen was pushed, so this checks
    // both the push and the registered screen type.
    auto *screen = qobject_cast<KRMSVDisclaimersViewController *>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), spec.name);
    ASSERT_EQ(screen->disclaimers().size(), 1);
    EXPECT_EQ(screen->disclaimers().first()->title(), QStringLiteral("Terms 1"));
}

TEST_F(KRMSVPrinterMapCalloutTest, LocationWithoutAddressShowsAnEmptySecondRow)
{
    LocationSpec spec;
    auto callout = std::dynamic_pointer_cast<KRiPhoneMSVPrinterCalloutViewController>(
        KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(locationOf(spec)));
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->addressSection(), nullptr);
    EXPECT_TRUE(callout->addressTitle().isEmpty());
    EXPECT_TRUE(callout->address().isEmpty());
    // Loads the view, so that the table view passed to the cell calls below exists.
    callout->view();
    // The cell is requested directly and not by the table, so the test takes ownership of it. The
    // index path is section 0, row 1, the address row.
    std::unique_ptr<platform::ui::TableViewCell> cell(
        callout->cellForRowAtIndexPath(callout->tableView(), platform::ui::IndexPath { 0, 1 }));
    EXPECT_TRUE(cell->textLabel()->text().isEmpty());
    EXPECT_EQ(cell->selectionStyle(), platform::ui::TableViewCell::SelectionStyle::None);
    // Only the location's row lies on the plain cell background.
    std::unique_ptr<platform::ui::TableViewCell> head(
        callout->cellForRowAtIndexPath(callout->tableView(), platform::ui::IndexPath { 0, 0 }));
    EXPECT_NE(head->backgroundView(), nullptr);
    EXPECT_NE(head->selectedBackgroundView(), nullptr);
    // The location's row is the callout's own printer cell, in its greys.
    auto *annotationCell = dynamic_cast<KRMSVAnnotationPrinterCell *>(head.get());
    // Needed before the labels are read, since the cast gives null for any other kind of cell.
    ASSERT_NE(annotationCell, nullptr);
    EXPECT_EQ(annotationCell->humanReadableNameLabel()->text(), spec.name);
    EXPECT_EQ(annotationCell->humanReadableNameLabel()->textColor(), QColor(76, 76, 76));
    EXPECT_EQ(annotationCell->nameLabel()->textColor(), QColor(118, 118, 118));
    EXPECT_EQ(cell->backgroundView(), nullptr);
    // The heights are fixed by row, so the method has to work without a table view.
    EXPECT_EQ(callout->heightForRowAtIndexPath(nullptr, platform::ui::IndexPath { 0, 0 }), 53);
    EXPECT_EQ(callout->heightForRowAtIndexPath(nullptr, platform::ui::IndexPath { 0, 1 }), 48);
}

TEST_F(KRMSVPrinterMapCalloutTest, TabletCalloutOpensTheLegalInformationInsideItsOwnNavigation)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    LocationSpec spec;
    spec.disclaimers = 1;
    // A plain screen is enough here, because this test is about the navigation bar and the title,
    // not the disclaimers.
    KRMSVPrinterLegalInfoTableViewSection::setDisclaimersScreenMaker(
        [](const GBPrinter::Ptr &) { return std::make_shared<platform::ui::ViewController>(); });
    auto callout = KRiPhoneMSVPrinterCalloutViewController::calloutViewControllerWithMSVPrinter(locationOf(spec));
    ASSERT_NE(callout, nullptr);
    auto navigation = std::make_shared<platform::ui::NavigationController>(callout);
    navigation->view()->setFrame(QRectF(QPointF(), KRMSVPrinterCalloutViewController::contentSize()));
    window->addSubview(navigation->view());
    // Called by hand so that the step that hides the navigation bar runs before the check; the
    // callout itself is shown without a bar.
    callout->viewWillAppear(false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    static_cast<KRiPhoneMSVPrinterCalloutViewController *>(callout.get())->seeLegalInfo();
    settle();
    // The bar must return for the pushed screen, which needs it for its title and the way back to
    // the callout.
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    ASSERT_NE(navigation->topViewController(), callout.get());
    EXPECT_EQ(navigation->topViewController()->title(), spec.name);
}
