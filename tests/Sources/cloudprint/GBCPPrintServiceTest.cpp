#include "GBCPPrintService.h"

#include "CloudPrintersTestSupport.h"

#include "Spoolcraft/PrintService/core/GBDeviceCapabilitiesAdditions.h"
#include "Spoolcraft/PrintService/core/GBModelInfoManager.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBrowser.h"
#include "Spoolcraft/PrintService/core/KRFavoritesServiceBrowser.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// An archive of a service holding the given record, read back: a service in a known state
// without the network.
class CloudServiceRecordArchive : public platform::Coding
{
public:
    explicit CloudServiceRecordArchive(QVariantMap record)
        : m_record(std::move(record))
    { }
    // Gives the service's class name instead of this class's own, so that the unarchiver builds a
    // GBCPPrintService from data that no service wrote.
    QString archiveClassName() const override { return GBCPPrintService::ArchiveClassName; }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        // The record goes under the key the service itself reads its attributes from. With another
        // key the service would come back without the record.
        coder.encodeValue(m_record, GBCPPrintService::AttributesArchiveKey);
    }

private:
    QVariantMap m_record;
};

// Passes the record through an archive and back, so the service starts with exactly these
// attributes and no request is made. Callers that depend on the result check it for null first.
GBCPPrintService::Ptr cloudServiceWithRecord(const QVariantMap &record)
{
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<GBCPPrintService>(
        platform::KeyedArchiver::archivedData(CloudServiceRecordArchive(record)));
}

// Notes each outcome in order and keeps the last error. The tests register it by its address and
// it lives on their stack, so it has to be removed from the service before it goes out of scope.
struct ServiceResolutions : MPServiceDelegate
{
    QStringList events;
    platform::ErrorPtr error;
    void serviceDidResolveAttributes(MPService *) override { events << "resolved"; }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &e) override
    {
        events << "not resolved";
        error = e;
    }
};

class GBCPPrintServiceTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    // Resolves and waits until one outcome has been told. It accepts a failure as readily as a
    // success, so a caller that needs the attributes has to check them itself.
    void resolveService(GBCPPrintService &service)
    {
        ServiceResolutions outcome;
        service.addDelegate(&outcome);
        service.resolve();
        // The clock is advanced by zero on each pass, so no test time goes by while the answer is
        // on its way.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            clock.advance(0ms);
            return !outcome.events.isEmpty();
        }));
        // The listener is a local, and the service outlives this call. Left registered, it would
        // be a dangling pointer at the next resolution.
        service.removeDelegate(&outcome);
    }
};

} // namespace

TEST_F(GBCPPrintServiceTest, MadeFromAnIDALinkOrAnEmail)
{
    // ID and link are derived from each other: "P100" gives "/devices/printers/P100/", and further
    // down the link ending in "P9/" gives the ID "P9".
    auto byID = GBCPPrintService::createWithID("P100");
    ASSERT_NE(byID, nullptr);
    EXPECT_EQ(byID->link(), "/devices/printers/P100/");
    EXPECT_EQ(byID->orvioerID(), "P100");
    EXPECT_FALSE(byID->isAddedManually());
    EXPECT_TRUE(GBCPPrintService::createWithID("P100", true)->isAddedManually());
    EXPECT_EQ(GBCPPrintService::createWithLink("/devices/printers/P9/")->orvioerID(), "P9");
    EXPECT_EQ(byID->printServiceType(), "GBCPPrintServiceType");
    // True for a service that has fetched nothing, so isResolved() does not tell whether a status
    // is there. The status tests look at isAvailable() or at the attributes instead.
    EXPECT_TRUE(byID->isResolved());

    auto both = GBCPPrintService::createWithIDAndEmail("P7", "desk@print.example");
    EXPECT_EQ(both->orvioerID(), "P7");
    EXPECT_EQ(both->email(), "desk@print.example");
    // With a null ID the service is still made, from the address alone. The ID then stays null,
    // not empty, and the address serves as the name.
    auto onlyEmail = GBCPPrintService::createWithIDAndEmail(QString(), "desk@print.example");
    EXPECT_TRUE(onlyEmail->orvioerID().isNull());
    EXPECT_EQ(onlyEmail->name(), "desk@print.example");

    // The last argument, the serial number, becomes the identifier. The null argument before it
    // leaves no "modelNumber" entry at all, so code that reads the attributes can test for the
    // key.
    auto described = GBCPPrintService::createWithLink("/devices/printers/P2/", "Office", QString(), "SN2");
    EXPECT_EQ(described->humanReadableName(), "Office");
    EXPECT_EQ(described->identifier(), "SN2");
    EXPECT_FALSE(described->attributes().contains("modelNumber"));

    // The none cases.
    EXPECT_EQ(GBCPPrintService::createWithEmail(QString()), nullptr);
    EXPECT_EQ(GBCPPrintService::createWithLink(QString()), nullptr);
    EXPECT_EQ(GBCPPrintService::createWithID(QString()), nullptr);
    // Null comes back only when both are missing, since either one alone was enough above.
    EXPECT_EQ(GBCPPrintService::createWithIDAndEmail(QString(), QString()), nullptr);
}

