/*
 * Checks how a cloud storage runs its requests and where it puts the files it loads. Files go
 * through a queue with one running download; finishing or cancelling that one starts the next. A
 * storage with a change stream first asks for a position, and folders already listed wait for a
 * change load in a list of their own. Requests stay in `pending` until a test completes them, so
 * the queue can be examined in between, and the log shows what reached the back end. Further tests
 * cover the local copies on disk and the registries of storages and account providers.
 */
#include "CloudStorageTestRecorders.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/MPAccount.h"
#include "Spoolcraft/PrintService/core/GBPrintingEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/Scheduler.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using cloudtest::ItemEventsRecorder;
using cloudtest::StorageEventsRecorder;
using scriptedcloud::FakeCloudMetadata;
using scriptedcloud::FakeCloudStorage;

namespace {

// Starts each test with a listed root holding "a", "b", "c" and the folder "f". autoComplete is
// not switched on here, so a request waits until the test answers it.
struct CloudStorageQueueTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;
    StorageEventsRecorder storageEvents;

    void SetUp() override
    {
        storage.addDelegate(&storageEvents);
        cloudtest::listRoot(storage,
            { FakeCloudMetadata::file("a", "a.pdf"), FakeCloudMetadata::file("b", "b.pdf"),
                FakeCloudMetadata::file("c", "c.pdf"), FakeCloudMetadata::folder("f", "folder") });
        // Drops what listing the root has logged and reported, so that the tests can compare whole
        // logs.
        storage.log.clear();
        storageEvents.lines.clear();
    }
    // storageEvents is declared after the storage and so destroyed before it. Without this step
    // the storage would for a moment hold a delegate that is gone.
    void TearDown() override { storage.removeDelegate(&storageEvents); }
};

} // namespace

TEST_F(CloudStorageQueueTest, FilesDownloadInRequestOrderNeverTwoAtOnce)
{
    for (const char *ID : { "a", "b", "c" })
        storage.item(ID)->downloadItem();
    EXPECT_EQ(storage.pending.size(), 1);
    EXPECT_EQ(storage.log, QStringList({ "file a" }));
    // The newest request comes first and the running one last: "a" was asked for first and stands
    // at the end.
    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "c", "b", "a" }));

    // completeNext returns false once nothing is pending. Each answer starts the next file, so the
    // loop runs through the whole queue.
    while (storage.completeNext())
        EXPECT_LE(storage.pending.size(), 1);
    EXPECT_EQ(storage.log, QStringList({ "file a", "file b", "file c" }));
    EXPECT_EQ(storageEvents.lines, QStringList({ "downloaded a", "downloaded b", "downloaded c" }));
    EXPECT_TRUE(storage.scheduledDownloadingItems().isEmpty());
    EXPECT_FALSE(storage.isCurrentlyDownloadedItemInProgress());
    for (const char *ID : { "a", "b", "c" }) {
        EXPECT_TRUE(storage.item(ID)->isDownloaded()) << ID;
        EXPECT_FALSE(storage.item(ID)->isDownloading()) << ID;
    }
}

TEST_F(CloudStorageQueueTest, CancellingTheRunningDownloadStartsTheNextAndWaitingOnesLeave)
{
    storage.item("a")->downloadItem();
    storage.item("b")->downloadItem();
    storage.item("c")->downloadItem();
    storage.item("b")->cancelItemDownloading(); // waiting: just leaves the queue
    // Leaving the queue while waiting does not reach the back end, so the log below has no "cancel
    // b".
    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "c", "a" }));
    storage.item("a")->cancelItemDownloading(); // running: the next starts at once
    // "c" follows "a" directly because "b" has left the queue already.
    EXPECT_EQ(storage.log, QStringList({ "file a", "cancel a", "file c" }));
    EXPECT_FALSE(storage.item("a")->isDownloading());
    EXPECT_FALSE(storage.item("b")->isDownloading());
    storage.completeAll();
    // Neither cancelled item is reported to the storage's delegates, as downloaded or as failed.
    EXPECT_EQ(storageEvents.lines, QStringList({ "downloaded c" }));
}

