// The print command against a fake network printer on loopback: the printer is resolved over SNMP
// and its management data, checked, and the stream it captures is read back.
#include "platform/StandardPaths.h"

#include "FakeNetworkPrinter.h"
#include "ScopedEnvironment.h"
#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <csignal>

#ifdef ORVIO_PRINT

namespace {

using testsupport::FakeNetworkPrinter;

// 'R', 'B', 'W' or '?' for a sample.
char colourOf(QRgb pixel)
{
    // Ranges rather than exact values leave room for what scaling, compression and colour
    // conversion do to a sample. (210, 40, 30) gives R, while a mid grey such as (128, 128, 128)
    // fits no range and gives '?', which fails the comparison in the test.
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 200 && g > 200 && b > 200)
        return 'W';
    if (r > 150 && g < 100 && b < 100)
        return 'R';
    if (b > 150 && r < 100 && g < 100)
        return 'B';
    return '?';
}

// The upper and lower half of a page with the test photo fitted on it.
QString samples(const QImage &page)
{
    // Both points lie on the middle column, a quarter and three quarters of the way down, well
    // away from the border between the colours. A 200 x 300 page is read at (100, 75) and (100,
    // 225), and a photo that is turned correctly gives "RB". Turned the other way it would give
    // "BR".
    const int w = page.width(), h = page.height();
    QString seen;
    for (const QPoint &p : { QPoint(w / 2, h / 4), QPoint(w / 2, 3 * h / 4) })
        seen += colourOf(page.pixel(p));
    return seen;
}

// Gives each test its own folder and photo, and the two steps the tests share: run the command to
// its end, then save what the printer received. Each test makes its own printers, because their
// options differ from case to case.
class OrvioPrintNetworkPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can
        // rely on the folder and the photo.
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        ASSERT_TRUE(dir.isValid());
        // Red left, blue right; wider than high, so it is turned a quarter clockwise onto a
        // portrait page: red above, blue below.
        QImage image(300, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 150, 200, Qt::red);
        painter.fillRect(150, 0, 150, 200, Qt::blue);
        // The painter has to let go of the image before it is saved, so that all drawing has
        // reached its pixels.
        painter.end();
        ASSERT_TRUE(image.save(photo));
    }

    // Blocks until the command has exited. The caller's options come after the connection options
    // and before the input, so an option given again, such as a second --ndx-port, follows the
    // working one.
    static testsupport::ProcessResult print(
        FakeNetworkPrinter &printer, const QStringList &options, const QString &input)
    {
        return testsupport::runProcess(ORVIO_PRINT,
            QStringList { "--printer", printer.address(), "--snmp-port", QString::number(printer.snmpPort()),
                "--ndx-port", QString::number(printer.ndxPort()) }
                + options + QStringList { input });
    }
    // The captured stream in a file of the test's folder.
    QString captured(FakeNetworkPrinter &printer, const QString &name)
    {
        // The stream is complete only when the command has closed its connection; read earlier,
        // the file could lack its end. EXPECT is used because the ASSERT macros cannot return from
        // a function that has a result.
        EXPECT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }));
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed on return, which flushes it before the caller hands its path to a
        // decoder.
        file.write(printer.sink().data());
        return path;
    }

    // Declared before photo, whose initialiser asks it for a path; members are initialised in the
    // order of their declaration. The folder is removed with the fixture, after each test.
    QTemporaryDir dir { platform::StandardPaths::temporaryDirectory() + QStringLiteral("/orvio-print-net-XXXXXX") };
    QString photo = dir.filePath("photo.png");
};

