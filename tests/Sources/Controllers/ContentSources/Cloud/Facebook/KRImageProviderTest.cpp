/*
 * Drives an image provider against a loopback HTTP server and checks what its delegates are told,
 * how many requests reach the server and what the cache holds. A test starts loads with recorders
 * as delegates, waits until the provider has no operations left and the main queue is flushed,
 * then compares the recorded event strings. The server can hold its answers back, which lets a
 * test cancel or enter the background while a load is still running. Server and provider belong to
 * the fixture, so a new pair is made for each test.
 */
#include "Sources/Controllers/ContentSources/Cloud/Facebook/KRImageProvider.h"

#include "FakeApplication.h"
#include "LocalHttpServer.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// PNG is lossless, so a pixel of the decoded image equals the fill colour exactly. The same colour
// gives the same bytes again, which lets a test compare a written file with a second call.
QByteArray imageProviderPng(QColor colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records every answer it gets, in order.
class ImageProviderRecorder : public KRImageProviderDelegate
{
public:
    void imageProvider(KRImageProvider *, const QImage &image, const QUrl &URL) override
    {
        images.append(image);
        // Only the path is kept, so expected strings need not know the server's address: a load of
        // /red.png gives "image /red.png".
        events.append(QStringLiteral("image ") + URL.path());
    }
    void imageProvider(KRImageProvider *, const QUrl &URL, const QString &path) override
    {
        paths.append(path);
        events.append(QStringLiteral("file ") + URL.path());
    }
    void imageProvider(KRImageProvider *, const QUrl &URL, const platform::ErrorPtr &error) override
    {
        errors.append(error);
        events.append(QStringLiteral("error ") + URL.path());
    }
    // The one list that shows the order across images, files and errors; the other three keep the
    // payloads of their own kind.
    QStringList events;
    QList<QImage> images;
    QStringList paths;
    QList<platform::ErrorPtr> errors;
};

struct ImageProviderTest : ::testing::Test
{
    void SetUp() override
    {
        server.route("/red.png", [](const HttpRequest &) { return LocalHttpServer::text(200, imageProviderPng(Qt::red), "image/png"); });
        server.route("/blue.png", [](const HttpRequest &) { return LocalHttpServer::text(200, imageProviderPng(Qt::blue), "image/png"); });
        // Status 200 with a body that does not decode: a good status alone must not count as an
        // image.
        server.route("/text.png", [](const HttpRequest &) { return LocalHttpServer::text(200, "not an image"); });
    }
    // The order matters: first the operations must end, then the main queue is flushed so that
    // answers still posted there reach the delegates. If the wait fails, the flush is skipped and
    // the result is false.
    bool settled() { return waitUntil([&] { return provider.operations().isEmpty(); }) && flushMainQueue(); }

    // Declared before the provider, so it is destroyed after it.
    LocalHttpServer server;
    KRImageProvider provider;
};

} // namespace