TEST_F(CloudStorageQueueTest, ALateAnswerForACancelledItemDoesNotEndTheNextDownload)
{
    storage.item("a")->downloadItem();
    storage.item("b")->downloadItem();
    storage.item("a")->cancelItemDownloading();
    ASSERT_EQ(storage.log, QStringList({ "file a", "cancel a", "file b" }));
    // Plays a back end that reports the cancelled "a" as failed when "b" is already running. The
    // answer has to be matched with the running item; otherwise "b" would count as ended and "c"
    // would start beside it.
    storage.onFailDownloadItem(storage.item("a"), platform::makeError(QStringLiteral("FakeCloud"), 499));
    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "b" }));
    // Still true, because the late failure concerned "a" and not the running "b".
    EXPECT_TRUE(storage.isCurrentlyDownloadedItemInProgress());
    storage.item("c")->downloadItem();
    EXPECT_EQ(storage.log, QStringList({ "file a", "cancel a", "file b" })); // c waits for b
    storage.completeAll();
    EXPECT_EQ(storage.log, QStringList({ "file a", "cancel a", "file b", "file c" }));
}

TEST_F(CloudStorageQueueTest, RepeatedRequestsAreDroppedUnlessTheItemHasNoID)
{
    storage.item("a")->downloadItem();
    storage.item("b")->downloadItem();
    storage.item("b")->downloadItem();
    storage.item("a")->downloadItem(); // the running one counts too
    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "b", "a" }));

    // Items without an ID never match: each request queues again.
    const MPCloudStorageItemPtr anonymous = storage.cloudStorageItemForMetadata(FakeCloudMetadata::file({}, "x.pdf"));
    ASSERT_TRUE(anonymous);
    // Puts the item into the tree by hand, since no listing has named it.
    storage.rootItem()->addChild(anonymous);
    anonymous->downloadItem();
    anonymous->downloadItem();
    // "a" and "b" once each, plus the item without an ID twice.
    EXPECT_EQ(storage.scheduledDownloadingItems().size(), 4);
}

TEST_F(CloudStorageQueueTest, UnreachableStorageFailsTheRequestAndLeavesTheQueueAlone)
{
    storage.item("a")->downloadItem();
    // Switched off while "a" is running. That download goes on; the check applies to new requests.
    storage.reachable = false;
    ItemEventsRecorder itemEvents;
    storage.item("b")->addDelegate(&itemEvents);
    storage.item("b")->downloadItem();
    storage.item("b")->removeDelegate(&itemEvents);

    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "a" }));
    EXPECT_EQ(storage.log, QStringList({ "file a" }));
    // The failure is there as soon as downloadItem returns; nothing has to be completed first.
    EXPECT_EQ(itemEvents.lines, QStringList({ "fail b -1" }));
    EXPECT_FALSE(storage.item("b")->isDownloading());
    ASSERT_EQ(storageEvents.errors.size(), 1);
    const platform::ErrorPtr error = storageEvents.errors.first();
    EXPECT_EQ(error->domain(), QStringLiteral("MPCloudStorageErrorDomain"));
    EXPECT_EQ(error->localizedDescription(), platform::localizedString(QStringLiteral("cNoInternetConnection")));
    // Two empty texts would also pass the comparison above, so this makes sure that there is a
    // message.
    EXPECT_FALSE(error->localizedDescription().isEmpty());
}

