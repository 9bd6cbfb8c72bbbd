/*
 * Builds sample print locations in memory and shows them on named preview screens: the printers
 * list, the same list left empty, a disclaimer page, a map with an open callout, and a location's
 * detail. Two groups are registered, each a list of names with the function that shows them. A
 * show function returns false for a name outside its own list; otherwise it installs the default
 * builder, makes the sample data and puts a root controller in the window. Each sample joins a
 * service and a directory into a KRMSRPrintService. The location fix goes to the shared
 * KRLocationManager, so it outlasts the screen that set it.
 */
#include "PrintLocationsPreviews.h"
#include "OVDirectory.h"
#include "OVLink.h"
#include "Sources/preview/KRWebView.h"
#include "Sources/printers/KRMSRPrintersListViewController.h"
#include "Sources/printers/KRMSVPrinterMapAnnotation.h"
#include "Sources/printers/KRPrintersListMapViewController.h"
#include "Sources/printers/KRiPadMSRPrintersListViewController.h"
#include "Sources/printers/PrintersPreviewSupport.h"
#include "Sources/printlocations/GBPrintersManagerMSRSearch.h"
#include "Sources/printlocations/KRMSRPrintService.h"
#include "Sources/printlocations/KRMSVDisclaimerToPrintViewController.h"
#include "Sources/printlocations/KRMSVDisclaimersViewController.h"
#include "Sources/printlocations/KRMSVPartnerBannerSection.h"
#include "Sources/printlocations/KRMSVPrintServiceDirectory.h"
#include "Sources/printlocations/KRMSVPrinterInfoTableViewSection.h"
#include "Sources/printlocations/KRMSVPrinterLegalInfoTableViewSection.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/KRSectionsTableViewController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "foundation/KRLocationManager.h"
#include "foundation/KRObjectsListBase.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/MapWorldData.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace demo {

using namespace platform::ui;

namespace {

// Print locations as the print-locations service answers a near search: three shops of one chain
// and a library, nearest first.
class PrintLocationDirectoriesDemo : public PrintersListPreviewHost<KRMSRPrintersListViewController,
                                         KRiPhoneMSRPrintersListViewController, KRiPadMSRPrintersListViewController>
{
public:
    // With empty set, the manager gets no locations but is still marked as having searched, which
    // is how the suggestion screen differs from the list. The flag is set before the early return
    // so that both forms have it.
    explicit PrintLocationDirectoriesDemo(bool empty)
    {
        // The near search has run: the screen shows what it found and searches no more.
        GBPrintersManagerMSRAdditions::setMSVNearSearchHasSucceed(m_manager, true);
        if (empty)
            return;
        struct Found
        {
            const char *id;
            const char *name;
            const char *directory;
            const char *directoryName;
            double metres;
        };
        // Counts up through the array, so SortIndex runs from 0 at 350 metres to 3 at 2400. An
        // entry added out of distance order would get an index that disagrees with its distance.
        int index = 0;
        for (const Found &found : { Found { "s1", "Copy Corner Market Street", "chain", "Copy Corner", 350 },
                 Found { "s2", "City Library", "library", "City Library", 820 },
                 Found { "s3", "Copy Corner Station", "chain", "Copy Corner", 1500 },
                 Found { "s4", "Copy Corner Campus", "chain", "Copy Corner", 2400 } }) {
            auto service = std::make_shared<OVService>();
            service->setServiceId(QString::fromLatin1(found.id));
            service->setName(QObject::tr(found.name));
            service->setDirectoryId(QString::fromLatin1(found.directory));
            service->setGeoDistance(found.metres);
            // Each location gets a directory object of its own. The shops s1, s3 and s4 still
            // belong together because their directory id is "chain" in all three, while s2 has
            // "library".
            auto directory = std::make_shared<OVDirectory>();
            directory->setDirectoryId(QString::fromLatin1(found.directory));
            directory->setName(QObject::tr(found.directoryName));
            auto location = KRMSVPrintService::create<KRMSRPrintService>(
                service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory));
            location->searchInfo().insert(
                QStringLiteral("SearchInfoTypeNear"), QVariantMap { { QStringLiteral("SortIndex"), index++ } });
            // The search info is filled in before this call, so the manager receives a location
            // that already has its place in the near search.
            m_manager.registerPrintService(location);
        }
    }
};

// One location in a directory with a single disclaimer, whose display is set to "ONCE". It carries
// no distance or search info, since it goes straight to the disclaimer controller and not through
// a printers manager.
GBPrinter::Ptr disclaimedDemoLocation()
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("s1"));
    service->setName(QObject::tr("Copy Corner Market Street"));
    service->setDirectoryId(QStringLiteral("chain"));
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(QStringLiteral("chain"));
    directory->setName(QObject::tr("Copy Corner"));
    directory->setDisclaimerDisplay(QStringLiteral("ONCE"));
    auto terms = std::make_shared<OVDisclaimer>();
    terms->setTitle(QObject::tr("Terms of use"));
    terms->setText(QObject::tr("<p>Documents you send are printed at the shop you chose and kept there until you "
                               "collect them, for at most 24 hours.</p><p>Prints are paid at the counter.</p>"));
    terms->setLinkText(QObject::tr("Full terms of use"));
    terms->setLinkUrl(QStringLiteral("terms.example/print"));
    directory->setDisclaimers({ terms });
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

} // namespace

