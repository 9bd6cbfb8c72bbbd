/*
 * Builds preview screens of the printers UI over made-up print services and registers them by
 * name. registerPrintersPreviews pairs lists of screen names with show functions; a show function
 * installs the default builder, creates its controllers, and puts them in the window through
 * showRoot. The builder comes first because the views are made after it. The list and
 * print-location demos fill the manager they inherit as m_manager, while the printer selection
 * screens fill the shared default manager. The print-location demo also replaces process-wide
 * hooks, services and the user's position, and those outlast the screen.
 */
#include "PrintersPreviews.h"
#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRMSVPrinterMapAnnotation.h"
#include "Sources/printers/KRPrintLocationServices.h"
#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterInfoButton.h"
#include "Sources/printers/KRPrinterInfoView.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Sources/printers/KRiPadPrintersViewController.h"
#include "Sources/printers/KRiPhonePrintersViewController.h"
#include "Sources/printers/PrintersPreviewSupport.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "foundation/KRLocationManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/MapWorldData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>

namespace demo {

using namespace platform::ui;

namespace {

// A printer that is what the gallery says: its names, availability, readiness and colour.
class GalleryPrintService : public PreviewPrintService<GalleryPrintService>
{
public:
    GalleryPrintService(
        const QString &serial, const QString &name, const QString &readable, bool available, bool ready, bool mono)
        : m_serial(serial)
        , m_name(name)
        , m_readable(readable)
        , m_available(available)
        , m_ready(ready)
        , m_mono(mono)
    { }
    QString name() const override { return m_name; }
    QString serialNumber() const override { return m_serial; }
    QString humanReadableName() const override { return m_readable; }
    bool isAvailable() const override { return m_available; }
    // Ready counts only together with available: a service made with available false and ready
    // true still answers false here.
    bool isReady() const override { return m_available && m_ready; }
    bool isMonochrome() const override { return m_mono; }
    bool isAddedManually() const override { return true; }

private:
    QString m_serial, m_name, m_readable;
    bool m_available, m_ready, m_mono;
};

// Wraps a new service in a printer without registering it with a manager, so these printers exist
// only for the views they are handed to. Serial "A1" gives the name "Model A1"; the readable name
// is passed separately.
GBPrinter::Ptr galleryPrinter(const QString &serial, const QString &readable, bool available, bool ready, bool mono)
{
    return GBPrinter::printerWithPrintService(std::make_shared<GalleryPrintService>(
        serial, QStringLiteral("Model %1").arg(serial), readable, available, ready, mono));
}

// The printer views one above the other: cells in each state, a search result, the refresh row,
// the search bar and the current-printer buttons.
class PrinterCellsGallery : public ViewController
{
public:
    // Buttons only: the current-printer buttons and home cells, which the phone's cells push off screen.
    explicit PrinterCellsGallery(bool buttonsOnly)
        : m_buttonsOnly(buttonsOnly)
    { }