TEST_F(CloudStorageQueueTest, SignedOutStorageFailsEveryItemWithTheRevokedAccessError)
{
    testsupport::ScopedRecordingAnalytics analytics;
    // Signed out from here on: requests must fail before they reach the queue or the back end,
    // which is why the log stays empty.
    storage.configured = false;
    storage.item("a")->downloadItem();
    storage.item("b")->downloadItem();
    EXPECT_TRUE(storage.log.isEmpty());
    EXPECT_TRUE(storage.scheduledDownloadingItems().isEmpty());
    EXPECT_EQ(storageEvents.lines, QStringList({ "failed a -1", "failed b -1" }));
    for (const platform::ErrorPtr &error : storageEvents.errors) {
        EXPECT_EQ(error->domain(), QStringLiteral("MPCloudStorageErrorDomain"));
        // The mark by which a failure is known not to be worth repeating; it has to be on each of
        // the errors, not just on the first.
        EXPECT_TRUE(error->userInfo().value(MPCloudStorage::UnretryableKey).toBool());
        EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("Fake")));
    }
    // The screen is reported once for each failed item, so two requests give two lines.
    EXPECT_EQ(analytics.lines(),
        QStringList({ "screen /cloud/error-access-revoked", "screen /cloud/error-access-revoked" }));

    // Nothing to wrap: no error and no report.
    analytics->clear();
    EXPECT_EQ(storage.revokedAccessErrorFromError(nullptr), nullptr);
    EXPECT_TRUE(analytics.lines().isEmpty());
}

TEST_F(CloudStorageQueueTest, AFailedStreamPositionTakesTheWaitingItemsOffTheQueue)
{
    // With a change stream and no position yet, the first download has to ask for the position and
    // holds the file back until it is known.
    storage.changesStream = true;
    storage.item("a")->downloadItem();
    storage.item("a")->downloadItem(); // a repeat while waiting for the position
    EXPECT_EQ(storage.log, QStringList({ "position" }));
    // The repeated request is recognised although "a" is still waiting and not yet running.
    EXPECT_EQ(storage.scheduledDownloadingItems().size(), 1);

    storage.streamPositionError = platform::makeError(QStringLiteral("FakeCloud"), 503);
    // Answers the position request with the error. Nothing was asked about "a" itself, yet it
    // fails with the same code, 503, as it could not start.
    storage.completeNext();
    EXPECT_EQ(storageEvents.lines, QStringList({ "failed a 503" }));
    // If "a" stayed in the queue, the next request for it would be dropped as a repeat and the
    // file could not be asked for any more.
    EXPECT_TRUE(storage.scheduledDownloadingItems().isEmpty());
    EXPECT_FALSE(storage.item("a")->isDownloading());

    // Asking again is a new request, not a repeat.
    storage.item("a")->downloadItem();
    storage.completeAll();
    // The position is asked for a second time, as the first attempt gave none, and then the file
    // follows.
    EXPECT_EQ(storage.log, QStringList({ "position", "position", "file a" }));
    EXPECT_EQ(storage.nextStreamPosition(), QStringLiteral("position-2"));
    EXPECT_TRUE(storage.item("a")->isDownloaded());
}

TEST_F(CloudStorageQueueTest, AListedFolderAskedAgainWaitsForTheChangeLoad)
{
    storage.changesStream = true;
    storage.listings.insert("f", FakeCloudMetadata::folder("f", "folder")->withChildren({}));
    storage.item("f")->downloadItem();
    storage.completeAll();
    // The first load of a folder is a full listing, which follows the position.
    EXPECT_EQ(storage.log, QStringList({ "position", "list f" }));
    ASSERT_TRUE(storage.item("f")->isDownloaded());

    ItemEventsRecorder itemEvents;
    storage.item("f")->addDelegate(&itemEvents);
    storage.item("f")->downloadItem();
    storage.item("f")->downloadItem();
    // The folder is listed and the position known, so the storage asks for changes. The second
    // request joins the load already running and adds no line.
    EXPECT_EQ(storage.log, QStringList({ "position", "list f", "changes f" }));
    // Waiting folders are kept apart from the download queue, and the folder asked for twice is in
    // the list once.
    EXPECT_EQ(storage.itemsToUpdate().size(), 1);
    EXPECT_TRUE(storage.scheduledDownloadingItems().isEmpty());
    storage.completeAll();
    // Two requests were served by one change load, so the folder is told once that it is done.
    EXPECT_EQ(itemEvents.lines, QStringList({ "done f" }));
    EXPECT_TRUE(storage.itemsToUpdate().isEmpty());
    EXPECT_FALSE(storage.isLoadingChanges());

    // A failed change load fails the waiting folder.
    storage.changesError = platform::makeError(QStringLiteral("FakeCloud"), 500);
    storage.item("f")->downloadItem();
    storage.completeAll();
    // The folder waits for the change load and takes over its error.
    EXPECT_EQ(itemEvents.lines, QStringList({ "done f", "fail f 500" }));
    storage.item("f")->removeDelegate(&itemEvents);
}