// Two services are equal when their printer IDs match, however they were made: P100 from an ID
// equals P100 from a link, even though only the latter has a name. A service made from an address
// has no ID until it is resolved, so it equals itself but not a second one with the same address.
TEST_F(GBCPPrintServiceTest, EqualByPrinterID)
{
    auto byID = GBCPPrintService::createWithID("P100");
    auto byLink = GBCPPrintService::createWithLink("/devices/printers/P100/", "Studio", {}, {});
    auto other = GBCPPrintService::createWithID("P200");
    auto byEmail = GBCPPrintService::createWithEmail("studio-inkjet@print.example");
    auto sameEmail = GBCPPrintService::createWithEmail("studio-inkjet@print.example");
    EXPECT_TRUE(byID->isEqual(*byLink));
    EXPECT_FALSE(byID->isEqual(*other));
    EXPECT_TRUE(byEmail->isEqual(*byEmail));
    EXPECT_FALSE(byEmail->isEqual(*sameEmail));
    EXPECT_FALSE(byEmail->isEqual(*byID));
}

TEST_F(GBCPPrintServiceTest, EqualByPrinterIDWhereverTheCoreCompares)
{
    // Made from an ID, the service has neither serial number nor e-mail: the core's own rule
    // (identifier and type) would find it equal to nothing.
    auto byID = GBCPPrintService::createWithID("P100");
    auto byLink = GBCPPrintService::createWithLink("/devices/printers/P100/", "Studio", {}, "SN7500A1");
    // The comparison goes through a base reference because that is how the core calls it. An
    // isEqual() that merely hid the base method would pass the test above and fail here.
    const GBPrintService &asBase = *byID;
    EXPECT_TRUE(asBase.isEqual(*byLink));
    EXPECT_FALSE(asBase.isEqual(*GBCPPrintService::createWithID("P200")));

    // The favourites store finds the stored service when asked with an equal one.
    platform::UserDefaults::standard().removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);
    {
        KRFavoritesServiceBrowser favourites;
        favourites.addPrintService(byID);
        EXPECT_TRUE(favourites.printServiceIsRegistered(byLink));
        EXPECT_FALSE(favourites.printServiceIsRegistered(GBCPPrintService::createWithID("P200")));
    }
    platform::UserDefaults::standard().removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);

    // A browser drops the service it holds when told to remove an equal one.
    GBPrintServiceBrowser browser;
    browser.addService(byID);
    KRServiceBrowserBase &base = browser;
    // Removing P200 first shows that the removal really compares: P100 stays and the count is
    // still 1. Only the equal service, a different object with the same ID, empties the list.
    base.removeService(GBCPPrintService::createWithID("P200"));
    EXPECT_EQ(browser.services().size(), 1);
    base.removeService(byLink);
    EXPECT_TRUE(browser.services().isEmpty());
}

