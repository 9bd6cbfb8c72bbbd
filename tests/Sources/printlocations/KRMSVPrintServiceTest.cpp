/*
 * Checks what a print location and its directory derive from the service data they hold: identity,
 * availability, accepted document types, distance, contact details and disclaimers. Locations are
 * made through KRMSVPrintService::create from a service and an optional directory, and a GBPrinter
 * around them answers the same questions through GBPrinterMSVAdditions and GBPrinterKinds.
 * Availability also depends on the current user of the service manager. Distance depends on the
 * shared position, and dismissed disclaimers on the standard user defaults, so tests that touch
 * those two clean up after themselves.
 */
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSRPrintService.h"
#include "KRMSVPrintServiceDirectoryManager.h"
#include "KRMSVServiceManager.h"
#include "OVSectionTagSortingAdditions.h"

#include "FakeMSVServiceManager.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "foundation/KRLocationManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The name contains the ID, as in "Library 7", so a test can tell which service an attribute came
// from. The online status is needed by the availability checks.
OVServicePtr msvService(const QString &id, const QString &directoryID = QStringLiteral("dir-1"))
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(id);
    service->setDirectoryId(directoryID);
    service->setName(QStringLiteral("Library ") + id);
    service->setStatus(QStringLiteral("online"));
    return service;
}

// The limit of 5 files differs from the 0 that a directory known only by its ID reports, so a test
// can see which one was read.
OVDirectoryPtr msvDirectory(const QString &id, const QString &fileTypes = QStringLiteral("*"))
{
    auto directory = std::make_shared<OVDirectory>();
    directory->setDirectoryId(id);
    auto capabilities = std::make_shared<OVCapability>();
    capabilities->setFileTypesSupported(fileTypes);
    capabilities->setJobMaximumFiles(5);
    directory->setCapabilities(capabilities);
    return directory;
}

OVUserPtr activatedUser(bool activated = true)
{
    auto user = std::make_shared<OVUser>();
    user->setEmailAddress(QStringLiteral("reader@example.org"));
    user->setIsActivated(activated);
    return user;
}

platform::LocationPtr fixAt(double latitude, double longitude)
{
    auto fix = std::make_shared<platform::Location>();
    fix->coordinate = QGeoCoordinate(latitude, longitude);
    fix->horizontalAccuracy = 5;
    return fix;
}

// Counts successes and keeps each error, so a refused update can be shown to have told the
// delegate nothing.
struct ResolveRecorder : MPServiceDelegate
{
    void serviceDidResolveAttributes(MPService *) override { ++resolved; }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &error) override { failures.append(error); }
    int resolved = 0;
    QList<platform::ErrorPtr> failures;
};

} // namespace

TEST(KRMSVPrintService, MadeOnlyFromAServiceWithAnIDAndIdentifiedByTypeAndID)
{
    // An empty ID and a missing service both give null, so callers have to check the result of
    // create().
    EXPECT_EQ(KRMSVPrintService::create<KRMSRPrintService>(msvService(QString()), nullptr), nullptr);
    EXPECT_EQ(KRMSVPrintService::create<KRMSRPrintService>(nullptr, nullptr), nullptr);

    const auto location = KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("123")), nullptr);
    ASSERT_NE(location, nullptr);
    // The identifier is the type name followed by the service ID, here "MSRPrintServiceType" and
    // "123".
    EXPECT_EQ(location->identifier(), QStringLiteral("MSRPrintServiceType123"));
    EXPECT_EQ(location->serviceID(), QStringLiteral("123"));

    // The job history makes its locations the same way, through the request manager.
    const auto madeForHistory = std::dynamic_pointer_cast<KRMSRPrintService>(
        KRMSVServiceManager::MSRPrintServiceWithOVService(msvService(QStringLiteral("124"))));
    ASSERT_NE(madeForHistory, nullptr);
    EXPECT_EQ(madeForHistory->identifier(), QStringLiteral("MSRPrintServiceType124"));
    EXPECT_EQ(KRMSVServiceManager::MSRPrintServiceWithOVService(msvService(QString())), nullptr);
    EXPECT_EQ(location->directoryID(), QStringLiteral("dir-1"));
    // Made without the subclass, the location uses the bare ID as its identifier. It therefore
    // differs from the one above although both have service ID 123.
    const auto plain = KRMSVPrintService::create(msvService(QStringLiteral("123")), nullptr);
    EXPECT_EQ(plain->identifier(), QStringLiteral("123"));
    EXPECT_FALSE(plain->isEqual(*location));
    // Equality goes by identifier: these are two locations over two separate service objects, and
    // they still count as equal.
    EXPECT_TRUE(
        location->isEqual(*KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("123")), nullptr)));
}