TEST_F(ImageProviderTest, TwoRequestsForOneURLMakeOneDownloadAndTellBoth)
{
    ImageProviderRecorder first, second;
    provider.loadIconWithURL(server.url("/red.png"), &first);
    provider.loadIconWithURL(server.url("/red.png"), &second);
    // One operation for two calls: the second joined the load already running.
    EXPECT_EQ(provider.operations().size(), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(first.events, QStringList({ "image /red.png" }));
    EXPECT_EQ(second.events, QStringList({ "image /red.png" }));
    ASSERT_EQ(second.images.size(), 1);
    EXPECT_EQ(second.images.first().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ImageProviderTest, ACachedImageArrivesBeforeTheCallReturns)
{
    ImageProviderRecorder loader, later;
    provider.loadIconWithURL(server.url("/blue.png"), &loader);
    ASSERT_TRUE(settled());
    EXPECT_EQ(provider.cache().count(), 1);

    // Nothing runs the event loop between this call and the check after it, so the event can only
    // be there if the delegate was told inside the call.
    provider.loadIconWithURL(server.url("/blue.png"), &later);
    EXPECT_EQ(later.events, QStringList({ "image /blue.png" }));
    EXPECT_TRUE(provider.operations().isEmpty());
    EXPECT_EQ(server.requestCount(), 1);

    // A load into a file never answers from the cache.
    const QString path = freshFolder(QStringLiteral("image-provider")) + QStringLiteral("/blue.png");
    provider.loadIconWithURL(server.url("/blue.png"), path, &later);
    // Still the one event from the cache hit; the file answer comes only after the wait below.
    EXPECT_EQ(later.events.size(), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(later.events.last(), "file /blue.png");
    EXPECT_EQ(later.paths, QStringList({ path }));
    EXPECT_EQ(readFile(path), imageProviderPng(Qt::blue));
}

TEST_F(ImageProviderTest, FailedAnswersAreFailuresNeverImagesOrFiles)
{
    struct Case
    {
        const char *path;
        bool intoFile;
    };
    // The path without a route is tried both in memory and into a file; the undecodable body only
    // in memory.
    for (const Case &failing : { Case { "/missing.png", false }, Case { "/missing.png", true },
             Case { "/text.png", false } }) {
        SCOPED_TRACE(std::string(failing.path) + (failing.intoFile ? " into a file" : ""));
        ImageProviderRecorder recorder;
        const QString path = freshFolder(QStringLiteral("image-provider")) + QStringLiteral("/out.png");
        if (failing.intoFile)
            provider.loadIconWithURL(server.url(failing.path), path, &recorder);
        else
            provider.loadIconWithURL(server.url(failing.path), &recorder);
        ASSERT_TRUE(settled());
        EXPECT_EQ(recorder.events, QStringList({ QStringLiteral("error ") + failing.path }));
        ASSERT_EQ(recorder.errors.size(), 1);
        EXPECT_TRUE(recorder.images.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path));
        // The provider is shared by the three passes, so a failure cached in one would also show
        // in the next.
        EXPECT_EQ(provider.cache().count(), 0);
    }
}

TEST_F(ImageProviderTest, CancellingOneDelegateKeepsTheOthersLoadAndTheLastCancelsIt)
{
    server.setHoldResponses(true);
    ImageProviderRecorder stays, leaves;
    provider.loadIconWithURL(server.url("/red.png"), &stays);
    provider.loadIconWithURL(server.url("/red.png"), &leaves);
    provider.cancelForDelegate(&leaves);
    EXPECT_EQ(provider.operations().size(), 1);
    // The request must have arrived before the release, or there would be no held answer to let
    // go.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseAll();
    ASSERT_TRUE(settled());
    EXPECT_EQ(stays.events.size(), 1);
    EXPECT_TRUE(leaves.events.isEmpty());

    // Answers are still held, so this load cannot finish before it is cancelled.
    provider.loadIconWithURL(server.url("/blue.png"), &leaves);
    provider.cancelForDelegate(&leaves);
    EXPECT_TRUE(provider.operations().isEmpty());
    server.releaseAll();
    server.setHoldResponses(false);
    // The operations are already empty, so only the queue is flushed: a late answer to the
    // cancelled delegate would show up here.
    ASSERT_TRUE(flushMainQueue());
    EXPECT_TRUE(leaves.events.isEmpty());
}

TEST_F(ImageProviderTest, GoingToTheBackgroundEmptiesTheCacheButLeavesLoadsRunning)
{
    ImageProviderRecorder recorder;
    provider.loadIconWithURL(server.url("/red.png"), &recorder);
    ASSERT_TRUE(settled());
    server.setHoldResponses(true);
    provider.loadIconWithURL(server.url("/blue.png"), &recorder);
    provider.backgroundTaskDidEnterBackground();
    EXPECT_EQ(provider.cache().count(), 0);
    EXPECT_EQ(provider.operations().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseAll();
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder.events, QStringList({ "image /red.png", "image /blue.png" }));
    // The one entry is blue, which finished after the cache was emptied; red was dropped and not
    // loaded again.
    EXPECT_EQ(provider.cache().count(), 1);
}

TEST_F(ImageProviderTest, TheApplicationsBackgroundNoticeReachesTheProvider)
{
    ImageProviderRecorder recorder;
    provider.loadIconWithURL(server.url("/red.png"), &recorder);
    ASSERT_TRUE(settled());
    // Without an entry here, the zero after the notice would prove nothing.
    ASSERT_EQ(provider.cache().count(), 1);
    MPBackgroundTaskManager *manager = MPBackgroundTaskManager::sharedManager();
    ASSERT_TRUE(manager);
    FakeApplication application;
    manager->applicationDidEnterBackground(&application);
    EXPECT_EQ(provider.cache().count(), 0);
    // The manager is shared, so it gets the opposite notice before the test ends.
    manager->applicationWillEnterForeground(&application);
}
