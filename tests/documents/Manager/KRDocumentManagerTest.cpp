#include "documents/Manager/KRDocumentManager.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/Manager/KRDocumentManagerAdapter.h"
#include "documents/Processors/KRProcessorsCache.h"

#include "../Loaders/DocumentFixtures.h"
#include "../Processors/FakePreviewJob.h"
#include "LocalHttpServer.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/StringExtension.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

struct DocumentManagerRecorder : KRDocumentManagerDelegate
{
    QStringList calls;
    QList<platform::ErrorPtr> errors;
    QHash<KRDocumentInfo *, QString> names;
    void documentManagerDidLoadDocument(
        KRDocumentManager *, const KRDocumentInfoPtr &spool, const KRDocumentInfoPtr &d) override
    {
        calls << "loaded " + names.value(d.get()) + (spool->isValid() ? QString() : QStringLiteral(" invalid"));
    }
    void documentManagerDidFailWithError(KRDocumentManager *, const platform::ErrorPtr &e) override
    {
        calls << QStringLiteral("failed %1").arg(e->code());
        errors << e;
    }
};

struct Fixture
{
    QString folder
        = QDir(platform::StandardPaths::temporaryDirectory()).filePath("manager-" + MPExtension::generateUUID());
    QByteArray pdf = documentfixtures::pdfBytes();
    Fixture() { QDir().mkpath(folder); }
    ~Fixture() { QDir(folder).removeRecursively(); }
    KRDocumentInfoPtr localPDF()
    {
        const QString path = QDir(folder).filePath("local.pdf");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(pdf);
        file.close();
        return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
    }
};

} // namespace

TEST(KRDocumentManagerTest, MixedRequestOneDocumentPerLoad)
{
    platform::ScopedManualScheduler clock;
    Fixture fixture;
    testsupport::LocalHttpServer server;
    server.route("/remote.pdf", [&](const HttpRequest &) {
        HttpResponse response;
        response.headers = { { "Content-Type", "application/octet-stream" } };
        response.body = fixture.pdf;
        return response;
    });
    const KRDocumentInfoPtr local = fixture.localPDF();
    const KRDocumentInfoPtr remote = KRDocumentInfo::documentInfoWithURL(server.url("/remote.pdf"));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager({ local, remote }, printInfo);
    EXPECT_EQ(printInfo->jobName(), QStringLiteral("local"));
    DocumentManagerRecorder recorder;
    recorder.names = { { local.get(), "local" }, { remote.get(), "remote" } };
    manager.setDelegate(&recorder);
    EXPECT_EQ(manager.previewJob(), nullptr);

    manager.setCurrentDocumentInfo(manager.documentInfoAtIndex(0));
    manager.load();
    EXPECT_EQ(manager.documentLoader(), nullptr); // local: spooled at once
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 1; }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded local" }));

    manager.setCurrentDocumentInfo(manager.documentInfoAtIndex(1));
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 2; }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded local", "loaded remote" }));
    EXPECT_TRUE(remote->isLoaded());
    EXPECT_EQ(remote->MIMEType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(manager.documentInfoAtIndex(2), nullptr);
    // Loaded and valid: spooled again without fetching.
    manager.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 3; }));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(KRDocumentManagerTest, FailuresAndCancel)
{
    platform::ScopedManualScheduler clock;
    testsupport::LocalHttpServer server;
    server.route("/empty.txt", [](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, ""); });
    server.route("/slow.pdf",
        [](const HttpRequest &) { return testsupport::LocalHttpServer::text(200, "x", "application/pdf"); });
    const auto printInfo = std::make_shared<GBPrintInfo>();

    // Nobody can fetch it: a loading failure rather than silence.
    const auto unreachable = KRDocumentInfo::documentInfoWithURL(QUrl("ftp://127.0.0.1/a.pdf"));
    KRDocumentManager noLoader({ unreachable }, printInfo);
    DocumentManagerRecorder recorder;
    noLoader.setDelegate(&recorder);
    noLoader.load();
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 1; }));
    EXPECT_EQ(recorder.calls, QStringList({ "failed 0" }));
    EXPECT_EQ(recorder.errors.first()->domain(), QStringLiteral("KRDocumentManagerErrorDomain"));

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
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.heldCount() == 1; }));
    cancelled.cancel();
    server.setHoldResponses(false);
    server.releaseAll();
    clock.advance(std::chrono::milliseconds(200));
    // The transfer was dropped with the load, so no answer can reach the manager.
    EXPECT_EQ(cancelled.documentLoader(), nullptr);
    testsupport::flushMainQueue();
    EXPECT_TRUE(quiet.calls.isEmpty());
    EXPECT_TRUE(cancelled.isCanceled());
}

