/*
 * Checks printer identity, status and duplex answers from three loaders: one reads management data
 * over HTTP, one asks over SNMP, and the local one tries the first and falls back to the second
 * for each key. A fake HTTP printer and an SNMP test agent hold different values, so an answer
 * shows which source it came from. The fixture's tests register values with the agent before
 * starting it and collect answers in one shared Recorder. Time-outs happen only when a test moves
 * the clock.
 */
#include "GBLocalPrinterInfoLoader.h"
#include "GBNDXPrinterInfoLoader.h"
#include "GBPrinterInfo.h"
#include "GBSNMPPrinterInfoLoader.h"

#include "NdxTestPrinter.h"

#include "platform/Scheduler.h"

using namespace suppliestest;
using namespace ndxtest;
using testsupport::FakeNdxPrinter;
using testsupport::waitUntil;
namespace Key = GBStatusProviderKey;

namespace {

const QString integer = QStringLiteral("integer");
const QString octets = QStringLiteral("octet_str");

// Appends a row number to the OID of the media path column. The tests fill the rows from 1
// upwards, so a walk over the column meets them in that order.
QString pathOID(int index)
{
    return QStringLiteral("%1.%2").arg(GBSNMPPrinterInfoLoader::MediaPathTypeOID).arg(index);
}

class GBPrinterInfoLoaderTest : public ::testing::Test
{
protected:
    // Without snmpd the fixture's tests are all skipped, including the one that uses only HTTP;
    // the category table test does not use the fixture and still runs.
    void SetUp() override
    {
        if (!testsupport::SnmpAgent::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
    }
    // Starts the agent first and then builds the service from the agent's port. On failure no
    // service is made, and the callers stop the test and print the agent's log.
    bool startAgent()
    {
        if (!agent.start())
            return false;
        service = std::make_unique<ThreadServiceForAgent>(agent.port());
        return true;
    }
    // Registers the three values the SNMP loader reads for device ID, serial number and status.
    // The status value 2 is the one the fallback test expects to come back as ready.
    void addIdentity(const QString &serial)
    {
        agent.addValue(
            GBSNMPPrinterInfoLoader::DeviceIDOID, octets, QStringLiteral("MFG:NQ;MDL:Inkline 3630;CLS:PRINTER;"));
        agent.addValue(GBSNMPPrinterInfoLoader::SerialNumberOID, octets, serial);
        agent.addValue(GBSNMPPrinterInfoLoader::DeviceStatusOID, integer, QStringLiteral("2"));
    }

    // Resends and time-outs wait for the hand-moved clock.
    platform::ScopedManualScheduler scheduler;
    testsupport::SnmpAgent agent;
    // Declared after the agent and so destroyed before it, while the agent it was made for still
    // exists.
    std::unique_ptr<ThreadServiceForAgent> service;
    Recorder recorder;
};

} // namespace

TEST(GBPrinterInfoStatusTest, CategoryTable)
{
    struct Case
    {
        QStringList categories;
        // A variant, so that "no known category" can be expected as an invalid value, apart from
        // every status code.
        QVariant code;
    };
    // Each list is read from the front and unknown names are skipped. A very low cartridge is the
    // exception to "first known decides": it gives the error status only if no later category
    // stops printing. So very low then ready is an error, very low then an open door is the open
    // door, and ready then very low stays ready, because ready has already decided.
    const QList<Case> cases {
        // The first category the table knows decides, even when a fault follows it.
        { { QStringLiteral("ready"), QStringLiteral("cartridgeEmpty") }, qint64(GBPrinterStatusReady) },
        { { QStringLiteral("cartridgeEmpty"), QStringLiteral("ready") }, qint64(GBPrinterStatusCartridgeProblem) },
        { { QStringLiteral("inPowerSave"), QStringLiteral("closeDoorOrCover"), QStringLiteral("jamInPrinter") },
            qint64(GBPrinterStatusReady) },
        { { QStringLiteral("closeDoorOrCover"), QStringLiteral("jamInPrinter") }, qint64(GBPrinterStatusDoorOpen) },
        { { QStringLiteral("carriageJam"), QStringLiteral("processing") }, qint64(GBPrinterStatusJammed) },
        { { QStringLiteral("scannerAdfJam") }, qint64(GBPrinterStatusError) },
        { { QStringLiteral("cartridgeMissing") }, qint64(GBPrinterStatusCartridgeMissing) },
        { { QStringLiteral("tray2EmptyOrOpen") }, qint64(GBPrinterStatusPaperProblem) },
        { { QStringLiteral("inputTrayOverLoaded") }, qint64(GBPrinterStatusPaperProblem) },
        { { QString(), QStringLiteral("shuttingDown") }, qint64(GBPrinterStatusDown) },
        // A very low cartridge is a warning the printer prints through; a doubtful one a cartridge
        // problem.
        { { QStringLiteral("cartridgeVeryLow"), QStringLiteral("ready") }, qint64(GBPrinterStatusError) },
        // ... and never hides a later condition that stops printing.
        { { QStringLiteral("cartridgeVeryLow"), QStringLiteral("cartridgeEmpty") },
            qint64(GBPrinterStatusCartridgeProblem) },
        { { QStringLiteral("cartridgeVeryLow"), QStringLiteral("closeDoorOrCover") },
            qint64(GBPrinterStatusDoorOpen) },
        { { QStringLiteral("ready"), QStringLiteral("cartridgeVeryLow") }, qint64(GBPrinterStatusReady) },
        { { QStringLiteral("cartridgeCounterfeitQuestion") }, qint64(GBPrinterStatusCartridgeProblem) },
        { { QStringLiteral("somethingNew"), QStringLiteral("copying") }, qint64(GBPrinterStatusReady) },
        // Case matters; nothing known gives no value.
        { { QStringLiteral("Ready"), QStringLiteral("somethingNew") }, QVariant() },
        { {}, QVariant() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.categories.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(GBNDXPrinterInfoLoader::statusForCategories(c.categories), c.code);
    }
    // Pins the size of the table, so adding or removing a category fails here even if no case
    // above uses it.
    EXPECT_EQ(GBNDXPrinterInfoLoader::statusCategoryMap().size(), 19);
}

TEST_F(GBPrinterInfoLoaderTest, ManagementDataLoaderReadsEveryKeyItKnows)
{
    FakeNdxPrinter printer;
    NdxPortForPrinter port(printer);
    GBNDXPrinterInfoLoader loader(loopback());
    loader.setDelegate(&recorder);

    // The device ID is not in the management data: answered at once, without HTTP.
    auto answer = ask(recorder, [&] { loader.obtainDeviceID(); });
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorNoRequest));
    EXPECT_EQ(printer.server().requestCount(), 0);
    // Duplex availability is NO before the call returns, whatever the printer's settings say.
    recorder.answers.clear();
    // Called directly and not through ask, so an answer that arrived only after the call would
    // fail the count of 1.
    loader.obtainDuplexAvailability();
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(recorder.answers[0].value, QVariant(false));
    EXPECT_FALSE(recorder.answers[0].error);
    EXPECT_EQ(printer.server().requestCount(), 0);

