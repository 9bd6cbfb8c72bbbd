#include "GBDocument.h"
#include "KRPreparedImageContent.h"
#include "KRPrintJobQueue.h"
#include "KRPrintQueueJobHistoryJob.h"
#include "TRAKPrintJob.h"
#include "TRAKPrintService.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "MainQueue.h"

#include "platform/Dispatch.h"
#include "platform/NetService.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// A photo printed on its own: reading its image on the main thread is counted; its loader notes
// the thread it ran on and waits until the test lets it through.
class SlowPhoto : public KRDocumentInfoBinding
{
public:
    struct Reads
    {
        std::atomic<int> imageOnMainThread { 0 };
        std::atomic<int> loaderOnMainThread { 0 };
        std::atomic<int> loaderOffMainThread { 0 };
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void letThrough()
        {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };

    QString contentTitle() const override { return QStringLiteral("photo"); }
    bool isImagePrintableContent() const override { return true; }
    QImage imageContent() const override
    {
        if (platform::isMainThread())
            ++reads->imageOnMainThread;
        return image;
    }
    std::function<QImage()> imageContentLoader() const override
    {
        return [reads = reads, made = image] {
            ++(platform::isMainThread() ? reads->loaderOnMainThread : reads->loaderOffMainThread);
            std::unique_lock lock(reads->mutex);
            reads->opened.wait(lock, [&] { return reads->open; });
            return made;
        };
    }
    QTransform imageContentTransform() const override { return {}; }
    QRectF selectedImageArea() const override { return {}; }
    bool isFilePrintableContent() const override { return false; }
    QString contentMIMEType() const override { return QStringLiteral("image/jpeg"); }
    std::shared_ptr<KRFile> contentFile() const override { return nullptr; }
    bool isValid() const override { return true; }
    QString MIMEType() const override { return QStringLiteral("image/jpeg"); }
    quint64 numberOfPages() const override { return 1; }
    QString title() const override { return QStringLiteral("photo"); }
    bool isPDFUTI() const override { return false; }
    bool isImageUTI() const override { return true; }
    QTransform imageTransform() const override { return {}; }

    QImage image = QImage(64, 48, QImage::Format_RGB32);
    const std::shared_ptr<Reads> reads = std::make_shared<Reads>();
};

class PhotoDocument : public GBDocument
{
public:
    PhotoDocument(GBPrintInfo::Ptr info, std::shared_ptr<GBPrintableContentProtocol> content)
        : GBDocument(std::move(info))
        , content(std::move(content))
    { }
    quint64 pageCount() const override { return 1; }
    GBContentRendering *contentRenderer() override { return nullptr; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return content; }
    const std::shared_ptr<GBPrintableContentProtocol> content;
};

class PhotoJob : public FakeJob
{
public:
    using FakeJob::FakeJob;
    std::shared_ptr<GBDocument> jobDocument() const override { return document; }
    std::shared_ptr<GBDocument> document;
};

// Reads the earlier job's photo when it makes the new job, as the raster service does.
class RereadingService : public FakePrintService
{
public:
    using FakePrintService::FakePrintService;
    JobPtr newJobWithPrintJob(const JobPtr &job, const PrintInfoPtr &info) override
    {
        const auto document = job ? job->jobDocument() : nullptr;
        const auto content
            = document ? std::dynamic_pointer_cast<GBImagePrintableContent>(document->printableContent()) : nullptr;
        madeFrom = content ? content->imageContent() : QImage();
        return madeFrom.isNull() ? nullptr : make(info);
    }
    QImage madeFrom;
};

struct Restart
{
    ScopedQueue scoped;
    std::shared_ptr<SlowPhoto> photo = std::make_shared<SlowPhoto>();
    std::shared_ptr<KRPreparedImageContent> content = std::make_shared<KRPreparedImageContent>(photo);
    std::shared_ptr<RereadingService> service
        = std::make_shared<RereadingService>(GBPrintService::TRAKPrintServiceType, QStringLiteral("SN1"));
    std::shared_ptr<GBPrinter> printer = GBPrinter::printerWithPrintService(service);
    std::shared_ptr<PhotoJob> earlier = std::make_shared<PhotoJob>(std::make_shared<GBPrintInfo>());
    std::shared_ptr<KRPrintJobQueueItem> item;

    Restart()
    {
        earlier->document = std::make_shared<PhotoDocument>(earlier->printInfo(), content);
        item = std::make_shared<KRPrintJobQueueItem>(earlier, printer);
        scoped.queue->itemForEveryJob = item;
    }
    void finishBackgroundWork()
    {
        photo->reads->letThrough();
        platform::Dispatch::waitForGlobalQueue();
        ASSERT_TRUE(testsupport::flushMainQueue());
    }
};

} // namespace