TEST(KRDocumentManagerTest, NeighbourOrderAndPrintInfoForTheLoadedDocument)
{
    QList<KRDocumentInfoPtr> infos;
    for (int i = 0; i < 5; ++i)
        infos << KRDocumentInfo::documentInfoWithUIImage(QImage(2, 2, QImage::Format_RGB32));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager(infos, printInfo);
    manager.setNumberOfNeighbourDocuments(1);
    manager.setCurrentDocumentInfo(infos.at(2));
    infos.at(2)->setEdited(true);
    infos.at(2)->setImageSelectedArea(QRectF(0.1, 0.1, 0.5, 0.5));
    manager.load();
    EXPECT_EQ(manager.loadedDocumentInfo(), infos.at(2));
    EXPECT_EQ(manager.documentsToLoad(), QList<KRDocumentInfoPtr>({ infos.at(1), infos.at(3) }));
    const auto copy = manager.printInfoForLoadedDocumentInfo();
    EXPECT_EQ(copy->contentMode(), 2u);
    EXPECT_NE(printInfo->contentMode(), 2u);
    manager.cancel();
}

// The preview job cached for the only document is offered when it belongs to the printer's
// current print service, and can be printed when the job itself says so.
TEST(KRDocumentManagerTest, PreviewJobOfTheCurrentServiceAndWhetherItPrints)
{
    const auto service = FakeCloudPrintService::create("PREVIEW-1");
    const auto job = std::make_shared<FakePreviewJob>(service);
    auto document = KRDocumentInfo::documentInfo();
    document->setID(QStringLiteral("preview-doc-") + MPExtension::generateUUID());
    KRProcessorsCache::processorsCacheWithName(document->ID())
        ->cacheProperty(QVariant::fromValue(GBPrintService::PreviewJobPtr(job)), QStringLiteral("previewJob"));

    const auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPrinter(GBPrinter::printerWithPrintService(service));
    KRDocumentManagerAdapter adapter({ document }, printInfo);
    EXPECT_EQ(adapter.manager().previewJob(), job);
    EXPECT_EQ(adapter.previewJob(), job);
    // Not finished on the service yet: the documents are loaded instead.
    EXPECT_FALSE(adapter.isPreviewJobCanBePrinted());
    job->canBePrinted = true;
    EXPECT_TRUE(adapter.isPreviewJobCanBePrinted());

    // Another current print service, no printer, or two documents: no preview job.
    const auto other = std::make_shared<GBPrintInfo>();
    other->setPrinter(GBPrinter::printerWithPrintService(FakeCloudPrintService::create("PREVIEW-2")));
    KRDocumentManagerAdapter elsewhere({ document }, other);
    EXPECT_EQ(elsewhere.previewJob(), nullptr);
    EXPECT_FALSE(elsewhere.isPreviewJobCanBePrinted());
    EXPECT_EQ(KRDocumentManager({ document }, std::make_shared<GBPrintInfo>()).previewJob(), nullptr);
    EXPECT_EQ(KRDocumentManager({ document, KRDocumentInfo::documentInfo() }, printInfo).previewJob(), nullptr);

    KRProcessorsCache::resetProcessorsCacheWithName(document->ID());
    EXPECT_EQ(adapter.previewJob(), nullptr);
    EXPECT_FALSE(adapter.isPreviewJobCanBePrinted());
}