TEST(KRMSVPrintService, TakesOnlyAServiceOfItsOwnIdentifierAndKeepsKnownAttributes)
{
    const auto location = KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("7")), nullptr);
    ResolveRecorder recorder;
    location->addDelegate(&recorder);

    // Service 8 does not match location 7, so the update is refused, the name stays and no
    // delegate call is made.
    EXPECT_FALSE(location->updateWithOVService(msvService(QStringLiteral("8"))));
    EXPECT_EQ(location->humanReadableName(), QStringLiteral("Library 7"));
    EXPECT_EQ(recorder.resolved, 0);

    auto renamed = msvService(QStringLiteral("7"));
    renamed->setName(QString());
    renamed->setDisplay(QStringLiteral("Front desk"));
    renamed->setDeviceModelName(QStringLiteral("Model X"));
    EXPECT_TRUE(location->updateWithOVService(renamed));
    EXPECT_EQ(recorder.resolved, 1);
    // The location now holds the very object it was given, so later changes to that object show
    // through the location.
    EXPECT_EQ(location->service(), renamed);
    // An absent name leaves the old one.
    EXPECT_EQ(location->humanReadableName(), QStringLiteral("Library 7"));
    // name() comes from the display text and humanReadableName() from the service name, so one can
    // change while the other stays.
    EXPECT_EQ(location->name(), QStringLiteral("Front desk"));
    EXPECT_EQ(location->makeAndModelName(), QStringLiteral("Model X"));
    location->removeDelegate(&recorder);
}

TEST(KRMSVPrintService, AvailableWhenOnlineAndItsUsersDirectoryIsKnown)
{
    testsupport::FakeMSVServiceManager manager;
    const auto service = msvService(QStringLiteral("1"));

    // Anonymous search: a directory known only by its ID does.
    const auto anonymous = KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVService(service));
    EXPECT_TRUE(anonymous->isAvailable());

    // Availability is worked out on each call from the current user. The same location stops being
    // available as soon as someone is signed in, because a directory known by its ID alone is then
    // not enough.
    manager.user = activatedUser();
    EXPECT_FALSE(anonymous->isAvailable());
    anonymous->setDirectory(KRMSVPrintServiceDirectory::createWithOVDirectory(msvDirectory(QStringLiteral("dir-1"))));
    EXPECT_TRUE(anonymous->isAvailable());

    // The location shares this service object, so the status change takes effect without an update
    // call.
    service->setStatus(QStringLiteral("offline"));
    EXPECT_FALSE(anonymous->isAvailable());
}

TEST(KRMSVPrintService, AcceptsTheDocumentTypesOfTheServiceElseOfItsDirectory)
{
    struct Case
    {
        const char *content;
        const char *directoryTypes; // null: directory known by ID only
        const char *MIMEType;
        bool accepted;
    };
    // The service's own list decides when it is not empty: "pdf,doc" refuses image/png although
    // the directory lists jpeg. With an empty list the directory's types apply, and there
    // "jpeg,pdf" accepts image/png but refuses application/msword. A directory known by ID only
    // reports "*", so it accepts msword.
    const Case cases[] = {
        { "pdf,doc", "jpeg", "application/pdf", true },
        { "pdf,doc", "jpeg", "image/png", false },
        { "pdf,doc", "jpeg", "application/msword", true },
        { "", "jpeg,pdf", "image/png", true },
        { "", "jpeg,pdf", "image/jpeg", true },
        { "", "jpeg,pdf", "text/html", true },
        { "", "jpeg,pdf", "application/pdf", true },
        { "", "jpeg,pdf", "application/msword", false },
        { "*", "jpeg", "application/vnd.ms-excel", true },
        { "", nullptr, "application/msword", true },
        // Exact and case-sensitive.
        { "PDF", nullptr, "application/pdf", false },
        { "pdf", nullptr, "", false },
    };
    for (const Case &c : cases) {
        auto service = msvService(QStringLiteral("1"));
        service->setContent(QString::fromLatin1(c.content));
        // A null type list selects the directory built from the service, which has no capabilities
        // to read.
        const auto directory = c.directoryTypes ? KRMSVPrintServiceDirectory::createWithOVDirectory(
                                   msvDirectory(QStringLiteral("dir-1"), QString::fromLatin1(c.directoryTypes)))
                                                : KRMSVPrintServiceDirectory::createWithOVService(service);
        const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, directory);
        EXPECT_EQ(location->canPrintContentOfMIMEType(QString::fromLatin1(c.MIMEType)), c.accepted)
            << c.content << " / " << (c.directoryTypes ? c.directoryTypes : "-") << " / " << c.MIMEType;
    }
}

