/*
 * Runs TRAKCAT as a separate process and judges it by its exit code, its output files and the
 * bytes it sends to a socket. The PCLm tests check the PDF with qpdf and look at rendered pixels
 * or at text in the file. The inkjet tests decode the PCL stream with the reference reader and
 * also look into the raw bytes for the compression method and the raster configuration. Refused
 * input and the family listing are covered as well.
 */
#include "../../../PCLm/genPCLm/src/PdfReaders.h"
#include "../PclRefDecode.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

using namespace pclmtest;

namespace {

class trakcatTest : public WithPdfReaders
{
protected:
    ToolRun Trakcat(const QStringList &arguments) { return pclmtest::Run(TRAKCAT, arguments); }
};

// Builds a binary PPM: a text header, then three raw bytes per pixel. A 200 x 300 raster gives
// "P6\n200 300\n255\n" and 180000 bytes.
QByteArray Ppm(const Raster &r)
{
    QByteArray bytes = QString("P6\n%1 %2\n255\n").arg(r.width).arg(r.height).toLatin1();
    bytes.append(reinterpret_cast<const char *>(r.rgb.data()), qsizetype(r.rgb.size()));
    return bytes;
}

} // namespace

TEST_F(trakcatTest, PictureThroughThePCLmFamilyChosenByPdlList)
{
    // A 4 x 6 inch sheet with 0.167 inch margins: the picture fills the printable width.
    Raster picture = Filled(200, 300);
    // Only the upper half is painted red, so the sample taken below also shows that the picture is
    // upright.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t *p = picture.At(x, y);
            p[0] = 200;
            p[1] = 20;
            p[2] = 20;
        }
    const QString input = scratch.Write("in.ppm", Ppm(picture));
    const QString output = scratch.Path("out.pdf");
    const ToolRun run
        = Trakcat({ "--input", input, "--pdl", "image/urf,application/PCLm", "--paper", "4x6", "--output", output });
    ASSERT_TRUE(run.ok) << run.out.toStdString();
    EXPECT_TRUE(pclmtest::Run("qpdf", { "--check", output }).ok);
    // At 75 dpi the 4 inch width becomes the 300 pixels asserted below.
    const auto pages = Render(scratch, output, 75);
    ASSERT_EQ(pages.size(), 1u);
    const Raster &page = pages[0];
    ASSERT_EQ(page.width, 300);
    // This point is 2 inches across and 1.33 inches down, inside the red half. The limits are wide
    // because the picture has been scaled and rendered on the way.
    const uint8_t *red = page.At(150, 100);
    EXPECT_GT(red[0], 150);
    EXPECT_LT(red[1], 80);
    // Pixel 5 is 0.067 inches from the edge, inside the 0.167 inch margin (about 12 pixels), so it
    // must stay white.
    const uint8_t *margin = page.At(5, 5);
    EXPECT_GE(margin[0], 250);
}

TEST_F(trakcatTest, SettingsReachTheTicket)
{
    const QString output = scratch.Path("mono.pdf");
    ASSERT_TRUE(Trakcat({ "--pattern", "--device-id", "MFG:Acme;MDL:Page 1;CMD:PCLM,PWG;", "--paper", "a4", "--color",
                            "0", "--duplex", "short", "--copies", "2", "--output", output })
                    .ok);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    // The settings are searched for as plain bytes, so this works only while the ticket is stored
    // uncompressed in the PDF.
    EXPECT_TRUE(pdf.contains("media-size-name: A4"));
    EXPECT_TRUE(pdf.contains("print-color-mode: gray"));
    EXPECT_TRUE(pdf.contains("sides: two-sided-short-edge"));
    // Two copies are expected as two pages in the PDF's page tree.
    EXPECT_TRUE(pdf.contains("/Count 2"));
    EXPECT_TRUE(pclmtest::Run("qpdf", { "--check", output }).ok);
}

