/*
 * Sends photos through the thumbnail manager and checks the picture that comes back for each. A
 * photo is wrapped in a KRAsset, the asset is set on a KRAssetDocumentInfo, and the document goes
 * to MPImageProcessingManager with a receiver and an operation ID. The answers arrive later, so a
 * test waits until the receiver holds as many entries as it asked for before it looks at sizes.
 * The operation ID is the key of an answer, so photos asked for together need different IDs.
 */
#include "Sources/Controllers/ContentSources/Photos/KRAssetThumbnailOperation.h"
#include "Sources/Controllers/ContentSources/Photos/KRAsset.h"

#include "FakePhotoStore.h"
#include "TestSupport.h"

#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "documents/Images/MPImageProcessingManager.h"
#include "platform/photos/FolderPhotoLibrary.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Files each answer under its operation ID. A null image is stored like any other, so a photo that
// gives no picture still counts in images.size().
struct ThumbnailReceiver : MPImageProcessingManagerDelegate
{
    void imageProcessingManagerDidPrepareThumbnailImage(
        MPImageProcessingManager *, const QImage &image, const QVariantMap &, const QString &operationID) override
    {
        images.insert(operationID, image);
    }
    QHash<QString, QImage> images;
};

} // namespace

TEST(KRAssetThumbnailOperationTest, ThePhotoSourceMakesThumbnailsOfPhotoDocuments)
{
    // The screen-sized image when there is one, else for an image the full image.
    const auto screenSized = testsupport::FakePhotoStore::photo(QStringLiteral("screen"));
    // The two photos have different sizes, 12 by 9 here and 20 by 10 below, so the size of an
    // answer tells which source it was made from.
    screenSized->image = QImage(12, 9, QImage::Format_RGB32);
    screenSized->image.fill(Qt::green);
    const auto onlyBytes = testsupport::FakePhotoStore::photo(QStringLiteral("bytes"));
    // With no ready image, the PNG written below is the source left for this photo.
    onlyBytes->image = QImage();
    QImage full(20, 10, QImage::Format_RGB32);
    full.fill(Qt::blue);
    // The buffer writes straight into the photo's own bytes, so nothing has to be copied over
    // afterwards.
    QBuffer buffer(&onlyBytes->bytes);
    buffer.open(QIODevice::WriteOnly);
    full.save(&buffer, "PNG");

    MPImageProcessingManager manager;
    ThumbnailReceiver receiver;
    for (const auto &photo : { screenSized, onlyBytes }) {
        auto document = std::make_shared<KRAssetDocumentInfo>();
        document->setAsset(KRAsset::create(photo));
        // Made to check its name; the request below goes through the manager with the document,
        // not with this object.
        auto operation = KRAssetThumbnailOperation(document);
        EXPECT_EQ(operation.name(), MPImageProcessingManager::AssetThumbnailOperationName);
        manager.prepareThumbnailImageForDocumentInfo(document, {}, &receiver, photo->name);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiver.images.size() == 2; }));
    EXPECT_EQ(receiver.images.value(QStringLiteral("screen")).size(), QSize(12, 9));
    EXPECT_EQ(receiver.images.value(QStringLiteral("bytes")).size(), QSize(20, 10));
}

// A photo file large enough to have its grid thumbnail made in the background is shown in the
// preview at once all the same: the preview asks for the screen-sized picture, which is made on the
// image queue whatever the file's size. A file that cannot be decoded gives no picture.
TEST(KRAssetThumbnailOperationTest, LargePhotoFileGetsItsScreenSizedPictureOnTheFirstAsk)
{
    const QString root = testsupport::freshFolder(QStringLiteral("preview-pictures"));
    // Noise compresses badly, which keeps the JPEG above the 64 KB checked below. The fixed seed
    // gives the same pixels on each run.
    QImage noise(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    ASSERT_TRUE(noise.save(root + QStringLiteral("/large.jpg"), "JPG", 90));
    ASSERT_GE(QFileInfo(root + QStringLiteral("/large.jpg")).size(), 64 * 1024);
    QFile broken(root + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // 80 KB of one letter: past the same 64 KB mark as the good file, but not a JPEG.
    broken.write(QByteArray(80 * 1024, 'x'));
    broken.close();

    platform::FolderPhotoLibrary store(root);
    QList<platform::PhotoAssetPtr> photos;
    bool listed = false;
    store.enumerateGroups(
        platform::PhotoGroupSavedPhotos,
        [&](const platform::PhotoGroupPtr &group) {
            // A null group marks the end of the list, so waiting for it makes sure both files have
            // been seen.
            if (!group) {
                listed = true;
                return;
            }
            group->enumerateAssets([&](const platform::PhotoAssetPtr &photo, bool *) { photos << photo; });
        },
        nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return listed; }));
    ASSERT_EQ(photos.size(), 2);

    MPImageProcessingManager manager;
    ThumbnailReceiver receiver;
    for (const auto &photo : photos) {
        auto document = std::make_shared<KRAssetDocumentInfo>();
        document->setAsset(KRAsset::create(photo));
        manager.prepareThumbnailImageForDocumentInfo(document, {}, &receiver, document->title());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiver.images.size() == 2; }));
    // 1600 by 1200 scaled by 0.64 is 1024 by 768: the longer side sets the scale and the 4:3 shape
    // stays.
    EXPECT_EQ(receiver.images.value(QStringLiteral("large.jpg")).size(), QSize(1024, 768));
    // A missing key would give a null image too; the wait for two entries is what shows that a
    // second answer came.
    EXPECT_TRUE(receiver.images.value(QStringLiteral("broken.jpg")).isNull());
}
