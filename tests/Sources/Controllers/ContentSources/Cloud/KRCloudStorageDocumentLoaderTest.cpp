/*
 * Follows a file in cloud storage on its way to becoming a printable document. A document info
 * wraps the storage file, a loader asks the storage to download it, and the document manager
 * reports the result to its delegate. The info keeps no separate download state: once the storage
 * file has its local copy, each info made for it counts as loaded. Downloads stay pending until a
 * test completes them, and recorders collect the callbacks so that their number and order can be
 * compared exactly.
 */
#include "CloudStorageTestRecorders.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"

#include "Sources/Controllers/ContentSources/Cloud/KRCloudStorageDocumentLoader.h"
#include "Sources/Controllers/ContentSources/Cloud/KRStorageContentPreviewDocumentInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "documents/Manager/KRDocumentManager.h"
#include "platform/Scheduler.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

using scriptedcloud::FakeCloudMetadata;
using scriptedcloud::FakeCloudStorage;

namespace {

// Makes a small but genuine PDF, so that loading and type detection work on real content.
QByteArray cloudDocumentPDFBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and then the writer, in reverse order of
        // declaration. The PDF is complete only after that, so reading the buffer inside the block
        // could return a truncated document.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(10, 10, 100, 100), Qt::black);
    }
    return buffer.data();
}

// Each call makes a new info around the storage's one file object. The cast gives null if the ID
// does not name a file.
std::shared_ptr<KRStorageContentPreviewDocumentInfo> cloudDocumentOf(FakeCloudStorage &storage, const QString &ID)
{
    return std::make_shared<KRStorageContentPreviewDocumentInfo>(
        std::dynamic_pointer_cast<MPCloudStorageFile>(storage.item(ID)));
}

// Successes and failures go into one list, so comparing it with a single entry also proves that no
// second report came.
struct CloudDocumentManagerRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    QList<platform::ErrorPtr> errors;
    void documentManagerDidLoadDocument(KRDocumentManager *, const KRDocumentInfoPtr &, const KRDocumentInfoPtr &) override
    {
        calls << QStringLiteral("loaded");
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed %1").arg(error->code());
        errors << error;
    }
};

struct CloudDocumentTest : ::testing::Test
{
    platform::ScopedManualScheduler clock;
    FakeCloudStorage storage;

    void SetUp() override
    {
        storage.autoComplete = true;
        storage.listings.insert("docs",
            FakeCloudMetadata::folder("docs", "Docs")->withChildren({
                // The size comes from this metadata and is independent of the body set below, so a
                // test that reads 1234 knows where it came from. The entry "renamed" declares no
                // size and is reported as -1.
                FakeCloudMetadata::file("pdf", "a.pdf", "docs", "application/pdf", 1234),
                FakeCloudMetadata::file("renamed", "pdf-as.txt", "docs", "application/pdf"),
                FakeCloudMetadata::file("unknown", "notes.txt", "docs", "application/x-unknown"),
                FakeCloudMetadata::file("empty", "empty.txt", "docs", "text/plain", 0),
                FakeCloudMetadata::file("broken", "broken.pdf", "docs"),
            }));
        cloudtest::listRoot(storage, { FakeCloudMetadata::folder("docs", "Docs") });
        // The files can be looked up only after their folder has been listed, which needs
        // automatic answers. These are switched off right afterwards, so that the tests decide
        // when a download ends.
        storage.item("docs")->downloadItem();
        storage.autoComplete = false;
        // Drops the two listings, so a test can compare the log with its own file requests alone.
        storage.log.clear();
        const QByteArray pdf = cloudDocumentPDFBytes();
        storage.bodies.insert("pdf", pdf);
        // PDF content under a .txt name, to tell a type taken from the metadata from one taken
        // from the name.
        storage.bodies.insert("renamed", pdf);
        storage.bodies.insert("unknown", "some text");
        storage.bodies.insert("empty", QByteArray());
        storage.failures.insert("broken", platform::makeError(QStringLiteral("FakeCloud"), 500));
    }

    // Runs the manager's load to its one report, answering the storage as it asks.
    bool loadThrough(KRDocumentManager &manager, CloudDocumentManagerRecorder &recorder)
    {
        // Waiting for growth beyond this count, and not for a fixed number, lets a recorder that
        // already holds reports be used again.
        const qsizetype before = recorder.calls.size();
        manager.load();
        return testsupport::waitUntil([&] {
            // Completing and advancing are repeated on each pass, because a request may appear
            // only after the clock has moved. The result is false if no report arrives before the
            // wait gives up.
            storage.completeAll();
            clock.advance(std::chrono::milliseconds(100));
            return recorder.calls.size() > before;
        });
    }
};

} // namespace

