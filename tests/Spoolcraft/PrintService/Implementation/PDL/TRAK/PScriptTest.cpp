/*
 * Checks the PostScript families at two levels. Where Ghostscript and its companions exist, whole
 * jobs are drawn, converted or run with a recording page device, and the outcome is compared with
 * the input rows, the paper size or the requested settings. The coding tests need no tools: they
 * compare ASCII85 and run-length output byte by byte, and examine short pages, status answers and
 * failed allocations. A small PNG reader turns Ghostscript's pages back into pixels, so the
 * comparison runs on decoded images and not on the job's text.
 */
#include "PScript.h"
#include "FamilyJob.h"
#include "HeaderPScript.h"
#include "ModeFlate.h"
#include "ModePS0.h"
#include "ModeRLE.h"
#include "PSOstrum.h"
#include "PScriptFlate.h"
#include "PScriptRLE.h"

#include "../../PCLm/genPCLm/src/PdfReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <zlib.h>

#include <cmath>
#include <cstdlib>

using namespace traktest;
using namespace pclmtest;

namespace {

constexpr int kLegal = 2;
constexpr int kA5 = 12;

uint32_t BigEndian32(const uint8_t *p)
{
    // Each byte is widened before the shift; a byte from 0x80 up, moved by 24 bits as a plain int,
    // would overflow. The bytes 00 00 01 2C give 300.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// An 8-bit RGB, non-interlaced PNG as Ghostscript's png16m device writes it.
Raster ReadPng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const size_t size = size_t(bytes.size());
    if (size < 8 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0)
        return {};
    Raster raster;
    std::vector<uint8_t> compressed;
    // Twelve bytes surround each chunk's body: length, type and checksum. The loop ends when not
    // even an empty chunk fits; the checksum is stepped over unread.
    for (size_t at = 8; at + 12 <= size;) {
        const uint32_t length = BigEndian32(data + at);
        // Written as a subtraction so that a huge length cannot wrap a sum. The loop condition
        // guarantees that the right side is not negative.
        if (length > size - at - 12)
            return {};
        const std::string type(reinterpret_cast<const char *>(data + at + 4), 4);
        const uint8_t *body = data + at + 8;
        if (type == "IHDR" && length >= 13) {
            // Accepts eight bits per sample, colour type 2 (RGB) and no interlacing; the loops
            // below rely on three bytes per pixel in plain row order.
            if (body[8] != 8 || body[9] != 2 || body[12] != 0)
                return {};
            raster.width = int(BigEndian32(body));
            raster.height = int(BigEndian32(body + 4));
        } else if (type == "IDAT") {
            // The image data is one zlib stream that may be split at any byte, so the pieces are
            // joined before unpacking.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    const size_t stride = size_t(raster.width) * 3;
    // Each row has one filter byte ahead of its pixels, hence the extra byte per row.
    std::vector<uint8_t> filtered((stride + 1) * size_t(raster.height));
    uLongf produced = uLongf(filtered.size());
    if (raster.width <= 0 || uncompress(filtered.data(), &produced, compressed.data(), uLong(compressed.size())) != Z_OK
        || produced != filtered.size())
        return {};
    raster.rgb.assign(stride * size_t(raster.height), 0);
    for (size_t y = 0; y < size_t(raster.height); ++y) {
        const uint8_t filter = filtered[y * (stride + 1)];
        const uint8_t *in = &filtered[y * (stride + 1) + 1];
        uint8_t *out = &raster.rgb[y * stride];
        // Prediction uses rows already restored, so this points into the output and not the
        // filtered data. The first row has none above it, and its missing neighbours count as 0.
        const uint8_t *up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            // The neighbours are the same colour sample to the left, above and above left, three
            // bytes being one pixel.
            const int a = i >= 3 ? out[i - 3] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= 3 ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4: {
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Paeth prediction takes the neighbour closest to a + b - c, with ties going to a,
                // then b. For a 10, b 20 and c 15 the estimate is 15, so c wins with distance 0.
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                break;
            }
            // The sum wraps at 256 as the format wants: 250 plus a prediction of 10 gives 4.
            out[i] = uint8_t(in[i] + predicted);
        }
    }
    return raster;
}

bool HaveGhostscript()
{
    // Tests built on this need all three programs, even where a single test runs only one of them.
    return testsupport::haveProgram("gs") && testsupport::haveProgram("ps2pdf") && testsupport::haveProgram("pdfinfo");
}

// The pages Ghostscript draws of a PostScript stream at the resolution.
std::vector<Raster> RenderPostScript(const Scratch &scratch, const std::string &stream, int dpi)
{
    const QString input = scratch.Write("job.ps", QByteArray::fromStdString(stream));
    // Ghostscript numbers the page files from 1, and the loop below reads on until a number is
    // missing.
    const ToolRun run = Run("gs",
        { "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", QString("-r%1").arg(dpi),
            "-sOutputFile=" + scratch.Path("page-%d.png"), input });
    EXPECT_TRUE(run.ok) << run.out.toStdString();
    std::vector<Raster> pages;
    for (int n = 1; QFile::exists(scratch.Path(QString("page-%1.png").arg(n))); ++n)
        pages.push_back(ReadPng(scratch.Path(QString("page-%1.png").arg(n))));
    return pages;
}

// Takes the first rows of the raster as separate byte rows; the count must not exceed the raster's
// height.
RgbPage AsPage(const Raster &raster, int rows)
{
    RgbPage page;
    page.width = raster.width;
    for (int y = 0; y < rows; ++y)
        page.rows.emplace_back(raster.At(0, y), raster.At(0, y) + size_t(raster.width) * 3);
    return page;
}

// The sheet as it should come out: white, with the page's rows at the printable area's corner.
Raster PScriptOnSheet(const RgbPage &page, const trak::PrintContext &context, int dpi)
{
    // Sizes are inches times dpi, rounded: Letter at 300 dpi is 2550 by 3300. The rows are copied
    // in without clipping, so the page has to fit between the corner and the sheet's edges.
    Raster sheet = Filled(int(std::lround(context.PaperWidth() * dpi)), int(std::lround(context.PaperHeight() * dpi)));
    const int left = int(std::lround(context.ImageableLeft() * dpi));
    const int top = int(std::lround(context.ImageableTop() * dpi));
    for (size_t y = 0; y < page.rows.size(); ++y)
        std::copy(page.rows[y].begin(), page.rows[y].end(), sheet.At(left, top + int(y)));
    return sheet;
}

// Skipping during set-up keeps the test body from running, so a machine without the tools reports
// a skip and not a failure.
class PScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveGhostscript())
            GTEST_SKIP() << "gs, ps2pdf or pdfinfo is missing";
    }
    Scratch scratch;
};

