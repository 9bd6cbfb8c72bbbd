// The command-line tools as a person runs them: each a process, against the fake printer on loopback
// or a port that takes a connection and never reads.
#include "platform/StandardPaths.h"

#include "EndlessHttpBody.h"
#include "FakeNetworkPrinter.h"
#include "LocalHttpServer.h"
#include "ScopedEnvironment.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#ifdef ORVIO_PRINT

namespace {

using testsupport::FakeNetworkPrinter;

QString tool(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

class OrvioCommandLineToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(photo));
    }

    QTemporaryDir dir { platform::StandardPaths::temporaryDirectory() + QStringLiteral("/orvio-tools-XXXXXX") };
    QString photo = dir.filePath("photo.png");
};

// Every tool answers --help and --version on standard output with exit 0.
TEST_F(OrvioCommandLineToolsTest, EveryToolAnswersHelpAndVersion)
{
    for (const QString name : { "orvio", "orvio-print", "orvio-status", "orvio-ipp", "trakcat", "fake-printer" }) {
        if (!QFileInfo(tool(name)).isExecutable()) {
            ADD_FAILURE() << "missing " << name.toStdString();
            continue;
        }
        for (const QString option : { "--help", "--version" }) {
            SCOPED_TRACE((name + ' ' + option).toStdString());
            const auto run = testsupport::runProcess(tool(name), { option });
            EXPECT_EQ(run.exitCode, 0) << run.err.constData();
            EXPECT_FALSE(run.out.isEmpty());
            if (option == QLatin1String("--version")) {
                EXPECT_TRUE(run.out.startsWith(name.toUtf8() + ' ')) << run.out.constData();
            }
        }
    }
}

