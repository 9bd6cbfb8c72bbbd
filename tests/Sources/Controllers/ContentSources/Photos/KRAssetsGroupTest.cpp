/*
 * Checks how an album's photos are read, sorted, kept and dropped, and how a single photo tells
 * its size, resolution and full image. The tests change the fake store's albums and photos in
 * place, then have KRAssetsGroup or KRAsset look at them again. A long read is split into turns:
 * enumerate() runs the first one, and the manual scheduler holds the rest until advance() is
 * called. Delegates record what the group tells, so both the calls and their order can be
 * compared.
 */
#include "Sources/Controllers/ContentSources/Photos/KRAssetsGroup.h"

#include "FakePhotoStore.h"

#include "platform/Scheduler.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testsupport::FakePhotoStore;

// Gives the names in the group's own order. A group that has no list yet gives an empty result,
// the same as an empty album, so tests that care about the difference ask assets() directly.
QStringList assetGroupPhotoNames(const KRAssetsGroup &group)
{
    QStringList names;
    for (const auto &asset : group.assets().value_or(QList<KRAssetPtr>()))
        names << asset->filename();
    return names;
}

// Encodes the image in memory. The format has to be named because a buffer has no file name to
// take it from.
QByteArray assetGroupPNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What the album told, in order.
class AssetGroupRecorder : public KRAssetsGroupDelegate
{
public:
    void assetsGroupDidStartEnumeration(KRAssetsGroup *) override { calls << QStringLiteral("start"); }
    void assetsGroupDidUpdate(KRAssetsGroup *group) override
    {
        // Writes -1 when the group has no list at all, which sets it apart from "update 0" for a
        // list that is empty.
        calls << QStringLiteral("update %1").arg(group->assets() ? group->assets()->size() : -1);
    }
    void assetsGroupDidFinishEnumeration(KRAssetsGroup *) override { calls << QStringLiteral("finish"); }
    QStringList calls;
};

} // namespace

TEST(KRAssetsGroupTest, ALargeAlbumIsReadOverSeveralTurnsAndToldOnceInItsFinalOrder)
{
    // Stands in for the scheduler so that later turns wait for advance(). It is declared before
    // the group and is therefore destroyed after it.
    platform::ScopedManualScheduler scheduler;
    FakePhotoStore store;
    // Photo i is i seconds old from the start: the last one listed is the newest.
    const int count = int(KRAssetsGroup::PhotosPerTurn) * 2 + 3;
    // Two full shares and three photos more: by count alone the read needs three turns, one inside
    // enumerate() and two after it.
    const auto album = store.addAlbumWithPhotos(QStringLiteral("big"), count);
    KRAssetsGroup group(album);
    AssetGroupRecorder recorder;
    group.addDelegate(&recorder);

    group.enumerate();
    // The first turn took its share; the album shows nothing until all are in.
    EXPECT_TRUE(group.isEnumerating());
    EXPECT_FALSE(group.assets());
    EXPECT_EQ(recorder.calls, QStringList({ "start" }));
    // Just one following turn is queued at a time. The second enumerate() below must leave this at
    // one, or the album would be read twice.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    group.enumerate(); // ignored while it runs
    EXPECT_EQ(scheduler.pendingCount(), 1);

    // A single advance by zero finishes the read, so it also runs the turns that are queued while
    // it is running.
    scheduler.advance(std::chrono::milliseconds(0));
    EXPECT_FALSE(group.isEnumerating());
    EXPECT_FALSE(group.isEnumerationRequired());
    // One update with the full count, not one per turn: the delegate does not see a half-read
    // album.
    EXPECT_EQ(recorder.calls, QStringList({ "start", QStringLiteral("update %1").arg(count), "finish" }));
    const QStringList names = assetGroupPhotoNames(group);
    ASSERT_EQ(names.size(), count);
    // Names count up from big-0 with the dates, so newest first means the highest number leads.
    EXPECT_EQ(names.first(), QStringLiteral("big-%1").arg(count - 1));
    EXPECT_EQ(names.last(), QStringLiteral("big-0"));
}