TEST_F(OrvioPrintNetworkPrinterTest, APhotoOnAPCLmPrinterEndToEnd)
{
    if (!testsupport::haveProgram("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is missing";
    FakeNetworkPrinter::Options options;
    // The tray names no particular size, so the A6 asked for below has nothing to conflict with.
    options.trays = { { "Tray1", "plain", "any" } };
    FakeNetworkPrinter printer(options);
    ASSERT_TRUE(printer.start()) << printer.snmp().log().toStdString();
    const auto run = print(printer, { "--paper", "iso-a6" }, photo);
    ASSERT_TRUE(run.ok) << run.err.constData();
    EXPECT_TRUE(run.err.contains("printed 1 page(s)")) << run.err.constData();
    // Progress goes to the error output along with the closing message. The other tests pass
    // --quiet.
    EXPECT_TRUE(run.err.contains("%")) << "no progress shown";

    // Saving the stream also waits for its end, so this comes before the sink's data is looked at.
    const QString stream = captured(printer, "job.pdf");
    ASSERT_TRUE(printer.sink().data().startsWith("%PDF-1.7"));
    // With -singlefile the output is named page.png, without a page number. At 20 dpi an A6 page
    // is only about 83 x 117 pixels, which is enough for two samples.
    const auto decoded
        = testsupport::runProcess("pdftoppm", { "-r", "20", "-png", "-singlefile", stream, dir.filePath("page") });
    ASSERT_TRUE(decoded.ok) << decoded.err.constData();
    EXPECT_EQ(samples(QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32)), "RB");
}

#ifdef PCL_REF_DECODE
TEST_F(OrvioPrintNetworkPrinterTest, AColourLaserChecksThePaperInItsTrays)
{
    // Shared by the printers below, so that only the command's options differ between the refusal
    // and the two prints.
    const FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();

    // A4 chosen, Letter loaded: without leave to print anyway nothing is sent.
    {
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        const auto run = print(printer, { "--quiet", "--paper", "iso-a4" }, photo);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.err.contains("Paper Mismatch")) << run.err.constData();
        EXPECT_TRUE(run.err.contains("--print-anyway")) << run.err.constData();
        // An exit with an error is not enough: the check has to come before the first byte of the
        // job, or the printer would be left with part of one.
        EXPECT_EQ(printer.sink().received(), 0);
    }
    // With it, and with the paper that is loaded, the page prints; the stream reads back as PCL.
    for (const QStringList &choice :
        { QStringList { "--paper", "iso-a4", "--print-anyway" }, QStringList { "--paper", "na-letter" } }) {
        // A new printer for each choice, so that its sink holds the stream of one job.
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        const auto run = print(printer, QStringList { "--quiet" } + choice, photo);
        ASSERT_TRUE(run.ok) << run.err.constData();
        // The second word of each choice is the paper's name, which keeps the two runs apart:
        // iso-a4.pcl is decoded to iso-a4-1.png and na-letter.pcl to na-letter-1.png.
        const QString prefix = dir.filePath(choice.at(1));
        // The arguments are worked out before the decoder starts, so captured has waited for the
        // stream and written the file by then.
        const auto decoded
            = testsupport::runProcess(PCL_REF_DECODE, { captured(printer, choice.at(1) + ".pcl"), prefix });
        ASSERT_TRUE(decoded.ok) << decoded.err.constData();
        const QImage page = QImage(prefix + "-1.png").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        // The decoder numbers its pages from 1, so a second file would mean that the photo spilled
        // over or a blank page was added.
        EXPECT_FALSE(QFile::exists(prefix + "-2.png"));
        EXPECT_EQ(samples(page), "RB") << qPrintable(choice.join(' '));
    }
}
#endif

