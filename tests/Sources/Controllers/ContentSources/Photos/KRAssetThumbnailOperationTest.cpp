#include "Sources/Controllers/ContentSources/Photos/KRAssetThumbnailOperation.h"
#include "Sources/Controllers/ContentSources/Photos/KRAsset.h"

#include "FakePhotoStore.h"
#include "TestSupport.h"

#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "documents/Images/MPImageProcessingManager.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>

namespace {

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
    screenSized->image = QImage(12, 9, QImage::Format_RGB32);
    screenSized->image.fill(Qt::green);
    const auto onlyBytes = testsupport::FakePhotoStore::photo(QStringLiteral("bytes"));
    onlyBytes->image = QImage();
    QImage full(20, 10, QImage::Format_RGB32);
    full.fill(Qt::blue);
    QBuffer buffer(&onlyBytes->bytes);
    buffer.open(QIODevice::WriteOnly);
    full.save(&buffer, "PNG");

    MPImageProcessingManager manager;
    ThumbnailReceiver receiver;
    for (const auto &photo : { screenSized, onlyBytes }) {
        auto document = std::make_shared<KRAssetDocumentInfo>();
        document->setAsset(KRAsset::create(photo));
        auto operation = KRAssetThumbnailOperation(document);
        EXPECT_EQ(operation.name(), MPImageProcessingManager::AssetThumbnailOperationName);
        manager.prepareThumbnailImageForDocumentInfo(document, {}, &receiver, photo->name);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return receiver.images.size() == 2; }));
    EXPECT_EQ(receiver.images.value(QStringLiteral("screen")).size(), QSize(12, 9));
    EXPECT_EQ(receiver.images.value(QStringLiteral("bytes")).size(), QSize(20, 10));
}