TEST_F(CloudStorageQueueTest, LocalCopiesStayInsideTheStorageFolderWhateverTheNames)
{
    storage.autoComplete = true;
    // Names that cannot simply be used as file names: steps to a parent folder, a slash, a dot, an
    // empty name and two files of one name. In UTF-8 the "long" name takes 150 x 3 + 4 = 454
    // bytes, while the folder "wide" takes 120 x 2 = 240.
    const QList<KRCloudStorageItemMetadataPtr> children = {
        FakeCloudMetadata::file("dots", "../../x"),
        FakeCloudMetadata::file("slash", "a/b"),
        FakeCloudMetadata::file("dot", "."),
        FakeCloudMetadata::file("empty", ""),
        FakeCloudMetadata::file("twin1", "same.pdf"),
        FakeCloudMetadata::file("twin2", "same.pdf"),
        FakeCloudMetadata::folder("up", ".."),
        // Far longer than a file name may be once written in UTF-8.
        FakeCloudMetadata::file("long", QString(150, QChar(0x6587)) + QStringLiteral(".pdf")),
        FakeCloudMetadata::folder("wide", QString(120, QChar(0x00e9))),
    };
    storage.listings.insert("root", FakeCloudMetadata::folder("root", {})->withChildren(children));
    // A file inside a folder called "..", so the folder's name matters for the path as well as the
    // file's own.
    storage.listings.insert("up", FakeCloudMetadata::folder("up", "..")->withChildren({ FakeCloudMetadata::file("deep", "x") }));
    storage.listings.insert("wide",
        FakeCloudMetadata::folder("wide", QString(120, QChar(0x00e9)))
            ->withChildren(
                { FakeCloudMetadata::file("inwide", QString(200, QChar(0x00e9)) + QStringLiteral(".txt")) }));
    // The root comes first, because "up" and "wide" are unknown to the storage until it is listed.
    storage.rootItem()->downloadItem();
    storage.item("up")->downloadItem();
    storage.item("wide")->downloadItem();

    EXPECT_EQ(storage.tempStorageRootPath(),
        GBPrintingEnvironment::environment().temporaryFolderPath() + QStringLiteral("/Fake_TempCloudStorage"));
    QStringList seen;
    for (const char *ID : { "dots", "slash", "dot", "empty", "twin1", "twin2", "deep", "long", "inwide" }) {
        SCOPED_TRACE(ID);
        // The body carries the ID, so if the two files named "same.pdf" shared one local copy, the
        // content check would show it.
        storage.bodies.insert(ID, QByteArray("body of ") + ID);
        const MPCloudStorageItemPtr item = storage.item(ID);
        ASSERT_TRUE(item);
        item->downloadItem();
        const auto file = std::dynamic_pointer_cast<MPCloudStorageFile>(item);
        ASSERT_TRUE(file && file->downloadedFile());
        // The storage folder exists once something was written into it.
        const QString root = QFileInfo(storage.tempStorageRootPath()).canonicalFilePath();
        ASSERT_FALSE(root.isEmpty());
        const QString path = QFileInfo(file->downloadedFile()->path()).canonicalFilePath();
        // The slash at the end keeps a neighbouring folder whose name merely begins the same way
        // from passing.
        EXPECT_TRUE(path.startsWith(root + QLatin1Char('/'))) << qPrintable(path);
        EXPECT_FALSE(seen.contains(path));
        seen << path;
        EXPECT_EQ(testsupport::readFile(path), QByteArray("body of ") + ID);
        // Shortened names fit a file name and keep their extension.
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        // Of the files tried, this picks "long" and "inwide", the two whose names do not fit as
        // they are.
        if (item->name().size() > 100) {
            EXPECT_EQ(QFileInfo(path).suffix(), QFileInfo(item->name()).suffix());
        }
    }
}

