#include "Sources/Controllers/ContentSources/Web/KRURLRequestManagerDocumentDownloader.h"

#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"

#include "platform/UserDefaults.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

namespace {

struct LoaderRecorder : KRDocumentLoaderDelegate
{
    int finished = 0;
    platform::ErrorPtr error;
    QList<float> progress;
    void documentLoaderDidChangeProgress(KRDocumentLoader *, float value, qint64, const KRDocumentInfoPtr &) override
    {
        progress << value;
    }
    void documentLoaderDidFinishLoadingDocument(
        KRDocumentLoader *, const KRDocumentInfoPtr &, const platform::ErrorPtr &e) override
    {
        ++finished;
        error = e;
    }
};

} // namespace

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
    LoaderRecorder recorder;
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