    const QList<std::pair<QString, QVariant>> expected {
        { Key::SerialNumber, QStringLiteral("CN62K1X0QP") },
        { Key::MakeAndModel, QStringLiteral("NQ Inkline 3630 All-in-One") },
        { Key::ProductNumber, QStringLiteral("K4T99B") },
        { Key::PrinterStatus, qint64(GBPrinterStatusReady) },
        { Key::OrvioerID, QStringLiteral("orvio-7f3a2b91c4") },
    };
    for (const auto &entry : expected) {
        const QString &key = entry.first;
        SCOPED_TRACE(key.toStdString());
        answer = ask(recorder, [&] { loader.obtainStatusValueForKey(key); });
        EXPECT_EQ(answer.key, key);
        EXPECT_EQ(answer.value, entry.second);
        EXPECT_FALSE(answer.error);
    }

    // Identity keys come from the cache the second time; the status is read again.
    const int requests = printer.server().requestCount();
    answer = ask(recorder, [&] { loader.obtainSerialNumber(); });
    EXPECT_EQ(answer.value, QVariant(QStringLiteral("CN62K1X0QP")));
    EXPECT_EQ(printer.server().requestCount(), requests);
    ask(recorder, [&] { loader.obtainDeviceStatus(); });
    EXPECT_EQ(printer.server().requestCount(), requests + 1);
}