// Takes plain numbers so that codes above 127 and zero bytes can be written as they are.
std::string PScriptCoded(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(uint8_t(v)));
    return s;
}

} // namespace

TEST_F(PScriptTest, GhostscriptDrawsTheInputRowsAtTheModesResolution)
{
    struct Case
    {
        const char *family;
        int quality;
        int resolution;
        const char *decoder;
    };
    const Case cases[] = {
        { "PostScript", 0, 300, "/ASCII85Decode filter\n" },
        { "PostScriptRLE", 1, 150, "/RunLengthDecode filter" },
        { "PostScriptFlate", 0, 300, "/FlateDecode filter" },
        { "PSOstrum", 0, 300, "/FlateDecode filter" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        FamilyJob job(c.family, kLetter, c.quality, 0, 2, 180);
        ASSERT_TRUE(job.Ready());
        // The expected sheet is built for this resolution, so a different mode would spoil the
        // comparison in a confusing way.
        ASSERT_EQ(int(job.context->DotsPerInchY()), c.resolution);
        // Page heights that are no multiple of 16 rows leave a short image at each page end.
        const Raster picture = TestPicture(180, 90);
        // 90 rows are five images of 16 and one of 10; 37 are two of 16 and one of 5. The second
        // page also shows that nothing is left over from the first.
        const RgbPage first = AsPage(picture, 90);
        const RgbPage second = AsPage(picture, 37);
        job.Print({ first, second });
        // Names the coding in the output; the drawn pages alone would look the same with any of
        // the filters.
        EXPECT_NE(job.Output().find(c.decoder), std::string::npos);

        const auto pages = RenderPostScript(scratch, job.Output(), c.resolution);
        ASSERT_EQ(pages.size(), 2u);
        int n = 0;
        for (const RgbPage *page : { &first, &second }) {
            const Raster expected = PScriptOnSheet(*page, *job.context, c.resolution);
            ASSERT_EQ(pages[size_t(n)].width, expected.width);
            ASSERT_EQ(pages[size_t(n)].height, expected.height);
            EXPECT_EQ(DifferencesNear(pages[size_t(n)], expected), 0u) << "page " << n + 1;
            ++n;
        }
    }
}

TEST_F(PScriptTest, PageCountAndSizeThroughPdf)
{
    // A5 has no page name of its own and is announced as Default, yet the sheet must still have
    // its true size.
    struct Case
    {
        int paper;
        const char *size;
        const char *pageName;
    };
    const Case cases[] = {
        { kLetter, "612 x 792 pts", "*PageSize Letter\n" },
        { kA4, "595 x 841 pts", "*PageSize A4\n" },
        { kLegal, "612 x 1008 pts", "*PageSize Legal\n" },
        { kA5, "419 x 595 pts", "*PageSize Default\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pageName);
        FamilyJob job("PostScriptFlate", c.paper, 0, 0, 2, 64);
        ASSERT_TRUE(job.Ready());
        // The raster is far smaller than the paper, so the size found in the PDF has to come from
        // the page setup and not from the image.
        const RgbPage page = PatternPage(64, 20);
        job.Print({ page, page, page });
        EXPECT_NE(job.Output().find(c.pageName), std::string::npos);
        const QString ps = scratch.Write("size.ps", QByteArray::fromStdString(job.Output()));
        const QString pdf = scratch.Path("size.pdf");
        ASSERT_TRUE(pclmtest::Run("ps2pdf", { "-dSAFER", ps, pdf }).ok);
        const ToolRun info = pclmtest::Run("pdfinfo", { pdf });
        ASSERT_TRUE(info.ok);
        EXPECT_TRUE(info.out.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.out.toStdString();
        EXPECT_TRUE(info.out.contains(QString("Page size:")) && info.out.contains(c.size)) << info.out.toStdString();
    }
}

TEST_F(PScriptTest, DuplexMediaTypeAndPositionReachThePageDevice)
{
    // Every setpagedevice request is printed before it is made.
    const QString recorder = scratch.Write("recorder.ps",
        "/orvio-setpagedevice /setpagedevice load def\n"
        "/setpagedevice { dup { exch (PD ) print =only ( ) print == } forall orvio-setpagedevice } bind def\n");
    // Duplex 1 asks for tumbling and 2 does not; 0 makes no duplex call and expects an explicit
    // false.
    struct Case
    {
        const char *family;
        int media;
        int source;
        int duplex;
        QStringList expected;
    };
    const Case cases[] = {
        { "PostScript", 0, 7, 0, { "PD Duplex false", "PD MediaType (Plain)", "PD MediaPosition 0" } },
        { "PostScript", 2, 6, 1,
            { "PD Duplex true", "PD Tumble true", "PD MediaType (NQ Glossy 220)", "PD MediaPosition null" } },
        { "PostScriptRLE", 0, 1, 2, { "PD Duplex true", "PD Tumble false", "PD MediaPosition 0" } },
        { "PSOstrum", 2, 1, 0, { "PD MediaType (NQAdvancedPhoto)", "PD MediaPosition 0" } },
        { "PSOstrum", 0, 7, 0, { "PD MediaPosition null" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.family) + " media " + std::to_string(c.media) + " source " + std::to_string(c.source)
            + " duplex " + std::to_string(c.duplex));
        FamilyJob job(c.family, kLetter, 0, c.media, 2, 32);
        ASSERT_TRUE(job.Ready());
        // Source, duplex and media belong to the context and are set before the job is printed, so
        // that they reach its page setup.
        ASSERT_EQ(job.context->SetMediaSource(c.source), trak::StatusOk);
        if (c.duplex) {
            ASSERT_EQ(job.context->SetDuplexMode(c.duplex), 1);
        }
        job.Print({ PatternPage(32, 3) });
        const QString ps = scratch.Write("device.ps", QByteArray::fromStdString(job.Output()));
        // The recorder comes first on the command line because it must replace setpagedevice
        // before the job calls it. The nullpage device draws nothing; only the printed requests
        // matter.
        const ToolRun run
            = pclmtest::Run("gs", { "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", recorder, ps });
        ASSERT_TRUE(run.ok) << run.out.toStdString();
        // The line end is part of the search, so a longer value with the same beginning does not
        // pass.
        for (const QString &line : c.expected)
            EXPECT_TRUE(run.out.contains(line + "\n")) << line.toStdString() << "\n" << run.out.toStdString();
    }
}

TEST_F(PScriptTest, DeviceTextIsEscapedInsideItsString)
{
    FakeSystemServices services;
    trak::PScript printer(services);
    printer.SetTextResolution(300);
    // Holds unbalanced parentheses, a backslash, a line end, a control byte and a byte above 127.
    // Any one of them sent as it is could end or alter the PostScript string.
    const std::string hostile = "a) show (b\\) (c\n\x01\xe9 end";
    trak::TextRecord record;
    record.fontName = "/Courier ff";
    record.pointSize = 12;
    record.x = 10;
    record.y = 20;
    record.text = hostile;
    record.maxLength = uint32_t(hostile.size());
    ASSERT_EQ(printer.SendText(record), trak::StatusOk);
    record.text = "cut here";
    // The limit is shorter than the text, so just "cut" may be taken.
    record.maxLength = 3;
    record.underline = true;
    ASSERT_EQ(printer.SendText(record), trak::StatusOk);
    const auto pending = printer.PendingText();
    ASSERT_EQ(pending.size(), 2u);
    // 12 points at 300 dpi are 12 * 300 / 72 = 50 units. The y position is negated, so 20 down the
    // page becomes -20.
    EXPECT_TRUE(pending[0].starts_with("/Courier ff 50 scf sf\r\n10 -20 mv\r\n(")) << pending[0];
    EXPECT_TRUE(pending[1].ends_with("(cut) ul\r\n")) << pending[1];

    // PostScript reads the string back as the text it was given, whole.
    const QString program = scratch.Write("text.ps",
        QByteArray("/ff {findfont} def /scf {scalefont} def /sf {setfont} def /mv {moveto} def\n"
                   "/sh {(<) print print (>) print} def /ul {(<) print print (>) print} def\n")
            + QByteArray::fromStdString(pending[0] + pending[1]));
    // The small prologue replaces the show operators with ones that print their string between
    // angle brackets. Output and error text are kept apart here, so the comparison sees only the
    // strings.
    const auto run
        = testsupport::runProcess("gs", { "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", program });
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "<" + hostile + "><cut>");

    // Allocation failures leave nothing behind.
    services.failAllocationSizes.insert(16);
    EXPECT_EQ(printer.SendText(record), trak::StatusOutOfMemory);
    // The refused text is not queued in part: the two earlier entries are all there is.
    EXPECT_EQ(printer.PendingText().size(), 2u);
}

TEST(PScriptCodingTest, ASCII85AndRunLengthTelltales)
{
    uint8_t out[64];
    const uint8_t zeros[] = { 0, 0, 0, 0, 0xFF };
    // Four zero bytes shorten to the single letter z.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), trak::ModePS0::Encode(zeros, 4, out)), "z");
    const std::string tail(reinterpret_cast<char *>(out), trak::ModePS0::Encode(zeros, 5, out));
    EXPECT_EQ(tail.size(), 3u);
    // A last group of n bytes gives n + 1 characters. 0xFF filled with zeros is 4278190080, whose
    // first two base 85 digits are both 81; adding 33 gives 114, the letter r, twice.
    EXPECT_EQ(tail, "zrr");
    const uint8_t text[] = { 'M', 'a', 'n', ' ' };
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), trak::ModePS0::Encode(text, 4, out)), "9jqo^");

    FakeSystemServices services;
    std::vector<uint8_t> coded(1024);
    {
        trak::RunLengthEncoder encoder(services, 400);
        const std::vector<uint8_t> same(300, 7);
        // A run is coded as 257 minus its length, and 128 is the longest. 300 equal bytes give two
        // full runs coded 129, and 44 bytes stay for the next call.
        const uint32_t n = encoder.Encode(same.data(), 300, false, coded.data(), 1024);
        EXPECT_EQ(std::string(coded.begin(), coded.begin() + n), PScriptCoded({ 129, 7, 129, 7 }));
        EXPECT_EQ(encoder.Carried(), 44u);
        // The carry joins the next call's equal bytes; the final call ends the data.
        const std::vector<uint8_t> more(10, 7);
        const uint32_t m = encoder.Encode(more.data(), 10, true, coded.data(), 1024);
        // 44 carried and 10 new bytes make one run of 54, coded 203; the closing 128 marks the end
        // of the data.
        EXPECT_EQ(std::string(coded.begin(), coded.begin() + m), PScriptCoded({ 257 - 54, 7, 128 }));
    }
    {
        trak::RunLengthEncoder encoder(services, 400);
        std::vector<uint8_t> row(129, 5);
        row.push_back(6);
        row.push_back(6);
        // A literal is coded as its length less one, so 0 announces a single byte; 255 is 257 - 2,
        // a run of two.
        const uint32_t n = encoder.Encode(row.data(), uint32_t(row.size()), true, coded.data(), 1024);
        // 128 copies, then the 129th byte alone as a literal ahead of the run of two.
        EXPECT_EQ(std::string(coded.begin(), coded.begin() + n), PScriptCoded({ 129, 5, 0, 5, 255, 6, 128 }));
    }
    {
        trak::RunLengthEncoder encoder(services, 400);
        // A literal reaching the end waits for the next row; a lone last byte does not.
        const uint8_t literal[] = { 1, 2, 3, 3, 4, 5 };
        const uint32_t n = encoder.Encode(literal, 6, false, coded.data(), 1024);
        // The literal 1, 2 and the run of 3 go out at once, while 4, 5 could still grow with the
        // next row and are held back.
        EXPECT_EQ(std::string(coded.begin(), coded.begin() + n), PScriptCoded({ 1, 1, 2, 255, 3 }));
        EXPECT_EQ(encoder.Carried(), 2u);
        const uint32_t m = encoder.Encode(literal, 5, false, coded.data(), 1024);
        // The carried 4, 5 joins the new 1, 2 into a literal of four, coded 3. This input ends in
        // a lone 4, which is sent at once, so nothing is carried.
        EXPECT_EQ(std::string(coded.begin(), coded.begin() + m), PScriptCoded({ 3, 4, 5, 1, 2, 255, 3, 0, 4 }));
        EXPECT_EQ(encoder.Carried(), 0u);
    }
}

