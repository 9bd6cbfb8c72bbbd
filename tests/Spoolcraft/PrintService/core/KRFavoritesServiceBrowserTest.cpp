/*
 * Exercises the favourites store against the shared standard user defaults: a test writes services
 * and their group names through one KRFavoritesServiceBrowser, then makes another one that must
 * read them back. The defaults and the launch state outlive a browser object, so the fixture
 * clears both before and after a test. A small archivable service gives the store something it can
 * encode and decode, and a recorder turns delegate calls into strings that a test can compare.
 */
#include "KRFavoritesServiceBrowser.h"
#include "PrintServiceFakes.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// A service that stores itself, as those of cloud printers and printers added by address do.
class ArchivableService : public FakePrintService, public platform::Coding
{
public:
    using FakePrintService::FakePrintService;
    // Must equal the name the fixture registers with KeyedUnarchiver, because the stored name is
    // what leads back to decode.
    QString archiveClassName() const override { return QStringLiteral("TestArchivableService"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeValue(type, "type");
        coder.encodeValue(serial, "serial");
    }
    // Reads the same two keys that encodeWithCoder writes. If they drift apart, a reread service
    // loses its type or serial, and with them its key in the groups, such as
    // FAV_GBCPPrintServiceType.
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        return std::make_shared<ArchivableService>(coder.decodeString("type"), coder.decodeString("serial"));
    }

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const ArchivableService *>(&other) != nullptr;
    }
};

// Gives a new object on each call, so a test that adds cloud("BOTH") and later removes
// cloud("BOTH") also shows that the store matches services by equality and not by pointer.
std::shared_ptr<ArchivableService> cloud(const QString &serial)
{
    return std::make_shared<ArchivableService>(GBPrintService::GBCPPrintServiceType, serial);
}

struct FavoritesServiceBrowserRecorder : MPServiceBrowserDelegate, GBManualPrintServiceBrowserDelegate
{
    QStringList events;
    void serviceBrowserDidFindService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "found " + s->identifier();
    }
    void serviceBrowserDidRemoveService(MPServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "removed " + s->identifier();
    }
    void manualPrintServiceBrowserDidResolveService(GBManualPrintServiceBrowser *, const std::shared_ptr<MPService> &s) override
    {
        events << "resolved " + s->identifier();
    }
};

struct FavoritesStoreTest : ::testing::Test
{
    platform::ScopedManualScheduler scheduler;
    FavoritesStoreTest()
    {
        // Registered before a browser is made, since a browser that reads the archive needs the
        // class to rebuild its services.
        platform::KeyedUnarchiver::registerClass<ArchivableService>(QStringLiteral("TestArchivableService"));
        clear();
    }
    ~FavoritesStoreTest() override { clear(); }
    static void clear()
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.removeObjectForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey);
        defaults.removeObjectForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
        defaults.synchronize();
        // The launch state is static and would otherwise carry over from one test to the next.
        KRFavoritesServiceBrowser::resetLaunchState();
    }
    static QVariantMap storedGroups()
    {
        return platform::UserDefaults::standard().dictionaryForKey(
            KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
    }
    static QStringList identifiers(const QList<std::shared_ptr<MPService>> &services)
    {
        QStringList ids;
        for (const auto &s : services)
            ids << s->identifier();
        return ids;
    }
};

} // namespace

