/*
 * Checks how a folder of cloud items takes in listings and change events: which children it keeps,
 * adds, drops and hides, in what order, and what it tells its delegates. The scripted storage
 * turns metadata into items, and with autoComplete on it answers a request before downloadItem
 * returns. Update announcements come later, when the manual clock is advanced, so the tests
 * advance it before they count them. Item pointers taken before a second listing show whether a
 * child stayed the same object or was let go.
 */
#include "CloudStorageTestRecorders.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudEvent.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using cloudtest::ItemEventsRecorder;
using scriptedcloud::FakeCloudMetadata;
using scriptedcloud::FakeCloudStorage;

namespace {

QStringList namesOfCloudChildren(const QList<MPCloudStorageItemPtr> &items)
{
    QStringList names;
    for (const MPCloudStorageItemPtr &item : items)
        names << item->name();
    return names;
}

struct CloudStorageTreeTest : ::testing::Test
{
    // Declared ahead of the storage, so the manual scheduler is in place before the storage is
    // built and is still there while the storage is destroyed.
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;

    // Tests that look at the state between a request and its answer turn this off again.
    void SetUp() override { storage.autoComplete = true; }
};

} // namespace

TEST_F(CloudStorageTreeTest, ListingsMergeSortAndHide)
{
    // The entries are deliberately out of order, so the order checked below must come from the
    // folder's own sorting.
    cloudtest::listRoot(storage,
        { FakeCloudMetadata::file("alpha", "alpha.pdf"), FakeCloudMetadata::folder("zeta", "zeta"),
            FakeCloudMetadata::file("hidden", ".hidden"), FakeCloudMetadata::folder("beta", "Beta"),
            FakeCloudMetadata::file("gone", "gone.pdf") });
    const MPCloudStorageFolderPtr root = storage.rootItem();
    EXPECT_TRUE(root->isDownloaded());
    // Folders first, then by name; a full stop hides an item without dropping it.
    EXPECT_EQ(namesOfCloudChildren(root->children()), QStringList({ "Beta", "zeta", ".hidden", "alpha.pdf", "gone.pdf" }));
    EXPECT_EQ(namesOfCloudChildren(root->visibleChildren()), QStringList({ "Beta", "zeta", "alpha.pdf", "gone.pdf" }));
    // Counts "alpha.pdf" and "gone.pdf". The hidden file and the two folders are left out.
    EXPECT_EQ(root->numberOfChildDocuments(), 2);
    // New children are not listed by the parent's listing.
    EXPECT_FALSE(storage.item("zeta")->isDownloaded());
    EXPECT_EQ(storage.log, QStringList({ "list root" }));

    // A listing that omits a child removes it and cleans it; the others stay the same objects.
    const MPCloudStorageItemPtr alpha = storage.item("alpha");
    // This pointer keeps the item alive after the folder drops it, so that its parent can still be
    // asked for below.
    const MPCloudStorageItemPtr gone = storage.item("gone");
    storage.listings.insert("root",
        FakeCloudMetadata::folder("root", {})->withChildren({ FakeCloudMetadata::file("alpha", "alpha.pdf"),
            FakeCloudMetadata::folder("zeta", "zeta"), FakeCloudMetadata::folder("beta", "Beta") }));
    // Asking for a folder that is already listed loads it again. The answer is merged into the
    // children instead of replacing them all.
    root->downloadItem();
    EXPECT_EQ(storage.item("alpha"), alpha);
    EXPECT_EQ(storage.item("gone"), nullptr);
    EXPECT_EQ(gone->parent(), nullptr);
    EXPECT_EQ(namesOfCloudChildren(root->visibleChildren()), QStringList({ "Beta", "zeta", "alpha.pdf" }));
    EXPECT_EQ(alpha->parent(), root.get());
}

