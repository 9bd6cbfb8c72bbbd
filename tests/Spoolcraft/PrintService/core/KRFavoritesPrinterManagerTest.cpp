/*
 * Checks how KRFavoritesPrinterManager turns jobs and explicit calls into a list of favourite
 * printers, and how that list survives from one launch to the next through the user defaults. Fake
 * print services are registered with a GBPrintersManager or wrapped directly into printers, and a
 * recorder notes the manager's callbacks. A launch is played by letting one manager go out of
 * scope and starting another on the same stored data. Since the real standard defaults are used,
 * the stored keys are cleared around the tests. The last test runs the whole chain with real
 * timing and a browsing thread.
 */
#include "KRFavoritesPrinterManager.h"
#include "KRFavoritesPrinterManagerPrintersList.h"
#include "KRFavoritesPrintersManagerBrowsingHandler.h"
#include "KRFavoritesServiceBrowser.h"
#include "PrintersListFakes.h"

#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// A cloud print service that stores itself in the favourite print services store.
class StoredCloudService : public FakePrintService, public platform::Coding
{
public:
    explicit StoredCloudService(const QString &serial)
        : FakePrintService(GBPrintService::GBCPPrintServiceType, serial)
    { }
    // Has to equal the name given to registerClass, since the unarchiver finds decode by it.
    QString archiveClassName() const override { return QStringLiteral("FavoritesTestCloudService"); }
    // The serial is all that is stored; the service type comes back from the constructor. The key
    // must match the one in decode.
    void encodeWithCoder(platform::KeyedArchiver &coder) const override { coder.encodeValue(serial, "serial"); }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder)
    {
        return std::make_shared<StoredCloudService>(coder.decodeString("serial"));
    }

protected:
    // A plain FakePrintService is not the same kind, even with an equal type and serial.
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const StoredCloudService *>(&other) != nullptr;
    }
};

// A job that counts as failed simply because its error is not null.
class FailedJob : public FakeJob
{
public:
    using FakeJob::FakeJob;
    platform::ErrorPtr jobError() const override { return std::make_shared<platform::Error>("PrinterDomain", 0); }
};

// Printers are noted by identifier only, so two objects for the same printer look alike here.
// Tests that care which object is meant compare printers() as well.
struct FavoritesPrinterManagerRecorder : KRFavoritesPrinterManagerDelegate
{
    QStringList events;
    void favoritesPrinterManagerDidStart(KRFavoritesPrinterManager *) override { events << "start"; }
    void favoritesPrinterManagerDidStop(KRFavoritesPrinterManager *) override { events << "stop"; }
    void favoritesPrinterManagerDidAddPrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &p) override
    {
        events << "add " + p->identifier();
    }
    void favoritesPrinterManagerDidRemovePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &p) override
    {
        events << "remove " + p->identifier();
    }
    void favoritesPrinterManagerDidUpdatePrinter(KRFavoritesPrinterManager *, const GBPrinter::Ptr &p) override
    {
        events << "update " + p->identifier();
    }
};

// What the tests can leave behind in the defaults. A further key written by the code under test
// belongs here too, or its value would leak from one test into the next.
const QStringList StoredKeys = { KRFavoritesPrinterManager::FavoritesPrinterKey,
    KRFavoritesPrinterManager::LastUsedPrinterKey, KRFavoritesPrinterManager::CurrentPrinterDataKey,
    KRFavoritesServiceBrowser::FavoritePrintServicesKey, KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey };

// The manual scheduler holds back work put off to the end of the turn until a test calls endTurn,
// so the state before and after a write can both be checked.
struct FavoritesTest : ::testing::Test
{
    platform::ScopedManualScheduler scheduler;
    ScopedQueue queue;
    FavoritesTest()
    {
        platform::KeyedUnarchiver::registerClass<StoredCloudService>(QStringLiteral("FavoritesTestCloudService"));
        clear();
    }
    ~FavoritesTest() override { clear(); }
    // Static, so that the test without this fixture can use it too.
    static void clear()
    {
        auto &defaults = platform::UserDefaults::standard();
        for (const QString &key : StoredKeys)
            defaults.removeObjectForKey(key);
        defaults.synchronize();
        // The service browser keeps state for the length of a process; without the reset a later
        // test would not behave like a new launch.
        KRFavoritesServiceBrowser::resetLaunchState();
    }
    // What another process would read from the settings file.
    static QByteArray storedData(const QString &key)
    {
        // A second object on the same path reads the file itself, so values that standard() holds
        // but has not yet written do not show up.
        platform::UserDefaults file(platform::UserDefaults::standard().filePath());
        return file.dataForKey(key);
    }
    // Runs what is already due without moving the time on.
    void endTurn() { scheduler.advance(std::chrono::milliseconds(0)); }
};

} // namespace