TEST(PScriptCodingTest, ShortPageEndsWithItsOwnImageBelowTheLastFullOne)
{
    FamilyJob job("PostScriptRLE", kLetter, 0, 0, 2, 16);
    ASSERT_TRUE(job.Ready());
    // 20 rows fill one image of 16 and leave 4, on each of the two pages.
    job.Print({ PatternPage(16, 20), PatternPage(16, 20) });
    const std::string &out = job.Output();
    EXPECT_EQ(Occurrences(out, "/Height 16\n"), 2u);
    EXPECT_EQ(Occurrences(out, "/Height 4\n"), 2u);
    // The short image follows the full one straight below it, before the page is shown.
    const size_t shortImage = out.find("/Height 4\n");
    // Searches backwards from the short image for the move by 16 rows that opens it.
    EXPECT_NE(out.rfind("0 16 tr\n<<", shortImage), std::string::npos);
    // The first showpage must come later, or the short image would fall on the next page.
    EXPECT_LT(shortImage, out.find("showpage"));
    EXPECT_TRUE(out.ends_with("~>\r\nshowpage\n"));
}

TEST(PScriptCodingTest, StatusTable)
{
    struct Case
    {
        std::string deviceID; // empty: no device ID channel
        // Without a value the fake port has no status byte to read, which differs from reading a
        // zero.
        std::optional<uint8_t> statusByte;
        int expected;
    };
    const Case cases[] = {
        { "", std::nullopt, 0 },
        { "", 0x28, 5 },
        { "", 0x20, 19 },
        { "", 0xC0, 16 }, // not ready
        { "MFG:Acme;MDL:PS 1;CMD:POSTSCRIPT;VSTATUS:UP;", std::nullopt, 6 },
        { "MFG:Acme;MDL:PS 1;CMD:POSTSCRIPT;", std::nullopt, 0 },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        // Probed while ready (a busy printer would hold the probe), then the byte of the case.
        services.statusByte = c.statusByte ? std::optional<uint8_t>(0x18) : std::nullopt;
        if (!c.deviceID.empty())
            services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes(c.deviceID));
        services.RunProbe();
        // Changed only after the probe, so the printer object meets the case's byte in its status
        // check.
        services.statusByte = c.statusByte;
        trak::PScriptFlate printer(services);
        EXPECT_EQ(printer.EvaluateStatus(c.statusByte.value_or(0)), c.expected) << c.deviceID;
    }
    // A device ID that can no longer be read: the printer is not responding.
    FakeSystemServices services;
    services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes("MFG:Acme;MDL:PS 1;"));
    services.RunProbe();
    trak::PScript printer(services);
    // A device ID begins with two length bytes; with both zero and nothing behind them there is no
    // text left to read.
    services.deviceIDs = { std::string(2, '\0') };
    EXPECT_EQ(printer.EvaluateStatus(0), 16);
}