// orvio-print as a process, one row a case: what the person typed and what the command must answer.
TEST_F(OrvioCommandLineToolsTest, PrintCommandTable)
{
    if (!FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    // A text file under a photo's name, and a PDF cut short.
    const QString textAsPhoto = dir.filePath("notes.jpg");
    ASSERT_TRUE(testsupport::writeFile(textAsPhoto, "These are notes, not a photo.\n"));
    const QString cutPdf = dir.filePath("cut.pdf");
    {
        // The page's content first and the catalog last, as writers often order them: the first
        // third holds no page tree.
        const QByteArray content = "BT /F1 24 Tf 72 700 Td (" + QByteArray(3000, 'x') + ") Tj ET";
        QByteArray pdf = "%PDF-1.4\n4 0 obj << /Length " + QByteArray::number(content.size()) + " >> stream\n"
            + content + "\nendstream endobj\n"
            + "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >> endobj\n"
            + "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
            + "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            + "trailer << /Root 1 0 R >>\n%%EOF\n";
        ASSERT_TRUE(testsupport::writeFile(cutPdf, pdf.left(pdf.size() / 3)));
    }
    // A page of noise: it does not compress, so a stalled job outgrows every buffer on the way.
    const QString noisePhoto = dir.filePath("noise.png");
    {
        QImage noise(600, 850, QImage::Format_RGB32);
        QRandomGenerator random(5);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        ASSERT_TRUE(noise.save(noisePhoto));
    }
    // 12000 x 9000 pixels: more than the decoder may hold whole, scaled to what the page needs.
    const QString bigPhoto = dir.filePath("big.jpg");
    {
        QImage big(12000, 9000, QImage::Format_Grayscale8);
        big.fill(128);
        ASSERT_TRUE(big.save(bigPhoto, "JPEG", 50));
    }

    struct Row
    {
        const char *what;
        // The printer: a fake inkjet, a fake colour laser or a port that never reads.
        enum { Inkjet, Laser, Deaf, File } printer;
        QStringList options;
        QString input;
        bool ok;
        QStringList said;
        // Most lines on standard error (0: any).
        int lines = 0;
    };
    const Row rows[] = {
        { "the laser's default paper is the paper in its tray", Row::Laser, { "--quiet" }, photo, true, {}, 0 },
        { "short paper names without regard to case", Row::Laser, { "--quiet", "--paper", "letter" }, photo, true, {},
            0 },
        { "A4 is iso-a4", Row::File, { "--paper", "A4", "--quiet" }, photo, true, {}, 0 },
        { "a refused paper lists the names in short lines", Row::File, { "--paper", "B7" }, photo, false,
            { "no paper named B7; it has:", "A4, ", "more names of its own" }, 5 },
        { "a port that never reads is given up, naming it, also when quiet", Row::Deaf,
            { "--quiet", "--stall-timeout", "2" }, noisePhoto, false, { "has taken no data for", "given up" }, 1 },
        { "a printer that stops reading is given up too", Row::Inkjet,
            { "--quiet", "--stall-timeout", "2", "--paper", "iso-a4" }, noisePhoto, false,
            { "has taken no data for", "given up" }, 1 },
        { "a text file named as a photo", Row::File, {}, textAsPhoto, false, { "named as a photo but holds" }, 1 },
        { "a PDF cut short", Row::File, {}, cutPdf, false, { "is not a readable PDF" }, 1 },
        { "a photo larger than the decoder holds is scaled and printed", Row::File, { "--quiet" }, bigPhoto, true, {},
            0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<FakeNetworkPrinter> printer;
        std::unique_ptr<testsupport::TcpSink> deaf;
        QStringList destination;
        QString name;
        if (row.printer == Row::Inkjet || row.printer == Row::Laser) {
            auto options = row.printer == Row::Laser ? FakeNetworkPrinter::colorLaser() : FakeNetworkPrinter::Options();
            options.receiveBufferSize = 4096;
            printer = std::make_unique<FakeNetworkPrinter>(options);
            ASSERT_TRUE(printer->start());
            if (row.printer == Row::Inkjet)
                printer->sink().pauseAfter(512);
            name = printer->address();
            destination = { "--printer", name, "--snmp-port", QString::number(printer->snmpPort()), "--ndx-port",
                QString::number(printer->ndxPort()) };
        } else if (row.printer == Row::Deaf) {
            deaf = std::make_unique<testsupport::TcpSink>(4096);
            deaf->setPaused(true);
            name = QStringLiteral("127.0.0.1:%1").arg(deaf->port());
            destination = { "--family", "PCLm", "--host", name };
        } else {
            name = dir.filePath("out.prn");
            destination = { "--family", "PCLm", "--output", name };
        }
        const auto run = testsupport::runProcess(ORVIO_PRINT, destination + row.options + QStringList { row.input });
        EXPECT_EQ(run.ok, row.ok) << run.err.constData();
        if (!row.ok) {
            EXPECT_NE(run.exitCode, 0);
        }
        for (const QString &text : row.said)
            EXPECT_TRUE(run.err.contains(text.toUtf8())) << run.err.constData();
        if (row.printer == Row::Deaf || row.printer == Row::Inkjet) {
            EXPECT_TRUE(run.err.contains(name.toUtf8())) << "the printer is named: " << run.err.constData();
        }
        if (row.lines > 0) {
            EXPECT_LE(run.err.count('\n'), row.lines) << run.err.constData();
            for (const QByteArray &line : run.err.split('\n'))
                EXPECT_LE(line.size(), 200) << line.constData();
        }
        if (row.ok && row.printer == Row::File) {
            EXPECT_GT(QFileInfo(name).size(), 0);
        }
    }
}

// An address without a port is the printer's raw data port 9100, not an announced name.
TEST_F(OrvioCommandLineToolsTest, AnAddressWithoutAPortIsPort9100)
{
    if (!FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    FakeNetworkPrinter::Options options;
    options.dataPort = 9100;
    // A tray of paper of any size.
    options.trays = { { "Tray1", "plain", "any" } };
    FakeNetworkPrinter printer(options);
    if (!printer.start())
        GTEST_SKIP() << "port 9100 is taken here: " << printer.errorString().toStdString();
    const auto run = testsupport::runProcess(ORVIO_PRINT,
        { "--quiet", "--printer", "127.0.0.1", "--snmp-port", QString::number(printer.snmpPort()), "--ndx-port",
            QString::number(printer.ndxPort()), "--paper", "iso-a6", photo });
    ASSERT_TRUE(run.ok) << run.err.constData();
    EXPECT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }));
    EXPECT_TRUE(printer.sink().data().startsWith("%PDF-1.7"));
}

// Nothing answers at the address: said in words, and the command fails.
TEST_F(OrvioCommandLineToolsTest, StatusOfAPrinterThatDoesNotAnswer)
{
    // Ports nothing listens on: a sink closed again leaves its port free.
    quint16 unused = 0;
    {
        testsupport::TcpSink sink;
        unused = sink.port();
    }
    // Nothing can answer: each SNMP request's three sends go a tenth of a second apart.
    const testsupport::ScopedEnvironment shortWaits(testsupport::kSNMPRetryVariable, "100");
    const auto run = testsupport::runProcess(tool("orvio-status"),
        { "--snmp-port", QString::number(unused), "--ndx-port", QString::number(unused), "127.0.0.1" });
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("did not answer")) << run.err.constData();
    EXPECT_FALSE((run.out + run.err).contains("Domain")) << run.out.constData();
    // Only what was learned: nothing is known of two-sided printing.
    for (const char *label : { "Two-sided printing:", "Supplies subscription:" })
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(QRegularExpression(
            QRegularExpression::escape(QLatin1String(label)) + QStringLiteral(" +-( \\(.*\\))?\\n"))))
            << label << run.out.constData();
}