TEST(KRMSVPrintService, ArchivesOnlyItsAttributes)
{
    auto service = msvService(QStringLiteral("42"));
    service->setDisplay(QStringLiteral("Shop"));
    const auto location = KRMSVPrintService::create<KRMSRPrintService>(
        service, KRMSVPrintServiceDirectory::createWithOVService(service));
    // Set before archiving so that the false expected after restoring shows the flag was not
    // saved.
    location->setSecureQueue(true);

    const auto restored = platform::KeyedUnarchiver::unarchiveObjectOfClass<KRMSRPrintService>(
        platform::KeyedArchiver::archivedData(*location));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->identifier(), location->identifier());
    EXPECT_EQ(restored->name(), QStringLiteral("Shop"));
    // Identifier and name survive, but the service and directory objects do not. With neither of
    // them the restored location is not available until it has been resolved again.
    EXPECT_EQ(restored->service(), nullptr);
    EXPECT_EQ(restored->directory(), nullptr);
    EXPECT_FALSE(restored->isSecureQueue());
    EXPECT_FALSE(restored->isAvailable());
}

TEST(KRMSVPrintService, DistanceFromTheServiceElseFromTheDevicePosition)
{
    auto &positions = KRLocationManager::sharedManager();
    struct Case
    {
        const char *what;
        // The distance is in metres and the expected value in kilometres. The service's 1234.0
        // becomes 1.234 and is used even with no device position.
        std::optional<double> geoDistance;
        bool coordinates;
        platform::LocationPtr device;
        std::optional<double> expectedKm;
    };
    // A default-made location with no coordinate set, to show that a fix which exists but is not
    // valid counts as no position.
    const platform::LocationPtr invalidFix = std::make_shared<platform::Location>();
    const Case cases[] = {
        { "own distance", 1234.0, true, nullptr, 1.234 },
        { "measured from the device", std::nullopt, true, fixAt(48.0, 11.0), 111.2 },
        // An unknown position would measure from 0,0: no distance at all.
        { "device position unknown", std::nullopt, true, nullptr, std::nullopt },
        { "device fix not valid", std::nullopt, true, invalidFix, std::nullopt },
        { "no coordinates", std::nullopt, false, fixAt(48.0, 11.0), std::nullopt },
    };
    for (const Case &c : cases) {
        auto service = msvService(QStringLiteral("1"));
        service->setGeoDistance(c.geoDistance);
        if (c.coordinates) {
            service->setGeoLatitude(49.0);
            service->setGeoLongitude(11.0);
        }
        positions.setLocation(c.device);
        const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
        const auto distance = location->distance();
        // Both sides must agree on whether there is a distance at all before the values are
        // compared, so neither optional is read while empty.
        ASSERT_EQ(distance.has_value(), c.expectedKm.has_value()) << c.what;
        if (distance) {
            // The tolerance is 0.1 km, which leaves room for the earth model used in the
            // calculation.
            EXPECT_NEAR(*distance / 1000.0, *c.expectedKm, 0.1) << c.what;
        }
    }
    // The location manager is shared, so the last position is cleared for the tests that follow.
    positions.setLocation(nullptr);
}