QStringList printLocationDirectoryScreenNames()
{
    return { QStringLiteral("print-locations-list"), QStringLiteral("print-locations-suggestion"),
        QStringLiteral("print-location-disclaimer") };
}

bool showPrintLocationDirectoryScreen(Window &window, const QString &name)
{
    // A foreign name leaves here, before the builder, the shared location or the window is
    // touched.
    if (!printLocationDirectoryScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    auto fix = std::make_shared<platform::Location>();
    fix->coordinate = QGeoCoordinate(47.3779, 8.5395);
    fix->horizontalAccuracy = 5;
    KRLocationManager::sharedManager().setLocation(fix);
    std::shared_ptr<ViewController> root;
    // Held outside the branch because its page is needed again once the root is in the window. It
    // stays null for the two list screens, and that skips the wait below.
    std::shared_ptr<KRMSVDisclaimerToPrintViewController> disclaimer;
    if (name == QLatin1String("print-location-disclaimer")) {
        disclaimer = std::make_shared<KRMSVDisclaimerToPrintViewController>(disclaimedDemoLocation());
        root = std::make_shared<KRNavigationController>(disclaimer);
    } else {
        // Both list names end here. Only "print-locations-suggestion" passes true and so leaves
        // the manager without locations.
        root = std::make_shared<NavigationController>(
            std::make_shared<PrintLocationDirectoriesDemo>(name == QLatin1String("print-locations-suggestion")));
    }
    showRoot(window, root);
    window.layoutIfNeeded();
    // The disclaimers page is drawn by the web engine on its own threads: a few seconds at most.
    if (KRMSVDisclaimersViewController *page = disclaimer ? disclaimer->disclaimersViewController() : nullptr) {
        // A page that has no web view yet counts as still loading, so the wait goes on instead of
        // reading through a null pointer. Layout runs again afterwards because the content arrived
        // after the first pass.
        waitForPage([page] { return page->webView() && !page->webView()->isLoading(); }, 2500, 8000);
        window.layoutIfNeeded();
    }
    return true;
}

// map callouts and info sections

namespace {

// Print locations as the print-locations service describes them: position, phone, an address
// section, opening hours and a notice, in a directory with terms of use.
GBPrinter::Ptr calloutDemoLocation(
    const char *id, const char *name, const char *street, double latitude, double longitude, double metres)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QString::fromLatin1(id));
    service->setName(QObject::tr(name));
    service->setDisplay(QObject::tr(street));
    service->setDirectoryId(QStringLiteral("eu-mbe-demo"));
    service->setStatus(QStringLiteral("online"));
    service->setGeoLatitude(latitude);
    service->setGeoLongitude(longitude);
    service->setGeoDistance(metres);
    auto phone = std::make_shared<OVLink>();
    phone->setType(QStringLiteral("PHONE"));
    phone->setData(QStringLiteral("(044) 123-45 67"));
    service->setLinks({ phone });
    // The last argument becomes the tag's xmlOrder. The numbers start again at 0 in each section,
    // which is enough because sortedSectionTags compares the tags of one section at a time.
    auto tag = [](const QString &label, const QString &text, double order) {
        auto made = std::make_shared<OVSectionTag>();
        made->setLabel(label);
        made->setText(text);
        made->setXmlOrder(order);
        return made;
    };
    auto section = [](const QString &type, const QString &title, const QList<std::shared_ptr<OVSectionTag>> &tags) {
        auto made = std::make_shared<OVSection>();
        made->setType(type);
        made->setTitle(title);
        made->setSectionTags(tags);
        return made;
    };
    // Sections are told apart by their type strings, not by position or title: "ADDRESS" is the
    // type the map callout looks for, and "CONTACT" is the one PrintLocationInfoDemo names when it
    // asks for its sections. The titles are translated; the types must not be.
    service->setSections({
        section(QStringLiteral("ADDRESS"), QObject::tr("Address"),
            { tag(QObject::tr("Street"), QObject::tr(street), 0),
                tag(QObject::tr("Town"), QObject::tr("8001 Zurich"), 1) }),
        section(QStringLiteral("HOURS"), QObject::tr("Opening hours"),
            { tag(QObject::tr("Monday to Friday"), QObject::tr("8:00 to 19:00"), 0),
                tag(QObject::tr("Saturday"), QObject::tr("9:00 to 16:00"), 1) }),
        section(QStringLiteral("IMPORTANT"), QObject::tr("Notice"),
            { tag(QString(), QObject::tr("Collect your prints at the photo counter."), 0) }),
        section(QStringLiteral("CONTACT"), QObject::tr("Contact"),
            { tag(QObject::tr("Mail"), QStringLiteral("desk@example.org"), 0) }),
    });
    auto directory = std::make_shared<OVDirectory>();
    // Taken from the service rather than written a second time, so the two ids cannot drift apart.
    directory->setDirectoryId(service->directoryId());
    auto terms = std::make_shared<OVDisclaimer>();
    terms->setTitle(QObject::tr("Terms of use"));
    terms->setText(QObject::tr("Prints are kept for seven days."));
    directory->addDisclaimer(terms);
    return std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
}

