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

// The transfer itself is the web sources' (their tests fetch through it); without it registered the
// loader fetches nothing itself and the document fails.
TEST(KRNetworkDocumentLoaderTest, WithoutARegisteredDownloaderTheDocumentFailsWithoutARequest)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.route("/files/report.pdf",
        [](const HttpRequest &) { return serve(documentfixtures::pdfBytes(), "application/pdf"); });
    auto document = remote(server.url("/files/report.pdf"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(document);
    ASSERT_TRUE(loader);
    Recorder recorder;
    recorder.names = { { document.get(), "d" } };
    loader->setDelegate(&recorder);
    loader->loadDocument(document);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish d error"); }));
    EXPECT_FALSE(document->isLoaded());
    EXPECT_EQ(server.requestCount(), 0);
    loader->setDelegate(nullptr);
}
