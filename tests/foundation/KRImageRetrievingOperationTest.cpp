/*
 * Checks an operation that downloads an image over HTTP, either into memory, where it is decoded,
 * or into a file. A local server supplies good, wrong, broken and held responses. The operation is
 * run on a thread of its own, and the tests read its image, error and file after that thread has
 * ended. A delegate has to be registered before the start, since no request is made when nobody
 * waits for the result.
 */
#include "foundation/KRImageRetrievingOperation.h"

#include "platform/StandardPaths.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

using namespace testsupport;

namespace {

// Sides of 12 and 7 differ, so swapped dimensions would show. The tests also rely on repeated
// encoding of the same picture giving the same bytes, as the file contents are compared with a
// fresh call.
QByteArray pngBytes()
{
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs the operation on a thread of its own, as an operation queue would.
std::unique_ptr<QThread> startOnThread(KRImageRetrievingOperation &operation)
{
    // The thread holds a reference to the operation, so the operation has to outlive it.
    std::unique_ptr<QThread> thread(QThread::create([&operation] { operation.start(); }));
    thread->start();
    return thread;
}

// The temporary thread object lives to the end of the statement, so wait() has returned before it
// is destroyed.
void run(KRImageRetrievingOperation &operation)
{
    startOnThread(operation)->wait();
}

struct KRImageRetrievingOperationTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        server.route(
            "/photo.png", [](const HttpRequest &) { return LocalHttpServer::text(200, pngBytes(), "image/png"); });
        server.route("/page.html",
            [](const HttpRequest &) { return LocalHttpServer::text(200, "<html>hi</html>", "text/html"); });
        server.route("/broken.png", [](const HttpRequest &) {
            HttpResponse response = LocalHttpServer::text(200, pngBytes(), "image/png");
            // The body stops after 20 bytes, fewer than the PNG has, so the client sees a transfer
            // that ends early.
            response.truncateAfter = 20;
            return response;
        });
    }

    // The contents are flushed when the local QFile is destroyed, so the file is complete when the
    // caller gets its path.
    QString existingFile(const QByteArray &contents)
    {
        const QString path = dir.filePath("image.png");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }

    QTemporaryDir dir { platform::StandardPaths::temporaryDirectory() + "/images-XXXXXX" };
    LocalHttpServer server;
    // Does nothing with the result; being registered is what counts as somebody waiting.
    KRImageRetrievingOperationDelegate waiter;
};

} // namespace

TEST_F(KRImageRetrievingOperationTest, NobodyWaitingMeansNoRequest)
{
    KRImageRetrievingOperation operation("key", server.url("/photo.png"));
    operation.addDelegate(&waiter);
    EXPECT_TRUE(operation.isValid());
    // Takes away the last one waiting. The operation still finishes and calls its completion
    // block, but the server sees no request.
    operation.removeDelegate(&waiter);
    bool completed = false;
    operation.setCompletionBlock([&] { completed = true; });
    run(operation);
    EXPECT_TRUE(operation.isFinished());
    EXPECT_TRUE(completed);
    EXPECT_TRUE(operation.image().isNull());
    EXPECT_FALSE(operation.error());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(KRImageRetrievingOperationTest, DownloadsIntoMemoryAndDecodes)
{
    KRImageRetrievingOperation operation("key", server.url("/photo.png"));
    operation.addDelegate(&waiter);
    run(operation);
    EXPECT_FALSE(operation.error());
    EXPECT_EQ(operation.image().size(), QSize(12, 7));
    // The downloaded bytes are let go once the image has been decoded.
    EXPECT_FALSE(operation.URLConnectionData());
    // Finishing normally keeps the delegates registered, while cancelling empties the list.
    EXPECT_EQ(operation.delegates().size(), 1);

    // Something that is no image gives neither image nor error.
    KRImageRetrievingOperation page("key2", server.url("/page.html"));
    page.addDelegate(&waiter);
    run(page);
    EXPECT_TRUE(page.image().isNull());
    EXPECT_FALSE(page.error());
}

TEST_F(KRImageRetrievingOperationTest, DownloadIntoAFileReplacesItsContents)
{
    // Far longer than the PNG, so a tail of old bytes would show if the file were overwritten
    // without being cut first.
    const QString path = existingFile(QByteArray(100000, 'o'));
    KRImageRetrievingOperation operation("key", server.url("/photo.png"));
    operation.addDelegate(&waiter);
    operation.setFilePath(path);
    run(operation);
    EXPECT_FALSE(operation.error());
    // With a file path set, the data goes to disk and no image is decoded.
    EXPECT_TRUE(operation.image().isNull());
    EXPECT_FALSE(operation.fileHandle());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pngBytes());
}

TEST_F(KRImageRetrievingOperationTest, AnErrorStatusIsAFailureAndLeavesNoFile)
{
    const QString path = existingFile("old");
    KRImageRetrievingOperation operation("key", server.url("/no-such.png"));
    operation.addDelegate(&waiter);
    operation.setFilePath(path);
    run(operation);
    ASSERT_TRUE(operation.error());
    EXPECT_EQ(operation.error()->domain(), platform::Error::URLDomain);
    // The HTTP status itself serves as the error code.
    EXPECT_EQ(operation.error()->code(), 404);
    // The file that was there before is gone too; its old contents are not restored.
    EXPECT_FALSE(QFileInfo::exists(path));

    server.route("/busy.png", [](const HttpRequest &) { return LocalHttpServer::text(503, pngBytes(), "image/png"); });
    KRImageRetrievingOperation inMemory("key", server.url("/busy.png"));
    inMemory.addDelegate(&waiter);
    run(inMemory);
    ASSERT_TRUE(inMemory.error());
    EXPECT_EQ(inMemory.error()->code(), 503);
    EXPECT_TRUE(inMemory.image().isNull()); // the error page is not decoded, even when it is an image
}

TEST_F(KRImageRetrievingOperationTest, ABrokenTransferReportsTheErrorAndRemovesThePartialFile)
{
    const QString path = dir.filePath("partial.png");
    KRImageRetrievingOperation operation("key", server.url("/broken.png"));
    operation.addDelegate(&waiter);
    operation.setFilePath(path);
    run(operation);
    ASSERT_TRUE(operation.error());
    EXPECT_EQ(operation.error()->domain(), platform::Error::URLDomain);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(KRImageRetrievingOperationTest, CancellingARunningDownloadEndsItAndDropsTheConnection)
{
    // Held responses keep the operation running until the test cancels it.
    server.setHoldResponses(true);
    const QString path = dir.filePath("cancelled.png");
    KRImageRetrievingOperation operation("key", server.url("/photo.png"));
    operation.addDelegate(&waiter);
    operation.setFilePath(path);
    auto thread = startOnThread(operation);
    // One held response proves that the request has reached the server, so the cancel below meets
    // a running download.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(operation.isExecuting());
    operation.cancel();
    ASSERT_TRUE(thread->wait(60000));
    EXPECT_TRUE(operation.isCancelled());
    EXPECT_TRUE(operation.isFinished());
    EXPECT_TRUE(operation.delegates().isEmpty());
    // Cancelling does not count as a failure, so no error is set.
    EXPECT_FALSE(operation.error());
    EXPECT_FALSE(QFileInfo::exists(path));
    // The server notices the dropped connection in its own time, so this is polled.
    ASSERT_TRUE(waitUntil([&] { return server.abandonedCount() == 1; }));
}