TEST(KRMSVPrintService, ReadsPhoneImportantMessageAndSettingsFromTheService)
{
    auto service = msvService(QStringLiteral("1"));
    auto link = std::make_shared<OVLink>();
    link->setType(QStringLiteral("WEB"));
    link->setData(QStringLiteral("https://example.org"));
    // The web link is added first, so the phone number can only be found by its type and not by
    // taking the first link.
    service->addLink(link);
    auto phone = std::make_shared<OVLink>();
    phone->setType(QStringLiteral("PHONE"));
    phone->setData(QStringLiteral("+49 30 1234"));
    service->addLink(phone);
    const auto section = [](const QString &type, QList<std::tuple<double, QString, QString>> tags) {
        auto made = std::make_shared<OVSection>();
        made->setType(type);
        for (const auto &[order, label, text] : tags) {
            auto tag = std::make_shared<OVSectionTag>();
            tag->setXmlOrder(order);
            tag->setLabel(label);
            tag->setText(text);
            made->addSectionTag(tag);
        }
        return made;
    };
    // Tags are sorted by order and then by label: (0, a), (0, b), (2, a) give first, second,
    // third, although they are added in another sequence.
    service->addSection(section(QStringLiteral("IMPORTANT"),
        { { 2, QStringLiteral("a"), QStringLiteral("third") }, { 0, QStringLiteral("b"), QStringLiteral("second") },
            { 0, QStringLiteral("a"), QStringLiteral("first") } }));
    service->addSection(
        section(QStringLiteral("CONTACT"), { { 0, QStringLiteral("a"), QStringLiteral("not shown") } }));
    // Sorting stays within a section. This tag has order 1, which would come before "third" in a
    // merged list, yet it follows as "fourth" because its section was added later. The CONTACT
    // section in between is skipped.
    service->addSection(section(QStringLiteral("IMPORTANT"), { { 1, QStringLiteral("x"), QStringLiteral("fourth") } }));
    service->setDeviceColor(false);

    const auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    EXPECT_EQ(location->phone(), QStringLiteral("+49 30 1234"));
    EXPECT_EQ(location->importantMessage(), QStringLiteral("first\nsecond\nthird\nfourth"));
    EXPECT_TRUE(location->isMonochrome());
    EXPECT_EQ(location->namesOfChangeableSettings(), QStringList { QStringLiteral("numberOfImages") });
    EXPECT_TRUE(location->isInternetConnectionRequired());
    EXPECT_EQ(location->availablePapers(), QList<GBPaper>());
    // A service without an IMPORTANT section gives an empty message.
    EXPECT_EQ(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("2")), nullptr)->importantMessage(),
        QString());
}

TEST(KRMSVPrintServiceDirectory, TakesOnlyItsOwnDirectoryAndReadsItsCapabilities)
{
    // Known by its ID only, a directory accepts every file type, uses the ID as its name and has a
    // file limit of 0, meaning none.
    const auto byID
        = KRMSVPrintServiceDirectory::createWithOVService(msvService(QStringLiteral("1"), QStringLiteral("d")));
    EXPECT_EQ(byID->fileTypesSupported(), QStringLiteral("*"));
    EXPECT_EQ(byID->directoryName(), QStringLiteral("d"));
    EXPECT_EQ(byID->maxJobFileNumber(), 0u);
    EXPECT_TRUE(byID->disclaimers().isEmpty());

    auto directory = msvDirectory(QStringLiteral("d"), QStringLiteral("pdf"));
    directory->setName(QStringLiteral("City libraries"));
    directory->addDisclaimer(std::make_shared<OVDisclaimer>());
    // The ID must match: "other" is refused, and the checks below see only the values of directory
    // d.
    EXPECT_FALSE(byID->updateWithOVDirectory(msvDirectory(QStringLiteral("other"))));
    EXPECT_TRUE(byID->updateWithOVDirectory(directory));
    EXPECT_EQ(byID->fileTypesSupported(), QStringLiteral("pdf"));
    EXPECT_EQ(byID->directoryName(), QStringLiteral("City libraries"));
    EXPECT_EQ(byID->maxJobFileNumber(), 5u);
    EXPECT_EQ(byID->disclaimers().size(), 1);

    // A new directory object of the same ID rebuilds the disclaimers.
    auto replaced = msvDirectory(QStringLiteral("d"));
    replaced->addDisclaimer(std::make_shared<OVDisclaimer>());
    replaced->addDisclaimer(std::make_shared<OVDisclaimer>());
    EXPECT_TRUE(byID->updateWithOVDirectory(replaced));
    // The two new disclaimers replace the earlier one; adding to it would give 3.
    EXPECT_EQ(byID->disclaimers().size(), 2);

    // A negative count from the service is no limit rather than a huge one.
    replaced->capabilities()->setJobMaximumFiles(-3);
    // The count is read from the held directory object at the time of the call, so the changed
    // capability counts without another update.
    EXPECT_EQ(byID->maxJobFileNumber(), 0u);
}