TEST_F(GBCPPrintServiceTest, LegalPaperIsOneSidedOnKnownNonLaserPrinters)
{
    // The one tray offers both sizes and "AutoDuplex", so by the bin alone each paper could be
    // printed on two sides. Any difference between the cases below therefore comes from the model
    // or the paper.
    const QVariantMap elements { { "inputBin",
        QVariantList { QVariantMap { { "name", "Tray1" }, { "plex", "AutoDuplex" },
            { "supportedMediaSize", QStringList { "NaLegal_8.5x14in", "NaLetter_8.5x11in" } },
            { "supportedMediaType", QStringList { "Plain" } } } } } };
    const auto legal = GBPaperDescriptionManager::defaultManager().genericPaperNamed("na-legal");
    const auto letter = GBPaperDescriptionManager::defaultManager().genericPaperNamed("na-letter");
    // Both lookups give optionals, and the loop below dereferences the paper for its message, so a
    // missing paper has to stop the test here.
    ASSERT_TRUE(legal && letter);
    // Only legal paper on the InkStudio loses "on". Letter on the same printer keeps it, and so
    // does legal on the laser model, so neither paper nor model is enough by itself.
    const struct
    {
        const char *model;
        std::optional<GBPaper> paper;
        QStringList duplex;
    } cases[] = {
        { "Orvio InkStudio 7500", legal, { "off" } },
        { "Orvio InkStudio 7500", letter, { "off", "on" } },
        { "Corin Pro 400dn", legal, { "off", "on" } },
        // Not known yet: nothing to hold against it.
        { "", legal, { "off", "on" } },
    };
    for (const auto &c : cases) {
        // An empty model leaves "makeAndModel" out of the record altogether. That is the state of
        // a service whose printer has not been read yet, which differs from one with an empty
        // name.
        QVariantMap record { { "ID", "P8" }, { "processingElements", elements } };
        if (*c.model)
            record.insert("makeAndModel", c.model);
        auto service = cloudServiceWithRecord(record);
        ASSERT_NE(service, nullptr);
        GBPrintInfo info;
        info.setPaper(c.paper, false);
        // The service returns the constraints through a base pointer. The cast gives null both
        // when there are none and when they are of another kind, and the check below catches
        // either.
        const auto constrains = std::dynamic_pointer_cast<GBCloudPrintSettingsConstrains>(
            service->printSettingsConstrainsForPrintInfo(info));
        ASSERT_NE(constrains, nullptr) << c.model;
        // Compared as sets, since the order of the allowed values carries no meaning.
        const QSet<QString> expected(c.duplex.begin(), c.duplex.end());
        EXPECT_EQ(constrains->availableValueSetForSetting("duplex-mode").value_or(QSet<QString>()), expected)
            << c.model << " " << c.paper->name().toStdString();
    }
}

// Available follows the connection, and ready asks in addition that the state is not "Stopped". So
// P100, stopped but online, is available and not ready, while P300, stopped and offline, is
// neither. Warnings and a job in progress do not take readiness away.
TEST_F(GBCPPrintServiceTest, AvailableAndReadyFromTheStatus)
{
    ASSERT_FALSE(signIn().isEmpty());
    standIn().setPrinterState("P100", "Ready", true);
    const struct
    {
        const char *printerID;
        const char *state;
        bool online;
        bool available;
        bool ready;
    } cases[] = {
        { "P100", "Ready", true, true, true },
        { "P100", "ReadyWithWarning", true, true, true },
        { "P200", "Processing", true, true, true },
        { "P100", "Stopped", true, true, false },
        { "P300", "Stopped", false, false, false },
    };
    for (const auto &c : cases) {
        // The state has to be set before the resolution, which takes a copy of it into the
        // service's attributes. A change afterwards would not show until the next resolve().
        standIn().setPrinterState(c.printerID, c.state, c.online);
        auto service = GBCPPrintService::createWithID(c.printerID);
        resolveService(*service);
        EXPECT_EQ(service->isAvailable(), c.available) << c.printerID << " " << c.state;
        EXPECT_EQ(service->isReady(), c.ready) << c.printerID << " " << c.state;
    }
    // The table left P100 stopped. With it ready and online again, the refusals below can only
    // come from the new service not having read any status.
    standIn().setPrinterState("P100", "Ready", true);

    // Not resolved yet: no status, neither available nor ready.
    auto fresh = GBCPPrintService::createWithID("P100");
    EXPECT_FALSE(fresh->isAvailable());
    EXPECT_FALSE(fresh->isReady());
    EXPECT_TRUE(fresh->isInternetConnectionRequired());
}

