#include "Sources/Controllers/ContentSources/Web/KRURLRequestManagerDocumentDownloader.h"

#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include "tests/support/DocumentLoadingTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

using testsupport::DocumentLoaderRecorder;
using testsupport::remoteDocument;
using testsupport::remoteDocumentContents;
using testsupport::servedDocument;

// With the web sources loaded, remote documents come through their request manager: the marked
// address is cleaned, the referring page is sent, the typed content's file becomes the document's.
TEST(KRURLRequestManagerDocumentDownloaderTest, RemoteDocumentsLoadThroughTheRequestManager)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray pdf = "%PDF-1.4\n% remote\n%%EOF\n";
    server.route("/files/report.pdf", [&](const HttpRequest &) {
        HttpResponse response;
        response.headers = { { "Content-Type", "application/octet-stream" } };
        response.body = pdf;
        return response;
    });
    ASSERT_TRUE(KRRemoteDocumentDownloader::make());
    const QString marker = QStringLiteral("Marker0123456789abcdefghi");
    platform::UserDefaults::standard().setObject(marker, KRURLRequestManager::MarkerWordKey);

    auto document = KRDocumentInfo::documentInfoWithURL(
        QUrl(server.url(QStringLiteral("/files/report.pdf")).toString() + QLatin1Char('?') + marker));
    document->setDocumentURLHeaders({ { "Referer", "http://127.0.0.1/page" } });
    auto loader = KRDocumentLoader::documentLoaderForDocument(document);
    ASSERT_TRUE(loader);
    DocumentLoaderRecorder recorder;
    loader->setDelegate(&recorder);
    loader->loadDocument(document);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.finished > 0; }));
    EXPECT_FALSE(recorder.error);
    ASSERT_TRUE(document->isLoaded());
    QFile file(std::static_pointer_cast<KRRemoteFileDocumentInfo>(document)->file()->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    EXPECT_EQ(document->MIMEType(), "application/pdf");
    EXPECT_FALSE(recorder.progress.isEmpty());
    EXPECT_EQ(recorder.progress.last(), 1.0f);

    ASSERT_EQ(server.requestCount(), 1);
    const HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.target, "/files/report.pdf");
    EXPECT_EQ(sent.header("Referer"), "http://127.0.0.1/page");
    loader->setDelegate(nullptr);
    platform::UserDefaults::standard().removeObjectForKey(KRURLRequestManager::MarkerWordKey);
}

TEST(KRURLRequestManagerDocumentDownloaderTest, QueuedDocumentsLoadInTurnAndAreTypedByContentOrAddress)
{
    platform::ScopedManualScheduler clock;
    LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray pdf = "%PDF-1.4\n% queued\n%%EOF\n";
    server.route(
        "/files/report.pdf", [&](const HttpRequest &) { return servedDocument(pdf, "application/octet-stream"); });
    server.route("/files/photo.pdf", [&](const HttpRequest &) { return servedDocument("jpeg bytes", "image/jpeg"); });

    auto first = remoteDocument(server.url("/files/report.pdf"));
    first->setDocumentURLHeaders({ { "Referer", "http://127.0.0.1/page" }, { "X-Secret", "no" } });
    auto second = remoteDocument(server.url("/files/photo.pdf"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(first);
    ASSERT_TRUE(loader);
    DocumentLoaderRecorder recorder;
    recorder.names = { { first.get(), "1" }, { second.get(), "2" } };
    loader->setDelegate(&recorder);
    loader->loadDocuments({ first, second });
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish 1"); }));
    EXPECT_EQ(recorder.calls, QStringList({ "did start", "start 1", "finish 1" }));
    clock.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(recorder.calls.size(), 3);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish 2"); }));
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.calls, QStringList({ "did start", "start 1", "finish 1", "start 2", "finish 2", "did finish" }));
    EXPECT_FALSE(loader->isLoading());

    EXPECT_EQ(first->MIMEType(), QStringLiteral("application/pdf"));
    EXPECT_TRUE(first->isLoaded());
    EXPECT_EQ(remoteDocumentContents(first), pdf);
    EXPECT_EQ(second->MIMEType(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(remoteDocumentContents(second), "jpeg bytes");
    ASSERT_EQ(server.requestCount(), 2);
    const HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.header("Referer"), QByteArray("http://127.0.0.1/page"));
    EXPECT_TRUE(sent.header("X-Secret").isEmpty());
    loader->setDelegate(nullptr);
}

TEST(KRURLRequestManagerDocumentDownloaderTest, ADocumentAddedDuringATransferWaitsItsTurn)
{
    platform::ScopedManualScheduler clock;
    LocalHttpServer server;
    server.route("/a.txt", [](const HttpRequest &) { return servedDocument("first", "text/plain"); });
    server.route("/b.txt", [](const HttpRequest &) { return servedDocument("second", "text/plain"); });
    server.setHoldResponses(true);
    auto a = remoteDocument(server.url("/a.txt"));
    auto b = remoteDocument(server.url("/b.txt"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(a);
    DocumentLoaderRecorder recorder;
    recorder.names = { { a.get(), "a" }, { b.get(), "b" } };
    loader->setDelegate(&recorder);
    loader->loadDocument(a);
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    loader->loadDocument(b);
    server.setHoldResponses(false);
    server.releaseAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish a"); }));
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish b"); }));
    EXPECT_EQ(recorder.calls, QStringList({ "did start", "start a", "finish a", "start b", "finish b" }));
    EXPECT_EQ(remoteDocumentContents(a), "first");
    EXPECT_EQ(remoteDocumentContents(b), "second");
    EXPECT_EQ(server.requestCount(), 2);
    loader->setDelegate(nullptr);
}

TEST(KRURLRequestManagerDocumentDownloaderTest, AFailedTransferReportsTheErrorAndLeavesNoFile)
{
    platform::ScopedManualScheduler clock;
    QUrl closed;
    {
        LocalHttpServer gone;
        closed = gone.url(QStringLiteral("/missing.pdf"));
    }
    auto missing = remoteDocument(closed);
    auto loader = KRDocumentLoader::documentLoaderForDocument(missing);
    DocumentLoaderRecorder recorder;
    recorder.names = { { missing.get(), "m" } };
    loader->setDelegate(&recorder);
    loader->loadDocument(missing);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish m error"); }));
    EXPECT_FALSE(missing->isLoaded());
    loader->setDelegate(nullptr);
}