TEST_F(CloudStorageTreeTest, LookupsByNamePathAndID)
{
    cloudtest::listRoot(storage, { FakeCloudMetadata::folder("docs", "Docs") });
    storage.listings.insert("docs",
        FakeCloudMetadata::folder("docs", "Docs")->withChildren({ FakeCloudMetadata::file("a", "a.pdf") }));
    // Listing the root makes "docs" known but not its content, so the folder needs a load of its
    // own before "a" can be found.
    storage.item("docs")->downloadItem();
    const MPCloudStorageFolderPtr root = storage.rootItem();

    // An empty name matches no child, whereas an empty path, two lines on, means the folder
    // itself.
    EXPECT_EQ(root->childWithName(""), nullptr);
    EXPECT_EQ(root->childWithPath("Docs/a.pdf"), storage.item("a"));
    EXPECT_EQ(root->childWithPath(""), root);
    // A path whose first part is unknown gives null, even though the storage has an "a.pdf"
    // elsewhere.
    EXPECT_EQ(root->childWithPath("Nope/a.pdf"), nullptr);
    EXPECT_EQ(root->childWithAbsolutePath("/Docs/a.pdf"), storage.item("a"));
    EXPECT_EQ(root->childWithAbsolutePath("/"), root);
    EXPECT_EQ(storage.item("docs")->container()->childWithAbsolutePath("/Docs"), storage.item("docs"));
    // Without the second argument just the direct children are searched. "a" lies inside "docs",
    // so it takes the deep search to find it.
    EXPECT_EQ(root->childWithID("a"), nullptr);
    EXPECT_EQ(root->childWithID("a", true), storage.item("a"));
    EXPECT_EQ(root->childWithID(QString(), true), nullptr);
    // URLs and paths are built from the names, not the IDs: "Docs/a.pdf", where the IDs are "docs"
    // and "a".
    EXPECT_EQ(storage.item("a")->URL(), QUrl("file:///Docs/a.pdf"));
    EXPECT_EQ(storage.item("a")->URLPartRalativeToStorageRoot(), QStringLiteral("Docs/a.pdf"));
    EXPECT_EQ(storage.item("a")->URLPartRalativeToParent(), QStringLiteral("a.pdf"));
}

