#include "Sources/Controllers/ContentSources/Photos/KRAssetsGroup.h"

#include "FakePhotoStore.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>

namespace {

using testsupport::FakePhotoStore;

QStringList assetGroupPhotoNames(const KRAssetsGroup &group)
{
    QStringList names;
    for (const auto &asset : group.assets().value_or(QList<KRAssetPtr>()))
        names << asset->filename();
    return names;
}

QByteArray assetGroupPNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(KRAssetsGroupTest, PhotosAreNewestFirstAndEqualDatesKeepTheirOrder)
{
    FakePhotoStore store;
    const auto album = store.addAlbum(QStringLiteral("a"), platform::PhotoGroupAlbum,
        { FakePhotoStore::photo("old", 0), FakePhotoStore::photo("tie-1", 50), FakePhotoStore::photo("new", 100),
            FakePhotoStore::photo("tie-2", 50), FakePhotoStore::photo("tie-3", 50) });
    KRAssetsGroup group(album);
    EXPECT_FALSE(group.assets());
    group.enumerate();
    EXPECT_EQ(assetGroupPhotoNames(group), QStringList({ "new", "tie-1", "tie-2", "tie-3", "old" }));
    group.setAssetsOrdering(0);
    EXPECT_EQ(assetGroupPhotoNames(group), QStringList({ "new", "tie-1", "tie-2", "tie-3", "old" }));
}

TEST(KRAssetsGroupTest, PhotosKeepTheirObjectAcrossEnumerationsAndLeftOnesBecomeInvalid)
{
    FakePhotoStore store;
    const auto album = store.addAlbumWithPhotos(QStringLiteral("a"), 3);
    KRAssetsGroup group(album);
    group.enumerate();
    const QList<KRAssetPtr> before = *group.assets();
    album->photos.removeAt(1);
    album->photos << FakePhotoStore::photo(QString()); // no identifier: left out
    ASSERT_TRUE(group.updateWithALAssetsGroup(album));
    group.enumerate();
    ASSERT_EQ(group.assets()->size(), 2);
    EXPECT_TRUE(group.assets()->contains(before.at(0)));
    EXPECT_TRUE(group.assets()->contains(before.at(2)));
    EXPECT_FALSE(before.at(1)->isValid());
    EXPECT_TRUE(before.at(0)->isValid());

    group.invalidate();
    EXPECT_FALSE(before.at(0)->isValid());
    EXPECT_FALSE(group.isValid());
    EXPECT_FALSE(group.assets());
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
    EXPECT_EQ(second->dimensions(), QSizeF(30, 20));
    EXPECT_EQ(second->DPI(), QSizeF(300, 150));
}

TEST(KRAssetsGroupTest, StoredEditsOrUnreadableBytesGiveNoFullResolutionImage)
{
    const auto photo = FakePhotoStore::photo("p");
    photo->bytes = assetGroupPNG(photo->image);
    EXPECT_FALSE(KRAsset::create(photo)->fullResolutionImage().isNull());

    photo->values = { { platform::PhotoMetadata::AdjustmentXMPKey, QStringLiteral("<x:xmpmeta/>") } };
    const KRAssetPtr edited = KRAsset::create(photo);
    EXPECT_TRUE(edited->fullResolutionImage().isNull());
    EXPECT_FALSE(edited->thumbnail().isNull());
    EXPECT_FALSE(edited->fullScreenImage().isNull());

    photo->values.clear();
    photo->readFails = true;
    const KRAssetPtr unreadable = KRAsset::create(photo);
    EXPECT_TRUE(unreadable->fullResolutionImage().isNull());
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
    group.invalidate();
    group.enumerate();
    EXPECT_EQ(failures.invalidated, 1);
    ASSERT_EQ(failures.errors.size(), 1);
    EXPECT_EQ(failures.errors.at(0)->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(failures.errors.at(0)->code(), 0);
    group.removeDelegate(&failures);
}