TEST(KRAssetsGroupTest, PhotosSlowToDateAreReadAFewPerTurn)
{
    // A photo whose date is read from a cold disk: a turn stops at its time, not at its count.
    platform::ScopedManualScheduler scheduler;
    FakePhotoStore store;
    const int count = 40;
    const auto album = store.addAlbumWithPhotos(QStringLiteral("cold"), count);
    int dated = 0;
    // The hook counts each time a photo's date is asked for and makes it take at least 3 ms, so 40
    // photos need 120 ms or more.
    for (const auto &photo : album->photos)
        photo->whenDated = [&dated] {
            ++dated;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
    KRAssetsGroup group(album);
    AssetGroupRecorder recorder;
    group.addDelegate(&recorder);

    group.enumerate();
    EXPECT_GE(dated, 1);
    // Each dated photo took at least 3 ms, so dated * 3 is no more than the time spent. The extra
    // 3 allows for the photo begun just before the time ran out.
    EXPECT_LE(dated * 3, KRAssetsGroup::MillisecondsPerTurn + 3);
    EXPECT_TRUE(group.isEnumerating());

    scheduler.advance(std::chrono::milliseconds(0));
    // Exactly one date read per photo over the whole enumeration. Sorting must use the dates
    // already read; asking the photos again would push the count past 40.
    EXPECT_EQ(dated, count);
    EXPECT_EQ(recorder.calls, QStringList({ "start", QStringLiteral("update %1").arg(count), "finish" }));
    const QStringList names = assetGroupPhotoNames(group);
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(names.first(), QStringLiteral("cold-%1").arg(count - 1));
}

TEST(KRAssetsGroupTest, AnAlbumDroppedOrChangedWhileItIsReadEndsAsTheStoreHasIt)
{
    platform::ScopedManualScheduler scheduler;
    FakePhotoStore store;
    // One photo more than a turn's share, so the first turn cannot finish the album and each block
    // below acts in the middle of a read.
    const int count = int(KRAssetsGroup::PhotosPerTurn) + 1;
    {
        // Dropped half read: the rest of the read stops and the album is empty at once.
        const auto album = store.addAlbumWithPhotos(QStringLiteral("dropped"), count);
        KRAssetsGroup group(album);
        AssetGroupRecorder recorder;
        group.addDelegate(&recorder);
        group.enumerate();
        group.invalidate();
        EXPECT_FALSE(group.isEnumerating());
        // The update carries no list, hence -1. No "finish" follows, and the check after advance()
        // shows that the queued turn adds no call either.
        EXPECT_EQ(recorder.calls, QStringList({ "start", "update -1" }));
        scheduler.advance(std::chrono::milliseconds(0));
        EXPECT_EQ(recorder.calls, QStringList({ "start", "update -1" }));
        EXPECT_FALSE(group.assets());
    }
    {
        // Changed half read: read again once done, so the photo removed meanwhile is gone.
        const auto album = store.addAlbumWithPhotos(QStringLiteral("changed"), count);
        KRAssetsGroup group(album);
        group.enumerateAutomatically();
        album->photos.removeFirst();
        // The change arrives while the read is still running. It is accepted, and by the end no
        // further read is required.
        ASSERT_TRUE(group.updateWithALAssetsGroup(album));
        scheduler.advance(std::chrono::milliseconds(0));
        EXPECT_FALSE(group.isEnumerating());
        EXPECT_FALSE(group.isEnumerationRequired());
        const QStringList names = assetGroupPhotoNames(group);
        // changed-0 was in the album when the read began. Count - 1 names without it show that the
        // final list comes from the album as it is now.
        EXPECT_EQ(names.size(), count - 1);
        EXPECT_FALSE(names.contains(QStringLiteral("changed-0")));
    }
    {
        // Gone with a turn still to come: nothing runs after it.
        const auto album = store.addAlbumWithPhotos(QStringLiteral("gone"), count);
        // Held by pointer so that the group can be destroyed while its next turn is still queued.
        // That turn must not reach the destroyed group.
        auto group = std::make_unique<KRAssetsGroup>(album);
        group->enumerate();
        group.reset();
        scheduler.advance(std::chrono::milliseconds(0));
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
}

TEST(KRAssetsGroupTest, PhotosAreNewestFirstAndEqualDatesKeepTheirOrder)
{
    FakePhotoStore store;
    // Dates are 100 for "new", 50 for the three ties and 0 for "old". "new" is listed between the
    // ties, so the sort has to move it and still leave tie-1, tie-2 and tie-3 in listed order.
    const auto album = store.addAlbum(QStringLiteral("a"), platform::PhotoGroupAlbum,
        { FakePhotoStore::photo("old", 0), FakePhotoStore::photo("tie-1", 50), FakePhotoStore::photo("new", 100),
            FakePhotoStore::photo("tie-2", 50), FakePhotoStore::photo("tie-3", 50) });
    KRAssetsGroup group(album);
    EXPECT_FALSE(group.assets());
    // Five photos are read within this call, so the names can be checked straight away without a
    // manual scheduler.
    group.enumerate();
    EXPECT_EQ(assetGroupPhotoNames(group), QStringList({ "new", "tie-1", "tie-2", "tie-3", "old" }));
    // Setting the ordering must keep the ties in place too, and the list is there without another
    // enumerate().
    group.setAssetsOrdering(0);
    EXPECT_EQ(assetGroupPhotoNames(group), QStringList({ "new", "tie-1", "tie-2", "tie-3", "old" }));
}

TEST(KRAssetsGroupTest, PhotosKeepTheirObjectAcrossEnumerationsAndLeftOnesBecomeInvalid)
{
    FakePhotoStore store;
    const auto album = store.addAlbumWithPhotos(QStringLiteral("a"), 3);
    KRAssetsGroup group(album);
    group.enumerate();
    // The objects of the first read, newest first: index 0 is a-2, 1 is a-1 and 2 is a-0. Removing
    // the middle photo of the album therefore leaves index 1 as the one that went.
    const QList<KRAssetPtr> before = *group.assets();
    album->photos.removeAt(1);
    album->photos << FakePhotoStore::photo(QString()); // no identifier: left out
    ASSERT_TRUE(group.updateWithALAssetsGroup(album));
    group.enumerate();
    ASSERT_EQ(group.assets()->size(), 2);
    // The list holds pointers, so contains() asks for the very same objects and not for new ones
    // made from the same photos.
    EXPECT_TRUE(group.assets()->contains(before.at(0)));
    EXPECT_TRUE(group.assets()->contains(before.at(2)));
    EXPECT_FALSE(before.at(1)->isValid());
    EXPECT_TRUE(before.at(0)->isValid());

    group.invalidate();
    EXPECT_FALSE(before.at(0)->isValid());
    EXPECT_FALSE(group.isValid());
    EXPECT_FALSE(group.assets());
    // Once invalid, the group turns down another album and says so with false.
    EXPECT_FALSE(group.updateWithALAssetsGroup(store.addAlbumWithPhotos(QStringLiteral("other"), 1)));
}

TEST(KRAssetsGroupTest, SizeAndResolutionFallBackInOrder)
{
    FakePhotoStore store;
    const auto photo = FakePhotoStore::photo("p");
    photo->image = QImage(30, 20, QImage::Format_RGB32);
    photo->image.fill(Qt::blue);
    photo->bytes = assetGroupPNG(photo->image);
    store.addAlbum(QStringLiteral("a"), platform::PhotoGroupAlbum, { photo });
    const KRAssetPtr asset = KRAsset::create(photo);

    // Each source has its own size, so the answer shows which one was used: 300 by 200 stored, 3
    // by 2 in the metadata, 30 by 20 in the picture.
    photo->storedSize = QSizeF(300, 200);
    photo->values = { { platform::PhotoMetadata::PixelWidthKey, 3 }, { platform::PhotoMetadata::PixelHeightKey, 2 },
        { platform::PhotoMetadata::DPIWidthKey, 300 } };
    EXPECT_EQ(asset->dimensions(), QSizeF(300, 200));
    // Only one of the two resolutions: none.
    EXPECT_EQ(asset->DPI(), QSizeF());

    // Metadata is read once and kept, so the next cases use a fresh photo object each.
    photo->storedSize = QSizeF();
    EXPECT_EQ(asset->dimensions(), QSizeF(3, 2));
    photo->values = { { platform::PhotoMetadata::DPIWidthKey, 300 }, { platform::PhotoMetadata::DPIHeightKey, 150 } };
    const KRAssetPtr second = KRAsset::create(photo);
    // No stored size and no pixel keys are left, so the size comes from the picture itself. Both
    // resolution keys are present now, so DPI() gives 300 by 150.
    EXPECT_EQ(second->dimensions(), QSizeF(30, 20));
    EXPECT_EQ(second->DPI(), QSizeF(300, 150));
}

// A photo whose store and metadata tell no size is measured from its file's header: only the
// first bytes are read, nothing is decoded, and the answer is the full-resolution image's size,
// turned upright. Where no image would be made (stored edits, a size past the limit, bytes that
// tell none) the answer stays the empty size.
TEST(KRAssetsGroupTest, WithoutAStoredSizeTheHeaderGivesItWithoutADecode)
{
    // Counts the bytes read.
    struct CountingPhoto : FakePhotoStore::Photo
    {
        // Mutable because getBytes() is const and still has to count.
        mutable qint64 read = 0;
        qint64 getBytes(char *buffer, qint64 offset, qint64 length, platform::ErrorPtr *error) const override
        {
            const qint64 count = FakePhotoStore::Photo::getBytes(buffer, offset, length, error);
            // A negative result must not lower the total, so it counts as zero bytes.
            read += qMax<qint64>(0, count);
            return count;
        }
    };
    // Noise does not compress: a file of about 3 MB.
    QImage noise(1200, 800, QImage::Format_RGB32);
    // The fixed seed and the wrapping 32-bit arithmetic below give the same noise on each run. The
    // top byte is set so that each pixel is opaque.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = (seed = seed * 1664525u + 1013904223u) | 0xff000000u;
    }
    const QByteArray png = assetGroupPNG(noise);
    ASSERT_GT(png.size(), 1'000'000);
    // A PNG header that declares more pixels than may be decoded.
    QByteArray oversized = png.left(33);
    // A PNG begins with an 8-byte signature, then the header chunk's length and type at 4 bytes
    // each. Width is therefore at byte 16 and height at byte 20, both big-endian. The 33 bytes
    // kept end with that chunk, and the size they now declare is 10,000,000,000 pixels.
    qToBigEndian<quint32>(100000, oversized.data() + 16);
    qToBigEndian<quint32>(100000, oversized.data() + 20);

    // An empty size means that no answer is expected. Orientation codes 0 and 1 keep the sides as
    // they are, while 2 swaps them, so 1200 by 800 becomes 800 by 1200.
    const struct
    {
        const char *what;
        QByteArray bytes;
        int orientation;
        QVariantMap values;
        QSizeF size;
    } cases[] = {
        { "as stored", png, 0, {}, QSizeF(1200, 800) },
        { "stored on its side", png, 2, {}, QSizeF(800, 1200) },
        { "turned half way", png, 1, {}, QSizeF(1200, 800) },
        { "with stored edits", png, 0,
            { { platform::PhotoMetadata::AdjustmentXMPKey, QStringLiteral("<x:xmpmeta/>") } }, QSizeF() },
        { "past the limit", oversized, 0, {}, QSizeF() },
        { "no image", QByteArray(4096, 'x'), 0, {}, QSizeF() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto photo = std::make_shared<CountingPhoto>();
        photo->name = QStringLiteral("p");
        photo->bytes = c.bytes;
        photo->orientationCode = c.orientation;
        photo->values = c.values;
        const KRAssetPtr asset = KRAsset::create(photo);
        EXPECT_EQ(asset->dimensions(), c.size);
        // The noise file is over 1,000,000 bytes, so reading it whole just to learn its size would
        // go past this bound.
        EXPECT_LT(photo->read, 200'000);
        if (!c.size.isEmpty()) {
            // What the full-resolution image has.
            photo->read = 0;
            EXPECT_EQ(QSizeF(asset->fullResolutionImage().size()), c.size);
            // Counted from zero again: making the full image reads each byte of the file once,
            // with no second pass.
            EXPECT_EQ(photo->read, c.bytes.size());
        }
    }
}

TEST(KRAssetsGroupTest, StoredEditsOrUnreadableBytesGiveNoFullResolutionImage)
{
    const auto photo = FakePhotoStore::photo("p");
    photo->bytes = assetGroupPNG(photo->image);
    // The same bytes do decode, so the null images below come from the edits and from the failing
    // read.
    EXPECT_FALSE(KRAsset::create(photo)->fullResolutionImage().isNull());

    // Stored edits rule out the full image although the file can be read. The thumbnail and the
    // screen-sized image are still given.
    photo->values = { { platform::PhotoMetadata::AdjustmentXMPKey, QStringLiteral("<x:xmpmeta/>") } };
    const KRAssetPtr edited = KRAsset::create(photo);
    EXPECT_TRUE(edited->fullResolutionImage().isNull());
    EXPECT_FALSE(edited->thumbnail().isNull());
    EXPECT_FALSE(edited->fullScreenImage().isNull());

    // The edits are removed first, so that the failing read is the one cause left for a null
    // image.
    photo->values.clear();
    photo->readFails = true;
    const KRAssetPtr unreadable = KRAsset::create(photo);
    EXPECT_TRUE(unreadable->fullResolutionImage().isNull());
    // A failed read gives no data object at all, which differs from one with no bytes in it.
    EXPECT_FALSE(unreadable->imageDataFromRepresentation(photo));
}

TEST(KRAssetsGroupTest, InvalidAlbumReportsAFailureWhenAskedToEnumerate)
{
    struct FailureLog : KRAssetsGroupDelegate
    {
        void assetsGroupDidFailWithError(KRAssetsGroup *, const platform::ErrorPtr &error) override { errors << error; }
        void assetsGroupDidBecomeInvalid(KRAssetsGroup *) override { ++invalidated; }
        QList<platform::ErrorPtr> errors;
        int invalidated = 0;
    } failures;
    FakePhotoStore store;
    KRAssetsGroup group(store.addAlbumWithPhotos(QStringLiteral("a"), 1));
    group.addDelegate(&failures);
    // Invalidated before the read is asked for, so enumerate() has no album to read and reports an
    // error. The invalid notice itself comes once and is not repeated by enumerate().
    group.invalidate();
    group.enumerate();
    EXPECT_EQ(failures.invalidated, 1);
    ASSERT_EQ(failures.errors.size(), 1);
    EXPECT_EQ(failures.errors.at(0)->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(failures.errors.at(0)->code(), 0);
    group.removeDelegate(&failures);
}
