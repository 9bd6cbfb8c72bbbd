#include "KRPrinterStateSaver.h"
#include "GBPrinter.h"
#include "PrintServiceFakes.h"

#include "TestSupport.h"
#include "platform/Dispatch.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

namespace {

struct KRPrinterStateSaverTest : ::testing::Test
{
    KRPrinterStateSaver &saver = KRPrinterStateSaver::defaultPrinterStateSaver();
    void SetUp() override
    {
        // Listed in .ci/packages.txt: the store is read back by the real sqlite3 program.
        ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
        saver.reset();
    }

    // The store's records as the sqlite3 program reads them: "identifier|addedName" lines.
    QStringList records()
    {
        const auto result = testsupport::runProcess("sqlite3",
            { KRPrinterStateSaver::URLToCacheFile().toLocalFile(),
                "SELECT identifier || '|' || addedName FROM KRPrinterState ORDER BY identifier;" });
        EXPECT_TRUE(result.ok) << result.err.toStdString();
        return QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts);
    }
};

GBPrinter::Ptr printerWithIdentifier(const QString &identifier)
{
    return GBPrinter::printerWithPrintService(rasterService(identifier));
}

} // namespace

TEST_F(KRPrinterStateSaverTest, NamesAreStoredByIdentifierInTheCachesFolder)
{
    EXPECT_TRUE(saver.isOpen());
    EXPECT_EQ(QFileInfo(KRPrinterStateSaver::URLToCacheFile().toLocalFile()).fileName(), "printersState.cache");

    saver.addName("Kitchen", *printerWithIdentifier("SN1"));
    saver.addName("Kitchen", *printerWithIdentifier("SN1"));
    saver.addName("Hall", *printerWithIdentifier("SN2"));
    EXPECT_EQ(records(), QStringList({ "SN1|Kitchen", "SN2|Hall" }));
    EXPECT_EQ(saver.addedNameForPrinter(*printerWithIdentifier("SN1")), "Kitchen");
    EXPECT_EQ(saver.storedEntityForPrinter(*printerWithIdentifier("SN2"))->addedName, "Hall");

    saver.addName("Cellar", *printerWithIdentifier("SN1"));
    EXPECT_EQ(records(), QStringList({ "SN1|Cellar", "SN2|Hall" }));

    // Clearing, with nil or an empty name, deletes the record.
    saver.addName(QString(), *printerWithIdentifier("SN1"));
    saver.addName("", *printerWithIdentifier("SN2"));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(saver.addedNameForPrinter(*printerWithIdentifier("SN1")).isNull());
}

TEST_F(KRPrinterStateSaverTest, IdentifiersMatchExactly)
{
    saver.addName("Kitchen", *printerWithIdentifier("Office-1"));
    // Announced names are chosen by whoever is on the network: none of these may reach the
    // record of "Office-1".
    for (const char *crafted : { "*", "?", "%", "_ffice-1", "Office-?", "Office-*", "office-1", "' OR '1'='1",
             "Office-1'; DROP TABLE KRPrinterState; --" }) {
        const auto printer = printerWithIdentifier(crafted);
        EXPECT_TRUE(saver.addedNameForPrinter(*printer).isNull()) << crafted;
        saver.addName("Intruder", *printer);
        saver.addName(QString(), *printer);
    }
    EXPECT_EQ(records(), QStringList({ "Office-1|Kitchen" }));
}

TEST_F(KRPrinterStateSaverTest, PrintersWithoutIdentifierAreNeverStored)
{
    const auto anonymous = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QString(), QString()));
    ASSERT_TRUE(anonymous->identifier().isNull());
    saver.addName("Nobody", *anonymous);
    EXPECT_TRUE(saver.addedNameForPrinter(*anonymous).isNull());
    EXPECT_FALSE(saver.storedEntityForPrinter(*anonymous));
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(KRPrinterStateSaverTest, ResetStartsANewStore)
{
    saver.addName("Kitchen", *printerWithIdentifier("SN1"));
    saver.reset();
    EXPECT_TRUE(saver.addedNameForPrinter(*printerWithIdentifier("SN1")).isNull());
    EXPECT_TRUE(records().isEmpty());
    saver.addName("Hall", *printerWithIdentifier("SN1"));
    EXPECT_EQ(records(), QStringList({ "SN1|Hall" }));
}

