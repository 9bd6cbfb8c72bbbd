/*
 * Tests the manager that queues image requests for its senders, and then the operations
 * themselves. A gate operation from the replaceable thumbnail factory holds the queue, so that
 * requests can be added or dismissed behind it in a known state; releasing it lets the rest run
 * while a recording sender notes the reports. The operation tests skip the manager and run each
 * operation on a queue of its own. The factory is shared by all managers, so each test that sets
 * it clears it again.
 */
#include "documents/Images/MPImageProcessingManager.h"
#include "documents/Images/GBImageScalingOperation.h"
#include "documents/Images/KRImageCropOperation.h"
#include "documents/Images/KRImageGrayscaleOperation.h"
#include "documents/Images/KRMultipleImagesCompositionOperation.h"

#include "MainQueue.h"

#include <gtest/gtest.h>

namespace {

// Notes the reports in order of arrival. The three lists grow together, so one index names the
// same report in each.
struct Sender : MPImageProcessingManagerDelegate
{
    QStringList calls;
    QList<QImage> images;
    QList<QVariantMap> attributes;
    void record(const QString &what, const QImage &image, const QVariantMap &attrs, const QString &ID)
    {
        // A null ID gets its own text, which keeps it apart from an empty one.
        calls << what + " " + (ID.isNull() ? QStringLiteral("<null>") : ID);
        images << image;
        attributes << attrs;
    }
    void imageProcessingManagerDidPrepareThumbnailImage(
        MPImageProcessingManager *, const QImage &i, const QVariantMap &a, const QString &ID) override
    {
        record("thumbnail", i, a, ID);
    }
    void imageProcessingManagerDidFinishImageScaling(
        MPImageProcessingManager *, const QImage &i, const QVariantMap &a, const QString &ID) override
    {
        record("scale", i, a, ID);
    }
    void imageProcessingManagerDidGrayscaleImage(
        MPImageProcessingManager *, const QImage &i, const QVariantMap &a, const QString &ID) override
    {
        record("grey", i, a, ID);
    }
    void imageProcessingManagerDidFinishImageCropping(
        MPImageProcessingManager *, const QImage &i, const QVariantMap &a, const QString &ID) override
    {
        record("crop", i, a, ID);
    }
    void imageProcessingManagerDidFinishImageCompositing(
        MPImageProcessingManager *, const QImage &i, const QVariantMap &a, const QString &ID) override
    {
        record("composite", i, a, ID);
    }
};

QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    image.fill(color);
    return image;
}

// Runs one operation the way the manager does and answers what it reported.
struct Capture : GBImagePrepareOperationDelegate
{
    // Kept apart from image, so that a report with a null image also ends the wait in run.
    bool called = false;
    QImage image;
    void imagePrepareCompleted(const QImage &i, GBImagePrepareOperation *) override
    {
        called = true;
        image = i;
    }
};

QImage run(const std::shared_ptr<GBImagePrepareOperation> &operation)
{
    Capture capture;
    // Set before the operation is queued, since it may finish before addOperation returns.
    operation->setDelegate(&capture);
    platform::OperationQueue queue;
    queue.addOperation(operation);
    EXPECT_TRUE(testsupport::waitUntil([&] { return capture.called; }));
    // capture is local to this function, so the operation must be finished before it goes out of
    // scope.
    queue.waitUntilAllOperationsAreFinished();
    return capture.image;
}

// An operation that waits until released, so that requests pile up behind it.
class Gate : public GBImagePrepareOperation
{
public:
    explicit Gate(QString name)
        : m_name(std::move(name))
    { }
    // The manager picks the kind of report by this name, which is why the tests choose it.
    QString name() const override { return m_name; }
    QSizeF expectedImageSize() const override { return { 1, 1 }; }
    void release()
    {
        // Changing the flag under the mutex stops the wake-up from falling between the waiter's
        // check and its sleep.
        std::lock_guard lock(mutex);
        open = true;
        condition.notify_all();
    }

protected:
    QImage makeImage() override
    {
        std::unique_lock lock(mutex);
        // The condition covers spurious wake-ups and also a gate released before it runs, which
        // then passes straight through.
        condition.wait(lock, [this] { return open; });
        return filled(1, 1, Qt::green);
    }

private:
    QString m_name;
    std::mutex mutex;
    std::condition_variable condition;
    // Not cleared again: a released gate stays open.
    bool open = false;
};

} // namespace