TEST_F(OrvioPrintNetworkPrinterTest, ThePaperChosenIsComparedWithTheTrayThatHoldsPaper)
{
    using Tray = FakeNetworkPrinter::Tray;
    // One run of the command: the printer's model, what its trays hold, the paper options, and
    // either the warning expected or nothing when the page should print.
    struct Case
    {
        const char *name;
        FakeNetworkPrinter::Options printer;
        QList<Tray> trays;
        QStringList choice;
        QByteArray mismatch; // empty: it prints
        QByteArray papers = {}; // the loaded and the chosen paper as the warning names them
    };
    const QByteArray size = "The paper size loaded in the printer does not match";
    // Size and type have separate warnings, and a single one is expected even where both differ.
    // With only glossy 4x6 loaded and A4 chosen it is the type; with plain 4x6 loaded it is the
    // size.
    const QByteArray type = "The paper type loaded in the printer does not match";
    const FakeNetworkPrinter::Options laser = FakeNetworkPrinter::colorLaser();
    // The fake printer's own model, an inkjet with a main and a photo tray.
    const FakeNetworkPrinter::Options inkjet;
    const Tray a4 { "Tray1", "plain", "iso_a4_210x297mm" };
    const Tray photo4x6 { "PhotoTray", "glossy", "na_index-4x6_4x6in" };
    // The trays decide each result: A4 against a lone 4x6 tray is refused, but A4 against 4x6 and
    // A4 together prints. The laser rows repeat the mismatch in Tray1 and in Tray2, so a check
    // that looked at one tray alone would fail here.
    const QList<Case> cases {
        { "inkjet: 4x6 in Tray1, A4 chosen", inkjet, { { "Tray1", "plain", "na_index-4x6_4x6in" } },
            { "--paper", "iso-a4" }, size },
        { "inkjet: A4 in Tray1, Letter chosen", inkjet, { a4 }, { "--paper", "na-letter" }, size,
            "The printer holds A4 Plain Paper; you chose Letter" },
        { "inkjet: 4x6 photo paper only, A4 chosen", inkjet, { photo4x6 }, { "--paper", "iso-a4" }, type,
            "The printer holds 4x6 in Photo Paper; you chose A4" },
        { "inkjet: A4 and 4x6 photo paper, A4 chosen", inkjet, { a4, photo4x6 }, { "--paper", "iso-a4" }, {} },
        { "inkjet: A4 and 4x6 photo paper, 4x6 photo chosen", inkjet, { a4, photo4x6 },
            { "--paper", "4x6", "--media", "photo-paper" }, {} },
        // Without --media, the media of the tray that holds the paper.
        { "inkjet: A4 and 4x6 photo paper, 4x6 chosen", inkjet, { a4, photo4x6 }, { "--paper", "4x6" }, {} },
        { "laser: 4x6 in Tray1, A4 chosen", laser, { { "Tray1", "plain", "na_index-4x6_4x6in" } },
            { "--paper", "iso-a4" }, size },
        { "laser: 4x6 in Tray2, A4 chosen", laser, { { "Tray2", "plain", "na_index-4x6_4x6in" } },
            { "--paper", "iso-a4" }, size },
        { "laser: A4 in Tray1, Letter chosen", laser, { a4 }, { "--paper", "na-letter" }, size },
        { "laser: A4 in Tray2, Letter chosen", laser, { { "Tray2", "plain", "iso_a4_210x297mm" } },
            { "--paper", "na-letter" }, size },
        { "laser: A4 in Tray1, A4 chosen", laser, { a4 }, { "--paper", "iso-a4" }, {} },
        { "laser: Letter in Tray2, Letter chosen", laser, { { "Tray2", "plain", "na_letter_8.5x11in" } },
            { "--paper", "na-letter" }, {} },
        // The printer picks the tray: one holding the paper is enough.
        { "laser: 4x6 and A4, A4 chosen", laser,
            { { "Tray1", "plain", "na_index-4x6_4x6in" }, { "Tray2", "plain", "iso_a4_210x297mm" } },
            { "--paper", "iso-a4" }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetworkPrinter::Options options = c.printer;
        // Replaces whatever trays the model came with, so a case has exactly the trays it lists.
        options.trays = c.trays;
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        const auto run = print(printer, QStringList { "--quiet" } + c.choice, photo);
        if (c.mismatch.isEmpty()) {
            EXPECT_TRUE(run.ok) << run.err.constData();
            // Success has to come with data, as a command that exits well without sending anything
            // would otherwise pass.
            EXPECT_GT(printer.sink().received(), 0);
            continue;
        }
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.err.contains("Paper Mismatch")) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.mismatch)) << run.err.constData();
        // Cases that do not give the papers leave this empty, and an empty array is found in any
        // text, so the line then checks nothing further.
        EXPECT_TRUE(run.err.contains(c.papers)) << run.err.constData();
        EXPECT_EQ(printer.sink().received(), 0);
    }
}

TEST_F(OrvioPrintNetworkPrinterTest, AVeryLowCartridgeIsAWarningThatDoesNotStopPrinting)
{
    // The cartridge's state can reach the command by two routes, the management data and SNMP, and
    // a case sets both.
    struct Case
    {
        const char *name;
        QString status; // the management data's category
        bool managementData;
        int deviceStatus; // the Host Resources MIB's
        QByteArray failure; // empty: it prints
    };
    // The device status is 3 in every row, so the management data makes the difference. With it,
    // very low prints and empty fails; without it, the SNMP warning alone must not stop the job.
    const QList<Case> cases {
        { "management data: very low", "cartridgeVeryLow", true, 3, {} },
        { "no management data, SNMP warning", "ready", false, 3, {} },
        { "management data: empty", "cartridgeEmpty", true, 3, "out of ink" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetworkPrinter::Options options;
        options.status = c.status;
        options.managementData = c.managementData;
        options.deviceStatus = c.deviceStatus;
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        const auto run = print(printer, { "--quiet", "--paper", "iso-a4" }, photo);
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(run.ok) << run.err.constData();
            EXPECT_GT(printer.sink().received(), 0);
        } else {
            EXPECT_FALSE(run.ok);
            EXPECT_TRUE(run.err.contains(c.failure)) << run.err.constData();
            // An empty cartridge has to be noticed before the job starts, not while it is being
            // sent.
            EXPECT_EQ(printer.sink().received(), 0);
        }
    }
}