// Local copies go into the run's printing folder as it stands: once that was removed (at the run's
// quit), a later download goes into the folder made again, which the run holds, not into one made
// anew under the removed one's name, which a start's clean-up would take for an ended run's.
TEST_F(CloudStorageQueueTest, LocalCopiesFollowThePrintingFolderWhenItIsMadeAgain)
{
    storage.autoComplete = true;
    GBPrintingEnvironment &environment = GBPrintingEnvironment::environment();
    // Taken before the folder is removed, so that the end of the test can tell the old place from
    // the new one.
    const QString first = storage.tempStorageRootPath();
    ASSERT_EQ(QFileInfo(first).path(), environment.temporaryFolderPath());
    environment.removeTemporaryFiles();

    storage.bodies.insert("a", "body of a");
    storage.item("a")->downloadItem();
    const auto file = std::dynamic_pointer_cast<MPCloudStorageFile>(storage.item("a"));
    ASSERT_TRUE(file && file->downloadedFile());
    // Asked for again on purpose: the path may differ from the one before the removal, and the
    // download has to follow the current one.
    const QString folder = environment.temporaryFolderPath();
    EXPECT_TRUE(file->downloadedFile()->path().startsWith(folder + QLatin1Char('/')))
        << file->downloadedFile()->path().toStdString();
    EXPECT_EQ(testsupport::readFile(file->downloadedFile()->path()), "body of a");
    // Nothing may have been written to the old place, as that would have brought the removed
    // folder back.
    EXPECT_FALSE(QFileInfo::exists(first));
}

namespace {

class RegistryZetaStorage : public FakeCloudStorage
{
public:
    RegistryZetaStorage() : FakeCloudStorage(QStringLiteral("Zeta")) { }
    static RegistryZetaStorage *sharedStorage()
    {
        // Made on the first call and not deleted, so the pointer remains valid for the registries
        // whenever they hand it out.
        static auto *shared = new RegistryZetaStorage();
        return shared;
    }
};

class RegistryAlphaStorage : public FakeCloudStorage
{
public:
    // Not configured means signed out, which keeps this storage off the favourites below.
    RegistryAlphaStorage() : FakeCloudStorage(QStringLiteral("alpha")) { configured = false; }
    qint32 providerGroup() const override { return 1; }
    static RegistryAlphaStorage *sharedStorage()
    {
        static auto *shared = new RegistryAlphaStorage();
        return shared;
    }
};

} // namespace