// A service that was available must not go on claiming so after its status could not be read. The
// resolution that fails takes the old status out and leaves the rest of the record, such as the
// model, in place.
TEST_F(GBCPPrintServiceTest, AFailedResolutionDropsTheStatus)
{
    ASSERT_FALSE(signIn().isEmpty());
    auto service = GBCPPrintService::createWithID("P100");
    // The first resolution has to succeed, or there would be no status for the second one to drop.
    resolveService(*service);
    ASSERT_TRUE(service->isAvailable());
    // Only the next request for the status fails. The failure therefore comes from the status step
    // and not from finding the printer.
    standIn().failNext("/devices/printers/P100/status/", { 503, "Unavailable" });
    // A listener of its own is used here because resolveService() keeps the error to itself.
    ServiceResolutions outcome;
    service->addDelegate(&outcome);
    service->resolve();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(0ms);
        return !outcome.events.isEmpty();
    }));
    service->removeDelegate(&outcome);
    EXPECT_EQ(outcome.events, QStringList({ "not resolved" }));
    ASSERT_NE(outcome.error, nullptr);
    EXPECT_EQ(outcome.error->code(), 2);
    EXPECT_FALSE(service->attributes().contains("status"));
    EXPECT_FALSE(service->isAvailable());
    EXPECT_FALSE(service->isReady());
    EXPECT_EQ(service->attributes().value("makeAndModel"), "Orvio InkStudio 7500");

    // Nothing to resolve from: told at once, with no error.
    GBCPPrintService nothing;
    // No wait follows resolve() here: with neither link nor address the answer comes from within
    // the call. The null error is what tells this case from a request that failed.
    ServiceResolutions none;
    nothing.addDelegate(&none);
    nothing.resolve();
    EXPECT_EQ(none.events, QStringList({ "not resolved" }));
    EXPECT_EQ(none.error, nullptr);
    nothing.removeDelegate(&none);
}

