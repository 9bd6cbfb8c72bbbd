/*
 * Checks the icons chosen by MIME type and the download of thumbnails over HTTP, with a local
 * server in place of a cloud service. The download tests share one pattern: start a load with a
 * recording handler, wait for the expected number of answers, then wait for the manager's
 * operation stack to empty. They reach the manager through defaultManager(), so work left running
 * by one test could disturb the next. The last two tests go through cloud storage items, which ask
 * for the thumbnail themselves and hand the decoded image to their handler.
 */
#include "CloudStorageTestRecorders.h"
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "OversizedImages.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/MPStorageThumbnailManager.h"
#include "platform/NamedImageCache.h"
#include "platform/StandardPaths.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

// Encodes a 4 by 4 image in memory. ItemsKeepTheirDownloadedThumbnail compares the loaded size
// with these numbers, so the two must change together.
QByteArray thumbnailPNGBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// What a handler was given.
struct ThumbnailAnswer
{
    QString path;
    platform::ErrorPtr error;
};

// Serves one good and one empty thumbnail and gathers what the handlers receive in answers. The
// handlers point back into this fixture, so a test must not end while a load can still call one.
struct ThumbnailDownloadTest : ::testing::Test
{
    LocalHttpServer server;
    QByteArray png = thumbnailPNGBytes();
    MPStorageThumbnailManager &manager = MPStorageThumbnailManager::defaultManager();
    QList<ThumbnailAnswer> answers;
    // Only the addresses of these two are used, as the identities of two senders; their values are
    // never read.
    int senderA = 0;
    int senderB = 0;

    void SetUp() override
    {
        server.route("/thumbs/pic.png", [this](const HttpRequest &) {
            HttpResponse response;
            response.headers = { { "Content-Type", "image/png" } };
            response.body = png;
            return response;
        });
        // A success status with no body, so that the status alone cannot make the load count as
        // successful.
        server.route("/thumbs/empty.png", [](const HttpRequest &) { return LocalHttpServer::text(200, ""); });
    }
    // Makes a handler that appends to answers without a lock, which holds because it also expects
    // to run on the main thread.
    MPStorageThumbnailManager::CompletionHandler recorder()
    {
        return [this](const QString &path, const platform::ErrorPtr &error) {
            EXPECT_TRUE(platform::isMainThread());
            answers << ThumbnailAnswer { path, error };
        };
    }
    // Waits until no operation is active; false means the wait gave up. Handlers may still be
    // queued on the main queue at that point, which is why exact counts are checked after a flush.
    bool stackIsIdle()
    {
        return testsupport::waitUntil([this] { return manager.operationsStack()->activeOperations().isEmpty(); });
    }
};

} // namespace

TEST(MPStorageThumbnailManagerTest, IconsByMIMEType)
{
    MPStorageThumbnailManager &manager = MPStorageThumbnailManager::defaultManager();
    const QImage generic = manager.thumbnailForGenericDocument();
    ASSERT_FALSE(generic.isNull());
    EXPECT_EQ(generic, platform::NamedImageCache::imageNamed("Saved_Unsupported"));
    const QImage jpeg = manager.thumbnailForDocumentWithType("image/jpeg");
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_NE(jpeg, generic);
    // Two spellings of the same type share one icon.
    EXPECT_EQ(manager.thumbnailForDocumentWithType("image/jpg"), jpeg);
    EXPECT_EQ(
        manager.thumbnailForDocumentWithType("application/pdf"), platform::NamedImageCache::imageNamed("Saved_PDF"));
    // The type is matched with its case: "IMAGE/JPEG" gets the generic icon although "image/jpeg"
    // has its own. A null type and one without an icon end there too.
    for (const QString &type :
        { QStringLiteral("IMAGE/JPEG"), QStringLiteral("Image/Jpg"), QString(), QStringLiteral("video/mp4") })
        EXPECT_EQ(manager.thumbnailForDocumentWithType(type), generic) << qPrintable(type);

    const QImage folder = manager.thumbnailForGenericFolder();
    ASSERT_FALSE(folder.isNull());
    // The folder name makes no difference here: "Photos" and a null name both give the generic
    // folder.
    EXPECT_EQ(manager.thumbnailForPredefinedFolder("Photos"), folder);
    EXPECT_EQ(manager.thumbnailForPredefinedFolder(QString()), folder);
    // Names and loaded images are counted separately, and the loop below catches a name whose
    // image cannot be found. Adding an icon means changing both numbers.
    EXPECT_EQ(MPStorageThumbnailManager::documentThumbnailNames().size(), 31);
    EXPECT_EQ(manager.documentThumbnails().size(), 31);
    for (const QImage &image : manager.documentThumbnails())
        EXPECT_FALSE(image.isNull());
}