TEST(PScriptCodingTest, BufferAllocationFailuresGiveStatus3AndLeaveNothing)
{
    constexpr uint32_t kRowBytes = 30;
    // The run-length image (16 rows of twice the row and one), the ASCII85 buffer of a prefixed
    // row, and the ASCII85 buffer behind the run-length image.
    const size_t image = 16 * (2 * kRowBytes + 1);
    // For 30 byte rows the sizes are 976, 64 and 1956. They differ, so each round makes one
    // particular buffer fail.
    for (size_t failing : { image, size_t(2 * kRowBytes + 4), 2 * image + 4 }) {
        FakeSystemServices services;
        services.failAllocationSizes.insert(failing);
        {
            trak::ModePS0 ascii(services, kRowBytes, true);
            trak::ModeRLE rle(services, kRowBytes);
            // The failing buffer belongs to just one of the two coders, so the higher of their
            // statuses is taken.
            EXPECT_EQ(std::max(ascii.ConstructionStatus(), rle.ConstructionStatus()), trak::StatusOutOfMemory)
                << failing;
        }
        // Both coders are destroyed at the end of the inner block, so a block still counted here
        // was leaked on the failure path.
        EXPECT_EQ(services.liveBlocks, 0u);
    }
    FakeSystemServices services;
    trak::ModeFlate flate(services, kRowBytes);
    EXPECT_EQ(flate.ConstructionStatus(), trak::StatusOk);
}