// A ready-made list in the form the map controller takes. The printers are written straight into
// the base's storage during construction, and the class itself adds no way to load or change them
// later.
class CalloutDemoPrintersList : public KRObjectsListBase<GBPrinter::Ptr>
{
public:
    explicit CalloutDemoPrintersList(const QList<GBPrinter::Ptr> &printers) { mutableObjects() = printers; }
};

// The map of two print locations with the first one's callout open.
class PrintLocationCalloutDemo : public ViewController
{
public:
    PrintLocationCalloutDemo()
    {
        setTitle(QObject::tr("Print Locations"));
        // The distances are given, not measured from the fix set below, so moving a coordinate
        // leaves 420 and 900 as they are.
        m_printers = { calloutDemoLocation("demo-1", "Harbour Copy Centre", "12 Bahnhofstrasse", 47.3717, 8.5390, 420),
            calloutDemoLocation("demo-2", "Old Town Prints", "80 Limmatquai", 47.3740, 8.5440, 900) };
        auto fix = std::make_shared<platform::Location>();
        fix->coordinate = QGeoCoordinate(47.3700, 8.5400);
        fix->horizontalAccuracy = 5;
        KRLocationManager::sharedManager().setLocation(fix);
        m_map
            = std::make_shared<KRPrintersListMapViewController>(std::make_shared<CalloutDemoPrintersList>(m_printers));
    }
    // The map was put into this controller's view, so it is taken out first: m_map is released
    // after this body has run, and the base class is destroyed last.
    ~PrintLocationCalloutDemo() override
    {
        if (m_map)
            m_map->removeFromView();
    }

    // This can run more than once for the same controller, so a map that is already presented is
    // left alone, along with whatever is selected on it.
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        if (m_map->isPresented())
            return;
        // Shot at once: the world's line data read now rather than in the background.
        platform::ui::MapWorldData::shared();
        // The order matters: the map goes into the view and its animations are finished before the
        // annotation is selected, so the callout opens on a map at rest. The annotation is looked
        // up by the first printer's identifier.
        m_map->presentInView(view());
        platform::ui::Animation::finishAll();
        m_map->mapView()->selectAnnotation(
            m_map->printerMapAnnotations().value(m_printers.first()->identifier()), false);
    }

private:
    QList<GBPrinter::Ptr> m_printers;
    std::shared_ptr<KRPrintersListMapViewController> m_map;
};

// A print location's detail: the partner banner, distance and phone, its service sections and the
// legal row.
class PrintLocationInfoDemo : public KRSectionsTableViewController
{
public:
    // Collects the sections once, in the order they are shown: banner, information, legal row. The
    // banner and the legal section may come back null and are then left out, so neither puts a
    // null entry in m_sections.
    PrintLocationInfoDemo()
        : KRSectionsTableViewController(1)
    {
        const GBPrinter::Ptr printer
            = calloutDemoLocation("demo-1", "Harbour Copy Centre", "12 Bahnhofstrasse", 47.3717, 8.5390, 420);
        setTitle(printer->humanReadableName());
        if (auto banner = KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(printer))
            m_sections << banner;
        m_sections << KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(printer, { QStringLiteral("CONTACT") });
        if (auto legal = KRMSVPrinterLegalInfoTableViewSection::create(printer))
            m_sections << legal;
    }

    // Hands back the same section objects on every call, so state held in them lasts as long as
    // this controller.
    QList<std::shared_ptr<KRTableViewSection>> sections() const override { return m_sections; }

private:
    QList<std::shared_ptr<KRTableViewSection>> m_sections;
};

} // namespace

QStringList printLocationCalloutScreenNames()
{
    return { QStringLiteral("print-locations-map-callout"), QStringLiteral("print-location-info") };
}

bool showPrintLocationCalloutScreen(Window &window, const QString &name)
{
    if (!printLocationCalloutScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    std::shared_ptr<ViewController> root;
    // The check above lets two names through, so the else stands for "print-location-info". A
    // third name added to the list would land there too unless it got a branch of its own.
    if (name == QLatin1String("print-locations-map-callout"))
        root = std::make_shared<PrintLocationCalloutDemo>();
    else
        root = std::make_shared<PrintLocationInfoDemo>();
    showRoot(window, std::make_shared<NavigationController>(root));
    settle(window);
    return true;
}

} // namespace demo

// Both groups share the "printlocations" key. Each name list is paired with the function that
// checks names against that same list, so a name has to be added to the list of the function that
// can show it.
void registerPrintLocationsPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("printlocations"), demo::printLocationDirectoryScreenNames(),
        &demo::showPrintLocationDirectoryScreen);
    registry.add(QStringLiteral("printlocations"), demo::printLocationCalloutScreenNames(),
        &demo::showPrintLocationCalloutScreen);
}