TEST_F(CloudDocumentTest, TheDocumentInfoFollowsItsStorageFile)
{
    const auto pdf = cloudDocumentOf(storage, "pdf");
    // The path is built from the names Docs and a.pdf, not from the IDs docs and pdf.
    EXPECT_EQ(pdf->documentURL(), QUrl("cloud:///Docs/a.pdf"));
    EXPECT_EQ(pdf->title(), QStringLiteral("a.pdf"));
    EXPECT_TRUE(pdf->isRemoteDocumentInfo());
    EXPECT_EQ(pdf->fileAttributes().value("NSFileSize").toLongLong(), 1234);
    EXPECT_EQ(cloudDocumentOf(storage, "renamed")->fileAttributes().value("NSFileSize").toLongLong(), -1);
    // Waiting for its download: valid, not loaded, no file.
    EXPECT_TRUE(pdf->isValid());
    EXPECT_FALSE(pdf->isLoaded());
    EXPECT_EQ(pdf->file(), nullptr);
    EXPECT_TRUE(KRCloudStorageDocumentLoader::canLoadDocument(pdf));
    EXPECT_TRUE(std::dynamic_pointer_cast<KRCloudStorageDocumentLoader>(KRDocumentLoader::documentLoaderForDocument(pdf)));

    // A copy shares the storage file.
    const auto copy = std::dynamic_pointer_cast<KRStorageContentPreviewDocumentInfo>(pdf->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->storageFile(), pdf->storageFile());

    // A file without an address: no document URL, so no loader takes it.
    const auto loose = std::make_shared<KRStorageContentPreviewDocumentInfo>(
        std::dynamic_pointer_cast<MPCloudStorageFile>(storage.cloudStorageItemForMetadata(FakeCloudMetadata::file("loose", ""))));
    EXPECT_TRUE(loose->documentURL().isEmpty());
    EXPECT_FALSE(KRCloudStorageDocumentLoader::canLoadDocument(loose));
}

TEST_F(CloudDocumentTest, TheTypeComesFromAPrintableMIMETypeElseFromTheLocalCopy)
{
    storage.autoComplete = true;
    const auto renamed = cloudDocumentOf(storage, "renamed");
    const auto unknown = cloudDocumentOf(storage, "unknown");
    storage.item("renamed")->downloadItem();
    storage.item("unknown")->downloadItem();
    // Both infos were made before the downloads, yet they see the result, because they ask their
    // storage file.
    ASSERT_TRUE(renamed->isLoaded() && unknown->isLoaded());
    ASSERT_TRUE(renamed->UTI() && unknown->UTI());
    // The declared application/pdf wins over the .txt name.
    EXPECT_TRUE(renamed->UTI()->isPDFUTI());
    // application/x-unknown yields no usable type, so the local copy of notes.txt decides.
    EXPECT_TRUE(unknown->UTI()->isPlainTextUTI());
    EXPECT_TRUE(renamed->isValid());
    EXPECT_TRUE(unknown->isValid());
}

TEST_F(CloudDocumentTest, TheDocumentManagerLoadsAndSpoolsThroughTheStorage)
{
    testsupport::ScopedRecordingAnalytics analytics;
    const auto pdf = cloudDocumentOf(storage, "pdf");
    KRDocumentManager manager({ pdf }, std::make_shared<GBPrintInfo>());
    CloudDocumentManagerRecorder recorder;
    manager.setDelegate(&recorder);
    ASSERT_TRUE(loadThrough(manager, recorder));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded" }));
    // One entry shows that the manager got everything it needed from a single download.
    EXPECT_EQ(storage.log, QStringList({ "file pdf" }));
    EXPECT_TRUE(pdf->isLoaded());
    EXPECT_TRUE(pdf->isValid());
    EXPECT_EQ(testsupport::readFile(pdf->file()->path()), storage.bodies.value("pdf"));
    EXPECT_TRUE(analytics.lines().isEmpty());
}

