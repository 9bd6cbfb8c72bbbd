/*
 * Runs cloud change events, the background folder walk and the item enumerator against a scripted
 * storage with a manually driven clock. Events go in together with the folders being refreshed,
 * which form the scope. Each is then applied to the tree, kept as unprocessed or dropped, and the
 * tests read the outcome from the child IDs and the kept events. The walk tests leave requests
 * pending and answer them by hand, so the storage's log shows the order in which folders were
 * asked for. Fixtures list the root first, because the items below it can only be looked up
 * afterwards.
 */
#include "CloudStorageTestRecorders.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudEventsManager.h"
#include "Sources/Controllers/ContentSources/Cloud/KRCloudStorageBackgroundMetadataLoader.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageItemEnumerator.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using scriptedcloud::FakeCloudMetadata;
using scriptedcloud::FakeCloudStorage;

namespace {

// Takes the type first, while the event's constructor takes the metadata first. The ID matters for
// an event without metadata, such as a deletion that passes nullptr and "b1".
KRCloudEventPtr cloudEventOf(quint32 type, const KRCloudStorageItemMetadataPtr &metadata, const QString &ID = {})
{
    return std::make_shared<KRCloudEvent>(metadata, type, ID);
}

// An unknown ID and an item without a container both give an empty list, so an empty result does
// not prove that the folder was ever listed.
QStringList childIDsOfCloudFolder(FakeCloudStorage &storage, const QString &ID)
{
    const MPCloudStorageItemPtr item = storage.item(ID);
    return item && item->container() ? cloudtest::idsOf(item->container()->children()) : QStringList();
}

// root: A (listed: a1), B (listed: b1), C (never listed).
struct CloudEventsScopeTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;

    void SetUp() override
    {
        // No test of this fixture completes requests itself, so the listings have to be answered
        // on their own.
        storage.autoComplete = true;
        storage.listings.insert("A", FakeCloudMetadata::folder("A", "A", "root")->withChildren({ FakeCloudMetadata::file("a1", "a1.pdf", "A") }));
        storage.listings.insert("B", FakeCloudMetadata::folder("B", "B", "root")->withChildren({ FakeCloudMetadata::file("b1", "b1.pdf", "B") }));
        cloudtest::listRoot(storage,
            { FakeCloudMetadata::folder("A", "A", "root"), FakeCloudMetadata::folder("B", "B", "root"),
                FakeCloudMetadata::folder("C", "C", "root") });
        // Possible only after the root's listing has put A and B in the tree. C is left out on
        // purpose: it is known, but its children are not.
        storage.item("A")->downloadItem();
        storage.item("B")->downloadItem();
        storage.log.clear();
    }
    MPCloudStorageFolderPtr folder(const QString &ID)
    {
        // The cast is unchecked, so the ID has to name a folder.
        return std::static_pointer_cast<MPCloudStorageFolder>(storage.item(ID));
    }
    KRCloudEventsManager &events() { return *storage.eventsManager(); }
};

} // namespace

TEST_F(CloudEventsScopeTest, ChangedEventsResolveFromTheTree)
{
    using E = KRCloudEvent;
    // Unknown ID, listed parent in scope: created.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeChanged, FakeCloudMetadata::file("a2", "a2.pdf", "A")) }, { folder("A") });
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a1", "a2" }));
    // Naming the current parent: updated in place.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeChanged, FakeCloudMetadata::file("a1", "z1.pdf", "A")) }, { folder("A") });
    EXPECT_EQ(storage.item("a1")->name(), QStringLiteral("z1.pdf"));
    // By name z1.pdf comes after a2.pdf, so a1 is now second although its ID is unchanged.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a2", "a1" }));
    // Naming no parent: updated where it is.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeChanged, FakeCloudMetadata::file("a1", "y1.pdf")) }, { folder("A") });
    EXPECT_EQ(storage.item("a1")->name(), QStringLiteral("y1.pdf"));
    // Naming another parent: moved.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeChanged, FakeCloudMetadata::file("a1", "y1.pdf", "B")) }, { folder("root") });
    // With the root as scope both ends of the move are covered, so a1 leaves A and enters B in one
    // call and no deletion is left waiting.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a2" }));
    EXPECT_EQ(childIDsOfCloudFolder(storage, "B"), QStringList({ "b1", "a1" }));
    // A deletion that names only the ID finds its folder through the item's parent.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeDeleted, nullptr, "b1") }, { folder("B") });
    EXPECT_EQ(childIDsOfCloudFolder(storage, "B"), QStringList({ "a1" }));
    // Checked once at the end, this shows that none of the five calls left an event behind.
    EXPECT_TRUE(events().unprocessedEvents().isEmpty());
}