    // Rows are stacked from the top by place, so the order of the calls below is the order on
    // screen. The content size is set last, because y is the full height only after the last row.
    void viewDidLoad() override
    {
        View *root = view();
        root->setBackgroundColor(QColor(239, 239, 244));
        const qreal width = root->bounds().width();
        auto *scroll = new ScrollView(root->bounds());
        scroll->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->addSubview(scroll);
        qreal y = 20;
        // Gives a view the full width at the current y, then moves y past it with a gap of 6: an
        // 81-high cell at 20 puts the next row at 107. It captures y by reference, so it must not
        // outlive this method.
        auto place = [&](View *v, qreal height) {
            v->setFrame(QRectF(0, y, width, height));
            scroll->addSubview(v);
            y += height + 6;
        };
        // The three printers cover the states the cells tell apart: available and ready, available
        // but not ready, and not available. The second is also the monochrome one.
        const auto ready = galleryPrinter(QStringLiteral("A1"), QObject::tr("Office Laser"), true, true, false);
        const auto busy = galleryPrinter(QStringLiteral("A2"), QObject::tr("Studio Photo"), true, false, true);
        const auto off = galleryPrinter(QStringLiteral("A3"), QObject::tr("Basement Copier"), false, false, false);
        if (!m_buttonsOnly)
            showCells(place, ready, busy, off, width);
        showButtons(place, ready, width);
        // For the phone's buttons alone this comes to 20 + 2 × (66 + 6) + 2 × (85 + 6) = 346, with
        // the last gap included.
        scroll->setContentSize(QSizeF(width, y));
    }

private:
    // A template because place is a lambda, whose type has no name. It is taken by reference and
    // moves the caller's y on, so showButtons carries on below the last row placed here.
    template <class Place>
    void showCells(
        Place &place, const GBPrinter::Ptr &ready, const GBPrinter::Ptr &busy, const GBPrinter::Ptr &off, qreal width)
    {
        auto &factory = KRPrinterCellFactory::sharedPrinterCellFactory();
        // The flag paired with each printer says whether its cell is drawn as the current one;
        // only the ready printer is.
        for (const auto &[printer, current] :
            { std::pair { ready, true }, std::pair { busy, false }, std::pair { off, false } }) {
            KRPrinterCell *cell = factory.newCellForPrinter(printer);
            cell->setBackgroundColor(Qt::white);
            place(cell, 81);
            // Filled after place, so the cell already has its frame and its superview when it
            // takes the printer's data.
            cell->updateForPrinter(printer, current);
        }
        KRPrinterCell *search = factory.newCellForPrinter(ready);
        search->setBackgroundColor(Qt::white);
        place(search, 81);
        // This overload fills the cell as a search result: the text to show, the words searched
        // for, and not current. The word "laser" occurs in "Office Laser" in another case, so the
        // row also covers a match that differs in case.
        search->updateForPrinter(ready, QObject::tr("Office Laser"), { QObject::tr("laser") }, false);
        auto *swiped = factory.newCellForPrinter(busy);
        swiped->setBackgroundColor(Qt::white);
        place(swiped, 81);
        swiped->updateForPrinter(busy, false);
        // Opened without animation, so the row has its buttons out from the start instead of part
        // way through a slide.
        swiped->showRightButtonsAnimated(false);

        // Two refresh rows, one for each state. This one is never set refreshing, so it gets just
        // the inactive text; the next gets just the active text and is then switched on.
        auto *refresh = new KRRefreshCell();
        refresh->setStringForInactiveState(QObject::tr("Refresh printers"));
        place(refresh, 44);
        auto *refreshing = new KRRefreshCell();
        refreshing->setStringForActiveState(QObject::tr("Looking for printers…"));
        refreshing->setRefreshing(true);
        place(refreshing, 44);
        auto *bar = new KRPrintersListSearchBar(QRectF(0, 0, width, 46));
        bar->setPlaceholder(QObject::tr("Search printers"));
        place(bar, 46);
        bar->setShowsCancelButton(true);
    }

    // The current-printer button is a different class on tablet and phone, 90 high on one and 66
    // on the other. Either is shown twice, with a printer and with none; the home cells after them
    // are the same on both.
    template <class Place> void showButtons(Place &place, const GBPrinter::Ptr &ready, qreal width)
    {
        if (MPUIBuilder::isTablet()) {
            auto *button = new KRiPadHomePrinterSelectionButton(QRectF(0, 0, width, 90));
            place(button, 90);
            button->updateWithPrinter(ready);
            auto *none = new KRiPadHomePrinterSelectionButton(QRectF(0, 0, width, 90));
            place(none, 90);
            // A null printer is a valid argument and puts the button in its state without a
            // current printer.
            none->updateWithPrinter(nullptr);
        } else {
            auto *button = new KRPrinterSelectionButton();
            button->setBackgroundColor(Qt::white);
            place(button, 66);
            button->updateWithPrinter(ready);
            auto *none = new KRPrinterSelectionButton();
            none->setBackgroundColor(Qt::white);
            place(none, 66);
            none->updateWithPrinter(nullptr);
        }
        auto *home = new KRHomePrinterCell();
        home->setBackgroundColor(Qt::white);
        place(home, 85);
        home->updateForPrinter(ready, true);
        auto *searching = new KRHomePrinterCell();
        searching->setBackgroundColor(Qt::white);
        place(searching, 85);
        // The second home cell has no printer and shows the search under way. The activity is
        // started after the update, so the update cannot replace it.
        searching->updateForPrinter(nullptr, true);
        searching->showPrintersSearchActivity();
    }

