/*
 * Checks which documents the network loader accepts and how a load ends when nothing is registered
 * to fetch for it. The first test asks the class and the loader lookup directly. The second runs a
 * load against a local server, waits for the delegate's call and then counts the requests that
 * arrived.
 */
#include "documents/Loaders/KRNetworkDocumentLoader.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"

#include "DocumentFixtures.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"
#include "tests/support/DocumentLoadingTestSupport.h"

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;

using testsupport::remoteDocument;
using testsupport::servedDocument;

TEST(KRNetworkDocumentLoaderTest, AcceptsOnlyRemoteWebDocuments)
{
    EXPECT_FALSE(KRNetworkDocumentLoader::canLoadDocument(remoteDocument(QUrl::fromLocalFile("/x/a.pdf"))));
    EXPECT_EQ(KRDocumentLoader::documentLoaderForDocument(remoteDocument(QUrl::fromLocalFile("/x/a.pdf"))), nullptr);
    EXPECT_FALSE(KRNetworkDocumentLoader::canLoadDocument(KRDocumentInfo::documentInfo()));
    EXPECT_TRUE(KRDocumentLoader::documentLoaderForDocument(remoteDocument(QUrl("http://127.0.0.1/a.pdf"))));
}

// The transfer itself is the web sources' (their tests fetch through it); without it registered the
// loader fetches nothing itself and the document fails.
TEST(KRNetworkDocumentLoaderTest, WithoutARegisteredDownloaderTheDocumentFailsWithoutARequest)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    ASSERT_TRUE(server.isListening());
    // The route would answer with a good PDF, so the failure below cannot come from the server.
    server.route("/files/report.pdf",
        [](const HttpRequest &) { return servedDocument(documentfixtures::pdfBytes(), "application/pdf"); });
    auto document = remoteDocument(server.url("/files/report.pdf"));
    auto loader = KRDocumentLoader::documentLoaderForDocument(document);
    ASSERT_TRUE(loader);
    testsupport::DocumentLoaderRecorder recorder;
    // The recorder puts this name in its entries, hence "finish d error" below.
    recorder.names = { { document.get(), "d" } };
    loader->setDelegate(&recorder);
    loader->loadDocument(document);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.contains("finish d error"); }));
    EXPECT_FALSE(document->isLoaded());
    EXPECT_EQ(server.requestCount(), 0);
    // The recorder is destroyed before the loader, which must not keep a pointer to it.
    loader->setDelegate(nullptr);
}