TEST_F(GBPrinterInfoLoaderTest, LocalLoaderFallsBackToSNMPKeyByKey)
{
    // The SNMP loader gives the serial number without its first two characters, so this one is
    // expected below as "CN00SNMP01". It differs from the management data's "CN62K1X0QP", which
    // lets the second half of the test tell the sources apart.
    addIdentity(QStringLiteral("XXCN00SNMP01"));
    // A duplex path the SNMP walk would find; the local loader never walks.
    agent.addValue(pathOID(1), integer, QStringLiteral("5"));
    agent.addValue(pathOID(2), integer, QStringLiteral("3"));
    agent.addValue(pathOID(3), octets, QStringLiteral("none"));
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();

    // No management data at all: every key goes to SNMP.
    {
        FakeNdxPrinter printer(FakeNdxPrinter::Mode::NotFound);
        NdxPortForPrinter port(printer);
        GBLocalPrinterInfoLoader loader(loopback());
        loader.setDelegate(&recorder);
        // Lives outside the loop and gathers the four answers, which are then checked together.
        // Each value must also have a form that setValueForKey accepts for its key.
        GBPrinterInfo info;
        for (const QString &key : { Key::DeviceID, Key::SerialNumber, Key::PrinterStatus, Key::DuplexAvailability }) {
            SCOPED_TRACE(key.toStdString());
            const auto answer = ask(recorder, [&] { loader.obtainStatusValueForKey(key); });
            // The answer must carry the local loader as its provider, not the inner loader that
            // found the value.
            EXPECT_EQ(answer.provider, &loader);
            EXPECT_FALSE(answer.error);
            EXPECT_TRUE(info.setValueForKey(answer.value, key));
        }
        EXPECT_EQ(info.deviceID(), QVariant(QStringLiteral("MFG:NQ;MDL:Inkline 3630;CLS:PRINTER;")));
        EXPECT_EQ(info.serialNumber(), QVariant(QStringLiteral("CN00SNMP01")));
        EXPECT_EQ(info.printerStatus(), QVariant(qint64(GBPrinterStatusReady)));
        // Answered NO by the management-data loader without a request, so SNMP is not asked.
        EXPECT_EQ(info.duplexAvailable(), QVariant(false));
        EXPECT_TRUE(info.description().contains(QStringLiteral("S/N: CN00SNMP01")));

        // Keys only the management data knows: SNMP's answer, not the management data's error.
        const auto answer = ask(recorder, [&] { loader.obtainMakeAndModel(); });
        EXPECT_FALSE(answer.value.isValid());
        // The error domain shows whose answer this is: a failed management data read reports
        // MPNDXProviderErrorDomain, while SNMP reports that it has no request for this key.
        EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorNoRequest));
    }

    // With management data, it is asked first; the device ID still comes from SNMP without HTTP.
    FakeNdxPrinter printer;
    printer.serve("/DevMgmt/ProductStatusDyn.xml",
        "<S><Status><StatusCategory>cartridgeEmpty</StatusCategory></Status>"
        "<Status><StatusCategory>ready</StatusCategory></Status></S>");
    NdxPortForPrinter port(printer);
    GBLocalPrinterInfoLoader loader(loopback());
    loader.setDelegate(&recorder);
    auto answer = ask(recorder, [&] { loader.obtainDeviceID(); });
    EXPECT_EQ(answer.value, QVariant(QStringLiteral("MFG:NQ;MDL:Inkline 3630;CLS:PRINTER;")));
    // Has to be checked before the serial number is requested, since that read does go over HTTP.
    EXPECT_EQ(printer.server().requestCount(), 0);
    answer = ask(recorder, [&] { loader.obtainSerialNumber(); });
    EXPECT_EQ(answer.value, QVariant(QStringLiteral("CN62K1X0QP")));
    // The management data's first category (SNMP would have said ready).
    answer = ask(recorder, [&] { loader.obtainDeviceStatus(); });
    EXPECT_EQ(answer.value, QVariant(qint64(GBPrinterStatusCartridgeProblem)));
    answer = ask(recorder, [&] { loader.obtainProductNumber(); });
    EXPECT_EQ(answer.value, QVariant(QStringLiteral("K4T99B")));
}

TEST_F(GBPrinterInfoLoaderTest, DuplexIsNoThroughTheLocalLoaderAndWalkedOnlyOverSNMP)
{
    // Only simplex paths: the walk ends with NO.
    agent.addValue(pathOID(1), integer, QStringLiteral("5"));
    agent.addValue(pathOID(2), integer, QStringLiteral("5"));
    agent.addValue(pathOID(3), octets, QStringLiteral("none"));
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();

    // The printer's own setting is not consulted: NO, with no HTTP request and no SNMP walk.
    for (const char *settings : { "<ProductSettings><Duplex>enabled</Duplex></ProductSettings>",
             "<ProductSettings><Duplex>disabled</Duplex></ProductSettings>", "<ProductSettings/>" }) {
        SCOPED_TRACE(settings);
        FakeNdxPrinter printer;
        printer.serve("/DevMgmt/ProductConfigDyn.xml", QByteArray("<P>") + settings + "</P>");
        NdxPortForPrinter port(printer);
        GBLocalPrinterInfoLoader loader(loopback());
        loader.setDelegate(&recorder);
        // The recorder is shared by the three passes and not cleared, so the check is for one more
        // answer than before. It follows the call at once, without waiting, so the answer has to
        // be synchronous.
        const qsizetype before = recorder.answers.size();
        loader.obtainDuplexAvailability();
        ASSERT_EQ(recorder.answers.size(), before + 1);
        EXPECT_EQ(recorder.answers.last().value, QVariant(false));
        EXPECT_FALSE(recorder.answers.last().error);
        EXPECT_EQ(printer.server().requestCount(), 0);
    }

    // Asked directly, the SNMP loader does walk the column. Rows 1 and 2 hold 5, a simplex path,
    // and row 3 is not an integer and ends the walk; no duplex path was seen, so the answer is
    // false without an error.
    GBSNMPPrinterInfoLoader simplex(loopback());
    simplex.setDelegate(&recorder);
    auto answer = ask(recorder, [&] { simplex.obtainDuplexAvailability(); });
    EXPECT_EQ(answer.value, QVariant(false));
    EXPECT_FALSE(answer.error);

    // Paths 5, 3, then not an integer: a duplex path was found.
    testsupport::SnmpAgent duplexAgent;
    duplexAgent.addValue(pathOID(1), integer, QStringLiteral("5"));
    duplexAgent.addValue(pathOID(2), integer, QStringLiteral("3"));
    duplexAgent.addValue(pathOID(3), octets, QStringLiteral("none"));
    ASSERT_TRUE(duplexAgent.start()) << duplexAgent.log().toStdString();
    // Made after the simplex walk has answered. The duplex loader must reach this second agent;
    // the rows of the first one would give false.
    ThreadServiceForAgent duplexService(duplexAgent.port());
    GBSNMPPrinterInfoLoader duplex(loopback());
    duplex.setDelegate(&recorder);
    answer = ask(recorder, [&] { duplex.obtainDuplexAvailability(); });
    EXPECT_EQ(answer.value, QVariant(true));
    EXPECT_FALSE(answer.error);
}