    // Read once, in viewDidLoad, so it has to be settled at construction.
    bool m_buttonsOnly;
};

// The all-printers list as the printers screen holds it, over printers of the gallery; with the
// search open on a typed text when asked.
class PrintersListDemo : public PrintersListPreviewHost<KRAllPrintersListViewController,
                             KRAllPrintersListViewController, KRiPadAllPrintersListViewController>
{
public:
    // Registers its printers in the inherited m_manager, leaving the shared default manager alone.
    // Two of the four names, "Office Laser" and "Lab Laser Color", contain the word that
    // viewDidAppear searches for, so the search has both matching and other printers to work on.
    explicit PrintersListDemo(bool searching)
        : PrintersListPreviewHost(false)
        , m_searching(searching)
    {
        struct Shown
        {
            // Plain pointers are enough here: they point at string literals, which live as long as
            // the program.
            const char *serial;
            const char *name;
            bool ready;
        };
        for (const Shown &shown : { Shown { "B1", "Office Laser", true }, Shown { "B2", "Studio Photo", false },
                 Shown { "B3", "Lab Laser Color", true }, Shown { "B4", "Front Desk", true } }) {
            m_manager.registerPrintService(std::make_shared<GalleryPrintService>(QString::fromLatin1(shown.serial),
                QStringLiteral("Model %1").arg(QString::fromLatin1(shown.serial)), QObject::tr(shown.name), true,
                shown.ready, false));
        }
    }

    // Passes the request on to the navigation controller around this host; without one it does
    // nothing.
    void setNavigationBarHidden(bool hidden, bool animated) override
    {
        if (navigationController())
            navigationController()->setNavigationBarHidden(hidden, animated);
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // Appearing again while the search is open must not open it a second time or reset the
        // text.
        if (!m_searching || m_list->isSearchViewControllerVisible())
            return;
        // The search is opened first, since its controller and search bar are used right after.
        m_list->showSearchViewController();
        KRPrintersListSearchViewController *search = m_list->searchViewController();
        search->searchBar()->setText(QObject::tr("laser"));
        // The text was set by code, not typed, so the search bar's callback is made by hand with
        // the bar's own text. The search controller then handles it the way it handles typing.
        search->searchBarTextDidChange(search->searchBar(), search->searchBar()->text());
    }

private:
    bool m_searching;
};

} // namespace

// The no-printer guidance as the all-printers list shows it, and the add-printer screen in its
// navigation controller.
static bool showAddPrinterScreen(Window &window, const QString &name)
{
    // Stays null until a branch sets it. Just the guidance branch reaches the showRoot at the end;
    // the add-printer branch shows its root itself, and an unknown name returns false with the
    // window untouched.
    std::shared_ptr<ViewController> root;
    if (name == QLatin1String("printers-guidance")) {
        installDefaultBuilder();
        root = std::make_shared<KRAllPrintersListGuidanceViewController>();
        // The title goes on the guidance controller before root is reassigned to the navigation
        // controller that wraps it; set afterwards, it would land on the wrapper.
        root->setTitle(QObject::tr("Printers"));
        root = std::make_shared<KRNavigationController>(root);
    } else if (name == QLatin1String("add-printer")) {
        // Presented as the printer screens present it, so that it has its Cancel button.
        installDefaultBuilder();
        // An empty controller that serves only as presenter. It is put in the window before it
        // presents, so that the add-printer screen has something on screen to be presented from.
        root = std::make_shared<KRViewController>();
        showRoot(window, root);
        root->presentViewController(
            std::make_shared<KRNavigationController>(std::make_shared<KRAddPrinterController>()), false);
        return true;
    } else {
        return false;
    }
    showRoot(window, root);
    return true;
}

namespace {

// A callout: the print location's address and a button to print there.
class GalleryLocationCallout : public KRMSVPrinterCalloutViewController
{
public:
    using KRMSVPrinterCalloutViewController::KRMSVPrinterCalloutViewController;

