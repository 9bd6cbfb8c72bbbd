#include "documents/DocumentInfos/KRAssetDocumentInfo.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A photo whose answers the test sets.
class StandInDocumentAsset : public KRDocumentAsset
{
public:
    bool isValid() const override { return valid; }
    QString filename() const override { return QStringLiteral("IMG_0001.JPG"); }
    QVariantMap metadata() const override { return { { QStringLiteral("Orientation"), 6 } }; }
    // The three sizes (30 x 20 here, 15 x 10 for the screen image, 3000 x 2000 as dimensions)
    // differ so that a check can tell which one an answer came from.
    QImage fullResolutionImage() const override { return QImage(30, 20, QImage::Format_RGB32); }
    QImage fullScreenImage() const override { return QImage(15, 10, QImage::Format_RGB32); }
    QSizeF dimensions() const override { return { 3000, 2000 }; }
    // Neither this 3 nor the 6 in the metadata may show up as the document's image orientation,
    // which is expected to be 0.
    int orientation() const override { return 3; }
    QSizeF DPI() const override { return { 72, 72 }; }
    QString UTI() const override { return QStringLiteral("public.jpeg"); }

    void setValid(bool value)
    {
        valid = value;
        // Must come after the new value is stored: observers ask for the validity during this call
        // and would otherwise log the old one.
        notifyValidDidChange();
    }
    bool valid = true;
};

struct AssetInfoValidLog : KRDocumentInfoValidObserver
{
    void documentInfoValidDidChange(KRDocumentInfo *info) override { seen << info->isValid(); }
    QList<bool> seen;
};

} // namespace

TEST(KRAssetDocumentInfoTest, AnswersFromItsPhoto)
{
    auto asset = std::make_shared<StandInDocumentAsset>();
    KRAssetDocumentInfo info;
    EXPECT_FALSE(info.isValid());
    info.setAsset(asset);
    EXPECT_TRUE(info.isValid());
    EXPECT_TRUE(info.isImageDocumentInfo());
    EXPECT_TRUE(info.isMemoryDocumentInfo());
    EXPECT_EQ(info.title(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(info.UIImage().size(), QSize(30, 20));
    EXPECT_EQ(info.thumbnail().size(), QSize(15, 10));
    EXPECT_EQ(info.imageSize(), QSizeF(3000, 2000));
    // The photo is stored turned, but its image comes upright: nothing is left to turn.
    EXPECT_EQ(info.imageOrientation(), 0);
    EXPECT_EQ(info.DPI(), QSizeF(72, 72));
    EXPECT_EQ(info.numberOfPages(), 1u);
    ASSERT_TRUE(info.UTI());
    EXPECT_TRUE(info.UTI()->isImageUTI());
    EXPECT_EQ(info.propertyForKey(QStringLiteral("Orientation")).toInt(), 6);
    // A property set on the document info wins over the photo's metadata: 6 before, 7 after.
    info.setProperty(7, QStringLiteral("Orientation"));
    EXPECT_EQ(info.propertyForKey(QStringLiteral("Orientation")).toInt(), 7);
    EXPECT_EQ(info.asset(), asset);
}

// The full image can be made on another thread, also after the document info has gone.
TEST(KRAssetDocumentInfoTest, ImageLoaderReadsThePhotoOnAnyThread)
{
    EXPECT_FALSE(KRAssetDocumentInfo().imageContentLoader());
    std::function<QImage()> loader;
    {
        KRAssetDocumentInfo info;
        info.setAsset(std::make_shared<StandInDocumentAsset>());
        // The loader outlives both the document info and the test's only other hold on the photo,
        // so it has to keep the photo alive itself.
        loader = info.imageContentLoader();
    }
    ASSERT_TRUE(loader);
    QImage made;
    std::thread([&] { made = loader(); }).join();
    EXPECT_EQ(made.size(), QSize(30, 20));
}

TEST(KRAssetDocumentInfoTest, ValidFollowsThePhotoAndCopiesFollowItToo)
{
    auto asset = std::make_shared<StandInDocumentAsset>();
    auto info = std::make_shared<KRAssetDocumentInfo>();
    AssetInfoValidLog log;
    info->addValidObserver(&log);
    info->setAsset(asset);
    const KRDocumentInfoPtr copy = info->copy();
    AssetInfoValidLog copyLog;
    // Added once the copy already has its photo, so this log starts with the switch to false and
    // lacks the first true.
    copy->addValidObserver(&copyLog);
    asset->setValid(false);
    EXPECT_EQ(log.seen, QList<bool>({ true, false }));
    EXPECT_EQ(copyLog.seen, QList<bool>({ false }));
    EXPECT_FALSE(copy->isValid());
    EXPECT_EQ(copy->ID(), info->ID());
    info->removeValidObserver(&log);
    asset->setValid(true);
    EXPECT_EQ(log.seen.size(), 2);
    copy->removeValidObserver(&copyLog);
    // A document info that goes away stops listening to its photo.
    info.reset();
    asset->setValid(false);
}

TEST(KRAssetDocumentInfoTest, InMemoryDocumentsTellWhenTheirDataComesOrGoes)
{
    KRImageDocumentInfo image;
    AssetInfoValidLog log;
    image.addValidObserver(&log);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image.setUIImage(picture);
    // Other data of the same validity is no change.
    image.setUIImage(picture.scaled(2, 2));
    image.setUIImage(QImage());
    image.setUIImage(QImage());
    // Four calls leave two entries: the first picture gives true, the scaled one nothing, the
    // first null image false, the second nothing.
    EXPECT_EQ(log.seen, QList<bool>({ true, false }));
    image.removeValidObserver(&log);

    // A photo's document tells once for the photo it is given, not again for the data it keeps.
    auto asset = std::make_shared<StandInDocumentAsset>();
    KRAssetDocumentInfo info;
    AssetInfoValidLog assetLog;
    info.addValidObserver(&assetLog);
    info.setAsset(asset);
    info.setAsset(nullptr);
    EXPECT_EQ(assetLog.seen, QList<bool>({ true, false }));
    info.removeValidObserver(&assetLog);
}