TEST_F(CloudStorageTreeTest, MetadataOfAnotherItemIsRefused)
{
    cloudtest::listRoot(storage, { FakeCloudMetadata::file("a", "a.pdf") });
    const MPCloudStorageItemPtr item = storage.item("a");
    platform::ErrorPtr error;
    // The IDs differ, so the update is refused and the error is filled in. The error argument may
    // also be left out, as the null metadata below shows.
    EXPECT_FALSE(item->updateWithMetadata(FakeCloudMetadata::file("b", "b.pdf"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(error->code(), 0);
    EXPECT_FALSE(item->updateWithMetadata(nullptr));
    // A new name under the same ID is an ordinary rename. Metadata without an ID is accepted too,
    // since there is nothing in it that contradicts the item.
    EXPECT_TRUE(item->updateWithMetadata(FakeCloudMetadata::file("a", "renamed.pdf")));
    EXPECT_TRUE(item->updateWithMetadata(FakeCloudMetadata::file({}, "no-id.pdf")));

    // Accepted updates announce themselves on the next pass of the run loop; a new item does not.
    ItemEventsRecorder events;
    item->addDelegate(&events);
    item->updateWithMetadata(FakeCloudMetadata::file("a", "again.pdf"));
    EXPECT_TRUE(events.lines.isEmpty());
    clock.advance(std::chrono::milliseconds(0));
    // Three lines for one update made since the delegate was added: "renamed.pdf" and "no-id.pdf"
    // were accepted earlier but not yet announced. An announcement goes to the delegates present
    // when it is delivered, not when the update was made.
    EXPECT_EQ(events.lines, QStringList({ "update a", "update a", "update a" }));
    // The recorder is a local object, so it is taken off before it goes out of scope.
    item->removeDelegate(&events);
}

TEST_F(CloudStorageTreeTest, ChangeEventAddingASubfolderListsItAtOnce)
{
    storage.changesStream = true;
    cloudtest::listRoot(storage, { FakeCloudMetadata::file("a", "a.pdf") });
    storage.listings.insert("new", FakeCloudMetadata::folder("new", "New")->withChildren({ FakeCloudMetadata::file("n1", "n1.pdf") }));
    // The event names "root" as the parent of the new folder, which tells where in the tree it
    // belongs.
    storage.pendingEvents = { std::make_shared<KRCloudEvent>(
        FakeCloudMetadata::folder("new", "New", "root"), KRCloudEvent::KRCloudEventTypeCreated) };
    storage.log.clear();
    storage.rootItem()->downloadItem(); // listed already: a change load
    // The root is brought up to date by its changes, not by a second full listing. The folder that
    // came with them is listed in the same go, without a request from the test; otherwise "n1"
    // would be unknown.
    EXPECT_EQ(storage.log, QStringList({ "changes root", "list new" }));
    ASSERT_TRUE(storage.item("new"));
    EXPECT_TRUE(storage.item("new")->isDownloaded());
    EXPECT_TRUE(storage.item("n1"));
}

TEST_F(CloudStorageTreeTest, CleaningTheRootEmptiesTheTreeAndTheChangeState)
{
    storage.changesStream = true;
    cloudtest::listRoot(storage, { FakeCloudMetadata::file("a", "a.pdf") });
    // With a change stream, listing the root also leaves a position from which later changes are
    // read.
    EXPECT_FALSE(storage.nextStreamPosition().isNull());
    const MPCloudStorageItemPtr a = storage.item("a");
    storage.rootItem()->cleanUp();
    EXPECT_TRUE(storage.rootItem()->children().isEmpty());
    EXPECT_FALSE(storage.rootItem()->isDownloaded());
    EXPECT_EQ(a->parent(), nullptr);
    // The position belongs to the tree that was just emptied, so it goes too. Changes counted from
    // it would refer to items the folder no longer holds.
    EXPECT_TRUE(storage.nextStreamPosition().isNull());
}

TEST_F(CloudStorageTreeTest, FolderWithFlaggedSubfoldersRefreshesThemBeforeCompleting)
{
    cloudtest::listRoot(storage, { FakeCloudMetadata::folder("s", "Sub") });
    storage.listings.insert("s", FakeCloudMetadata::folder("s", "Sub")->withChildren({}));
    // Lists the subfolder once, so that the later "list s" can be put down to its flag and not to
    // a first load.
    storage.item("s")->downloadItem();
    storage.autoComplete = false;
    storage.log.clear();

    ItemEventsRecorder rootEvents;
    // Added to the root alone, so the subfolder's own events do not show up in the lines.
    storage.rootItem()->addDelegate(&rootEvents);
    storage.item("s")->setNeedsUpdate(true);
    storage.rootItem()->downloadItem();
    // The root's answer is in, but "done root" is held back until the flagged subfolder has been
    // listed as well.
    storage.completeNext(); // root listed: the flagged subfolder goes first
    EXPECT_EQ(storage.log, QStringList({ "list root", "list s" }));
    EXPECT_TRUE(rootEvents.lines.isEmpty());
    storage.completeNext();
    EXPECT_EQ(rootEvents.lines, QStringList({ "done root" }));
    // A successful refresh clears the flag; it has to be set again for the failing round.
    EXPECT_FALSE(storage.item("s")->needsUpdate());

    // A flagged subfolder that fails fails its parent.
    storage.item("s")->setNeedsUpdate(true);
    storage.failures.insert("s", platform::makeError(QStringLiteral("FakeCloud"), 500));
    storage.rootItem()->downloadItem();
    storage.completeAll();
    // The root's own listing succeeded. The 500 comes from the subfolder and is passed on as the
    // parent's failure.
    EXPECT_EQ(rootEvents.lines, QStringList({ "done root", "fail root 500" }));
    storage.rootItem()->removeDelegate(&rootEvents);
}

namespace {

// Leaving out the last field makes a file, which keeps the tables below short.
struct ListingEntry
{
    const char *ID;
    const char *name;
    bool folder = false;
};

// Makes new metadata objects on each call and keeps order and repeated IDs as they stand, because
// the merge is tested with both.
QList<KRCloudStorageItemMetadataPtr> listingOf(const QList<ListingEntry> &entries)
{
    QList<KRCloudStorageItemMetadataPtr> list;
    for (const ListingEntry &entry : entries) {
        if (entry.folder)
            list << FakeCloudMetadata::folder(entry.ID, entry.name);
        else
            list << FakeCloudMetadata::file(entry.ID, entry.name);
    }
    return list;
}

// The ID is part of the text because some cases have several children of the same name.
QStringList cloudChildrenAsText(const QList<MPCloudStorageItemPtr> &items)
{
    QStringList text;
    for (const MPCloudStorageItemPtr &item : items)
        text << item->ID() + QLatin1Char(':') + item->name();
    return text;
}

// Two listings of one folder and what must be left after the second. An empty `first` means the
// folder has not been listed at all before.
struct ListingMergeCase
{
    const char *what;
    QList<ListingEntry> first;
    QList<ListingEntry> second;
    // "ID:name", in the folder's order after the second listing.
    QStringList children;
    // Children of the first listing still there as the same objects, with their update count.
    QMap<QString, int> kept;
    // Children of the first listing cleaned and let go.
    QStringList dropped;
};

} // namespace

TEST_F(CloudStorageTreeTest, ListingMergeKeepsUpdatesAddsAndDrops)
{
    // A repeated ID is handled in two ways. For a new child the first entry counts: "a" stays
    // "one.pdf" and so sorts behind "b.pdf". For a child already there each entry is an update and
    // the last one holds: "first.pdf", then "last.pdf", count 2. In the equal-names case "x" is
    // listed last but comes first, as it was kept; "z" and "y" follow in listing order.
    const QList<ListingMergeCase> cases = {
        { "a new listing keeps the first of two entries with one ID",
            {}, { { "a", "one.pdf" }, { "b", "b.pdf" }, { "a", "two.pdf" } },
            { "b:b.pdf", "a:one.pdf" }, {}, {} },
        { "a refresh updates the named, adds the new once and drops the rest",
            { { "a", "a.pdf" }, { "b", "b.pdf" }, { "c", "c.pdf" }, { "d", "D", true } },
            { { "b", "b2.pdf" }, { "e", "e.pdf" }, { "a", "a.pdf" }, { "e", "e-again.pdf" }, { "d", "D", true } },
            { "d:D", "a:a.pdf", "b:b2.pdf", "e:e.pdf" }, { { "a", 1 }, { "b", 1 }, { "d", 1 } }, { "c" } },
        { "an entry named twice that is already a child updates it twice, the last one holds",
            { { "a", "a.pdf" } }, { { "a", "first.pdf" }, { "a", "last.pdf" } },
            { "a:last.pdf" }, { { "a", 2 } }, {} },
        { "on equal names the kept children come before the added ones, those in listing order",
            { { "x", "same.pdf" } }, { { "z", "same.pdf" }, { "y", "same.pdf" }, { "x", "same.pdf" } },
            { "x:same.pdf", "z:same.pdf", "y:same.pdf" }, { { "x", 1 } }, {} },
        { "an empty listing drops every child",
            { { "a", "a.pdf" }, { "f", "F", true } }, {}, {}, {}, { "a", "f" } },
    };
    for (const ListingMergeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A storage for each case, so no children or announcements carry over from the one before.
        FakeCloudStorage fresh;
        fresh.autoComplete = true;
        if (!c.first.isEmpty())
            cloudtest::listRoot(fresh, listingOf(c.first));
        // Delivers whatever the first listing left to announce before the recorders are added, so
        // that the counts cover the second listing alone.
        clock.advance(std::chrono::milliseconds(0));
        const MPCloudStorageFolderPtr root = fresh.rootItem();

        QHash<QString, MPCloudStorageItemPtr> before;
        // The items hold the addresses of these recorders. A std::map does not move its elements
        // when more are inserted, so the addresses stay valid.
        std::map<QString, ItemEventsRecorder> events;
        for (const MPCloudStorageItemPtr &child : root->children()) {
            before.insert(child->ID(), child);
            child->addDelegate(&events[child->ID()]);
        }

        cloudtest::listRoot(fresh, listingOf(c.second));
        clock.advance(std::chrono::milliseconds(0));

        EXPECT_EQ(cloudChildrenAsText(root->children()), c.children);
        for (auto it = c.kept.cbegin(); it != c.kept.cend(); ++it) {
            EXPECT_EQ(root->childWithID(it.key()), before.value(it.key())) << it.key().toStdString();
            // Builds the expected lines by repeating one text: a count of 2 for "a" gives "update
            // a" twice.
            EXPECT_EQ(events[it.key()].lines, QStringList(it.value(), QStringLiteral("update ") + it.key()))
                << it.key().toStdString();
        }
        for (const QString &ID : c.dropped) {
            const MPCloudStorageItemPtr gone = before.value(ID);
            // `before` still holds the dropped child, so it can be examined after the folder has
            // let it go.
            ASSERT_TRUE(gone) << ID.toStdString();
            EXPECT_EQ(root->childWithID(ID), nullptr);
            EXPECT_EQ(gone->parent(), nullptr);
            // The folder is a delegate of its children. If it stayed one here, events of a removed
            // child would still reach it.
            EXPECT_FALSE(gone->delegates().contains(root.get()));
            EXPECT_TRUE(events[ID].lines.isEmpty()) << ID.toStdString();
        }
        // Covers the added children as well as the kept ones: both must have the folder as parent
        // and as delegate.
        for (const MPCloudStorageItemPtr &child : root->children()) {
            EXPECT_EQ(child->parent(), root.get());
            EXPECT_TRUE(child->delegates().contains(root.get()));
        }
        // The recorders end with this round of the loop, so they are taken off first, from dropped
        // items too.
        for (auto &[ID, recorder] : events) {
            if (const MPCloudStorageItemPtr item = before.value(ID))
                item->removeDelegate(&recorder);
        }
    }
}

TEST_F(CloudStorageTreeTest, ChildrenMadeAheadServeOnlyTheListingThatNamesTheirMetadata)
{
    cloudtest::listRoot(storage, { FakeCloudMetadata::file("kept", "kept.pdf") });
    const MPCloudStorageFolderPtr root = storage.rootItem();
    const MPCloudStorageItemPtr kept = storage.item("kept");
    const KRCloudStorageItemMetadataPtr first = FakeCloudMetadata::file("a", "a.pdf");
    const KRCloudStorageItemMetadataPtr folder = FakeCloudMetadata::folder("b", "b");
    // "kept" is already a child, yet it may be named here; its existing object must survive, as
    // checked after the merge.
    root->prepareChildren({ first, folder, FakeCloudMetadata::file("kept", "kept.pdf") });
    // Made ahead, they are no children until the listing's merge.
    EXPECT_EQ(namesOfCloudChildren(root->children()), QStringList({ "kept.pdf" }));

    // The listing names the folder's metadata made ahead, but "a" by other metadata (renamed since):
    // "a" is made from what the listing says, and the child held before stays the same object.
    const KRCloudStorageItemMetadataPtr renamed = FakeCloudMetadata::file("a", "a renamed.pdf");
    // `folder` is the very object passed to prepareChildren, while `renamed` has the ID of `first`
    // but is another object. Sharing an ID is not enough to use what was made ahead.
    cloudtest::listRoot(storage, { renamed, folder, FakeCloudMetadata::file("kept", "kept.pdf") });
    EXPECT_EQ(namesOfCloudChildren(root->children()), QStringList({ "b", "a renamed.pdf", "kept.pdf" }));
    EXPECT_EQ(storage.item("kept"), kept);
    // Compares metadata objects, not their content, so an item built from the earlier "a.pdf"
    // entry would fail here.
    EXPECT_EQ(storage.item("a")->metadata(), renamed);
    EXPECT_EQ(storage.item("b")->metadata(), folder);
    EXPECT_EQ(storage.item("b")->parent(), root.get());

    // What was made ahead and not taken is gone with that merge: a later listing makes its own.
    root->prepareChildren({ FakeCloudMetadata::file("c", "c.pdf") });
    // The listing does not name "c". The item made ahead for it must not slip in as a child, nor
    // be found through the storage.
    cloudtest::listRoot(storage, { FakeCloudMetadata::file("kept", "kept.pdf") });
    EXPECT_EQ(namesOfCloudChildren(root->children()), QStringList({ "kept.pdf" }));
    EXPECT_EQ(storage.item("c"), nullptr);
}