    // The base class loads first, then the title, address and button are added to its view. The
    // vertical positions fit the height from calloutContentSize: the address takes 8 to 48 and the
    // button 50 to 84, out of 136.
    void viewDidLoad() override
    {
        KRMSVPrinterCalloutViewController::viewDidLoad();
        setTitle(MSVPrinter()->humanReadableName());
        View *root = view();
        root->setBackgroundColor(Qt::white);
        // Leaves 12 on either side: in a view 260 wide the label is 236 wide. The flexible width
        // keeps those margins when the view is resized.
        auto *address = new Label(QRectF(12, 8, root->bounds().width() - 24, 40));
        address->setAutoresizingMask(FlexibleWidth);
        // The name holds the street address here, because PrintLocationsDemo passes the address as
        // the service's name and the place's name as the readable one. For "Copy Corner" this
        // shows "12 Market Street".
        address->setText(MSVPrinter()->name());
        address->setFont(Font::systemFont(14));
        address->setNumberOfLines(2);
        root->addSubview(address);
        auto *print = new Button(Button::Type::Custom, QRectF(12, 50, root->bounds().width() - 24, 34));
        print->setAutoresizingMask(FlexibleWidth);
        print->setBackgroundColor(QColor(0, 122, 255));
        print->setCornerRadius(6);
        print->setTitleColor(Qt::white);
        print->setTitle(QObject::tr("Print here"));
        root->addSubview(print);
    }
};

// Print locations of a town, with positions and one address each, and a user in the middle.
class GalleryPrintLocations : public KRPrintLocationServices
{
public:
    // Reports the near search as finished and successful whatever the manager, as the locations
    // are registered by hand and no search is run.
    std::optional<bool> MSVNearSearchHasSucceed(GBPrintersManager &) override { return true; }
    std::optional<QGeoCoordinate> coordinateForPrinter(const GBPrinter &printer) override
    {
        const auto at = positions.constFind(printer.identifier());
        // The optional type is spelled out because a conditional expression finds no common type
        // between std::nullopt and a bare coordinate. A printer missing from positions has no
        // coordinate.
        return at == positions.constEnd() ? std::nullopt : std::optional<QGeoCoordinate>(*at);
    }
    std::shared_ptr<KRMSVPrinterCalloutViewController> newPrinterCalloutViewController(
        const GBPrinter::Ptr &printer) override
    {
        return std::make_shared<GalleryLocationCallout>(printer);
    }
    QSizeF calloutContentSize() override { return QSizeF(260, 136); }