TEST_F(CloudDocumentTest, EmptyTextIsLoadedButNotValidAndFailuresAreReportedOnce)
{
    testsupport::ScopedRecordingAnalytics analytics;
    const auto empty = cloudDocumentOf(storage, "empty");
    KRDocumentManager emptyManager({ empty }, std::make_shared<GBPrintInfo>());
    CloudDocumentManagerRecorder emptyRecorder;
    emptyManager.setDelegate(&emptyRecorder);
    ASSERT_TRUE(loadThrough(emptyManager, emptyRecorder));
    // The download of zero bytes succeeded, so the document is loaded. It has no content to print,
    // so it is not valid and the manager reports a failure all the same.
    EXPECT_TRUE(empty->isLoaded());
    EXPECT_FALSE(empty->isValid());
    EXPECT_EQ(emptyRecorder.calls, QStringList({ "failed 0" }));
    // Checked before the second half, which shares this recorder and does add a line.
    EXPECT_TRUE(analytics.lines().isEmpty());

    const auto broken = cloudDocumentOf(storage, "broken");
    KRDocumentManager brokenManager({ broken }, std::make_shared<GBPrintInfo>());
    CloudDocumentManagerRecorder brokenRecorder;
    brokenManager.setDelegate(&brokenRecorder);
    ASSERT_TRUE(loadThrough(brokenManager, brokenRecorder));
    // The 0 is the manager's own code. The storage's 500 is found only in the error beneath it.
    EXPECT_EQ(brokenRecorder.calls, QStringList({ "failed 0" }));
    // The storage's error comes through unchanged beneath the manager's.
    const auto underlying = brokenRecorder.errors.first()
                                ->userInfo()
                                .value(platform::Error::UnderlyingErrorKey)
                                .value<platform::ErrorPtr>();
    // The lookup gives a null pointer if there is no underlying error, so this has to stop the
    // test before the pointer is used.
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), QStringLiteral("FakeCloud"));
    EXPECT_EQ(underlying->code(), 500);
    EXPECT_FALSE(broken->isLoaded());
    // Only the failed download is recorded as an error screen, not the empty text above.
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /cloud/error-cannot-load-contents" }));
}

TEST_F(CloudDocumentTest, CancellingTheLoaderDequeuesTheDownload)
{
    // This download stays pending, so the one for pdf can only queue behind it. That makes
    // cancelling a matter of leaving the queue.
    storage.item("unknown")->downloadItem(); // something else runs first
    auto loader = std::dynamic_pointer_cast<KRCloudStorageDocumentLoader>(
        KRDocumentLoader::documentLoaderForDocument(cloudDocumentOf(storage, "pdf")));
    ASSERT_TRUE(loader);
    loader->loadDocument(cloudDocumentOf(storage, "pdf"));
    // Advancing by zero runs what is already due without letting time pass.
    clock.advance(std::chrono::milliseconds(0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return storage.scheduledDownloadingItems().size() == 2; }));
    loader->cancel();
    // Only the loader's own download is withdrawn. The unrelated one in front of it must survive.
    EXPECT_EQ(cloudtest::idsOf(storage.scheduledDownloadingItems()), QStringList({ "unknown" }));
    // The cast selects the base class under which the loader is registered. With several bases
    // that address can differ from the loader's own.
    EXPECT_FALSE(storage.item("pdf")->delegates().contains(static_cast<MPStorageItemDelegate *>(loader.get())));
    EXPECT_FALSE(storage.item("pdf")->isDownloading());
}

namespace {

// Leaves the error's details out, since the test below only needs to know how often each loader
// finished and whether it succeeded.
struct CloudLoaderFinishRecorder : KRDocumentLoaderDelegate
{
    QStringList finished;
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &error) override
    {
        finished << (error ? QStringLiteral("error") : QStringLiteral("ok"));
    }
};

} // namespace

TEST_F(CloudDocumentTest, TwoLoadersOfOneFileFinishWithItsOneDownload)
{
    const auto first = cloudDocumentOf(storage, "pdf");
    const auto second = cloudDocumentOf(storage, "pdf");
    CloudLoaderFinishRecorder firstEvents;
    CloudLoaderFinishRecorder secondEvents;
    const auto firstLoader = KRDocumentLoader::documentLoaderForDocument(first);
    const auto secondLoader = KRDocumentLoader::documentLoaderForDocument(second);
    ASSERT_TRUE(firstLoader && secondLoader);
    firstLoader->setDelegate(&firstEvents);
    secondLoader->setDelegate(&secondEvents);
    firstLoader->loadDocument(first);
    secondLoader->loadDocument(second);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        clock.advance(std::chrono::milliseconds(0));
        // Both conditions are needed: one pending request is already there after the first loader,
        // while the delegate count shows that the second has joined too.
        return storage.pending.size() == 1 && storage.item("pdf")->delegates().size() == 3;
    }));
    EXPECT_EQ(storage.scheduledDownloadingItems().size(), 1); // the repeat was dropped
    // Completing the one request has to finish both loaders, each exactly once.
    storage.completeAll();
    EXPECT_EQ(storage.log, QStringList({ "file pdf" }));
    EXPECT_EQ(firstEvents.finished, QStringList({ "ok" }));
    EXPECT_EQ(secondEvents.finished, QStringList({ "ok" }));
    EXPECT_TRUE(first->isLoaded() && second->isLoaded());
    // The recorders live on this test's stack, so the loaders let go of them before they
    // disappear.
    firstLoader->setDelegate(nullptr);
    secondLoader->setDelegate(nullptr);
}