// Printing again a photo printed on its own makes its image on the background queue; the new job
// is made from it on the main thread and comes to the completion, queued after the old one.
TEST(KRPrintQueueJobHistoryJobRestartTest, APhotoIsMadeAgainOffTheMainThread)
{
    Restart r;
    KRPrintQueueJobHistoryJob record(r.item);
    std::shared_ptr<GBPrintJob> answered;
    int completions = 0;
    record.restartWhenPrepared([&](const std::shared_ptr<GBPrintJob> &job) {
        EXPECT_TRUE(platform::isMainThread());
        answered = job;
        ++completions;
    });
    // Nothing is queued while the photo is made.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(r.scoped.queue->added.isEmpty());
    r.finishBackgroundWork();

    ASSERT_EQ(completions, 1);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(r.service->madeFrom.isNull());
    EXPECT_EQ(r.photo->reads->loaderOffMainThread, 1);
    EXPECT_EQ(r.photo->reads->loaderOnMainThread, 0);
    EXPECT_EQ(r.photo->reads->imageOnMainThread, 0);
    ASSERT_EQ(r.scoped.queue->added.size(), 1);
    EXPECT_EQ(r.scoped.queue->added.first().job, answered);
    EXPECT_EQ(r.scoped.queue->added.first().afterItem, r.item);
    EXPECT_EQ(r.earlier->cancels, 1);
    // The image made for the new job is not kept.
    r.content->imageContent();
    EXPECT_EQ(r.photo->reads->imageOnMainThread, 1);
}

// The record let go while the photo is made (its screen closed): the job is queued all the same
// and the completion, which guards what it touches, still hears of it.
TEST(KRPrintQueueJobHistoryJobRestartTest, ARecordLetGoWhileThePhotoIsMadeIsNotTouched)
{
    Restart r;
    auto record = std::make_unique<KRPrintQueueJobHistoryJob>(r.item);
    auto screen = std::make_unique<QObject>();
    const QPointer<QObject> guarded(screen.get());
    int touched = 0;
    record->restartWhenPrepared([guarded, &touched](const std::shared_ptr<GBPrintJob> &) {
        if (guarded)
            ++touched;
    });
    record.reset();
    screen.reset();
    r.finishBackgroundWork();
    EXPECT_EQ(touched, 0);
    EXPECT_EQ(r.scoped.queue->added.size(), 1);
    EXPECT_EQ(r.photo->reads->imageOnMainThread, 0);
}

// A job whose document has no photo to make restarts at once, as before.
TEST(KRPrintQueueJobHistoryJobRestartTest, WithoutAPhotoToMakeTheRestartAnswersAtOnce)
{
    Restart r;
    r.earlier->document.reset();
    KRPrintQueueJobHistoryJob record(r.item);
    int completions = 0;
    record.restartWhenPrepared([&](const std::shared_ptr<GBPrintJob> &) { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(r.earlier->cancels, 1);
    KRPrintQueueJobHistoryJob nothing(nullptr);
    std::optional<bool> answered;
    nothing.restartWhenPrepared([&](const std::shared_ptr<GBPrintJob> &job) { answered = bool(job); });
    EXPECT_EQ(answered, std::optional<bool>(false));
    r.photo->reads->letThrough();
}

// Through the raster service itself: printing again makes the new job's document from the photo
// made on the background queue, never reading it on the main thread.
TEST(KRPrintQueueJobHistoryJobRestartTest, TheRasterServiceMakesTheNewJobFromThePhotoMadeOffTheMainThread)
{
    ScopedQueue scoped;
    const auto photo = std::make_shared<SlowPhoto>();
    const auto content = std::make_shared<KRPreparedImageContent>(photo);
    const auto net = std::make_shared<platform::NetService>("local.", "_pdl-datastream._tcp.", "Printer");
    const auto service
        = std::dynamic_pointer_cast<TRAKPrintService>(KRNetPrintService::netPrintServiceForNetService(net));
    ASSERT_TRUE(service);
    const auto printer = GBPrinter::printerWithPrintService(service);
    const auto info = std::make_shared<GBPrintInfo>();
    // The first job, made as the first print makes it: from the photo made beforehand.
    content->prepare(photo->image);
    const auto earlier = service->submitJobWithPrintableContent(content, info);
    content->release();
    ASSERT_TRUE(earlier);
    const auto item = std::make_shared<KRPrintJobQueueItem>(earlier, printer);
    scoped.queue->itemForEveryJob = item;

    KRPrintQueueJobHistoryJob record(item);
    std::shared_ptr<GBPrintJob> answered;
    record.restartWhenPrepared([&](const std::shared_ptr<GBPrintJob> &job) { answered = job; });
    EXPECT_FALSE(answered);
    photo->reads->letThrough();
    platform::Dispatch::waitForGlobalQueue();
    ASSERT_TRUE(testsupport::flushMainQueue());

    const auto made = std::dynamic_pointer_cast<TRAKPrintJob>(answered);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->jobDocument());
    EXPECT_EQ(made->jobDocument()->printableContent(), content);
    EXPECT_EQ(photo->reads->loaderOffMainThread, 1);
    EXPECT_EQ(photo->reads->loaderOnMainThread, 0);
    EXPECT_EQ(photo->reads->imageOnMainThread, 0);
    ASSERT_EQ(scoped.queue->added.size(), 1);
    EXPECT_EQ(scoped.queue->added.first().job, answered);
    EXPECT_EQ(scoped.queue->added.first().afterItem, item);
    service->removeAllJobs();
}