TEST_F(trakcatTest, SendsToAHostPort)
{
    QTcpServer server;
    // Without a port number the system picks a free one, which serverPort() passes to the command
    // line below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QTcpSocket *peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { received += peer->readAll(); });
    });
    // Started without blocking, because this thread also has to accept the connection and read the
    // data while the tool sends it.
    QProcess process;
    process.start(TRAKCAT,
        { "--pattern", "--model", "PCLm", "--paper", "4x6", "--host",
            QString("127.0.0.1:%1").arg(server.serverPort()) });
    ASSERT_TRUE(testsupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The process can exit before its last bytes have been read here, so wait for the PDF trailer.
    // A timeout is not checked on the spot; the checks that follow then fail on the incomplete
    // data.
    testsupport::waitUntil([&] { return received.endsWith("%%EOF\n"); });
    EXPECT_TRUE(received.startsWith("%PDF-1.7\n%PCLm 1.0\n"));
    EXPECT_TRUE(pclmtest::Run("qpdf", { "--check", scratch.Write("net.pdf", received) }).ok);
}

TEST_F(trakcatTest, RefusesBadInputWithoutCrashing)
{
    const QString output = scratch.Path("bad.pdf");
    // The header promises 4000 x 4000 x 3 = 48000000 bytes, but only three follow.
    const QString truncated = scratch.Write("cut.ppm", "P6\n4000 4000\n255\nxyz");
    // A correct PNG signature followed by junk, so a check of the first bytes alone would accept
    // it.
    const QString garbage = scratch.Write("bad.png", "\x89PNG\r\n\x1a\nnot really");
    // The last case names no family, model, device ID or PDL list, so there is nothing to choose a
    // printer by.
    const QStringList cases[] = {
        { "--input", truncated, "--family", "PCLm", "--output", output },
        { "--input", garbage, "--family", "PCLm", "--output", output },
        { "--pattern", "--family", "NoSuchFamily", "--output", output },
        { "--pattern", "--family", "PCLm", "--paper", "99", "--output", output },
        { "--pattern", "--output", output },
    };
    for (const QStringList &arguments : cases) {
        const auto result = testsupport::runProcess(TRAKCAT, arguments);
        EXPECT_FALSE(result.ok) << arguments.join(' ').toStdString();
        // A crash would fail the run too, so the exit code must also be one of the two that count
        // as an orderly refusal.
        EXPECT_TRUE(result.exitCode == 1 || result.exitCode == 2) << arguments.join(' ').toStdString();
    }
}

