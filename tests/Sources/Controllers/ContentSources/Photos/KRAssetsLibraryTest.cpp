/*
 * Checks how a photo library object turns the albums of a fake store into an ordered list, and
 * what it tells its delegate on the way. A test fills the store and starts an enumeration. It then
 * lets the store answer and compares the library's groups, the logged events and the last change
 * record. Store changes travel as posted events, so they have to be delivered before the library
 * can react to them. The fixture's store, library and event log are built anew for each test.
 */
#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibrary.h"

#include "FakePhotoStore.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace {

using testsupport::FakePhotoStore;

// Records what the library tells, one word per call.
class LibraryEventLog : public KRAssetsLibraryDelegate
{
public:
    // Enumeration callbacks append a word to one list, so a test can compare both which calls came
    // and in what order.
    void assetsLibraryRequiresEnumeration(KRAssetsLibrary *) override { events << QStringLiteral("requires"); }
    void assetsLibraryDidStartEnumeration(KRAssetsLibrary *) override { events << QStringLiteral("start"); }
    void assetsLibraryDidUpdate(KRAssetsLibrary *, const KRAssetsLibraryUpdate &record) override
    {
        events << QStringLiteral("update");
        // Keeps a copy of the newest record. A second update overwrites it, so a test must look at
        // the record before it enumerates again.
        update = record;
    }
    void assetsLibraryDidFailWithError(KRAssetsLibrary *, const platform::ErrorPtr &) override
    {
        events << QStringLiteral("fail");
    }
    void assetsLibraryDidFinishEnumeration(KRAssetsLibrary *) override { events << QStringLiteral("finish"); }

    QStringList events;
    KRAssetsLibraryUpdate update;
};

class KRAssetsLibraryTest : public ::testing::Test
{
protected:
    // The log joins before the test body runs and leaves in TearDown. Members are destroyed in
    // reverse order, so the log dies before the library, which must no longer hold its address by
    // then.
    void SetUp() override { library.addDelegate(&log); }
    void TearDown() override { library.removeDelegate(&log); }

    // One full enumeration against the store as it is now.
    void enumerateNow()
    {
        // The request waits in the store until it is answered, so a test can alter albums or
        // access between these two calls.
        library.enumerate();
        store->answerEnumerations();
    }
    QStringList groupNames() const
    {
        QStringList names;
        for (const auto &group : library.groups())
            names << group->name();
        return names;
    }
    // Albums that left the library no longer read their names: their IDs (the fake's titles).
    static QStringList namesOf(const QList<KRAssetsGroupPtr> &groups)
    {
        QStringList names;
        for (const auto &group : groups)
            names << group->persistentID();
        return names;
    }
    static void deliverQueuedCalls() { QCoreApplication::sendPostedEvents(); }

    // Declared ahead of the library because the library's initializer uses it. Swapping the two
    // would hand over a pointer that is not yet built.
    std::shared_ptr<FakePhotoStore> store = std::make_shared<FakePhotoStore>();
    KRAssetsLibrary library { store };
    LibraryEventLog log;
};

} // namespace

TEST_F(KRAssetsLibraryTest, DisplayOrderPutsTheFixedAlbumsFirstAndSortsTheRest)
{
    struct Kind
    {
        QString name;
        unsigned type;
    };
    struct Case
    {
        QList<Kind> reported;
        QStringList shown;
    };
    const unsigned album = platform::PhotoGroupAlbum;
    // Expected order: Saved, Stream, Library, then the rest by name without regard to case. A
    // plain character comparison would put "Beta" before "alpha", since capitals sort first. In
    // the third case "zeta" takes the free third place although it sorts last, and the remaining
    // three follow in order.
    const QList<Case> cases = {
        { { { "only", album } }, { "only" } },
        { { { "gamma", album }, { "Saved", platform::PhotoGroupSavedPhotos }, { "Beta", album },
              { "Stream", platform::PhotoGroupPhotoStream }, { "alpha", album },
              { "Library", platform::PhotoGroupLibrary } },
            { "Saved", "Stream", "Library", "alpha", "Beta", "gamma" } },
        // No library album: the first other one reported stands third.
        { { { "Saved", platform::PhotoGroupSavedPhotos }, { "zeta", album },
              { "Stream", platform::PhotoGroupPhotoStream }, { "gamma", album }, { "alpha", album },
              { "Beta", album } },
            { "Saved", "Stream", "zeta", "alpha", "Beta", "gamma" } },
        // A single other album is sorted, not promoted.
        { { { "b", album }, { "Saved", platform::PhotoGroupSavedPhotos } }, { "Saved", "b" } },
    };
    for (const Case &c : cases) {
        store->albums.clear();
        for (const Kind &kind : c.reported)
            store->addAlbumWithPhotos(kind.name, 1, kind.type);
        // A new library for each case starts without albums from the case before; the shared store
        // is emptied above for the same reason.
        KRAssetsLibrary fresh(store);
        fresh.enumerate();
        store->answerEnumerations();
        QStringList names;
        for (const auto &group : fresh.groups())
            names << group->name();
        EXPECT_EQ(names, c.shown) << c.shown.join(',').toStdString();
    }
}

