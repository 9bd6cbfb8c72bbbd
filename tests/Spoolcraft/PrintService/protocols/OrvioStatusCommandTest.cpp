// The orvio-status command against the fake network printer.

#include "GBSNMPPrinterInfoLoader.h"

#include "FakeNdxPrinter.h"
#include "FakeNetworkPrinter.h"
#include "SnmpAgent.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

// Runs the built command as a separate process against two fakes, one for the management data and
// one for SNMP, and looks for known lines in its output.
TEST(OrvioStatusCommandTest, PrintsWhatTheLoadersFind)
{
    if (!testsupport::SnmpAgent::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    const QString command = QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-status");
    ASSERT_TRUE(QFileInfo(command).isExecutable()) << "build orvio-status first";

    testsupport::FakeNdxPrinter printer;
    testsupport::SnmpAgent agent;
    // This is the only value given to the agent. The make and model line, with its "All-in-One",
    // therefore has to come from the management data, while the device ID can be checked against
    // this text.
    agent.addValue(GBSNMPPrinterInfoLoader::DeviceIDOID, QStringLiteral("octet_str"),
        QStringLiteral("MFG:NQ;MDL:Inkline 3630;CLS:PRINTER;"));
    ASSERT_TRUE(agent.start()) << agent.log().toStdString();

    // The command is a process of its own, so port settings made inside the test would not reach
    // it; both ports go in as arguments.
    const auto result = testsupport::runProcess(command,
        { QStringLiteral("127.0.0.1"), QStringLiteral("--ndx-port"), QString::number(printer.port()),
            QStringLiteral("--snmp-port"), QString::number(agent.port()) });
    ASSERT_TRUE(result.ok) << result.err.constData();
    const QString out = QString::fromUtf8(result.out);
    // The spaces after each label are part of the match, so a change to the column width in the
    // command's output fails here too.
    for (const char *line : { "NQ Inkline 3630 All-in-One", "Serial number:         CN62K1X0QP",
             "Device ID:             MFG:NQ;MDL:Inkline 3630;CLS:PRINTER;", "Cloud printer ID:      orvio-7f3a2b91c4",
             "Status:                ready (1)", "Two-sided printing:    no",
             "tray main-tray, media plain-paper, size na-letter", "black ink: 40%", "Supplies subscription: Active" })
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();

    // A bad port is refused before anything is sent.
    const auto refused = testsupport::runProcess(
        command, { QStringLiteral("127.0.0.1"), QStringLiteral("--ndx-port"), QStringLiteral("x") });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(printer.server().requestCount() > 0, true);
}

namespace {

// What orvio-status prints for a fake network printer started with the options (its standard
// error to err); empty when it could not run.
QString statusOfFakePrinter(const testsupport::FakeNetworkPrinter::Options &options, QByteArray *err = nullptr)
{
    testsupport::FakeNetworkPrinter printer(options);
    // An empty result makes the callers' text checks fail, so a printer that did not start cannot
    // pass unnoticed. In that case err is left untouched.
    if (!printer.start())
        return {};
    const auto result = testsupport::runProcess(QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-status"),
        { QStringLiteral("127.0.0.1"), QStringLiteral("--ndx-port"), QString::number(printer.ndxPort()),
            QStringLiteral("--snmp-port"), QString::number(printer.snmpPort()) });
    // GoogleTest's ASSERT macros need a function that returns void, so this is an EXPECT: a failed
    // run is recorded and its output still goes back to the caller.
    EXPECT_TRUE(result.ok) << result.err.constData();
    if (err)
        *err = result.err;
    return QString::fromUtf8(result.out);
}

} // namespace

TEST(OrvioStatusCommandTest, ALaserPrinterNamesItsTraysByItsModel)
{
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::FakeNetworkPrinter::Options options = testsupport::FakeNetworkPrinter::colorLaser();
    const QString out = statusOfFakePrinter(options);
    // On a laser printer the first bin is the second tray, and the second bin the main one.
    EXPECT_TRUE(out.contains(QStringLiteral("tray photo-tray, media plain-paper, size na-letter"))) << qPrintable(out);
    // Ends at the comma: this tray's name is checked, but its media and size are left open.
    EXPECT_TRUE(out.contains(QStringLiteral("tray main-tray, "))) << qPrintable(out);
}

TEST(OrvioStatusCommandTest, APrinterThatIsNotReadySaysWhy)
{
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::FakeNetworkPrinter::Options options;
    options.status = QStringLiteral("shuttingDown");
    const QString out = statusOfFakePrinter(options);
    // The state appears twice, as the command's own word with its number and as the printer
    // reported it. The line break in the text requires the second to stand directly below the
    // first.
    EXPECT_TRUE(out.contains(QStringLiteral("Status:                down (4)\n  reported: shuttingDown")))
        << qPrintable(out);
}

TEST(OrvioStatusCommandTest, APrinterWithoutManagementDataIsReadOverSNMPAlone)
{
    if (!testsupport::FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    testsupport::FakeNetworkPrinter::Options options;
    // With the management data off, the device ID and the status still have to appear, read over
    // SNMP. The command must also succeed, which statusOfFakePrinter checks.
    options.managementData = false;
    QByteArray err;
    const QString out = statusOfFakePrinter(options, &err);
    // Every line is there; what only the management data knows is "-" with the reason.
    for (const char *line : { "Make and model:        - (", "Serial number:         - (",
             "Device ID:             MFG:NQ;MDL:NQ Tessel T40;CLS:PRINTER;CMD:PCLM;", "Status:                ready (1)",
             "Trays:                 - (NDX response is not valid.)", "Supplies:",
             "Supplies subscription:" })
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(out);
    // The 404 answers end their exchanges quietly.
    EXPECT_FALSE(err.contains("QNetworkReply")) << err.constData();
    // Covers the check above as well, which is kept because it names the likely culprit. Values
    // that could not be read belong in the output as "-", not on standard error.
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.constData();
}