// A store made on a worker is found made by the saver that opens it afterwards, which then
// leaves the file as it is until a name is recorded.
TEST_F(KRPrinterStateSaverTest, AStorePreparedInTheBackgroundIsOpenedWithoutAWrite)
{
    const QString path = platform::StandardPaths::temporaryDirectory() + "/prepared-store.cache";
    QFile::remove(path);
    QFuture<void> prepared = KRPrinterStateSaver::prepareStoreInBackground(QUrl::fromLocalFile(path));
    prepared.waitForFinished();
    const auto table = testsupport::runProcess("sqlite3", { path, "SELECT count(*) FROM KRPrinterState;" });
    ASSERT_TRUE(table.ok) << table.err.toStdString();
    EXPECT_EQ(table.out.trimmed(), "0");

    auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray made = contents();
    ASSERT_FALSE(made.isEmpty());
    {
        KRPrinterStateSaver opened(QUrl::fromLocalFile(path));
        EXPECT_TRUE(opened.isOpen());
        EXPECT_TRUE(opened.addedNameForPrinter(*printerWithIdentifier("SN1")).isNull());
        EXPECT_EQ(contents(), made);
        opened.addName("Kitchen", *printerWithIdentifier("SN1"));
    }
    EXPECT_EQ(
        KRPrinterStateSaver(QUrl::fromLocalFile(path)).addedNameForPrinter(*printerWithIdentifier("SN1")), "Kitchen");
    QFile::remove(path);
}

TEST_F(KRPrinterStateSaverTest, AnUnreadableStoreBehavesAsEmpty)
{
    const QString path = platform::StandardPaths::temporaryDirectory() + "/not-a-store.cache";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    KRPrinterStateSaver broken(QUrl::fromLocalFile(path));
    EXPECT_FALSE(broken.isOpen());
    const auto printer = printerWithIdentifier("SN1");
    broken.addName("Kitchen", *printer);
    EXPECT_TRUE(broken.addedNameForPrinter(*printer).isNull());
    QFile::remove(path);
}

// Not of the fixture, which opens the shared saver first. The first use on the interface thread
// never waits for the store's preparation while that waits behind shared-queue work that waits for
// the interface thread: the preparation not yet started is given up.
TEST(KRPrinterStateSaverOpeningTest, TheFirstUseNeverWaitsForAPreparationStillQueued)
{
    QThreadPool *queue = platform::Dispatch::threadPool();
    const int threads = queue->maxThreadCount();
    queue->setMaxThreadCount(1);
    std::promise<void> interfaceThreadDone;
    auto waited = std::make_shared<std::promise<std::future_status>>();
    std::future<std::future_status> waitedResult = waited->get_future();
    // Holds the queue's one thread until the interface thread goes on (or gives up, which is the
    // deadlock this breaks).
    platform::Dispatch::async([done = interfaceThreadDone.get_future().share(), waited] {
        waited->set_value(done.wait_for(std::chrono::seconds(20)));
    });
    QFuture<void> prepared = KRPrinterStateSaver::prepareStoreInBackground();

    KRPrinterStateSaver &saver = KRPrinterStateSaver::defaultPrinterStateSaver();
    interfaceThreadDone.set_value();
    EXPECT_EQ(waitedResult.get(), std::future_status::ready);
    EXPECT_TRUE(saver.isOpen());
    saver.addName("Hall", *printerWithIdentifier("SN9"));
    EXPECT_EQ(saver.addedNameForPrinter(*printerWithIdentifier("SN9")), "Hall");
    prepared.waitForFinished();
    saver.reset();
    queue->setMaxThreadCount(threads);
}