TEST_F(GBPrinterInfoLoaderTest, SNMPValuesThatCannotBeUsed)
{
    // Each value is unusable in its own way: the serial number has nothing left after its first
    // two characters, the device ID is an integer where text is needed, and the status is
    // negative.
    agent.addValue(GBSNMPPrinterInfoLoader::SerialNumberOID, octets, QStringLiteral("CN"));
    agent.addValue(GBSNMPPrinterInfoLoader::DeviceIDOID, integer, QStringLiteral("7"));
    agent.addValue(GBSNMPPrinterInfoLoader::DeviceStatusOID, integer, QStringLiteral("-3"));
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();
    GBSNMPPrinterInfoLoader loader(loopback());
    loader.setDelegate(&recorder);

    auto answer = ask(recorder, [&] { loader.obtainSerialNumber(); });
    EXPECT_FALSE(answer.value.isValid());
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorUnusableValue));
    answer = ask(recorder, [&] { loader.obtainDeviceID(); });
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorUnusableValue));
    answer = ask(recorder, [&] { loader.obtainDeviceStatus(); });
    // A negative status is not treated as a failure: the answer is the unknown status without an
    // error, whereas the two values above give an error.
    EXPECT_EQ(answer.value, QVariant(qint64(GBPrinterStatusUnknown)));
    EXPECT_FALSE(answer.error);
    answer = ask(recorder, [&] { loader.obtainMakeAndModel(); });
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorNoRequest));
}

TEST_F(GBPrinterInfoLoaderTest, SNMPTimeOutsAnswerTheirKeys)
{
    ASSERT_TRUE(startAgent()) << agent.log().toStdString();
    // The agent was started only so that the service has a port; once it is stopped, requests to
    // that port get no reply and must time out.
    agent.stop();
    GBSNMPPrinterInfoLoader loader(loopback());
    loader.setDelegate(&recorder);

    // Sends one request and moves the clock by 1000 ms at a time, at most ten times, until a new
    // answer appears. If none comes, it returns an empty answer instead of the last recorded one,
    // so an answer left from an earlier key cannot pass the checks.
    auto timedOut = [&](const QString &key) {
        const qsizetype before = recorder.answers.size();
        loader.obtainStatusValueForKey(key);
        for (int i = 0; i < 10 && recorder.answers.size() == before; ++i) {
            scheduler.advance(std::chrono::milliseconds(1000));
            // The condition never holds, so this is a short real wait after each step, in which
            // work made due by the clock can run before the answers are counted again.
            waitUntil([] { return false; }, 20);
        }
        return recorder.answers.size() > before ? recorder.answers.last() : Answer { nullptr, {}, {}, nullptr };
    };
    auto answer = timedOut(Key::PrinterStatus);
    // A status that timed out carries both the unknown status and the error, while a serial number
    // that timed out carries the error alone.
    EXPECT_EQ(answer.value, QVariant(qint64(GBPrinterStatusUnknown)));
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorTimeout));
    answer = timedOut(Key::SerialNumber);
    EXPECT_FALSE(answer.value.isValid());
    EXPECT_TRUE(hasError(answer, GBStatusProviderErrorDomain, GBStatusProviderErrorTimeout));
    answer = timedOut(Key::DuplexAvailability);
    // For duplex a time-out looks the same as a walk that found only simplex paths: false, with no
    // error.
    EXPECT_EQ(answer.value, QVariant(false));
    EXPECT_FALSE(answer.error);
}