TEST_F(OrvioPrintNetworkPrinterTest, PrinterProblemsAndUnknownPrintersFailWithTheirMessage)
{
    struct Case
    {
        QString deviceID;
        QString status;
        QStringList options;
        QByteArray message;
    };
    // The first two rows fail on the printer's status and the third on a device ID that no family
    // accepts. The last two fail on the options: --family is a second choice beside the --printer
    // that print passes, and the port 0 follows the valid port.
    const QList<Case> cases {
        { FakeNetworkPrinter::PCLmDeviceID, "trayEmptyOrOpen", {}, "The printer is out of paper." },
        { FakeNetworkPrinter::PCLmDeviceID, "jamInPrinter", {}, "paper jam" },
        { "MFG:Acme;MDL:Thing 1;CLS:PRINTER;CMD:ESCPL2;", "ready", {}, "no printer family drives the printer" },
        { FakeNetworkPrinter::PCLmDeviceID, "ready", { "--family", "PCLm" }, "one printer choice" },
        { FakeNetworkPrinter::PCLmDeviceID, "ready", { "--ndx-port", "0" }, "a port is a number" },
    };
    for (const Case &c : cases) {
        FakeNetworkPrinter::Options options;
        options.deviceID = c.deviceID;
        options.status = c.status;
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        const auto run = print(printer, QStringList { "--quiet" } + c.options, photo);
        EXPECT_FALSE(run.ok) << qPrintable(c.status);
        EXPECT_TRUE(run.err.contains("orvio-print: ")) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
        // Said once.
        EXPECT_EQ(run.err.count(c.message), 1) << run.err.constData();
        EXPECT_EQ(printer.sink().received(), 0);
    }

    // A printer that answers nothing is said not to answer.
    {
        FakeNetworkPrinter printer;
        ASSERT_TRUE(printer.start());
        // Started first and stopped afterwards, so the command gets a real address and port with
        // nothing behind them.
        printer.snmp().stop();
        // Nothing can answer: each SNMP request's three sends go a tenth of a second apart.
        const testsupport::ScopedEnvironment shortWaits(testsupport::kSNMPRetryVariable, "100");
        const auto run = testsupport::runProcess(ORVIO_PRINT,
            { "--quiet", "--printer", printer.address(), "--snmp-port", QString::number(printer.snmpPort()),
                "--ndx-port", "1", photo });
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.err.contains("does not answer")) << run.err.constData();
    }

    // A printer that drops the connection part-way fails the print with the lost connection.
    FakeNetworkPrinter printer;
    ASSERT_TRUE(printer.start());
    // Set before the command runs, so the limit is in place when the first bytes arrive. The
    // checks before printing pass here, and the failure comes from the connection during the job.
    printer.sink().closeAfter(1000);
    const auto run = print(printer, { "--quiet", "--paper", "iso-a4" }, photo);
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.err.contains("orvio-print: ")) << run.err.constData();
    EXPECT_FALSE(run.err.contains("printed")) << run.err.constData();
}

TEST_F(OrvioPrintNetworkPrinterTest, CtrlCCancelsTheJobInsideALaserPrinterAndFails)
{
    FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();
    // A small buffer keeps the system from taking in the rest of the job while the printer is not
    // reading. The command is then still sending when the signal comes.
    options.receiveBufferSize = 4096;
    FakeNetworkPrinter printer(options);
    ASSERT_TRUE(printer.start());
    // The printer reads the job's header, then stops.
    printer.sink().pauseAfter(512);
    // runProcess returns only after the command has ended, whereas this test has to act while it
    // is running.
    QProcess process;
    process.start(ORVIO_PRINT,
        { "--quiet", "--printer", printer.address(), "--snmp-port", QString::number(printer.snmpPort()), "--ndx-port",
            QString::number(printer.ndxPort()), "--paper", "na-letter", "--print-anyway", photo });
    ASSERT_TRUE(process.waitForStarted());
    const QByteArray prefix = "@PJL JOB NAME = \"";
    ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().data().contains(prefix); }, 60000))
        << process.readAllStandardError().constData();
    const QByteArray data = printer.sink().data();
    // The job's number stands between the prefix and the next quote: from @PJL JOB NAME = "1234"
    // the start is just after the first quote, and the text up to the second gives 1234.
    const qsizetype start = data.indexOf(prefix) + prefix.size();
    const qint64 sent = data.mid(start, data.indexOf('"', start) - start).toLongLong();
    // Text that is not a number converts to 0, so this also rejects a name of another form.
    ASSERT_GT(sent, 0);
    // The printer has to report this job as its current one before the signal, so that the command
    // can find it there and cancel it.
    ASSERT_TRUE(printer.setCurrentJob(sent));

    ::kill(pid_t(process.processId()), SIGINT);
    // The job is cancelled inside the printer, then the stream drains and the command fails.
    EXPECT_TRUE(testsupport::waitUntil([&] { return printer.cancelledJob() == sent; }, 60000));
    // Reading resumes only after the cancellation has been seen, which shows that it did not
    // depend on the stream moving. Without this the command could stay blocked on unread data.
    printer.sink().pauseAfter(-1);
    ASSERT_TRUE(process.waitForFinished(120000));
    // 128 plus the signal's number, 2 for SIGINT, as shells report a command ended by Ctrl-C.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_TRUE(process.readAllStandardError().contains("cancelled (Ctrl-C)"));
}

