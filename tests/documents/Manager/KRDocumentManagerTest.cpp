/*
 * Drives the document manager, and the adapter around it, from construction through loading to
 * what a delegate hears. Documents and print info go in together; a load then reports through the
 * recorder, which the tests wait on because the calls come later. The preview job tests take
 * another path: the job is planted in the processors cache under the document's ID, and manager
 * and adapter are asked whether they offer it.
 */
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
#include "tests/support/DocumentLoadingTestSupport.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "foundation/StringExtension.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using testsupport::DocumentManagerRecorder;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

namespace {

// Gives a test a temporary folder of its own, named with a new UUID so that runs cannot meet in
// it, and removes it with its content at the end. The fixture must therefore outlive the work on
// its files.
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
        // Closing flushes the bytes to disk before the document is built on the path.
        file.close();
        return KRDocumentInfo::documentInfoWithFile(KRFile::fileWithPath(path));
    }
};

} // namespace

TEST(KRDocumentManagerTest, ALocalDocumentIsSpooledAtOnce)
{
    platform::ScopedManualScheduler clock;
    Fixture fixture;
    const KRDocumentInfoPtr local = fixture.localPDF();
    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager({ local }, printInfo);
    // Building the manager is enough to name the print job: local.pdf gives "local", without the
    // extension.
    EXPECT_EQ(printInfo->jobName(), QStringLiteral("local"));
    DocumentManagerRecorder recorder;
    recorder.names = { { local.get(), "local" } };
    manager.setDelegate(&recorder);
    EXPECT_EQ(manager.previewJob(), nullptr);
    manager.setCurrentDocumentInfo(manager.documentInfoAtIndex(0));
    manager.load();
    // A local file needs no fetching, so there is no loader even after the load has begun.
    EXPECT_EQ(manager.documentLoader(), nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 1; }));
    EXPECT_EQ(recorder.calls, QStringList({ "loaded local" }));
    // With one document, index 1 is just past the end and gives null.
    EXPECT_EQ(manager.documentInfoAtIndex(1), nullptr);
}

// Remote documents are fetched within the web sources (their tests hold the remote cases); without
// them nobody fetches one, and the load fails rather than going silent.
TEST(KRDocumentManagerTest, ADocumentNobodyCanFetchFails)
{
    platform::ScopedManualScheduler clock;
    const auto printInfo = std::make_shared<GBPrintInfo>();
    // One address has a scheme that is not a web one, the other a plain web one; both must end in
    // one failure. Manager and recorder are new in each pass, so the count of 1 belongs to that
    // address alone.
    for (const QUrl &URL : { QUrl("ftp://127.0.0.1/a.pdf"), QUrl("http://127.0.0.1:9/a.pdf") }) {
        KRDocumentManager manager({ KRDocumentInfo::documentInfoWithURL(URL) }, printInfo);
        DocumentManagerRecorder recorder;
        manager.setDelegate(&recorder);
        manager.load();
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() == 1; })) << URL.toString().toStdString();
        // Only the first seven characters are compared, which leaves the rest of the entry open.
        EXPECT_EQ(recorder.calls.first().left(7), QStringLiteral("failed ")) << URL.toString().toStdString();
    }
}

TEST(KRDocumentManagerTest, NeighbourOrderAndPrintInfoForTheLoadedDocument)
{
    QList<KRDocumentInfoPtr> infos;
    // The images are alike, but each document is an object of its own, and the checks below
    // compare pointers.
    for (int i = 0; i < 5; ++i)
        infos << KRDocumentInfo::documentInfoWithUIImage(QImage(2, 2, QImage::Format_RGB32));
    const auto printInfo = std::make_shared<GBPrintInfo>();
    KRDocumentManager manager(infos, printInfo);
    // One neighbour on each side: with index 2 current, indexes 1 and 3 are left to load, the
    // earlier one first.
    manager.setNumberOfNeighbourDocuments(1);
    manager.setCurrentDocumentInfo(infos.at(2));
    infos.at(2)->setEdited(true);
    infos.at(2)->setImageSelectedArea(QRectF(0.1, 0.1, 0.5, 0.5));
    manager.load();
    EXPECT_EQ(manager.loadedDocumentInfo(), infos.at(2));
    EXPECT_EQ(manager.documentsToLoad(), QList<KRDocumentInfoPtr>({ infos.at(1), infos.at(3) }));
    const auto copy = manager.printInfoForLoadedDocumentInfo();
    // The edited, cropped document changes the content mode in a copy; the print info shared by
    // the five documents keeps its own.
    EXPECT_EQ(copy->contentMode(), 2u);
    EXPECT_NE(printInfo->contentMode(), 2u);
    // Ends the loading of the neighbours before the test's objects go away.
    manager.cancel();
}

// The preview job cached for the only document is offered when it belongs to the printer's
// current print service, and can be printed when the job itself says so.
TEST(KRDocumentManagerTest, PreviewJobOfTheCurrentServiceAndWhetherItPrints)
{
    const auto service = FakeCloudPrintService::create("PREVIEW-1");
    const auto job = std::make_shared<FakePreviewJob>(service);
    auto document = KRDocumentInfo::documentInfo();
    // The cache is found by document ID, so a new one keeps entries of other tests out.
    document->setID(QStringLiteral("preview-doc-") + MPExtension::generateUUID());
    // QVariant keeps the static type it is given, so the job is stored as the base pointer, not as
    // the fake's own type.
    KRProcessorsCache::processorsCacheWithName(document->ID())
        ->cacheProperty(QVariant::fromValue(GBPrintService::PreviewJobPtr(job)), QStringLiteral("previewJob"));

    const auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPrinter(GBPrinter::printerWithPrintService(service));
    KRDocumentManagerAdapter adapter({ document }, printInfo);
    EXPECT_EQ(adapter.manager().previewJob(), job);
    EXPECT_EQ(adapter.previewJob(), job);
    // Not finished on the service yet: the documents are loaded instead.
    EXPECT_FALSE(adapter.isPreviewJobCanBePrinted());
    // The flag is changed on the job while the adapter stays the same: the answer is asked of the
    // job anew, not remembered.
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

    // Emptying the cache takes the job away from an adapter that has already offered it, so the
    // lookup is repeated on each request.
    KRProcessorsCache::resetProcessorsCacheWithName(document->ID());
    EXPECT_EQ(adapter.previewJob(), nullptr);
    EXPECT_FALSE(adapter.isPreviewJobCanBePrinted());
}