namespace {

// The levels of each component of the first raster configuration (ESC * g # W) in the stream.
std::vector<int> ConfiguredLevels(const QByteArray &stream)
{
    // A stream without the command gives an empty list, which cannot equal any of the expected
    // ones.
    const qsizetype at = stream.indexOf("\033*g");
    const qsizetype w = at < 0 ? -1 : stream.indexOf('W', at);
    if (w < 0)
        return {};
    // The digits between "g" and "W" are the length of the data after the "W". Four components
    // need 2 + 4 x 6 = 26 bytes, so "26W" precedes them. Digits that don't parse count as 0 and
    // leave the data empty.
    const QByteArray data = stream.mid(w + 1, stream.mid(at + 3, w - at - 3).toInt());
    std::vector<int> levels;
    // The second byte is the component count. Each component has six bytes, the last two being its
    // levels with the high byte first: offsets 6 and 7 for the first, 12 and 13 for the second.
    // The size test ends the loop at a record that is cut short.
    for (qsizetype c = 0; data.size() >= 2 && c < uint8_t(data[1]) && 2 + 6 * c + 6 <= data.size(); ++c)
        levels.push_back(uint8_t(data[2 + 6 * c + 4]) << 8 | uint8_t(data[2 + 6 * c + 5]));
    return levels;
}

TEST(trakcatInkjetTest, EachInkjetFamilyPrintsAPageTheReferenceReaderDecodes)
{
    // The levels stand in component order, so the length of the list also fixes how many
    // components the family must configure.
    struct Case
    {
        const char *family;
        const char *method;
        std::vector<int> levels;
    } cases[] = {
        { "RBSpruce", "\033*b2M", { 2, 4, 4, 4 } },
        { "RBHazel", "\033*b2M", { 2, 4, 4, 4 } },
        { "RBClover", "\033*b2M", { 4, 4, 4 } },
        { "RBAlderPhoto", "\033*b9M", { 2, 2, 2, 2 } },
        { "RBAlder", "\033*b9M", { 2, 2, 2, 2 } },
        { "RBThorn", "\033*b9M", { 2, 2, 2 } },
        { "RBSedge", "\033*b9M", { 2, 2, 2 } },
        { "RBFern", "\033*b9M", { 2, 2, 2 } },
        { "SRMoraine", "\033*b9M", { 2, 2, 2, 2 } },
        { "SRRill", "\033*b9M", { 2, 2, 2 } },
        { "SRTarn", "\033*b9M", { 2, 2, 2, 2 } },
    };
    pclmtest::Scratch scratch;
    for (const Case &c : cases) {
        const QString output = scratch.Path(QString("%1.pcl").arg(c.family));
        const auto printed = testsupport::runProcess(
            TRAKCAT, { "--pattern", "--family", c.family, "--paper", "4x6", "--output", output });
        ASSERT_TRUE(printed.ok) << c.family;
        const traktest::ReferenceDecoding decoded = traktest::ReferenceDecodeFile(output);
        ASSERT_TRUE(decoded.ok) << c.family;

        QFile stream(output);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        const QByteArray bytes = stream.readAll();
        EXPECT_TRUE(bytes.contains(c.method)) << c.family;
        EXPECT_EQ(ConfiguredLevels(bytes), c.levels) << c.family;

        // One page; its first printed row (below the family's top offset) is the pattern's black
        // frame, which inks every dot of a plane.
        ASSERT_FALSE(decoded.rows.empty()) << c.family;
        const int firstRow = decoded.rows.front().row;
        int rowCount = 0;
        bool solidFirstRow = false;
        for (const traktest::DecodedRow &row : decoded.rows) {
            EXPECT_EQ(row.page, 1) << c.family;
            // This is the highest row index plus one, not a count of decoded rows, so rows that
            // were skipped still add to it.
            rowCount = std::max(rowCount, row.row + 1);
            // Needs at least nine tenths of the bytes to be 0xFF, for example 90 in a 100-byte
            // row, in whole-number arithmetic. One such plane is enough, and rows of 50 bytes or
            // fewer are ignored.
            if (row.row == firstRow && row.bytes.size() > 50)
                solidFirstRow = solidFirstRow
                    || std::count(row.bytes.begin(), row.bytes.end(), 0xFF) * 10
                        >= std::ptrdiff_t(row.bytes.size()) * 9;
        }
        EXPECT_GT(rowCount, 1000) << c.family;
        EXPECT_TRUE(solidFirstRow) << c.family;
    }
}

TEST(trakcatInkjetTest, ListsTheFamiliesInRegistrationOrder)
{
    const auto listed = testsupport::runProcess(TRAKCAT, { "--list-families" });
    ASSERT_TRUE(listed.ok);
    const QString text = QString::fromUtf8(listed.out);
    const QStringList expected = { "RBSpruce\t8", "RBHazel\t5", "RBClover\t15", "RBAlderPhoto\t4", "RBAlder\t3",
        "RBThorn\t10", "RBSedge\t2", "RBFern\t14", "SRMoraine\t13", "SRRill\t12", "SRTarn\t11" };
    // Starting at -1 lets the first line sit at offset 0 while a missing line, also -1, still
    // fails. Other families may appear in between, since only the order is checked.
    qsizetype last = -1;
    for (const QString &line : expected) {
        // The newline makes the type number match in full, so "RBSedge\t2" cannot match a line
        // where the number goes on with more digits.
        const qsizetype at = text.indexOf(line + "\n");
        EXPECT_GT(at, last) << line.toStdString();
        last = at;
    }
}

} // namespace