TEST_F(ThumbnailDownloadTest, OneURLForTwoSendersGivesTwoFilesAndARepeatIsDropped)
{
    const QUrl URL = server.url("/thumbs/pic.png");
    manager.loadThumbnailWithURL(URL, &senderA, recorder());
    manager.loadThumbnailWithURL(URL, &senderA, recorder()); // the same sender again: dropped
    ASSERT_TRUE(testsupport::waitUntil([this] { return answers.size() == 1; }));
    // Started only after the first answer, so thumbnail.png already exists and the second file has
    // to take the name thumbnail_1.png.
    manager.loadThumbnailWithURL(URL, &senderB, recorder());
    ASSERT_TRUE(testsupport::waitUntil([this] { return answers.size() == 2; }));
    // Going idle and flushing gives a wrongly kept repeat the time to show up as a third answer.
    ASSERT_TRUE(stackIsIdle());
    testsupport::flushMainQueue();
    ASSERT_EQ(answers.size(), 2);
    // Three calls, two requests: the repeat is dropped, but the second sender gets a download of
    // its own and does not reuse the first file.
    EXPECT_EQ(server.requestCount(), 2);

    const QString folder = KRStorageThumbnailManagerLoadOperation::thumbnailFolderForURL(URL);
    EXPECT_TRUE(folder.startsWith(platform::StandardPaths::temporaryDirectory() + QLatin1Char('/')));
    // The folder name must not show the path of the URL.
    EXPECT_FALSE(folder.contains(QStringLiteral("thumbs")));
    EXPECT_EQ(answers.at(0).path, folder + QStringLiteral("/thumbnail.png"));
    EXPECT_EQ(answers.at(1).path, folder + QStringLiteral("/thumbnail_1.png"));
    for (const ThumbnailAnswer &answer : std::as_const(answers)) {
        EXPECT_EQ(answer.error, nullptr);
        EXPECT_EQ(testsupport::readFile(answer.path), png);
        // A file left behind would occupy its name and could shift the numbering for a later load
        // of the same URL.
        QFile::remove(answer.path);
    }
}

TEST_F(ThumbnailDownloadTest, EmptyAnswersAndErrorStatusesAreErrors)
{
    // The first path answers 200 with no bytes; the second has no route on the server.
    for (const char *path : { "/thumbs/empty.png", "/thumbs/missing.png" }) {
        SCOPED_TRACE(path);
        answers.clear();
        const QUrl URL = server.url(QString::fromLatin1(path));
        manager.loadThumbnailWithURL(URL, &senderA, recorder());
        ASSERT_TRUE(testsupport::waitUntil([this] { return answers.size() == 1; }));
        EXPECT_TRUE(answers.first().path.isNull());
        EXPECT_NE(answers.first().error, nullptr);
        // This holds both for an empty folder and for one that was never made; what matters is
        // that no file stays behind.
        EXPECT_TRUE(QDir(KRStorageThumbnailManagerLoadOperation::thumbnailFolderForURL(URL)).isEmpty());
    }
    ASSERT_TRUE(stackIsIdle());
}

TEST_F(ThumbnailDownloadTest, AFolderThatCannotBeMadeIsAnError)
{
    const QUrl URL = server.url("/thumbs/pic.png?blocked");
    const QString folder = KRStorageThumbnailManagerLoadOperation::thumbnailFolderForURL(URL);
    // The parent is made and a plain file then put at the folder's own path, so that making the
    // folder must fail.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile::remove(folder);
    ASSERT_TRUE(testsupport::writeFile(folder, "not a folder"));
    manager.loadThumbnailWithURL(URL, &senderA, recorder());
    ASSERT_TRUE(testsupport::waitUntil([this] { return answers.size() == 1; }));
    EXPECT_TRUE(answers.first().path.isNull());
    EXPECT_NE(answers.first().error, nullptr);
    // The folder is prepared before anything is sent, so this failure costs no request.
    EXPECT_EQ(server.requestCount(), 0);
    ASSERT_TRUE(stackIsIdle());
    QFile::remove(folder);
}