TEST(MPCloudStorageRegistryTest, BackendsAndAccountProviders)
{
    const MPCloudStorageClass *zeta = MPCloudStorageClassOf<RegistryZetaStorage>::instance();
    const MPCloudStorageClass *alpha = MPCloudStorageClassOf<RegistryAlphaStorage>::instance();
    MPCloudStorage::registerCloudStorageClass(zeta);
    MPCloudStorage::registerCloudStorageClass(alpha);
    // A null class must be ignored; the empty list at the end of the test shows that it left no
    // entry.
    MPCloudStorage::registerCloudStorageClass(nullptr);
    // Passes a function instead of the storage, so the provider can be fetched when it is needed.
    // It has to show up in the list like the one registered directly.
    MPAccountProvidersRegistry::registerAccountProviderLater([] { return RegistryZetaStorage::sharedStorage(); });
    MPAccountProvidersRegistry::registerAccountProvider(RegistryAlphaStorage::sharedStorage());
    // The second registration of the same provider must not add an entry: the list below has two
    // providers, not three.
    MPAccountProvidersRegistry::registerAccountProvider(RegistryAlphaStorage::sharedStorage());

    EXPECT_EQ(MPCloudStorage::cloudStorageWithName("Zeta"), RegistryZetaStorage::sharedStorage());
    EXPECT_EQ(MPCloudStorage::cloudStorageWithName("alpha"), RegistryAlphaStorage::sharedStorage());
    EXPECT_EQ(MPCloudStorage::cloudStorageWithName("Nothing"), nullptr);
    // Only signed-in storages are favourites.
    EXPECT_EQ(MPCloudStorage::favouriteCloudStorages(), QList<MPCloudStorage *>({ RegistryZetaStorage::sharedStorage() }));
    // Group first (backends are group 1), then by name.
    const QList<MPAccountProvider *> providers = MPAccountProvidersRegistry::registeredAccountProviders();
    ASSERT_EQ(providers.size(), 2);
    // By character code "Z" (90) comes before "a" (97), so within one group this order requires a
    // comparison that ignores case.
    EXPECT_EQ(providers.at(0)->providerName(), QStringLiteral("alpha"));
    EXPECT_EQ(providers.at(1)->providerName(), QStringLiteral("Zeta"));
    EXPECT_EQ(providers.at(1)->providerType(), 7u);

    const std::shared_ptr<MPAccount> account = RegistryZetaStorage::sharedStorage()->account();
    account->setAccountIdentifier("user@example.org");
    // The provider's name is part of the account's UUID, so the same identifier at two providers
    // gives two different values.
    EXPECT_EQ(account->accountUUID(), QStringLiteral("Zeta/user@example.org"));
    EXPECT_EQ(account->accountProvider(), RegistryZetaStorage::sharedStorage());

    // The registries belong to the whole process, so what is added here has to be taken out again
    // or other tests would see it. One call is enough for the provider that was registered twice.
    MPAccountProvidersRegistry::unregisterAccountProvider(RegistryZetaStorage::sharedStorage());
    MPAccountProvidersRegistry::unregisterAccountProvider(RegistryAlphaStorage::sharedStorage());
    MPCloudStorage::unregisterCloudStorageClass(zeta);
    MPCloudStorage::unregisterCloudStorageClass(alpha);
    EXPECT_TRUE(MPCloudStorage::registeredCloudStorageClasses().isEmpty());
    EXPECT_TRUE(MPAccountProvidersRegistry::registeredAccountProviders().isEmpty());
}

TEST_F(CloudStorageQueueTest, DownloadingAFileAgainKeepsTheNewCopy)
{
    storage.autoComplete = true;
    const auto file = std::dynamic_pointer_cast<MPCloudStorageFile>(storage.item("a"));
    ASSERT_TRUE(file);
    storage.bodies.insert("a", "first");
    file->downloadItem();
    ASSERT_TRUE(file->downloadedFile());
    // A second holder of the first copy, which keeps its file on disk while the item moves on to
    // the new one.
    KRFilePtr first = file->downloadedFile();

    // The old copy, still held elsewhere, goes away later; the new one must not go with it.
    storage.bodies.insert("a", "second");
    file->downloadItem();
    ASSERT_TRUE(file->downloadedFile());
    // The new copy needs a path of its own. Were it written over the old one, letting go of the
    // old copy would delete the new content.
    EXPECT_NE(file->downloadedFile()->path(), first->path());
    EXPECT_EQ(testsupport::readFile(first->path()), QByteArray("first"));
    const QString newPath = file->downloadedFile()->path();
    EXPECT_EQ(QFileInfo(newPath).suffix(), QStringLiteral("pdf"));
    const QString oldPath = first->path();
    // Lets go of the old copy, whose file is then deleted.
    first.reset();
    // The deletion runs on the global queue, so the test waits for that queue before it looks at
    // the disk.
    platform::Dispatch::waitForGlobalQueue();
    EXPECT_FALSE(QFileInfo::exists(oldPath));
    EXPECT_EQ(testsupport::readFile(newPath), QByteArray("second"));
}