TEST(MPImageProcessingManagerTest, WaitingRequestsRunNewestFirstAfterTheRunningOne)
{
    auto gate = std::make_shared<Gate>(MPImageProcessingManager::AssetThumbnailOperationName);
    MPImageProcessingManager::setThumbnailOperationFactory([gate](const KRDocumentInfoPtr &) { return gate; });
    MPImageProcessingManager manager;
    Sender sender;
    const QImage image = filled(4, 4, Qt::red);
    // Starts at once and blocks in the gate, so the next two requests have to wait.
    manager.prepareThumbnailImageForDocumentInfo(KRDocumentInfo::documentInfo(), { { "k", 1 } }, &sender, "1");
    manager.makeGrayscaleImage(image, &sender, QString());
    manager.scaleImage(image, { { "scaleFactor", 0.5 } }, &sender, "3");
    // The ID is put together at run time, so the lookup has to compare text, not storage.
    EXPECT_TRUE(manager.containsOperationWithID(QString::fromLatin1("1").append(QString())));
    EXPECT_FALSE(manager.containsOperationWithID("4"));
    EXPECT_EQ(manager.operationEntries().size(), 3);
    gate->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return sender.calls.size() == 3; }));
    // Grey was asked for before scale but reports after it: the running thumbnail finishes first,
    // then the newest waiting request goes ahead.
    EXPECT_EQ(sender.calls, QStringList({ "thumbnail 1", "scale 3", "grey <null>" }));
    // Each report carries the attributes of its own request; the grey request had none.
    EXPECT_EQ(sender.attributes.at(0).value("k").toInt(), 1);
    EXPECT_EQ(sender.attributes.at(1).value("scaleFactor").toDouble(), 0.5);
    EXPECT_TRUE(sender.attributes.at(2).isEmpty());
    EXPECT_TRUE(manager.operationEntries().isEmpty());
    EXPECT_EQ(manager.currentEntry(), nullptr);

    // Requests without their image or attribute make no entry.
    manager.scaleImage(QImage(), { { "scaleFactor", 0.5 } }, &sender, "x");
    manager.cropImage(image, {}, &sender, "x");
    // A fitInSize alone is not enough for a composition.
    manager.compositeImage(image, { { "fitInSize", QSizeF(10, 10) } }, &sender, "x");
    manager.prepareThumbnailImageForDocumentInfo(nullptr, {}, &sender, "x");
    EXPECT_TRUE(manager.operationEntries().isEmpty());
    // The factory holds the gate and outlives this test, so later tests would be handed an
    // operation that has already run.
    MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
}

TEST(MPImageProcessingManagerTest, DismissedSendersHearNothingAndTheQueueGoesOn)
{
    auto gate = std::make_shared<Gate>(MPImageProcessingManager::AssetThumbnailOperationName);
    auto unknown = std::make_shared<Gate>("SomethingElse");
    // Opened in advance, or the queue would stop when it reached this operation.
    unknown->release();
    // Handed out in the order of the thumbnail requests: gate to the first, unknown to the second.
    // The list must not run out, because takeFirst needs an element.
    QList<std::shared_ptr<GBImagePrepareOperation>> made { gate, unknown };
    MPImageProcessingManager::setThumbnailOperationFactory([&](const KRDocumentInfoPtr &) { return made.takeFirst(); });
    MPImageProcessingManager manager;
    Sender a, b;
    const QImage image = filled(4, 4, Qt::red);
    manager.prepareThumbnailImageForDocumentInfo(KRDocumentInfo::documentInfo(), {}, &a, "running");
    manager.makeGrayscaleImage(image, &b, "b-first");
    manager.makeGrayscaleImage(image, &a, "a-waiting");
    manager.makeGrayscaleImage(image, &b, "b-by-id");
    // An operation of a name the manager does not know is removed without a report.
    manager.prepareThumbnailImageForDocumentInfo(KRDocumentInfo::documentInfo(), {}, &b, "unknown");
    // Drops the waiting request of a, but the running one only loses its sender.
    manager.dissmissSender(&a);
    manager.dissmissOperationWithID("b-by-id");
    // Five requests less a-waiting and b-by-id leave running, b-first and unknown.
    EXPECT_EQ(manager.operationEntries().size(), 3); // the running one stays until it reports
    EXPECT_EQ(manager.currentEntry()->sender(), nullptr);
    gate->release();
    // Waits for the entries rather than for a number of reports, since two of the three remaining
    // operations report to nobody.
    ASSERT_TRUE(testsupport::waitUntil([&] { return manager.operationEntries().isEmpty(); }));
    // Lets anything still pending on the main queue arrive, so that an unwanted report would be
    // seen by the checks below.
    testsupport::flushMainQueue();
    EXPECT_TRUE(a.calls.isEmpty());
    EXPECT_EQ(b.calls, QStringList({ "grey b-first" }));
    // The factory refers to the local list made, so it must be gone before this function returns.
    MPImageProcessingManager::setThumbnailOperationFactory(nullptr);
}