TEST_F(CloudEventsScopeTest, EventsOutsideTheScopeWaitForAChangeLoadThatCoversThem)
{
    using E = KRCloudEvent;
    events().processCloudEvents(
        {
            cloudEventOf(E::KRCloudEventTypeCreated, FakeCloudMetadata::file("b2", "b2.pdf", "B")), // listed, outside: kept
            cloudEventOf(E::KRCloudEventTypeCreated, FakeCloudMetadata::file("c1", "c1.pdf", "C")), // never listed: dropped
            cloudEventOf(E::KRCloudEventTypeCreated, FakeCloudMetadata::file("x", "x.pdf", "nowhere")), // unknown: dropped
            cloudEventOf(E::KRCloudEventTypeCreated, FakeCloudMetadata::file("a2", "a2.pdf", "A")), // in scope
        },
        { folder("A") });
    // The event in scope is the last of the batch, so this also shows that kept and dropped events
    // before it do not stop the processing.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a1", "a2" }));
    EXPECT_EQ(childIDsOfCloudFolder(storage, "B"), QStringList({ "b1" }));
    EXPECT_TRUE(childIDsOfCloudFolder(storage, "C").isEmpty());
    ASSERT_EQ(events().unprocessedEvents().size(), 1);

    // Several waiting folders: the scope is the one nearest the root, here B's parent.
    events().processCloudEvents({}, { folder("A"), folder("root") });
    // The call passed no new event. b2 comes from the one kept above, which leaves the waiting
    // list once it has been applied.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "B"), QStringList({ "b1", "b2" }));
    EXPECT_TRUE(events().unprocessedEvents().isEmpty());

    // A is listed but lies outside the scope B, so a3 has to wait. cleanUp() then discards it
    // without any refresh of A.
    events().processCloudEvents({ cloudEventOf(E::KRCloudEventTypeCreated, FakeCloudMetadata::file("a3", "a3.pdf", "A")) }, { folder("B") });
    EXPECT_EQ(events().unprocessedEvents().size(), 1);
    events().cleanUp();
    EXPECT_TRUE(events().unprocessedEvents().isEmpty());
}

TEST_F(CloudEventsScopeTest, AMoveIntoTheScopeKeepsADeletionForTheOldFolder)
{
    events().processCloudEvents(
        { cloudEventOf(KRCloudEvent::KRCloudEventTypeMoved, FakeCloudMetadata::file("b1", "b1.pdf", "A")) }, { folder("A") });
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a1", "b1" }));
    // B is out of scope and stays untouched, so b1 appears in both folders until B is refreshed.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "B"), QStringList({ "b1" }));
    // Fatal on failure, because first() below needs a list that is not empty.
    ASSERT_EQ(events().unprocessedEvents().size(), 1);
    // What waits is not the move itself but a deletion derived from it, since the half of the move
    // that concerns A is already done.
    EXPECT_EQ(events().unprocessedEvents().first()->eventType(), quint32(KRCloudEvent::KRCloudEventTypeDeleted));

    // The refresh of the old folder applies it.
    events().processCloudEvents({}, { folder("B") });
    EXPECT_TRUE(childIDsOfCloudFolder(storage, "B").isEmpty());
    // Both entries carry the ID b1, yet the late deletion may take away only the one in B.
    // Removing by ID across the whole tree would lose the moved file.
    EXPECT_EQ(childIDsOfCloudFolder(storage, "A"), QStringList({ "a1", "b1" }));
    EXPECT_TRUE(events().unprocessedEvents().isEmpty());
}

TEST_F(CloudEventsScopeTest, TreeQueries)
{
    EXPECT_EQ(events().itemWithID("root"), storage.rootItem());
    EXPECT_EQ(events().itemWithID("a1"), storage.item("a1"));
    EXPECT_EQ(events().itemWithID("none"), nullptr);
    // Depth counts the steps down from the root: root to A to a1 gives 2.
    EXPECT_EQ(events().depthLevelOfItem(storage.item("a1")), 2);
    EXPECT_TRUE(events().doesItemContainAsDescendant(storage.rootItem(), storage.item("a1")));
    EXPECT_FALSE(events().doesItemContainAsDescendant(storage.item("B"), storage.item("a1")));
    EXPECT_FALSE(events().doesItemContainAsDescendant(storage.item("B"), nullptr));
    // Whatever the name suggests, the expected result is the item nearest the root, not the
    // deepest one.
    EXPECT_EQ(events().farthestDescendantOfItems({ folder("A"), folder("root"), folder("B") }), storage.rootItem());
}

namespace {

// root: A (A1), B (B1); the walk lists them in the background.
struct CloudBackgroundWalkTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;

    void SetUp() override
    {
        // autoComplete stays off here, so each request the walk makes waits until a test completes
        // it.
        storage.backgroundMetadata = true;
        storage.listings.insert("root",
            FakeCloudMetadata::folder("root", {})->withChildren(
                { FakeCloudMetadata::folder("A", "A"), FakeCloudMetadata::folder("B", "B"), FakeCloudMetadata::file("f", "f.pdf") }));
        storage.listings.insert("A", FakeCloudMetadata::folder("A", "A")->withChildren({ FakeCloudMetadata::folder("A1", "A1") }));
        storage.listings.insert("B", FakeCloudMetadata::folder("B", "B")->withChildren({ FakeCloudMetadata::folder("B1", "B1") }));
        // A1 and B1 are listed as empty. The walk still asks for them, but finds nothing below and
        // turns back.
        storage.listings.insert("A1", FakeCloudMetadata::folder("A1", "A1")->withChildren({}));
        storage.listings.insert("B1", FakeCloudMetadata::folder("B1", "B1")->withChildren({}));
    }
};

} // namespace