TEST_F(FavoritesStoreTest, FavouritesSurviveALaunchAndTheCurrentPrinterGroupIsClearedAtLaunch)
{
    {
        KRFavoritesServiceBrowser store;
        store.start();
        store.addPrintService(cloud("FAV"));
        store.addPrintService(cloud("BOTH"));
        // Adding an equal service to a second group extends its group list. It does not list the
        // service twice, which is why BOTH appears once below.
        store.addPrintService(cloud("BOTH"), KRFavoritesServiceBrowser::CurrentPrinterGroup);
        store.addPrintService(cloud("CUR"), KRFavoritesServiceBrowser::CurrentPrinterGroup);
        store.addPrintService(rasterService("BONJOUR"));
        EXPECT_EQ(identifiers(store.services()), QStringList({ "FAV", "BOTH", "CUR", "BONJOUR" }));
        // FAV, BOTH and CUR. The raster service is listed and has a group entry, but is not among
        // the registered ones.
        EXPECT_EQ(store.registeredPrintServices().size(), 3);
        const QVariantMap groups = storedGroups();
        EXPECT_EQ(groups.value("FAV_GBCPPrintServiceType").toStringList(), QStringList({ "Default" }));
        EXPECT_EQ(groups.value("BOTH_GBCPPrintServiceType").toStringList(), QStringList({ "Default", "CurrentPrinter" }));
        EXPECT_EQ(groups.value("CUR_GBCPPrintServiceType").toStringList(), QStringList({ "CurrentPrinter" }));
        EXPECT_TRUE(groups.contains(rasterService("BONJOUR")->storageIdentifier()));

        // Dropped from the favourites while it is the current printer: stays stored.
        store.removePrintService(cloud("BOTH"));
        EXPECT_TRUE(store.printServiceIsRegistered(cloud("BOTH")));
        store.stop();
    }

    KRFavoritesServiceBrowser::resetLaunchState(); // the next launch
    KRFavoritesServiceBrowser store;
    FavoritesServiceBrowserRecorder recorder;
    store.addDelegate(&recorder);
    store.start();
    // BOTH lost its Default group through the removal and CUR never had one, so clearing
    // CurrentPrinter leaves both without a group and they go. BONJOUR was not registered. Only FAV
    // is left.
    EXPECT_EQ(identifiers(store.services()), QStringList({ "FAV" }));
    EXPECT_TRUE(recorder.events.contains("resolved FAV"));
    EXPECT_EQ(store.resolvedServices().size(), 1);
    EXPECT_EQ(storedGroups().keys(), QStringList({ "FAV_GBCPPrintServiceType" }));
    store.removeDelegate(&recorder);
}

TEST_F(FavoritesStoreTest, StoredServicesWithoutGroupsBecomeFavouritesAndADamagedArchiveIsEmpty)
{
    {
        KRFavoritesServiceBrowser writer;
        writer.setRegisteredPrintServices({ cloud("OLD") });
        writer.synchronize();
    }
    // Leaves an archive with no groups beside it. Starting the next browser must put such services
    // in Default, or they would belong to no group.
    platform::UserDefaults::standard().removeObjectForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey);
    KRFavoritesServiceBrowser store;
    store.start();
    EXPECT_EQ(storedGroups().value("OLD_GBCPPrintServiceType").toStringList(), QStringList({ "Default" }));
    EXPECT_EQ(identifiers(store.services()), QStringList({ "OLD" }));

    // The length is explicit because the second byte is zero, where a plain C string would end.
    // Two escaped bytes and the seven letters make 9.
    platform::UserDefaults::standard().setObject(
        QByteArray("\xff\x00garbage", 9), KRFavoritesServiceBrowser::FavoritePrintServicesKey);
    KRFavoritesServiceBrowser damaged;
    EXPECT_TRUE(damaged.registeredPrintServices().isEmpty());
}

TEST_F(FavoritesStoreTest, RemovingATypeDropsItsServicesFromEveryGroupAndTheArchive)
{
    KRFavoritesServiceBrowser store;
    store.start();
    store.addPrintService(cloud("A"));
    store.addPrintService(cloud("A"), KRFavoritesServiceBrowser::CurrentPrinterGroup);
    auto raster = std::make_shared<ArchivableService>(GBPrintService::TRAKPrintServiceType, "R");
    store.addPrintService(raster);
    // A is in two groups, and one call must take it out of both. R has another type and stays.
    store.removePrintServicesWithType(GBPrintService::GBCPPrintServiceType);
    EXPECT_EQ(identifiers(store.services()), QStringList({ "R" }));
    EXPECT_EQ(store.registeredPrintServices().size(), 1);
    EXPECT_EQ(storedGroups().keys(), QStringList({ "R_TRAKPrintServiceType" }));
    // A second browser reads the archive while the first still exists, which shows that the
    // removal was stored and not just made in memory.
    KRFavoritesServiceBrowser reread;
    EXPECT_EQ(reread.registeredPrintServices().size(), 1);
}