    // Keyed by the printer's identifier, not by the serial of its service. PrintLocationsDemo
    // fills it while registering the printers.
    QHash<QString, QGeoCoordinate> positions;
};

// The print-locations list as the printers screen holds it; in map mode with a callout open when asked.
class PrintLocationsDemo : public PrintersListPreviewHost<KRMSRPrintersListViewController,
                               KRiPhoneMSRPrintersListViewController, KRiPadMSRPrintersListViewController>
{
public:
    // Prepares all the list depends on before it appears: the printers and their positions, then
    // the hooks that classify them, then the location services, and last the user's position.
    explicit PrintLocationsDemo(bool map)
        : m_map(map)
    {
        // Shot at once: the world's line data read now rather than in the background.
        if (map)
            platform::ui::MapWorldData::shared();
        auto services = std::make_shared<GalleryPrintLocations>();
        struct Shown
        {
            const char *serial;
            const char *name;
            const char *address;
            double latitude, longitude;
        };
        // Collects the identifiers the manager gives the printers; the hooks below recognise the
        // demo's locations by them.
        QSet<QString> locations;
        // A city on a lake shore, so that the map shows land and water under the pins.
        for (const Shown &shown : { Shown { "L1", "Copy Corner", "12 Market Street", 41.8850, -87.6240 },
                 Shown { "L2", "City Library", "3 Library Square", 41.8790, -87.6290 },
                 Shown { "L3", "Print Shop West", "88 Station Road", 41.8820, -87.6330 },
                 Shown { "L4", "University Hall", "1 Campus Way", 41.8890, -87.6280 } }) {
            // Registering returns the printer, whose identifier is then the key for both the set
            // and the positions. The address goes in as the name and the shop's name as the
            // readable name, which is how the callout reads them.
            const GBPrinter::Ptr printer = m_manager.registerPrintService(
                std::make_shared<GalleryPrintService>(QString::fromLatin1(shown.serial), QObject::tr(shown.address),
                    QObject::tr(shown.name), true, true, false));
            locations << printer->identifier();
            services->positions.insert(printer->identifier(), QGeoCoordinate(shown.latitude, shown.longitude));
            m_printers << printer;
        }
        // Captures a copy of the set, so it must be made after the loop has filled it. The copy
        // also lets the hooks outlive this constructor.
        auto is = [locations](const GBPrinter &printer) { return locations.contains(printer.identifier()); };
        auto &hooks = GBPrinterKinds::hooks();
        // One test answers all three questions, so a printer of this demo counts as MSV, as MSR
        // and as found near, and any other printer as none of them. The hooks are shared and stay
        // this way after the demo is gone.
        hooks.isMSVPrinter = hooks.isMSRPrinter = hooks.isFoundAsNear = is;
        KRPrintLocationServices::registerServices(services);
        showUserPosition();
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // The list variant needs nothing more, and a map that is already open keeps its state when
        // the screen appears again.
        if (!m_map || m_list->isMapMode())
            return;
        // The list's location cells started the location manager, which then took the platform's
        // last position: none without a positioning source. The user stands here again.
        showUserPosition();
        // Map mode is switched on before the map's controller is asked for, since the next lines
        // use its map view and annotations.
        m_list->setMapMode(true, false);
        KRPrintersListMapViewController *map = m_list->mapViewController();
        // Opens the callout of the first registered printer, L1 "Copy Corner". The annotations are
        // looked up by printer identifier, like the positions.
        map->mapView()->selectAnnotation(map->printerMapAnnotations().value(m_printers.first()->identifier()), false);
    }

private:
    // Puts the user among the pins: latitude 41.8830 lies between 41.8790 and 41.8890, longitude
    // -87.6265 between -87.6330 and -87.6240. Called from the constructor and again before the map
    // opens, it sets a fresh location each time.
    static void showUserPosition()
    {
        auto fix = std::make_shared<platform::Location>();
        fix->coordinate = QGeoCoordinate(41.8830, -87.6265);
        fix->horizontalAccuracy = 5;
        KRLocationManager::sharedManager().setLocation(fix);
    }

    // Kept in registration order; viewDidAppear relies on the first being the one whose callout
    // opens.
    QList<GBPrinter::Ptr> m_printers;
    bool m_map;
};

} // namespace

// Used both for registering the screens and for checking the name in showPrintLocationsScreen, so
// the two cannot drift apart.
QStringList printLocationsScreenNames()
{
    return { QStringLiteral("print-locations-list"), QStringLiteral("print-locations-map") };
}

// Returns false before changing anything when the name is not one of its own. Of its two names,
// only "print-locations-map" asks for the map; the other gives the list.
bool showPrintLocationsScreen(Window &window, const QString &name)
{
    if (!printLocationsScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    auto demo = std::make_shared<PrintLocationsDemo>(name == QLatin1String("print-locations-map"));
    showRoot(window, std::make_shared<NavigationController>(demo));
    return true;
}

// The names showPrinterSelectionScreen accepts. A name added here without a branch of its own
// there would show the info button screen, which is the fall-through case.
QStringList printerSelectionScreenNames()
{
    return { QStringLiteral("printers-screen"), QStringLiteral("printers-sheet"),
        QStringLiteral("printer-info-button") };
}

namespace {

// The gallery's printers in the shared printers manager, the first one current.
void registerPrinterSelectionDemoPrinters()
{
    // The shared manager is used because these screens are built without being handed one. What is
    // registered here stays in it after the screen is gone.
    auto &manager = GBPrintersManager::defaultManager();
    struct Shown
    {
        const char *serial;
        const char *name;
        bool ready;
    };
    GBPrinter::Ptr first;
    for (const Shown &shown : { Shown { "S1", "Office Laser", true }, Shown { "S2", "Studio Photo", false },
             Shown { "S3", "Lab Laser Color", true } }) {
        auto printer = manager.registerPrintService(std::make_shared<GalleryPrintService>(
            QString::fromLatin1(shown.serial), QStringLiteral("Model %1").arg(QString::fromLatin1(shown.serial)),
            QObject::tr(shown.name), true, shown.ready, false));
        // Only the first pass finds it null, so it ends up as S1, "Office Laser".
        if (!first)
            first = printer;
    }
    // Set before any screen is built, so that a current printer is already there when they look
    // for it.
    manager.setCurrentPrinter(first, GBPrintersManager::ReasonAutomatic);
}

} // namespace

// Checks the name first, so an unknown one leaves the window and the shared manager untouched. The
// printers are then registered before any of the three screens is created.
bool showPrinterSelectionScreen(Window &window, const QString &name)
{
    if (!printerSelectionScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    registerPrinterSelectionDemoPrinters();
    if (name == QLatin1String("printers-screen")) {
        // As the home screen's printer row pushes it on a phone; the coach marks taken off.
        auto home = std::make_shared<KRViewController>();
        auto navigation = std::make_shared<KRNavigationController>(home);
        showRoot(window, navigation);
        auto screen = std::make_shared<KRiPhonePrintersViewController>();
        navigation->pushViewController(screen, false);
        // The coach marks are asked for only once the pushed screen has settled, and the pointer
        // is null when there are none. The second settle lets the dismissal finish before the
        // function reports the screen as shown.
        settle(window);
        if (KRCoachMarkViewController *marks = screen->coachMarkController())
            marks->dismiss();
        settle(window);
        return true;
    }
    if (name == QLatin1String("printers-sheet")) {
        // An empty controller, shown first so that the sheet has a presenter in the window.
        auto home = std::make_shared<KRViewController>();
        showRoot(window, home);
        KRPseudoModalViewControllerAdditions::presentPseudoModalViewController(
            home.get(), std::make_shared<KRiPadPrintersViewController>(), KRPseudoModalPresentAtOnce);
        settle(window);
        return true;
    }
    // The info button as the tablet preview's toolbar holds it, plainly and held highlighted.
    auto holder = std::make_shared<KRViewController>();
    showRoot(window, holder);
    holder->view()->setBackgroundColor(QColor(235, 235, 235));
    // The printer made current by registerPrinterSelectionDemoPrinters, "Office Laser".
    const GBPrinter::Ptr current = GBPrintersManager::defaultManager().currentPrinter();
    // As wide as the tablet's toolbar holds it, narrower where the window is.
    const qreal width = std::min<qreal>(476, window.bounds().width() - 40);
    qreal y = 60;
    // The buttons sit at y 60 and 160, and the one without a printer after the loop at 260; at 76
    // high that leaves 24 between them.
    for (const bool highlighted : { false, true }) {
        KRPrinterInfoButton *button = KRPrinterInfoButton::printerInfoButton();
        button->setBackgroundImage(
            KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-background")), Control::Normal);
        button->setBackgroundImage(
            KRUIBuilder::stretchableImage(QStringLiteral("print-settings-printer-button-pressed-background")),
            Control::Highlighted);
        button->setFrame(QRectF(20, y, width, 76));
        button->setPrintButtonTitle(QObject::tr("Print"));
        // The info view is created for the printer and attached, then updated through the button
        // with the same printer.
        button->setPrinterInfoView(KRPrinterInfoView::printerInfoViewForPrinter(current));
        button->printerInfoView()->updateWithPrinter(current);
        // Holds the highlighted look without a touch, so the pressed background set above can be
        // seen at rest.
        button->setForceHighlighted(highlighted);
        holder->view()->addSubview(button);
        y += 100;
    }
    // The state without a printer: a null printer in the info view and printing disabled. It gets
    // no background images, unlike the two above.
    KRPrinterInfoButton *none = KRPrinterInfoButton::printerInfoButton();
    none->setFrame(QRectF(20, y, width, 76));
    none->setPrintButtonTitle(QObject::tr("Print"));
    none->setPrintEnabled(false);
    none->setPrinterInfoView(KRPrinterInfoView::printerInfoViewForPrinter(nullptr));
    none->printerInfoView()->updateWithPrinter(nullptr);
    holder->view()->addSubview(none);
    settle(window);
    return true;
}

namespace {

// Expects one of the four names registered for it and, unlike the other show functions, does not
// turn any away: whatever is not a cells or buttons screen becomes the printers list, with the
// search open for "printers-search".
bool showPrinterGalleryScreen(Window &window, const QString &name)
{
    if (name == QLatin1String("printer-cells") || name == QLatin1String("printer-buttons")) {
        installDefaultBuilder();
        const bool buttons = name == QLatin1String("printer-buttons");
        auto gallery = std::make_shared<PrinterCellsGallery>(buttons);
        // Set on the gallery itself, not on the navigation controller around it, whose bar takes
        // its title from the controller it shows.
        gallery->setTitle(buttons ? QObject::tr("Current printer") : QObject::tr("Printer cells"));
        showRoot(window, std::make_shared<NavigationController>(gallery));
        return true;
    }
    installDefaultBuilder();
    auto list = std::make_shared<PrintersListDemo>(name == QLatin1String("printers-search"));
    showRoot(window, std::make_shared<NavigationController>(list));
    return true;
}

} // namespace

} // namespace demo

// Adds four sets of screens to the one "printers" group, each with the function that shows them.
void registerPrintersPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    // These names and those of the next call are written out again in their show functions, so a
    // rename has to be made in both places. The last two sets take their names from the functions
    // that also check them.
    registry.add(QStringLiteral("printers"),
        { QStringLiteral("printer-cells"), QStringLiteral("printer-buttons"), QStringLiteral("printers-list"),
            QStringLiteral("printers-search") },
        &demo::showPrinterGalleryScreen);
    registry.add(QStringLiteral("printers"), { QStringLiteral("printers-guidance"), QStringLiteral("add-printer") },
        &demo::showAddPrinterScreen);
    registry.add(QStringLiteral("printers"), demo::printLocationsScreenNames(), &demo::showPrintLocationsScreen);
    registry.add(QStringLiteral("printers"), demo::printerSelectionScreenNames(), &demo::showPrinterSelectionScreen);
    // The tablet's printer sheet, and the printer button of the tablet preview's toolbar.
    registry.setTabletOnly({ QStringLiteral("printers-sheet"), QStringLiteral("printer-info-button") });
}