// The service is never resolved here, so the answers do not depend on the printer's attributes.
// Several documents in one job are accepted for each type in the table, even for those that cannot
// be printed.
TEST_F(GBCPPrintServiceTest, PrintableContentTypes)
{
    auto service = GBCPPrintService::createWithID("P100");
    const struct
    {
        const char *type;
        bool printable;
    } cases[] = {
        { "text/plain", true },
        { "application/vnd.ms-excel", true },
        { "application/pdf", true },
        { "image/jpeg", true },
        { "application/rtf", false },
        { "application/applefile", false },
        { "application/x-unknown-thing", false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(service->canPrintContentOfMIMEType(c.type), c.printable) << c.type;
        EXPECT_TRUE(service->supportsMultipleDocumentPrintingForMIMEType(c.type));
    }
}

TEST_F(GBCPPrintServiceTest, PapersFollowTheBinsWithBorderlessTwins)
{
    const QString model = QStringLiteral("NQ Corin 2200dn");
    // Two bins with one size each, and a margin type that applies to the printer as a whole. Two
    // papers and two borderless twins make the four names expected below.
    const QVariantMap elements {
        { "inputBin",
            QVariantList {
                QVariantMap { { "name", "Tray1" }, { "supportedMediaSize", QStringList { "IsoA4_210x297mm" } },
                    { "supportedMediaType", QStringList { "Plain" } } },
                QVariantMap { { "name", "PhotoTray" }, { "supportedMediaSize", QStringList { "NaIndex_4x6_4x6in" } },
                    { "supportedMediaType", QStringList { "LightGlossy" } } } } },
        { "marginType", QStringList { "MarginLess" } }
    };
    auto service
        = cloudServiceWithRecord({ { "ID", "P5" }, { "makeAndModel", model }, { "processingElements", elements } });
    ASSERT_NE(service, nullptr);
    const QList<GBPaper> papers = service->availablePapers().value_or(QList<GBPaper>());
    QStringList names;
    for (const GBPaper &paper : papers)
        names << paper.name();
    // Generic papers come in no fixed order; each is followed by its twin.
    ASSERT_EQ(names.size(), 4);
    // Steps through the list in pairs: indexes 0 and 1, then 2 and 3. Only the order inside a pair
    // is fixed, so the two paper names are looked for separately.
    for (qsizetype i = 0; i < names.size(); i += 2)
        EXPECT_EQ(names.at(i + 1), names.at(i) + "-borderless") << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("iso-a4"));
    EXPECT_TRUE(names.contains("photo-4x6-10x15"));

    // The expected margins are read from the model's own capabilities, so the test does not repeat
    // figures that belong to the model data.
    const auto margins = GBDeviceCapabilitiesAdditions::marginsValue(
        GBModelInfoManager::defaultManager().modelInfoForName(model)->deviceCapabilities());
    ASSERT_TRUE(margins.has_value());
    for (const GBPaper &paper : papers) {
        if (paper.name() == "iso-a4") {
            // The printable area starts at the left and top margins and is smaller than the sheet
            // by both margins in each direction.
            EXPECT_EQ(paper.pageRect(),
                QRectF(margins->left(), margins->top(), paper.size().width() - margins->left() - margins->right(),
                    paper.size().height() - margins->top() - margins->bottom()));
            EXPECT_EQ(paper.attributes().value(GBPaper::SupportedPaperTypesKey).toStringList(),
                QStringList({ "plain-paper" }));
            // A laser printer: its "Tray1" is the photo tray, and the main tray falls back to it.
            QStringList sources = paper.attributes().value(GBPaper::SupportedPaperSourcesKey).toStringList();
            // Sorted because the order of the sources is not part of what is checked.
            sources.sort();
            EXPECT_EQ(sources, QStringList({ "main-tray", "photo-tray" }));
        }
        if (paper.name() == "photo-4x6-10x15-borderless") {
            // The twin's printable area is the full sheet from the origin, with the model's
            // margins left out of it.
            EXPECT_EQ(paper.pageRect(), QRectF(QPointF(0, 0), paper.size()));
        }
    }

    // Without "MarginLess" there are no twins.
    QVariantMap bordered = elements;
    bordered.remove("marginType");
    // The same two bins without twins give two papers. This record names no model either, and the
    // papers are still listed.
    auto plain = cloudServiceWithRecord({ { "ID", "P6" }, { "processingElements", bordered } });
    EXPECT_EQ(plain->availablePapers().value_or(QList<GBPaper>()).size(), 2);
}