TEST_F(FavoritesTest, JobsMakeFavouritesAndTheLastUsedPrinterThatOutliveTheProcess)
{
    GBPrintersManager printers;
    const auto office = printers.registerPrintService(rasterService(QStringLiteral("OFFICE")));
    {
        KRFavoritesPrinterManager favorites(&printers);
        FavoritesPrinterManagerRecorder recorder;
        favorites.addDelegate(&recorder);
        favorites.start();
        printers.setCurrentPrinter(office);

        // The current printer starts a job: it becomes a favourite, written once at the end of the turn.
        office->jobDidStart(nullptr);
        // OFFICE is a favourite by now, so the second start gives an update and no second entry.
        office->jobDidStart(nullptr);
        EXPECT_EQ(recorder.events, (QStringList { "start", "add OFFICE", "update OFFICE" }));
        EXPECT_TRUE(storedData(KRFavoritesPrinterManager::FavoritesPrinterKey).isEmpty());
        endTurn();
        EXPECT_FALSE(storedData(KRFavoritesPrinterManager::FavoritesPrinterKey).isEmpty());

        recorder.events.clear();
        const QString stamp = office->attributesTimestamp();
        FakeJob job(nullptr);
        office->jobDidComplete(&job);
        EXPECT_EQ(recorder.events, QStringList { "update OFFICE" });
        // The changed timestamp shows that the finished job altered the printer's own attributes,
        // besides making it the last used one.
        EXPECT_NE(office->attributesTimestamp(), stamp);
        EXPECT_TRUE(favorites.isLastUsedPrinter(office));
        // The recorder is declared after the manager and so destroyed first; without this the
        // manager would keep a pointer to a dead delegate.
        favorites.removeDelegate(&recorder);
    }

    // The next launch reads archived copies: same identity, no services.
    KRFavoritesPrinterManager favorites(nullptr);
    favorites.start();
    ASSERT_EQ(favorites.printers().size(), 1);
    EXPECT_EQ(favorites.printers().first()->identifier(), "OFFICE");
    // There is no printers manager this time, so nothing live can take the place of the archived
    // copy.
    EXPECT_TRUE(favorites.printers().first()->printServices().isEmpty());
    ASSERT_TRUE(favorites.lastUsedPrinter());
    EXPECT_EQ(favorites.lastUsedPrinter()->identifier(), "OFFICE");
    EXPECT_FALSE(storedData(KRFavoritesPrinterManager::LastUsedPrinterKey).isEmpty());
}

TEST_F(FavoritesTest, AddingTheSameOrAnEqualPrinter)
{
    KRFavoritesPrinterManager favorites(nullptr);
    FavoritesPrinterManagerRecorder recorder;
    favorites.addDelegate(&recorder);
    favorites.start();
    // Both printers have the serial P and so count as equal, but they are separate objects, and
    // only the old one knows a Bonjour name.
    auto oldService = rasterService(QStringLiteral("P"));
    oldService->bonjour = QStringLiteral("Old Bonjour");
    const auto old = printerOf(oldService);
    const auto live = printerOf(rasterService(QStringLiteral("P")));

    favorites.addPrinter(old);
    favorites.addPrinter(old);
    favorites.addPrinter(live);
    // The first call adds, the second finds the same object and only updates, and the third finds
    // an equal but different object, so the old one is removed and the new one added.
    EXPECT_EQ(recorder.events, (QStringList { "start", "add P", "update P", "remove P", "add P" }));
    EXPECT_EQ(favorites.printers(), QList<GBPrinter::Ptr> { live });
    // The newcomer carries what only the old object knew.
    EXPECT_EQ(live->bonjourName(), "Old Bonjour");
    // The replaced object must not be watched any longer, or its jobs would still reach the
    // manager.
    EXPECT_FALSE(old->delegates().contains(&favorites));
    favorites.removeDelegate(&recorder);
}

TEST_F(FavoritesTest, RemovalsAndTheCurrentPrinter)
{
    GBPrintersManager printers;
    const auto a = printers.registerPrintService(rasterService(QStringLiteral("A")));
    const auto b = printers.registerPrintService(rasterService(QStringLiteral("B")));
    KRFavoritesPrinterManager favorites(&printers);
    favorites.start();
    favorites.addPrinter(a);
    favorites.addPrinter(b);

    printers.setCurrentPrinter(a);
    // A printer is watched for two reasons, being a favourite and being current. Removing a takes
    // away only the first.
    favorites.removePrinter(a);
    EXPECT_TRUE(a->delegates().contains(&favorites)) << "the current printer stays watched";
    favorites.addPrinter(a);
    // A favourite that stops being current is still watched for its jobs.
    printers.setCurrentPrinter(b);
    EXPECT_TRUE(a->delegates().contains(&favorites));

    // Unlike removePrinter above, clearing the list ends the watch on the current printer as well,
    // which is b by now.
    favorites.removeAllPrinters();
    EXPECT_TRUE(favorites.printers().isEmpty());
    EXPECT_FALSE(a->delegates().contains(&favorites));
    EXPECT_FALSE(b->delegates().contains(&favorites));
    favorites.stop();
    EXPECT_FALSE(printers.delegates().contains(&favorites));
}