// orvio-ipp says what it found at the address, in words: nothing listening, no IPP printer there, a
// port that takes the request in silence, or an answer without end. A request that fails at its
// proxy names the proxy and how to mend it, and blames no printer.
TEST_F(OrvioCommandLineToolsTest, IPPFailuresAreSaidInWords)
{
    quint16 unused = 0;
    {
        testsupport::TcpSink sink;
        unused = sink.port();
    }
    // A printer's management pages: a web server without IPP.
    testsupport::LocalHttpServer web;
    // A raw data port: it reads what comes and never answers.
    testsupport::TcpSink raw;
    testsupport::EndlessHttpBody endless("application/ipp");
    const testsupport::ScopedEnvironment shortWait("ORVIO_IPP_ANSWER_SECONDS", "1");
    const QString unusedProxy = QStringLiteral("127.0.0.1:%1").arg(unused);
    struct Row
    {
        const char *what;
        quint16 port;
        QStringList said;
        QByteArray proxy; // http_proxy; none when empty
    };
    const Row rows[] = {
        { "nothing listens", unused,
            { QStringLiteral("nothing listens at 127.0.0.1 port %1 (the connection was refused)").arg(unused) }, {} },
        { "a web server without IPP", web.port(),
            { QStringLiteral("no IPP printer at 127.0.0.1 port %1: the web server there answered HTTP 404 for "
                             "/ipp/print")
                    .arg(web.port()) },
            {} },
        { "a raw data port", raw.port(),
            { QStringLiteral("no answer from 127.0.0.1 port %1 within 1 seconds; the port may be a printer's raw data "
                             "port")
                    .arg(raw.port()) },
            {} },
        { "an endless answer", endless.port(),
            { QStringLiteral("no IPP printer at 127.0.0.1 port %1: the answer is longer than 8 MiB")
                    .arg(endless.port()) },
            {} },
        // The web server would answer 404 if the request went round the proxy.
        { "nothing listens at the proxy", web.port(),
            { QStringLiteral("nothing listens at the proxy %1 (the connection was refused): check the proxy setting "
                             "(http_proxy)")
                    .arg(unusedProxy) },
            "http://" + unusedProxy.toLatin1() },
        { "the proxy's name is not found", web.port(),
            { QStringLiteral(
                "cannot find the host of the proxy proxy.invalid:3128: check the proxy setting (http_proxy)") },
            "http://proxy.invalid:3128" },
    };
    // Nothing exempts this machine from the proxy.
    const testsupport::ScopedEnvironment noExemption("no_proxy", {});
    const testsupport::ScopedEnvironment noExemptionEither("NO_PROXY", {});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<testsupport::ScopedEnvironment> proxy;
        if (!row.proxy.isEmpty())
            proxy.emplace("http_proxy", row.proxy);
        const int before = web.requestCount();
        const auto run = testsupport::runProcess(
            tool("orvio-ipp"), { QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(row.port) });
        EXPECT_EQ(run.exitCode, 1) << run.err.constData();
        for (const QString &text : row.said)
            EXPECT_TRUE(run.err.contains(text.toUtf8())) << run.err.constData();
        EXPECT_FALSE(run.err.contains("Domain")) << run.err.constData();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        if (!row.proxy.isEmpty()) {
            EXPECT_EQ(web.requestCount(), before);
            EXPECT_FALSE(run.err.contains("127.0.0.1 port")) << run.err.constData();
        }
    }
    // The raw port took the request as a job would be taken; nothing was sent twice.
    EXPECT_TRUE(raw.data().startsWith("POST /ipp/print HTTP/1.1"));
    EXPECT_EQ(raw.data().count("POST "), 1);
}