TEST_F(ThumbnailDownloadTest, CancellingASenderCallsNoHandler)
{
    server.setHoldResponses(true);
    const QUrl URL = server.url("/thumbs/pic.png");
    manager.loadThumbnailWithURL(URL, &senderA, recorder());
    // Sender A has two loads with different URLs, and sender B shares A's first URL. Cancelling A
    // must end both of its loads and leave B's alone, so three held requests lead to one answer.
    manager.loadThumbnailWithURL(server.url("/thumbs/pic.png?2"), &senderA, recorder());
    manager.loadThumbnailWithURL(URL, &senderB, recorder());
    // Waiting for all three makes the cancellation hit requests under way, not loads that have yet
    // to start.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.heldCount() == 3; }));
    manager.cancelThumbnailLoadingForSender(&senderA);
    server.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([this] { return answers.size() == 1; }));
    ASSERT_TRUE(stackIsIdle());
    testsupport::flushMainQueue();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().error, nullptr);
    QFile::remove(answers.first().path);
    server.setHoldResponses(false);
}

TEST_F(ThumbnailDownloadTest, ItemsKeepTheirDownloadedThumbnail)
{
    scriptedcloud::FakeCloudStorage storage;
    auto withThumbnail = scriptedcloud::FakeCloudMetadata::file("t", "t.jpg", {}, "image/jpeg");
    withThumbnail->thumbnailURL = server.url("/thumbs/pic.png").toString();
    const MPCloudStorageItemPtr item = storage.cloudStorageItemForMetadata(withThumbnail);
    const MPCloudStorageItemPtr plain
        = storage.cloudStorageItemForMetadata(scriptedcloud::FakeCloudMetadata::file("p", "p.jpg", {}, "image/jpeg"));

    QStringList calls;
    const auto record = [&](MPCloudStorageItem *who, const QImage &image, const platform::ErrorPtr &error) {
        // Writes one line per call, as in "t image ok": the item's ID, whether an image came, and
        // whether there was an error.
        calls << QStringLiteral("%1 %2 %3")
                     .arg(who->ID())
                     .arg(image.isNull() ? "none" : "image")
                     .arg(error ? "error" : "ok");
    };
    plain->loadThumbnailWithCompletionHandler(record); // no source: at once, without an image
    EXPECT_EQ(calls, QStringList({ "p none ok" }));
    EXPECT_EQ(
        plain->thumbnail(), MPStorageThumbnailManager::defaultManager().thumbnailForDocumentWithType("image/jpeg"));

    item->loadThumbnailWithCompletionHandler(record);
    item->loadThumbnailWithCompletionHandler(record); // one pending handler at a time
    // One line is from the plain item and one from this item, although it was asked twice; the
    // flush below would bring out a third.
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls.size() == 2; }));
    ASSERT_TRUE(stackIsIdle());
    testsupport::flushMainQueue();
    EXPECT_EQ(calls, QStringList({ "p none ok", "t image ok" }));
    ASSERT_TRUE(item->thumbnailFile());
    EXPECT_EQ(item->thumbnail().size(), QSize(4, 4));
}

// A downloaded thumbnail that declares a huge image is refused without a decode.
TEST_F(ThumbnailDownloadTest, AThumbnailDeclaringAHugeImageIsNeverDecoded)
{
    // The negative height marks a top-down bitmap, so a size check has to use its magnitude: 1000
    // by 100000 pixels at 16 bits would take about 200 MB. The PNG declares 3.6 billion pixels.
    const struct
    {
        const char *path;
        QByteArray body;
    } cases[] = {
        { "/thumbs/top-down.bmp", testsupport::bitmapDeclaring(1000, -100000, 16) },
        { "/thumbs/huge.png", testsupport::pngDeclaring(60000, 60000) },
    };
    scriptedcloud::FakeCloudStorage storage;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The route keeps its own copy, since the server outlives this test's local data.
        const QByteArray body = c.body;
        server.route(c.path, [body](const HttpRequest &) {
            HttpResponse response;
            response.headers = { { "Content-Type", "application/octet-stream" } };
            response.body = body;
            return response;
        });
        auto metadata = scriptedcloud::FakeCloudMetadata::file("h", "h.jpg", {}, "image/jpeg");
        metadata->thumbnailURL = server.url(QString::fromLatin1(c.path)).toString();
        const MPCloudStorageItemPtr item = storage.cloudStorageItemForMetadata(metadata);
        // Set up before the load so that it covers the whole of it. Zero refused allocations at
        // the end means that no large decode was even tried, not that one was tried and stopped.
        testsupport::LargeImageAllocationWatch watch;
        QList<QImage> given;
        item->loadThumbnailWithCompletionHandler(
            [&](MPCloudStorageItem *, const QImage &image, const platform::ErrorPtr &) { given << image; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return !given.isEmpty(); }));
        ASSERT_TRUE(stackIsIdle());
        testsupport::flushMainQueue();
        ASSERT_EQ(given.size(), 1);
        // No image: the item stays as one whose thumbnail has not loaded.
        EXPECT_TRUE(given.first().isNull());
        EXPECT_EQ(watch.refusedAllocations(), 0);
    }
}