TEST_F(FavoritesTest, OnlyAFailedJobAddsTheCompletedPrinterAgain)
{
    GBPrintersManager printers;
    const auto p = printers.registerPrintService(rasterService(QStringLiteral("P")));
    KRFavoritesPrinterManager favorites(&printers);
    FavoritesPrinterManagerRecorder recorder;
    favorites.addDelegate(&recorder);
    favorites.start();
    // Being current is what lets the manager hear of p's jobs while it is not a favourite.
    printers.setCurrentPrinter(p);
    recorder.events.clear();

    FakeJob done(nullptr);
    p->jobDidComplete(&done);
    // A job that ends well makes p the last used printer but does not put it back into the list.
    EXPECT_TRUE(favorites.printers().isEmpty());
    EXPECT_TRUE(favorites.isLastUsedPrinter(p));

    FailedJob failed(nullptr);
    p->jobDidComplete(&failed);
    EXPECT_EQ(favorites.printers(), QList<GBPrinter::Ptr> { p });
    p->jobDidComplete(&failed);
    // The first update comes before the add, so changes are reported for a printer outside the
    // list too. The single add shows that the second failure finds p already there.
    EXPECT_EQ(recorder.events,
        (QStringList { "update P", "add P", "update P", "update P", "update P", "update P", "update P" }));
    favorites.removeDelegate(&recorder);
}

TEST_F(FavoritesTest, TheListShowsTheLivePrinterInTheArchivedCopysPlace)
{
    {
        KRFavoritesPrinterManager first(nullptr);
        first.start();
        first.addPrinter(printerOf(rasterService(QStringLiteral("P"))));
        // Writes at once; the manual scheduler is never advanced here, so a write left to the end
        // of the turn would not run.
        first.synchronize();
    }
    GBPrintersManager printers;
    KRFavoritesPrinterManager favorites(&printers);
    favorites.start();
    KRFavoritesPrinterManagerPrintersList list(&favorites);
    PrintersListRecorder recorder;
    list.addDelegate(&recorder);
    list.startMonitoring();
    // value(0) gives a null pointer for an empty list, which the assertion then catches, where
    // direct indexing would not be allowed.
    const auto copy = list.objects().value(0);
    ASSERT_TRUE(copy);
    recorder.events.clear();

    const auto live = printers.registerPrintService(rasterService(QStringLiteral("P")));
    // Removal and insertion name the same index, so the live printer keeps the copy's position
    // instead of moving to the end.
    EXPECT_EQ(recorder.events, (QStringList { "remove P@0", "insert P@0" }));
    EXPECT_EQ(list.objects(), QList<GBPrinter::Ptr> { live });
    EXPECT_NE(live, copy);

    recorder.events.clear();
    // The list is given the live object, though the favourite was stored from another one.
    list.removePrinter(live);
    EXPECT_EQ(recorder.events, QStringList { "remove P@0" });
    list.stopMonitoring();
}

TEST_F(FavoritesTest, AnEarlierCurrentPrinterLeavesTheStoreUnlessItIsAFavourite)
{
    for (const bool favourite : { false, true }) {
        // Both passes run inside one fixture, so the second has to begin without what the first
        // one stored.
        clear();
        const auto old = printerOf(std::make_shared<StoredCloudService>(QStringLiteral("OLD")));
        {
            // Puts two services into the store. OLD is the one the current printer will refer to;
            // KEEP has no printer at all and must stay in both passes.
            KRFavoritesServiceBrowser store;
            store.update();
            store.addPrintService(std::make_shared<StoredCloudService>(QStringLiteral("OLD")));
            store.addPrintService(std::make_shared<StoredCloudService>(QStringLiteral("KEEP")));
        }
        // Only in the second pass is OLD also saved as a favourite, which is the one difference
        // between the passes.
        if (favourite) {
            KRFavoritesPrinterManager earlier(nullptr);
            earlier.start();
            earlier.addPrinter(old);
            earlier.synchronize();
        }
        // Writes a single archived printer under the key that migrateCurrentPrinterData reads and
        // then removes.
        platform::UserDefaults::standard().setObject(
            platform::KeyedArchiver::archivedData(*old), KRFavoritesPrinterManager::CurrentPrinterDataKey);

        KRFavoritesPrinterManager::migrateCurrentPrinterData();
        EXPECT_FALSE(platform::UserDefaults::standard()
                         .objectForKey(KRFavoritesPrinterManager::CurrentPrinterDataKey)
                         .isValid());
        // A fresh browser reads the store again, so the check covers what was saved and not what
        // an earlier object still remembers.
        KRFavoritesServiceBrowser store;
        store.update();
        QStringList kept;
        for (const auto &service : store.registeredPrintServices())
            kept << service->identifier();
        // OLD goes when nothing but the former current printer needed it and stays when a
        // favourite does. The stored order is kept.
        EXPECT_EQ(kept, favourite ? QStringList({ "OLD", "KEEP" }) : QStringList({ "KEEP" })) << favourite;
    }
}