TEST(GBPrinterMSVAdditions, DisclaimerDismissedForADirectoryStaysDismissedForAllItsPrinters)
{
    auto &defaults = platform::UserDefaults::standard();
    // The list of dismissed directories lives in the standard defaults, so it is emptied first to
    // keep an earlier entry from hiding the disclaimer.
    defaults.removeObjectForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey);
    auto directory = msvDirectory(QStringLiteral("dir-d"));
    directory->setDisclaimerDisplay(QStringLiteral("ALWAYS"));
    // The printers have different services and separate directory wrappers. What they share is the
    // directory dir-d, and that has to carry the dismissal from one to the other.
    const auto first = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("1"), QStringLiteral("dir-d")),
            KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));
    const auto second = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("2"), QStringLiteral("dir-d")),
            KRMSVPrintServiceDirectory::createWithOVDirectory(directory)));

    EXPECT_TRUE(GBPrinterMSVAdditions::showDisclaimer(*second));
    GBPrinterMSVAdditions::setShowDisclaimer(*first, true);
    EXPECT_TRUE(GBPrinterMSVAdditions::showDisclaimer(*second));
    GBPrinterMSVAdditions::setShowDisclaimer(*first, false);
    // Dismissing twice on purpose: the directory must be listed once, as the reread below
    // confirms.
    GBPrinterMSVAdditions::setShowDisclaimer(*first, false);
    EXPECT_FALSE(GBPrinterMSVAdditions::showDisclaimer(*second));
    // Whether a disclaimer is permanent follows from its display setting, ALWAYS, so a dismissal
    // does not change it.
    EXPECT_TRUE(GBPrinterMSVAdditions::hasPermanentDisclaimer(*second));

    // Written through: a fresh read of the file has it once.
    platform::UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.arrayForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey),
        QVariantList { QStringLiteral("dir-d") });
    defaults.removeObjectForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey);
}

TEST(GBPrinterMSVAdditions, AnswersFromTheServiceSearchInfoElseFromTheSavedState)
{
    auto service = KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("5")), nullptr);
    service->setSecureQueue(true);
    // Only the text search has an entry, so the printer counts as found by text with index 3 and
    // not as found near.
    service->searchInfo().insert(QStringLiteral("SearchInfoTypeWithSearchString"),
        QVariantMap { { QStringLiteral("SearchInfoSearchStringKey"), QStringLiteral("library") },
            { QStringLiteral("SortIndex"), 3 } });
    const auto printer = std::make_shared<GBPrinter>(service);
    EXPECT_TRUE(GBPrinterMSVAdditions::isMSRPrinter(*printer));
    EXPECT_TRUE(GBPrinterMSVAdditions::isSecurePullPrintQueue(*printer));
    EXPECT_TRUE(GBPrinterMSVAdditions::isFoundWithSearchString(*printer));
    EXPECT_FALSE(GBPrinterMSVAdditions::isFoundAsNear(*printer));
    EXPECT_EQ(GBPrinterMSVAdditions::foundWithSearchStringSortIndex(*printer), 3u);
    // No near entry gives no value at all, which keeps it distinct from a valid index of 0.
    EXPECT_EQ(GBPrinterMSVAdditions::foundAsNearSortIndex(*printer), std::nullopt);
    EXPECT_EQ(GBPrinterMSVAdditions::searchString(*printer), QStringLiteral("library"));
    // The printing core's questions reach the same answers.
    EXPECT_TRUE(GBPrinterKinds::isSecurePullPrintQueue(*printer));
    EXPECT_EQ(GBPrinterKinds::searchString(*printer), QStringLiteral("library"));

    // The state the printer saves comes back on a printer restored without its service.
    const QVariantMap saved = printer->dictionaryWithValuesForKeyPaths({ QStringLiteral("isSecurePullPrintQueue"),
        QStringLiteral("isMSRPrinterNumber"), QStringLiteral("isMSVPrinterNumber"),
        QStringLiteral("foundWithSearchString"), QStringLiteral("foundAsNear") });
    auto other = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("6")), nullptr));
    // The printer is made with a service and then loses it, which leaves only the saved state to
    // answer from. That service was neither secure nor found by text, so the answers below can
    // only come from the saved values.
    other->removePrintService(other->printServices().constFirst());
    other->setupNewPrinterState(saved);
    EXPECT_TRUE(GBPrinterMSVAdditions::isMSRPrinter(*other));
    EXPECT_TRUE(GBPrinterMSVAdditions::isMSVPrinter(*other));
    EXPECT_TRUE(GBPrinterMSVAdditions::isSecurePullPrintQueue(*other));
    EXPECT_TRUE(GBPrinterKinds::isFoundWithSearchString(*other));
    EXPECT_FALSE(GBPrinterKinds::isFoundAsNear(*other));
}