// orvio-print refuses what it cannot do with the choices named, and a printer name that cannot be
// looked up is said in words with the reason.
TEST_F(OrvioCommandLineToolsTest, PrintCommandRefusalsAreSaidInWords)
{
    testsupport::TcpSink sink;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(sink.port());
    struct Row
    {
        QStringList arguments;
        int exitCode;
        QString said;
    };
    const QString modes = QStringLiteral("the modes are: off, long-edge-binding, short-edge-binding");
    const Row rows[] = {
        { { "--family", "PCLm", "--host", host, "--duplex", "sideways" }, 2,
            QStringLiteral("there is no two-sided mode sideways; ") + modes },
        { { "--family", "PCLm", "--host", host, "--duplex", "LONG" }, 2,
            QStringLiteral("there is no two-sided mode LONG; ") + modes },
        { { "--printer", "Desk Printer" }, 1,
            QStringLiteral("no printer named \"Desk Printer\" was found: printers cannot be looked up by name here, "
                           "as the DNS-SD service (avahi-daemon) is not available") },
    };
    // No name service: its bus is not there.
    const testsupport::ScopedEnvironment noBus(
        "DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus").toUtf8());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const auto run = testsupport::runProcess(ORVIO_PRINT, row.arguments + QStringList { photo });
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err.constData();
        EXPECT_TRUE(run.err.contains(row.said.toUtf8())) << run.err.constData();
        EXPECT_FALSE(run.err.contains("Domain")) << run.err.constData();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
    }
    EXPECT_EQ(sink.received(), 0);
    // The help lists the same modes.
    const auto help = testsupport::runProcess(ORVIO_PRINT, { "--help" });
    EXPECT_TRUE(help.out.contains("off, long-edge-binding or short-edge-binding")) << help.out.constData();
}

// Without a printer to ask, a PDF prints on the locale's standard paper and a photo on the family's
// photo paper, each family saying the size in its own words.
TEST_F(OrvioCommandLineToolsTest, WithoutAPrinterToAskADocumentGetsTheLocalesPaper)
{
    const QString pdf = dir.filePath("letter.pdf");
    ASSERT_TRUE(testsupport::writeFile(pdf,
        testsupport::pdfWithObjects({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>" })));
    struct Row
    {
        const char *family;
        const char *locale;
        QString input;
        QByteArray pageSize;
    };
    const Row rows[] = {
        { "PCLm", "en_US.UTF-8", pdf, "/MediaBox [ 0 0 612 792 ]" },
        { "PCLm", "de_DE.UTF-8", pdf, "/MediaBox [ 0 0 595 842 ]" },
        { "PCLm", "ja_JP.UTF-8", pdf, "/MediaBox [ 0 0 595 842 ]" },
        { "PCLm", "en_US.UTF-8", photo, "/MediaBox [ 0 0 288 432 ]" },
        { "PCLm", "de_DE.UTF-8", photo, "/MediaBox [ 0 0 288 432 ]" },
        { "PostScript", "en_US.UTF-8", pdf, "/PageSize [612 792]" },
        { "PostScript", "de_DE.UTF-8", pdf, "/PageSize [595 841]" },
        { "RBSpruce", "en_US.UTF-8", pdf, "\x1b&l2A" },
        { "RBSpruce", "de_DE.UTF-8", pdf, "\x1b&l26A" },
    };
    const QString output = dir.filePath("out.prn");
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.family) + " " + row.locale + " " + QFileInfo(row.input).fileName().toStdString());
        const testsupport::ScopedEnvironment locale("LC_ALL", row.locale);
        const auto run = testsupport::runProcess(
            ORVIO_PRINT, { "--quiet", "--family", row.family, "--output", output, row.input });
        ASSERT_TRUE(run.ok) << run.err.constData();
        const QByteArray stream = testsupport::readFile(output);
        EXPECT_TRUE(stream.contains(row.pageSize)) << stream.left(600).constData();
    }
}

// fake-printer takes one job after another until it is stopped, each saved in a file of its own.
TEST_F(OrvioCommandLineToolsTest, FakePrinterTakesJobsUntilStopped)
{
    if (!FakeNetworkPrinter::isAvailable())
        GTEST_SKIP() << "snmpd is not installed";
    QProcess fake;
    fake.start(tool("fake-printer"), { "--output", dir.filePath("job.prn") });
    ASSERT_TRUE(fake.waitForStarted());
    QByteArray out;
    QString address;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            out += fake.readAllStandardOutput();
            for (const QByteArray &line : out.split('\n'))
                if (line.startsWith("data "))
                    address = QString::fromUtf8(line.mid(5).trimmed());
            return !address.isEmpty() && out.contains("try:");
        },
        30000))
        << out.constData();
    for (int job = 0; job < 2; ++job) {
        const auto run
            = testsupport::runProcess(ORVIO_PRINT, { "--quiet", "--family", "PCLm", "--host", address, photo });
        ASSERT_TRUE(run.ok) << run.err.constData();
    }
    EXPECT_TRUE(testsupport::waitUntil([&] {
        out += fake.readAllStandardOutput();
        return out.count("captured ") >= 3;
    })) << out.constData();
    testsupport::stopProcess(fake);
    for (const QString name : { "job.prn", "job-2.prn" })
        EXPECT_TRUE(testsupport::readFile(dir.filePath(name)).startsWith("%PDF-1.7")) << name.toStdString();
}

} // namespace

#endif