TEST_F(FavoritesTest, ADamagedArchiveGivesNoFavourites)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QByteArray("not an archive"), KRFavoritesPrinterManager::FavoritesPrinterKey);
    defaults.setObject(QByteArray("\x01\x02"), KRFavoritesPrinterManager::LastUsedPrinterKey);
    defaults.setObject(QByteArray("junk"), KRFavoritesPrinterManager::CurrentPrinterDataKey);
    KRFavoritesPrinterManager favorites(nullptr);
    // Unreadable data counts as no data: start goes on with an empty list and no last used
    // printer.
    favorites.start();
    EXPECT_TRUE(favorites.printers().isEmpty());
    EXPECT_FALSE(favorites.lastUsedPrinter());
    // The old value is removed even though it could not be read, so a later start does not meet it
    // again.
    EXPECT_FALSE(defaults.objectForKey(KRFavoritesPrinterManager::CurrentPrinterDataKey).isValid());
}

// The whole path of a favourite's services: favourites manager, running printers manager, the
// favourite print services store on the browsing thread, the settings file; then a new launch.
TEST(FavoritesAcrossLaunches, AFavouritesServicesAreStoredAndComeBackAtTheNextLaunch)
{
    // There is no fixture here, so the class has to be registered and the keys cleared by hand.
    // There is no manual scheduler either, which lets delayed work run in real time.
    platform::KeyedUnarchiver::registerClass<StoredCloudService>(QStringLiteral("FavoritesTestCloudService"));
    FavoritesTest::clear();
    testsupport::FakeNetServiceBackend backend;
    ScopedQueue queue;
    // Holds no ownership; it shows later whether the browsing run has really ended.
    std::weak_ptr<KRPrintersManagerBrowsingInfo> run;
    {
        GBPrintersManager printers;
        KRFavoritesPrinterManager favorites(&printers);
        favorites.start();
        printers.start();
        run = printers.browsingInfo();
        // The handler for the favourites store appears some time after start. The printer is added
        // only once it is there, so that its services have somewhere to go.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return GBPrintersManagerFavoritesAdditions::favoritesServiceBrowserHandler(printers) != nullptr; }));
        favorites.addPrinter(printerOf(std::make_shared<StoredCloudService>(QStringLiteral("DESK"))));
        favorites.synchronize();
        // Each try opens the settings file anew, because the services are written from another
        // thread. Both the services and their groups must have arrived; the group entry is keyed
        // by identifier and service type joined with an underscore.
        EXPECT_TRUE(testsupport::waitUntil([] {
            platform::UserDefaults file(platform::UserDefaults::standard().filePath());
            return !file.dataForKey(KRFavoritesServiceBrowser::FavoritePrintServicesKey).isEmpty()
                && file.dictionaryForKey(KRFavoritesServiceBrowser::FavoritesPrintServicesGroupsKey)
                       .value("DESK_GBCPPrintServiceType")
                       .toStringList()
                == QStringList { "Default" };
        }));
        printers.stop();
        favorites.stop();
    }
    // The browsing thread may hold the run a little longer than the managers live. It has to be
    // gone before the launch state is reset, or the old run could still touch the store that the
    // new launch reads.
    EXPECT_TRUE(testsupport::waitUntil([&] { return run.expired(); }));
    testsupport::flushMainQueue();

    // The next launch.
    KRFavoritesServiceBrowser::resetLaunchState();
    KRFavoritesServiceBrowser store;
    store.update();
    ASSERT_EQ(store.registeredPrintServices().size(), 1);
    EXPECT_EQ(store.registeredPrintServices().first()->identifier(), "DESK");
    // The favourites list is stored apart from the services, so it is checked separately and
    // without a printers manager.
    KRFavoritesPrinterManager favorites(nullptr);
    favorites.start();
    EXPECT_EQ(identifiersOf(favorites.printers()), QStringList { "DESK" });
    // No fixture destructor does this here, and DESK would otherwise stay in the settings file.
    FavoritesTest::clear();
}