TEST_F(KRAssetsLibraryTest, ChangeRecordGivesOldPositionsForRemovedAndUpdatedAndNewForAdded)
{
    store->addAlbumWithPhotos("Saved", 2, platform::PhotoGroupSavedPhotos);
    store->addAlbumWithPhotos("a", 1);
    const auto b = store->addAlbumWithPhotos("b", 1);
    store->addAlbumWithPhotos("d", 1);
    enumerateNow();
    EXPECT_EQ(groupNames(), QStringList({ "Saved", "a", "b", "d" }));
    EXPECT_EQ(log.events, QStringList({ "start", "update", "finish" }));
    EXPECT_EQ(namesOf(log.update.addedGroups()), QStringList({ "Saved", "a", "b", "d" }));
    // Held here so that the object outlives its removal from the library and can still be asked
    // whether it is valid.
    const KRAssetsGroupPtr oldB = library.groups().at(2);

    // b becomes empty, c arrives: b leaves from its old place 2, c comes in at its new place 2.
    b->photos.clear();
    store->addAlbumWithPhotos("c", 3);
    enumerateNow();
    EXPECT_EQ(groupNames(), QStringList({ "Saved", "a", "c", "d" }));
    EXPECT_EQ(namesOf(log.update.removedGroups()), QStringList({ "b" }));
    // Before: Saved 0, a 1, b 2, d 3. After: Saved 0, a 1, c 2, d 3. The 2 here counts in the old
    // list, while the 2 for the added album counts in the new one.
    EXPECT_EQ(log.update.removedGroupsIndexes(), platform::IndexSet({ 2 }));
    EXPECT_EQ(namesOf(log.update.updatedGroups()), QStringList({ "Saved", "a", "d" }));
    EXPECT_EQ(log.update.updatedGroupsIndexes(), platform::IndexSet({ 0, 1, 3 }));
    EXPECT_EQ(namesOf(log.update.addedGroups()), QStringList({ "c" }));
    EXPECT_EQ(log.update.addedGroupsIndexes(), platform::IndexSet({ 2 }));
    EXPECT_FALSE(oldB->isValid());
    // A removed album gives no photo list at all, which differs from a list without entries.
    EXPECT_FALSE(oldB->assets());
    EXPECT_EQ(library.numberOfAssets(), 2 + 1 + 3 + 1);

    // Refilled, b comes back as a new object, among the added.
    b->photos << FakePhotoStore::photo("b-again");
    enumerateNow();
    EXPECT_EQ(namesOf(log.update.addedGroups()), QStringList({ "b" }));
    // Since oldB keeps the first object alive, the new one cannot reuse its address, and the
    // pointer comparison is reliable.
    EXPECT_NE(library.groups().at(2), oldB);
    EXPECT_TRUE(library.groups().at(2)->isValid());

    // Nothing changed: every album is listed as updated with its place.
    enumerateNow();
    EXPECT_FALSE(log.update.hasAddedGroups());
    EXPECT_FALSE(log.update.hasRemovedGroups());
    // Saved, a, b, c and d make five albums, hence places 0 to 4.
    EXPECT_EQ(log.update.updatedGroupsIndexes(), platform::IndexSet({ 0, 1, 2, 3, 4 }));
}