// Until the elements are read, the service offers a fixed set of sizes. The set is cut down to the
// generic papers that exist, because the service cannot offer a paper the manager does not know.
TEST_F(GBCPPrintServiceTest, PapersBeforeTheProcessingElementsAreKnown)
{
    const QStringList table { "na-letter", "iso-a4", "na-legal", "photo-4x6-10x15", "photo-5x7-13x18", "photo-l-35x5" };
    const auto &generic = GBPaperDescriptionManager::defaultManager().genericPapers();
    QStringList expected;
    for (const QString &name : table)
        if (generic.contains(name))
            expected << name;
    ASSERT_FALSE(expected.isEmpty());

    auto service = GBCPPrintService::createWithID("P1");
    QStringList names;
    for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>())) {
        names << paper.name();
        // The two attributes differ on purpose: the paper types are present as an empty list,
        // while the sources are not there at all, which the next check confirms.
        EXPECT_EQ(paper.attributes().value(GBPaper::SupportedPaperTypesKey), QStringList())
            << paper.name().toStdString();
        EXPECT_FALSE(paper.attributes().contains(GBPaper::SupportedPaperSourcesKey)) << paper.name().toStdString();
    }
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST_F(GBCPPrintServiceTest, ColourModeAndChangeableSettings)
{
    // Having two entries does not make a colour printer: "Grey_K" with "Grey_CMY" is still
    // monochrome. It takes "Color" itself.
    const struct
    {
        QStringList colors;
        bool hasColor;
    } cases[] = {
        { { "Grey_K", "Color" }, true },
        { { "Grey_K", "Grey_CMY" }, false },
    };
    ASSERT_FALSE(signIn().isEmpty());
    for (const auto &c : cases) {
        // The colour flag is set by a resolution; the record's processing elements stay.
        auto service = cloudServiceWithRecord({ { "link", "/devices/printers/P300/" }, { "ID", "P300" },
            { "processingElements", QVariantMap { { "color", c.colors } } } });
        // Without this step the flag would not yet reflect the record's "color" list.
        resolveService(*service);
        EXPECT_EQ(service->hasColorMode(), c.hasColor) << c.colors.join(' ').toStdString();
        EXPECT_EQ(service->isMonochrome(), !c.hasColor);
    }

    auto service = GBCPPrintService::createWithID("P100");
    resolveService(*service);
    EXPECT_TRUE(service->hasColorMode());
    // Compared as a list, so the order of the names counts as well.
    EXPECT_EQ(service->namesOfChangeableSettings().value_or(QStringList()),
        QStringList(
            { "media", "quality", "colorMode", "duplex-mode", "numberOfCopies", "numberOfImages", "paperSource" }));
    // No processing elements yet: no constraints.
    GBPrintInfo info;
    EXPECT_EQ(GBCPPrintService::createWithID("P1")->printSettingsConstrainsForPrintInfo(info), nullptr);
    EXPECT_NE(service->printSettingsConstrainsForPrintInfo(info), nullptr);
}

TEST_F(GBCPPrintServiceTest, TheFavouritesStoreKeepsIdentityAndElementsButNotTheStatus)
{
    ASSERT_FALSE(signIn().isEmpty());
    platform::UserDefaults::standard().removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);
    auto service = GBCPPrintService::createWithEmail("studio-inkjet@print.example");
    // The service knows only an address at this point. With this set, the resolution also looks up
    // the address, and the link and ID expected at the end come from there.
    service->setResolvingEmail(true);
    resolveService(*service);
    ASSERT_TRUE(service->isAvailable());
    {
        // The first store is gone before the second one opens, so what is found afterwards was
        // read back from the user defaults and not from a shared object.
        KRFavoritesServiceBrowser store;
        store.addPrintService(service);
    }
    KRFavoritesServiceBrowser reopened;
    const auto stored = reopened.registeredPrintServices();
    ASSERT_EQ(stored.size(), 1);
    const auto restored = std::dynamic_pointer_cast<GBCPPrintService>(stored.first());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->email(), "studio-inkjet@print.example");
    EXPECT_EQ(restored->link(), "/devices/printers/P100/");
    EXPECT_EQ(restored->orvioerID(), "P100");
    // Compared as JSON: the archive gives lists back as plain variant lists.
    const auto asJSON = [](const GBCPPrintService &s) {
        return QJsonDocument(QJsonObject::fromVariantMap(s.attributes().value("processingElements").toMap())).toJson();
    };
    EXPECT_EQ(asJSON(*restored), asJSON(*service));
    EXPECT_FALSE(asJSON(*restored).isEmpty());
    // The colour flag survives storing, so a favourite can show its colour settings before it is
    // resolved again. The status does not, and the restored service is unavailable until it asks
    // anew.
    EXPECT_TRUE(restored->hasColorMode());
    EXPECT_FALSE(restored->attributes().contains("status"));
    EXPECT_FALSE(restored->isAvailable());
    platform::UserDefaults::standard().removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);
}