TEST(GBPrinterMSVAdditions, ThePrintingCoresDisclaimerAndFileLimitQuestionsAnswerFromTheLocation)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey);
    auto always = msvDirectory(QStringLiteral("dir-a"));
    always->setDisclaimerDisplay(QStringLiteral("ALWAYS"));
    const auto location = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("7"), QStringLiteral("dir-a")),
            KRMSVPrintServiceDirectory::createWithOVDirectory(always)));
    const auto once = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("8"), QStringLiteral("dir-o")),
            KRMSVPrintServiceDirectory::createWithOVDirectory(msvDirectory(QStringLiteral("dir-o")))));
    // A printer that never was a location, and a location restored without its service.
    auto plain = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("9")), nullptr));
    // Both printers lose their service, so the saved isMSVPrinterNumber flag is all that tells
    // them apart.
    plain->removePrintService(plain->printServices().constFirst());
    plain->setupNewPrinterState({ { QStringLiteral("isMSVPrinterNumber"), false } });
    auto restored = std::make_shared<GBPrinter>(
        KRMSVPrintService::create<KRMSRPrintService>(msvService(QStringLiteral("10")), nullptr));
    restored->removePrintService(restored->printServices().constFirst());
    restored->setupNewPrinterState({ { QStringLiteral("isMSVPrinterNumber"), true } });

    // The file limit of 5 comes from the directory and is 0 without a service. The restored
    // location still shows a disclaimer, since it is known to be a location, but cannot tell that
    // it is permanent. The plain printer shows none.
    const struct
    {
        const char *name;
        GBPrinter &printer;
        bool show;
        bool permanent;
        quint64 maximum;
    } cases[] = {
        { "always", *location, true, true, 5 },
        { "once", *once, true, false, 5 },
        { "plain", *plain, false, false, 0 },
        { "restored", *restored, true, false, 0 },
    };
    for (const auto &c : cases) {
        // Adds the name of the case to each failure inside the loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GBPrinterMSVAdditions::showDisclaimer(c.printer), c.show);
        EXPECT_EQ(GBPrinterMSVAdditions::hasPermanentDisclaimer(c.printer), c.permanent);
        EXPECT_EQ(GBPrinterMSVAdditions::maxJobFileNumber(c.printer), c.maximum);
    }

    // What the preview does on agreeing: a permanent disclaimer is asked again, the other not.
    for (const auto &c : cases)
        GBPrinterMSVAdditions::setShowDisclaimer(c.printer, GBPrinterMSVAdditions::hasPermanentDisclaimer(c.printer));
    EXPECT_TRUE(GBPrinterMSVAdditions::showDisclaimer(*location));
    // "once" is not permanent, so the loop passed false and its directory was recorded as
    // dismissed. "always" passed true and keeps asking.
    EXPECT_FALSE(GBPrinterMSVAdditions::showDisclaimer(*once));
    // The plain and restored printers were passed false as well but add nothing to the list, so
    // dir-o is the only entry.
    EXPECT_EQ(defaults.arrayForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey),
        QVariantList { QStringLiteral("dir-o") });
    defaults.removeObjectForKey(KRMSVPrintServiceDirectoryManager::DirectoriesWithoutDisclaimerKey);
}
