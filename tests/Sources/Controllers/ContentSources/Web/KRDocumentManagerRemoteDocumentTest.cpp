/*
 * Runs the document manager against a local HTTP server and compares what its delegate hears with
 * exact lists of recorded calls. One test loads a local and then a remote PDF through the same
 * manager; the other lets an empty text fail and cancels a transfer in flight. A load ends some
 * time after load() returns, so the tests wait for the recorder's call count to rise before they
 * check anything. The server's request count shows whether a load really fetched.
 */
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Manager/KRDocumentManager.h"

#include "tests/documents/Loaders/DocumentFixtures.h"
#include "tests/support/DocumentLoadingTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TestSupport.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/StringExtension.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

// The document manager with remote documents, fetched as the product fetches them: through the
// web sources' request manager.

using testsupport::HttpRequest;

using testsupport::DocumentManagerRecorder;

TEST(KRDocumentManagerRemoteDocumentTest, MixedRequestOneDocumentPerLoad)
{
    platform::ScopedManualScheduler clock;
    const QString folder
        = QDir(platform::StandardPaths::temporaryDirectory()).filePath("manager-" + MPExtension::generateUUID());
    QDir().mkpath(folder);
    const QByteArray pdf = documentfixtures::pdfBytes();
    testsupport::LocalHttpServer server;
    // Served as octet-stream, so the application/pdf expected after the load cannot be the
    // response header merely copied.
    server.route("/remote.pdf",
        [&](const HttpRequest &) { return testsupport::servedDocument(pdf, "application/octet-stream"); });
    const QString localPath = QDir(folder).filePath("local.pdf");
    testsupport::writeFile(localPath, pdf);
    const KRDocumentInfoPtr local = KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(localPath));
    const KRDocumentInfoPtr remote = KRDocumentInfo::documentInfoWithURL(server.url("/remote.pdf"));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager({ local, remote }, printInfo);
    DocumentManagerRecorder recorder;
    // The recorder tells documents apart by raw pointer; local and remote keep both objects alive
    // for the whole test.
    recorder.names = { { local.get(), "local" }, { remote.get(), "remote" } };
    manager.setDelegate(&recorder);

    manager.setCurrentDocumentInfo(manager.documentInfoAtIndex(0));
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 1; }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded local" }));

    manager.setCurrentDocumentInfo(manager.documentInfoAtIndex(1));
    manager.load();
    // Calls add up over the test, so the end of this second load is the second entry, not the
    // first.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 2; }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded local", "loaded remote" }));
    EXPECT_TRUE(remote->isLoaded());
    EXPECT_EQ(remote->MIMEType(), QStringLiteral("application/pdf"));
    // Loaded and valid: spooled again without fetching.
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 3; }));
    // Still the one request from the remote document's first load: the third load added its call
    // without reaching the server.
    EXPECT_EQ(server.requestCount(), 1);
    QDir(folder).removeRecursively();
}

TEST(KRDocumentManagerRemoteDocumentTest, AnEmptyTextFailsAndACancelledTransferIsNotHeard)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    server.route("/empty.txt", [](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, ""); });
    server.route("/slow.pdf",
        [](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, "x", "application/pdf"); });
    const auto printInfo = std::make_shared<GBPrintInfo>();

    // An empty text download is not a valid document: code 0 without user info.
    KRDocumentManager emptyText({ KRDocumentInfo::documentInfoWithURL(server.url("/empty.txt")) }, printInfo);
    DocumentManagerRecorder empty;
    emptyText.setDelegate(&empty);
    emptyText.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return empty.calls.size() == 1; }));
    EXPECT_EQ(empty.calls, QStringList({ "failed 0" }));
    EXPECT_TRUE(empty.errors.first()->userInfo().isEmpty());

    // Cancelled during the transfer: nothing more is reported.
    server.setHoldResponses(true);
    KRDocumentManager cancelled({ KRDocumentInfo::documentInfoWithURL(server.url("/slow.pdf")) }, printInfo);
    DocumentManagerRecorder quiet;
    cancelled.setDelegate(&quiet);
    cancelled.load();
    // Waits until the server holds the request, so that cancel() meets a started transfer and not
    // one still to be sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    cancelled.cancel();
    // The answer is let go only after the cancel. Without it the silence checked below would prove
    // nothing, since there would be no late response to ignore.
    server.setHoldResponses(false);
    server.releaseAll();
    // The clock step and the queue flush below give a late report the chance to arrive before the
    // recorder is checked to be empty.
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(cancelled.documentLoader(), nullptr);
    testsupport::flushMainQueue();
    EXPECT_TRUE(quiet.calls.isEmpty());
    EXPECT_TRUE(cancelled.isCanceled());
}