TEST_F(KRAssetsLibraryTest, RecordEntriesNeedAsManyAlbumsAsPositions)
{
    KRAssetsLibraryUpdate update;
    const auto group = std::make_shared<KRAssetsGroup>(store->addAlbumWithPhotos("a", 1));
    // One album against two positions does not match, so no added entry is stored. The removed
    // entry matches at zero and zero but is still left out. The updated entry has one of each and
    // is kept; its position 4 is taken as given, although no list of that length exists here.
    update.setAddedGroups({ group }, platform::IndexSet({ 0, 1 }));
    update.setRemovedGroups({}, platform::IndexSet());
    update.setUpdatedGroups({ group }, platform::IndexSet({ 4 }));
    EXPECT_FALSE(update.contains(KRAssetsLibraryUpdate::AddedGroupsUpdateKey));
    EXPECT_FALSE(update.contains(KRAssetsLibraryUpdate::RemovedGroupsUpdateKey));
    EXPECT_TRUE(update.hasUpdatedGroups());
}

TEST_F(KRAssetsLibraryTest, AChangeDuringAnEnumerationIsReadAfterwards)
{
    store->addAlbumWithPhotos("a", 1);
    // Starts the first enumeration by itself: no enumerate() follows, yet the store has one to
    // answer.
    library.enumerateAutomatically();
    // A folder copied in after the store's albums were read, before the enumeration ended.
    store->beforeEnumerationEnds = [this] {
        store->addAlbumWithPhotos("copied", 4);
        store->postChange();
        // Delivering inside the hook makes the change arrive while the library is still
        // enumerating. Left in the queue, it would come after the end and test the ordinary case
        // instead.
        deliverQueuedCalls();
    };
    EXPECT_EQ(store->answerEnumerations(), 1);
    EXPECT_EQ(groupNames(), QStringList({ "a" }));
    // The remembered change starts one more enumeration, which lists the new album.
    EXPECT_EQ(store->answerEnumerations(), 1);
    EXPECT_EQ(groupNames(), QStringList({ "a", "copied" }));
    // The remembered change is used up by the second enumeration, so the library does not go on
    // reading in a loop.
    EXPECT_EQ(store->answerEnumerations(), 0);
    EXPECT_EQ(log.events.count("start"), 2);
}

TEST_F(KRAssetsLibraryTest, ChangesWithoutAutomaticEnumerationAreAnnouncedOnce)
{
    store->addAlbumWithPhotos("a", 1);
    enumerateNow();
    // Drops the words of the first enumeration, so that the comparison below sees just what the
    // two changes cause.
    log.events.clear();
    store->postChange();
    store->postChange();
    deliverQueuedCalls();
    EXPECT_EQ(log.events, QStringList({ "requires" }));
    EXPECT_TRUE(library.isEnumerationRequired());
    // Without automatic enumeration the library announces the need and sends no request; reading
    // again is left to the caller.
    EXPECT_EQ(store->pendingEnumerations(), 0);
}

TEST_F(KRAssetsLibraryTest, RefusedAccessEmptiesTheListAndStopsAutomaticEnumeration)
{
    store->addAlbumWithPhotos("a", 1);
    library.enumerateAutomatically();
    store->answerEnumerations();
    // Taken while the album is still listed, because the refusal empties the list and the test
    // needs the old object afterwards.
    const KRAssetsGroupPtr listed = library.groups().constFirst();
    store->status = platform::PhotoAuthorizationStatus::Denied;
    library.enumerate();
    store->answerEnumerations();
    // The failure is the last event, so no finish follows it.
    EXPECT_TRUE(log.events.endsWith("fail"));
    EXPECT_TRUE(library.groups().isEmpty());
    EXPECT_FALSE(listed->isValid());
    EXPECT_FALSE(library.enumeratesAutomatically());
    // The status comes out as a plain number: 1 for denied and 0 for not yet determined.
    EXPECT_EQ(library.authorizationStatus(), 1);
    store->status = platform::PhotoAuthorizationStatus::NotDetermined;
    EXPECT_EQ(library.authorizationStatus(), 0);
}

TEST_F(KRAssetsLibraryTest, LibraryAlbumIsNotCountedAmongThePhotos)
{
    store->addAlbumWithPhotos("Library", 5, platform::PhotoGroupLibrary);
    store->addAlbumWithPhotos("Stream", 2, platform::PhotoGroupPhotoStream);
    enumerateNow();
    // Seven photos are listed, but the five of the library album are left out, which leaves the
    // two of the stream album.
    EXPECT_EQ(library.numberOfAssets(), 2);
}