TEST_F(OrvioPrintNetworkPrinterTest, APrinterFoundByItsAnnouncedName)
{
    FakeNetworkPrinter::Options options;
    options.announceName = "Hall Printer";
    options.trays = { { "Tray1", "plain", "any" } };
    FakeNetworkPrinter printer(options);
    ASSERT_TRUE(printer.start());
    // Announcing depends on the machine's DNS-SD service, so its absence skips the test, while a
    // printer that fails to start is an error.
    if (!printer.isAnnounced())
        GTEST_SKIP() << "no DNS-SD announcement: " << printer.announceSkipReason().toStdString();
    // The name takes the place of the address, so print cannot be used. The ports are still given,
    // because the fake printer listens on ports of its own.
    const auto run = testsupport::runProcess(ORVIO_PRINT,
        { "--quiet", "--printer", "Hall Printer", "--snmp-port", QString::number(printer.snmpPort()), "--ndx-port",
            QString::number(printer.ndxPort()), "--paper", "iso-a6", photo });
    ASSERT_TRUE(run.ok) << run.err.constData();
    EXPECT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }));
    EXPECT_TRUE(printer.sink().data().startsWith("%PDF-1.7"));
}

// A printer whose trays do not say what paper they hold leaves the paper to the document, as the
// application does: a document gets the locale's standard paper, a photo the printer's photo paper.
TEST_F(OrvioPrintNetworkPrinterTest, WithoutATrayThatSaysADocumentGetsTheLocalesPaper)
{
    // A single blank Letter page: 612 x 792 points is 8.5 x 11 inches at 72 points to the inch.
    const QString pdf = dir.filePath("letter.pdf");
    ASSERT_TRUE(testsupport::writeFile(pdf,
        testsupport::pdfWithObjects({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>" })));
    struct Row
    {
        const char *locale;
        QString input;
        QByteArray pageSize;
    };
    // The same Letter document goes out on Letter under the American locale and on A4, 595 x 842
    // points, under the German one, so its own page size does not decide. The photo ignores the
    // locale and gets 288 x 432 points, which is 4 x 6 inches.
    const Row rows[] = {
        { "en_US.UTF-8", pdf, "/MediaBox [ 0 0 612 792 ]" },
        { "de_DE.UTF-8", pdf, "/MediaBox [ 0 0 595 842 ]" },
        { "de_DE.UTF-8", photo, "/MediaBox [ 0 0 288 432 ]" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + QFileInfo(row.input).fileName().toStdString());
        // Set before the command starts, which inherits it, and put back at the end of each round.
        const testsupport::ScopedEnvironment locale("LC_ALL", row.locale);
        FakeNetworkPrinter::Options options;
        options.trays = { { "Tray1", "plain", "any" } };
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start()) << printer.snmp().log().toStdString();
        const auto run = print(printer, { "--quiet" }, row.input);
        ASSERT_TRUE(run.ok) << run.err.constData();
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().peerClosed(); }));
        const QByteArray stream = printer.sink().data();
        const qsizetype box = stream.indexOf("/MediaBox");
        // On failure the message quotes the box that was found; 26 bytes cover a whole entry such
        // as the 25 characters of the first row's.
        EXPECT_TRUE(stream.contains(row.pageSize)) << "printed on " << stream.mid(box, 26).constData();
    }
}

} // namespace

#endif