TEST_F(CloudBackgroundWalkTest, WalksDepthFirstOneFolderAtATime)
{
    storage.rootItem()->downloadItem();
    // The check runs after each completion, so a walk that asked for A and B together would fail
    // at once. The loop ends when nothing is left to complete.
    while (storage.completeNext())
        EXPECT_LE(storage.pending.size(), 1);
    // A1 comes before B because the walk finishes everything below A before it goes on to A's
    // sibling.
    EXPECT_EQ(storage.log, QStringList({ "list root", "list A", "list A1", "list B", "list B1" }));
}

TEST_F(CloudBackgroundWalkTest, AFolderTheUserOpensStartsANewWalkAndTheOldOneStops)
{
    storage.rootItem()->downloadItem();
    storage.completeNext(); // root: the walk queues A
    EXPECT_EQ(storage.log, QStringList({ "list root", "list A" }));
    storage.item("B")->downloadItem(); // the user opens B while A lists
    storage.completeAll();
    // A1 becomes known only when A's answer arrives, and by then B has been requested, so A1 falls
    // behind B. B1 follows from B's answer in the same way.
    EXPECT_EQ(storage.log, QStringList({ "list root", "list A", "list B", "list A1", "list B1" }));
    // A1 was listed for the old walk, which then stopped; the new walk found nothing more.
    EXPECT_TRUE(storage.pending.isEmpty());
}

TEST_F(CloudBackgroundWalkTest, AFailedFolderIsSkippedUntilAnAncestorListsAgain)
{
    storage.failures.insert("A", platform::makeError(QStringLiteral("FakeCloud"), 500));
    storage.rootItem()->downloadItem();
    storage.completeAll();
    // A1 is missing because A's failed listing never revealed it. The walk still goes on to B.
    EXPECT_EQ(storage.log, QStringList({ "list root", "list A", "list B", "list B1" }));
    EXPECT_TRUE(storage.item("A")->propertyForKey(KRCloudStorageBackgroundMetadataLoader::DownloadItemErrorKey).isValid());

    storage.failures.clear();
    storage.log.clear();
    storage.rootItem()->downloadItem();
    storage.completeAll();
    // The log was cleared, so this is the second walk alone. It retries A and goes on to A1, but
    // does not ask again for B and B1, which were listed the first time.
    EXPECT_EQ(storage.log, QStringList({ "list root", "list A", "list A1" }));
    EXPECT_FALSE(storage.item("A")->propertyForKey(KRCloudStorageBackgroundMetadataLoader::DownloadItemErrorKey).isValid());
}

TEST(KRStorageItemEnumeratorTest, PreOrderOverVisibleItemsAndSingleUse)
{
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;
    storage.autoComplete = true;
    storage.listings.insert("d", FakeCloudMetadata::folder("d", "d")->withChildren({ FakeCloudMetadata::file("d1", "d1.pdf") }));
    cloudtest::listRoot(storage,
        { FakeCloudMetadata::folder("d", "d"), FakeCloudMetadata::file("f", "f.pdf"), FakeCloudMetadata::file("h", ".h") });
    storage.item("d")->downloadItem();

    auto all = storage.rootItem()->enumerator();
    // Item h, whose name starts with a dot, is left out. Taking the whole list does not use up the
    // enumerator, as the next call still returns the root.
    EXPECT_EQ(cloudtest::idsOf(all->enumerationList()), QStringList({ "root", "d", "d1", "f" }));
    EXPECT_EQ(all->nextItem(), storage.rootItem());
    QStringList visited;
    all->enumerateObjectsUsingBlock([&](const MPCloudStorageItemPtr &item, qsizetype index, bool *stop) {
        // The index counts from the start of the enumeration. nextItem() took the root at 0, so
        // the block begins with d at 1.
        visited << QStringLiteral("%1@%2").arg(item->ID()).arg(index);
        *stop = item->ID() == QLatin1String("d1");
    });
    EXPECT_EQ(visited, QStringList({ "d@1", "d1@2" }));
    // Stopping at d1 keeps the position, so the next item is f rather than a fresh start.
    EXPECT_EQ(all->nextItem(), storage.item("f"));
    EXPECT_EQ(all->nextItem(), nullptr);
    EXPECT_EQ(all->nextItem(), nullptr);
    all->enumerateObjectsUsingBlock([&](const MPCloudStorageItemPtr &, qsizetype, bool *) { visited << "more"; });
    // A used-up enumerator does not call the block again, so the count stays at the two visits
    // above.
    EXPECT_EQ(visited.size(), 2);

    // A file has nothing below it, so its enumerator yields the file itself and then ends.
    auto single = storage.item("f")->enumerator();
    EXPECT_EQ(single->nextItem(), storage.item("f"));
    EXPECT_EQ(single->nextItem(), nullptr);
    EXPECT_EQ(KRStorageItemEnumerator::create(nullptr), nullptr);
}