TEST(ImageOperationsTest, ScaleGreyCropAndComposition)
{
    // Scaling: by a factor, truncated to whole pixels; 1.0 gives the very same image.
    const QImage photo = filled(1000, 750, Qt::blue);
    EXPECT_EQ(run(GBImageScalingOperation::operationWithImage(photo, 0.5)).size(), QSize(500, 375));
    // Equal cache keys mean shared image data, which tells the very same image from a mere copy
    // with equal pixels.
    EXPECT_EQ(run(GBImageScalingOperation::operationWithImage(photo, 1.0)).cacheKey(), photo.cacheKey());
    // A factor that gives no pixels reports the input.
    EXPECT_EQ(run(GBImageScalingOperation::operationWithImage(photo, 0.0)).cacheKey(), photo.cacheKey());

    // Scaling turns the picture upright: stored left column red, right column blue, turned right
    // shows red on top.
    QImage turned(2, 1, QImage::Format_ARGB32);
    turned.setPixel(0, 0, qRgb(255, 0, 0));
    turned.setPixel(1, 0, qRgb(0, 0, 255));
    const QImage upright
        = run(GBImageScalingOperation::operationWithImage(turned, 2.0, platform::ImageOrientationRight));
    // Stored as 2 x 1, shown as 1 x 2 after the quarter turn, then doubled to 2 x 4.
    ASSERT_EQ(upright.size(), QSize(2, 4));
    EXPECT_EQ(QColor(upright.pixel(1, 0)), QColor(Qt::red));
    // Only the outermost rows are sampled, as scaling may blend the colours where they meet in the
    // middle.
    EXPECT_EQ(QColor(upright.pixel(1, 3)), QColor(Qt::blue));

    // Grey: luminosity over white; transparent becomes white.
    QImage mixed(2, 1, QImage::Format_ARGB32);
    mixed.setPixel(0, 0, qRgba(0, 0, 0, 0));
    mixed.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage grey = run(std::make_shared<KRImageGrayscaleOperation>(mixed));
    // The stored colour is black with alpha 0, so dropping alpha without a white ground would give
    // black here.
    EXPECT_EQ(grey.pixel(0, 0), qRgb(255, 255, 255));
    // Fits a red weight of 0.3: 0.3 * 255 = 76.5, rounded up to 77.
    EXPECT_EQ(grey.pixel(1, 0), qRgb(77, 77, 77));

    // Crop: stored pixels; the expected size is as shown.
    KRImageCropOperation crop(filled(50, 100, Qt::red), QRectF(0, 0, 0.5, 0.5), platform::ImageOrientationLeftMirrored);
    // The stored 50 x 100 is shown as 100 x 50. Half of each side is 50 x 25 as shown, which is 25
    // x 50 in stored pixels.
    EXPECT_EQ(crop.imageCroppingRect(), QRectF(0, 0, 25, 50));
    EXPECT_EQ(crop.expectedImageSize(), QSizeF(50, 25));
    auto cropOperation = std::make_shared<KRImageCropOperation>(
        filled(50, 100, Qt::red), QRectF(0, 0, 0.5, 1), platform::ImageOrientationRight);
    // The left half of the shown 100 x 50 is a square, so its size is the same shown or stored.
    EXPECT_EQ(run(cropOperation).size(), QSize(50, 50));

    // Composition: two copies of a landscape photo into a landscape sheet turn the sheet.
    auto composition
        = KRMultipleImagesCompositionOperation::compositionWithImage(filled(300, 200, Qt::red), 2, QSizeF(792, 612));
    EXPECT_TRUE(composition->imageShouldBeRotated());
    // Turning exchanges the sides of the sheet, 792 x 612 to 612 x 792, and the copies then stand
    // one above the other.
    EXPECT_EQ(composition->expectedImageSize(), QSizeF(612, 792));
    const QImage sheet = run(composition);
    ASSERT_EQ(sheet.size(), QSize(612, 792));
    // The centre of the first copy: 9 + 594 / 2 = 306 and 396 / 2 = 198.
    EXPECT_EQ(QColor(sheet.pixel(306, 198)), QColor(Qt::red)); // first copy: (9, 0, 594, 396)
    EXPECT_EQ(QColor(sheet.pixel(306, 594)), QColor(Qt::red)); // second copy, below the gap
    // The copies start at x = 9, so column 4 lies in the left margin, which stays transparent and
    // not white.
    EXPECT_EQ(qAlpha(sheet.pixel(4, 198)), 0); // margin beside the copies
    // The first copy ends at 396 and the second starts at 396.5, so row 396 is the one between
    // them that must stay clear.
    EXPECT_EQ(qAlpha(sheet.pixel(306, 396)), 0); // the gap between them
}
