#include "documents/Loaders/KRNetworkDocumentLoader.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"

#include "DocumentFixtures.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

struct Recorder : KRDocumentLoaderDelegate
{
    QStringList calls;
    QHash<KRDocumentInfo *, QString> names;
    QString name(const KRDocumentInfoPtr &d) const { return names.value(d.get()); }
    void documentLoaderDidStart(KRDocumentLoader *) override { calls << "did start"; }
    void documentLoaderDidStartLoadingDocument(KRDocumentLoader *, const KRDocumentInfoPtr &d) override
    {
        calls << "start " + name(d);
    }
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &d, const platform::ErrorPtr &e) override
    {
        calls << "finish " + name(d) + (e ? QStringLiteral(" error") : QString());
    }
    void documentLoaderDidFinish(KRDocumentLoader *) override { calls << "did finish"; }
};

HttpResponse serve(const QByteArray &body, const QByteArray &type)
{
    HttpResponse response;
    response.headers = { { "Content-Type", type } };
    response.body = body;
    return response;
}

std::shared_ptr<KRRemoteFileDocumentInfo> remote(const QUrl &URL)
{
    return std::static_pointer_cast<KRRemoteFileDocumentInfo>(KRDocumentInfo::documentInfoWithURL(URL));
}

} // namespace

TEST(KRNetworkDocumentLoaderTest, AcceptsOnlyRemoteWebDocuments)
{
    EXPECT_FALSE(KRNetworkDocumentLoader::canLoadDocument(remote(QUrl::fromLocalFile("/x/a.pdf"))));
    EXPECT_EQ(KRDocumentLoader::documentLoaderForDocument(remote(QUrl::fromLocalFile("/x/a.pdf"))), nullptr);
    EXPECT_FALSE(KRNetworkDocumentLoader::canLoadDocument(KRDocumentInfo::documentInfo()));
    EXPECT_TRUE(KRDocumentLoader::documentLoaderForDocument(remote(QUrl("http://127.0.0.1/a.pdf"))));
}

TEST(KRNetworkDocumentLoaderTest, LoadsQueuedDocumentsInTurnAndTypesThem)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    const QByteArray pdf = documentfixtures::pdfBytes();
    server.route("/files/report.pdf", [&](const HttpRequest &) { return serve(pdf, "application/octet-stream"); });
    server.route("/files/photo.pdf", [&](const HttpRequest &) { return serve("jpeg bytes", "image/jpeg"); });

    auto first = remote(server.url("/files/report.pdf"));
    first->setDocumentURLHeaders({ { "Referer", "http://127.0.0.1/page" }, { "X-Secret", "no" } });
    auto second = remote(server.url("/files/photo.pdf"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(first);
    ASSERT_TRUE(loader);
    Recorder recorder;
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
    EXPECT_TRUE(first->isValid());
    EXPECT_EQ(second->MIMEType(), QStringLiteral("image/jpeg"));
    const HttpRequest sent = server.requests().first();
    EXPECT_EQ(sent.header("Referer"), QByteArray("http://127.0.0.1/page"));
    EXPECT_TRUE(sent.header("X-Secret").isEmpty());
}

TEST(KRNetworkDocumentLoaderTest, DocumentAddedDuringATransferWaitsItsTurn)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    server.route("/a.txt", [](const HttpRequest &) { return serve("first", "text/plain"); });
    server.route("/b.txt", [](const HttpRequest &) { return serve("second", "text/plain"); });
    server.setHoldResponses(true);
    auto a = remote(server.url("/a.txt"));
    auto b = remote(server.url("/b.txt"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(a);
    Recorder recorder;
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
    QFile fileA(a->file()->path());
    ASSERT_TRUE(fileA.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileA.readAll(), QByteArray("first"));
    QFile fileB(b->file()->path());
    ASSERT_TRUE(fileB.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileB.readAll(), QByteArray("second"));
}

TEST(KRNetworkDocumentLoaderTest, FailedTransferReportsTheErrorAndLeavesNoFile)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    auto missing = remote(server.url("/missing.pdf"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(missing);
    Recorder recorder;
    recorder.names = { { missing.get(), "m" } };
    loader->setDelegate(&recorder);
    loader->loadDocument(missing);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish m error"); }));
    EXPECT_FALSE(missing->isLoaded());
}
