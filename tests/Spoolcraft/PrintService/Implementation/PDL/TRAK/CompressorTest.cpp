/*
 * Checks the row compressors against byte strings worked out by hand and by round trips through a
 * reference PCL reader. A test hands a stage one row, takes the coded bytes, wraps them in raster
 * commands and requires the reader to give the row back. Methods 3, 9 and 10 code against the
 * previous row, so a stage carries a seed from call to call and rows must go in page order. Where
 * a seed reset matters, the fake services record the command sent. One test runs a whole job and
 * compares its ink planes with the same stages run by hand.
 */
#include "Compressor.h"
#include "ColorMatcher.h"
#include "Halftoner_Open.h"
#include "Job.h"
#include "KitFixture.h"
#include "KitTables.h"
#include "Mode2.h"
#include "Mode3.h"
#include "Mode9.h"
#include "Mode10.h"
#include "PclRefDecode.h"
#include "../../PCLm/genPCLm/src/PdfReaders.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace traktest;

namespace {

using Row = std::vector<uint8_t>;

std::string Coded(const trak::Compressor &stage)
{
    return std::string(reinterpret_cast<const char *>(stage.OutputBuffer()), stage.OutputSize());
}

// Codes one row and returns it through a static string that the next call overwrites, so callers
// compare at once or copy the result. The plane picks the slot of the input that holds the row,
// colour by default.
const std::string &Process(trak::Compressor &stage, const Row &row, int plane = trak::RowPlanes::kColor)
{
    trak::RowPlanes input;
    input.row[plane] = row.data();
    input.size[plane] = uint32_t(row.size());
    EXPECT_TRUE(stage.Process(&input));
    static std::string last;
    last = Coded(stage);
    return last;
}

// Rows that stress each method: blank, noise, runs about the 128 limit, repeats of the previous
// row, small changes far into the row and the pattern that makes PackBits grow most.
std::vector<Row> RowTable(size_t width)
{
    // Seeded by the width, so a failing width produces the same rows on the next run.
    std::mt19937 random { uint32_t(width) };
    auto noise = [&] {
        Row r(width);
        for (uint8_t &b : r)
            b = uint8_t(random());
        return r;
    };
    std::vector<Row> rows;
    rows.push_back(Row(width, 0));
    rows.push_back(noise());
    rows.push_back(Row(width, 0xFF));
    Row runs = noise();
    const size_t lengths[] = { 127, 128, 129, 130, 256 };
    size_t at = 0;
    for (size_t n : lengths)
        for (size_t i = 0; i < n && at < width; ++i)
            runs[at++] = uint8_t(n);
    rows.push_back(runs);
    rows.push_back(runs);
    Row changed = runs;
    // Below 42 bytes both changes fall on the last byte; 0x5A ^ 0x11 = 0x4B, so they do not
    // cancel.
    changed[std::min<size_t>(40, width - 1)] ^= 0x5A;
    changed[width - 1] ^= 0x11;
    rows.push_back(changed);
    Row far = changed;
    far[width / 2] ^= 0x22;
    rows.push_back(far);
    // Pairs of equal bytes are broken up by single ones: 1 1 2, 8 8 5, 15 15 8 and so on.
    Row worst(width);
    for (size_t i = 0; i < width; ++i)
        worst[i] = i % 3 == 2 ? uint8_t(i) : uint8_t(i / 3 * 7 + 1);
    rows.push_back(worst);
    rows.push_back(noise());
    rows.push_back(Row(width, 0));
    return rows;
}

std::string Escape(const std::string &body, long number, char terminator)
{
    return "\033" + body + std::to_string(number) + terminator;
}

} // namespace

TEST(CompressorTest, CodesTheTelltaleRows)
{
    FakeSystemServices services;
    trak::Mode2 mode2(services, 200);
    // 0x81 is 129, a run of 257 - 129 = 128, and 0xFF is a run of 2, which makes 130.
    EXPECT_EQ(Process(mode2, Row(130, 7)), ByteString({ 0x81, 7, 0xFF, 7 }));
    EXPECT_EQ(Process(mode2, Row { 9 }), ByteString({ 0x00, 9 }));
    EXPECT_EQ(Process(mode2, Row { 0x12, 0x34, 0x34 }), ByteString({ 0x00, 0x12, 0xFF, 0x34 }));

    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    trak::Mode3 mode3(services, kit.Printer(), 100);
    Row row(100, 0);
    EXPECT_EQ(Process(mode3, row), "");
    row[40] = 5;
    // The offset field is full at 31 and the extension adds 9, giving byte 40; the top three bits
    // are zero, meaning one replacement byte.
    EXPECT_EQ(Process(mode3, row), ByteString({ 31, 9, 5 }));
    EXPECT_EQ(Process(mode3, row), "");
    // The stage was given the other services object, yet the reset is expected here: it goes out
    // through the printer.
    kit.services.written.clear();
    mode3.Flush();
    EXPECT_EQ(kit.services.written, "\033*b0Y");

    trak::Mode9 mode9(services, 300, false);
    // The run field is full at 31, the extension adds 255 + 12, and a run counts from 2: 31 + 267
    // + 2 = 300.
    EXPECT_EQ(Process(mode9, Row(300, 0xFF)), ByteString({ 0x80 + 31, 255, 12, 0xFF }));
    EXPECT_EQ(Process(mode9, Row(300, 0xFF)), "");
    Row offset(300, 0xFF);
    offset[18] = 1;
    // Here the top bit is clear, so the data is literal. Offset 15 is extended by 3 to 18, and a
    // count field of 0 means one byte.
    EXPECT_EQ(Process(mode9, offset), ByteString({ 15 * 8 + 0, 3, 1 }));
}

TEST(CompressorTest, FlushWithoutRowsSendsNothing)
{
    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    kit.services.written.clear();
    trak::Mode3 mode3(kit.services, kit.Printer(), 16);
    // With no row coded the seed is still in its starting state, so there is nothing to reset. The
    // null input is refused without a write.
    mode3.Flush();
    EXPECT_FALSE(mode3.Process(nullptr));
    EXPECT_EQ(kit.services.written, "");
}

TEST(CompressorTest, BlackPlaneCodesBlankRowsOnlyAfterBlackWasSeen)
{
    FakeSystemServices services;
    trak::Mode9 black(services, 2, true);
    black.SetColorType(trak::RowPlanes::kBlack);
    const Row colour(6, 1);
    trak::RowPlanes onlyColour;
    onlyColour.row[0] = colour.data();
    onlyColour.size[0] = 6;
    // No black row has come yet, so the stage leaves the black plane empty and hands the colour
    // row on by the same pointer.
    ASSERT_TRUE(black.Process(&onlyColour));
    EXPECT_EQ(black.OutputSize(), 0u);
    EXPECT_EQ(black.TakeOutputRow(1), nullptr);
    EXPECT_EQ(black.TakeOutputRow(0), colour.data()); // the other plane passes

    const Row pixels = { 1, 0, 0, 0, 0, 0, 0, 1, 1 };
    // One byte per pixel goes in and one bit comes out: nine pixels pack to 0x81 0x80, and the
    // leading 1 is a literal of two bytes at offset 0.
    EXPECT_EQ(Process(black, pixels, trak::RowPlanes::kBlack), ByteString({ 1, 0x81, 0x80 }));
    // The seed now holds dots. A row without black must be coded as blank, as an empty row would
    // repeat them.
    ASSERT_TRUE(black.Process(&onlyColour));
    EXPECT_NE(black.OutputSize(), 0u); // a coded blank row
    EXPECT_NE(black.TakeOutputRow(1), nullptr);
}

TEST(CompressorTest, EveryMethodRoundTripsThroughTheReferenceReader)
{
    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    const size_t widths[] = { 300, 1, 2, 3, 5, 7, 8, 129 };
    for (int method : { 2, 3, 9 }) {
        for (size_t width : widths) {
            std::unique_ptr<trak::Compressor> stage;
            if (method == 2)
                stage = std::make_unique<trak::Mode2>(kit.services, uint32_t(width));
            else if (method == 3)
                stage = std::make_unique<trak::Mode3>(kit.services, kit.Printer(), uint32_t(width));
            else
                stage = std::make_unique<trak::Mode9>(kit.services, uint32_t(width), false);
            const std::vector<Row> rows = RowTable(width);
            std::string stream = "\033%-12345X@PJL ENTER LANGUAGE=PCL\r\n\033E";
            stream += Escape("*r", long(width * 8), 'S') + Escape("*t", 300, 'R') + Escape("*r", 1, 'A')
                + Escape("*b", method, 'M');
            for (const Row &row : rows) {
                const std::string coded = Process(*stage, row);
                EXPECT_LE(coded.size(),
                    method == 9 ? trak::Mode9::WorstCase(uint32_t(width)) : trak::Mode2::WorstCase(uint32_t(width)));
                // An empty row is still sent, as \033*b0W; otherwise a repeat would vanish and
                // later rows would move up.
                stream += Escape("*b", long(coded.size()), 'W') + coded;
            }
            stream += "\033*rC\014\033E\033%-12345X";
            const std::vector<DecodedRow> decoded = ReferenceDecodeStream(stream).rows;
            ASSERT_EQ(decoded.size(), rows.size()) << "method " << method << " width " << width;
            for (size_t i = 0; i < rows.size(); ++i) {
                Row got = decoded[i].bytes;
                got.resize(width, 0); // trailing bytes equal to a zero seed are never coded
                EXPECT_EQ(got, rows[i]) << "method " << method << " width " << width << " row " << i;
            }
        }
    }
}

TEST(CompressorTest, WriteExtensionSplitsAt255)
{
    uint8_t out[8];
    // An extension is a chain of bytes added together, and a byte below 255 ends it. That is why
    // 255 and 510 need a closing 0, while 300 is 255 + 45.
    auto ext = [&](uint32_t v) {
        return std::string(reinterpret_cast<char *>(out), size_t(trak::WriteExtension(out, v) - out));
    };
    EXPECT_EQ(ext(0), ByteString({ 0 }));
    EXPECT_EQ(ext(254), ByteString({ 254 }));
    EXPECT_EQ(ext(255), ByteString({ 255, 0 }));
    EXPECT_EQ(ext(300), ByteString({ 255, 45 }));
    EXPECT_EQ(ext(510), ByteString({ 255, 255, 0 }));
}

TEST(CompressorTest, ReferenceReaderWritesPagesAsPictures)
{
    // Two pages of two rows, four 1-bit planes (K C M Y) configured per component.
    std::string raster = "\033*g26W" + ByteString({ 2, 4 });
    // The 26 bytes announced are two plus six for each of four components; 0x012C is 300,
    // big-endian.
    for (int c = 0; c < 4; ++c)
        raster += ByteString({ 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x02 });
    raster += Escape("*r", 16, 'S') + Escape("*r", 1, 'A') + Escape("*b", 2, 'M');
    std::string row;
    // V hands over a plane and W the last one, which completes the row. The body is a literal of
    // two bytes, so 16 pixels.
    for (int plane = 0; plane < 4; ++plane)
        row += Escape("*b", 3, plane == 3 ? 'W' : 'V') + ByteString({ 0x01, plane == 1 ? 0xF0 : 0x00, 0x0F });
    const std::string stream = "\033E" + raster + row + row + "\033*rC\014" + raster + row + "\033*rC\014";
    const pclmtest::Scratch scratch;
    const QString input = scratch.Write("in.pcl", QByteArray(stream.data(), qsizetype(stream.size())));
    const auto run = testsupport::runProcess(PCL_REF_DECODE, { input, scratch.Path("page") });
    ASSERT_TRUE(run.ok) << run.err.toStdString();
    for (int page = 1; page <= 2; ++page) {
        QFile png(scratch.Path(QString("page-%1.png").arg(page)));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << page;
        const QByteArray header = png.read(24);
        ASSERT_TRUE(header.startsWith("\x89PNG"));
        // IHDR: width and height, big-endian, after the signature and the chunk head.
        EXPECT_EQ(uint8_t(header[19]), 16);
        EXPECT_EQ(uint8_t(header[23]), page == 1 ? 2 : 1);
    }
    EXPECT_FALSE(QFile::exists(scratch.Path("page-3.png")));

    // A truncated stream is refused with a message, not read past its end.
    const QString cut = scratch.Write("cut.pcl", "\033*r16S\033*b2M\033*b40W\001\002");
    const auto refused = testsupport::runProcess(PCL_REF_DECODE, { cut });
    EXPECT_EQ(refused.exitCode, 1);
}

TEST(CompressorTest, Mode9BehindTheHalftonerKeepsASeedPerPlaneRow)
{
    // A four-ink mode with colour matching and halftoning: the job codes every ink plane with
    // method 9, each against the same plane of the row before.
    trak::PrintMode mode = PlainMode(0, 0, 2);
    mode.m_colorMatching = 1;
    mode.m_compression = 1;
    mode.m_inkCount = 4;
    mode.m_colorMaps[0] = trak::KitTables::KCMYColorMap();
    constexpr uint32_t kWidth = 40;
    KitFixture kit(TestPrinterSetup {}.Add(mode), kWidth, kWidth);
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    std::vector<Row> picture;
    for (uint32_t y = 0; y < 12; ++y) {
        Row rgb(kWidth * 3);
        for (uint32_t x = 0; x < kWidth; ++x) {
            // The channels vary along x, along y and in blocks, so the ink planes get varied
            // content. The values stay within a byte: at most 39 * 6 = 234 in red, at least 255 -
            // 11 * 20 = 35 in green.
            rgb[3 * x] = uint8_t(x * 6);
            rgb[3 * x + 1] = uint8_t(255 - y * 20);
            rgb[3 * x + 2] = uint8_t((x / 8) % 2 ? 40 : 220);
        }
        picture.push_back(rgb);
    }
    {
        trak::Job job(*kit.context);
        ASSERT_EQ(job.ConstructionStatus(), trak::StatusOk);
        for (const Row &rgb : picture)
            ASSERT_EQ(job.PushRasterRow(nullptr, rgb.data()), trak::StatusOk);
    }

    // The same stages run by hand give the planes the printer must end up with.
    const uint32_t *maps[3] = { mode.m_colorMaps[0], nullptr, nullptr };
    trak::ColorMatcher_Open matcher(kit.services, maps, 4, kWidth);
    const int32_t ones[6] = { 1, 1, 1, 1, 1, 1 };
    trak::Halftoner_Open halftoner(kit.services, mode, kWidth, ones, 1, 1);
    std::vector<Row> expected;
    for (const Row &rgb : picture) {
        trak::RowPlanes input;
        input.row[0] = rgb.data();
        input.size[0] = uint32_t(rgb.size());
        ASSERT_TRUE(matcher.Process(&input));
        trak::RowPlanes inks;
        inks.row[0] = matcher.TakeOutputRow(0);
        inks.size[0] = 4 * kWidth;
        ASSERT_TRUE(halftoner.Process(&inks));
        // The halftoner gives one plane a call and null when the row is used up. Twelve rows of
        // four planes make 48 entries of five bytes.
        while (const uint8_t *plane = halftoner.TakeOutputRow(0))
            expected.emplace_back(plane, plane + kWidth / 8);
    }

    std::string stream = "\033*g26W" + ByteString({ 2, 4 });
    for (int c = 0; c < 4; ++c)
        stream += ByteString({ 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x02 });
    stream += Escape("*r", kWidth, 'S') + Escape("*r", 1, 'A') + Escape("*b", 9, 'M');
    const std::string &sent = kit.services.written;
    // The job's own set-up ahead of its first \033*b command is dropped and replaced by the one
    // built above, which tells the reader of four planes and method 9.
    const size_t rows = sent.find("\033*b");
    ASSERT_NE(rows, std::string::npos);
    stream += sent.substr(rows) + "\033*rC";
    const std::vector<DecodedRow> decoded = ReferenceDecodeStream(stream).rows;
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        Row got = decoded[i].bytes;
        got.resize(kWidth / 8, 0);
        EXPECT_EQ(got, expected[i]) << "plane row " << i;
    }
}

namespace {

Row Pixels(std::initializer_list<uint32_t> values)
{
    Row row;
    for (uint32_t v : values) {
        row.push_back(uint8_t(v >> 16));
        row.push_back(uint8_t(v >> 8));
        row.push_back(uint8_t(v));
    }
    return row;
}

// Method 10 does not carry blue's lowest bit, so a decoded row is compared with the input after
// that bit is cleared: white comes back as FF FF FE.
Row WithoutLowBlue(Row row)
{
    for (size_t i = 2; i < row.size(); i += 3)
        row[i] &= 0xFE;
    return row;
}

} // namespace

TEST(CompressorTest, Mode10CodesTheTelltaleRows)
{
    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    {
        // A white first row codes to nothing; a row like the seed too, blue's low bit aside.
        trak::Mode10 mode10(kit.services, kit.Printer(), 30);
        EXPECT_EQ(Process(mode10, Row(30, 0xFF)), "");
        Row grey(30, 0x80);
        // One run: the last pixel joins it, so 10 pixels with a count extension of 1.
        EXPECT_EQ(Process(mode10, grey), ByteString({ 0x87, 0x40, 0x40, 0x40, 1 }));
        grey[29] = 0x81;
        EXPECT_EQ(Process(mode10, grey), "");
    }
    {
        // The delta packs five bits a channel in two's complement: -1 is 31, -2 is 30, and blue's
        // -4 is halved to -2. The second colour is too far from the first for that, so it goes in
        // full, shifted right by one.
        trak::Mode10 one(kit.services, kit.Printer(), 3);
        // Near white: a delta of (-1, -2, -4) from the white seed.
        EXPECT_EQ(Process(one, Pixels({ 0xFEFDFB })), ByteString({ 0x00, 0x80 | 31 << 2 | 3, 30 << 5 | 30 }));
        EXPECT_EQ(Process(one, Pixels({ 0x102030 })), ByteString({ 0x00, 0x08, 0x10, 0x18 }));
    }
    {
        // Only the last pixel differs: the seed count reaches it, with its extension.
        trak::Mode10 last(kit.services, kit.Printer(), 3 * 6);
        Row row(18, 0xFF);
        row[17] = 0;
        // The two seed bits are full at 3 and the extension adds 2, so five pixels are skipped.
        // 0xFFFF00 shifted right by one is 0x7FFF80.
        EXPECT_EQ(Process(last, row), ByteString({ 0x18, 2, 0x7F, 0xFF, 0x80 }));
        row[17] = 0x05; // blue 4 above the seed row, low bit dropped: the delta form
        EXPECT_EQ(Process(last, row), ByteString({ 0x18, 2, 0x80, 0x02 }));
    }
    {
        // Nine pixels of a new colour after no seed matches: one run and a zero count extension.
        trak::Mode10 run(kit.services, kit.Printer(), 3 * 10);
        Row row;
        for (int i = 0; i < 9; ++i)
            row.insert(row.end(), { 0x10, 0x20, 0x30 });
        row.insert(row.end(), { 0xFF, 0xFF, 0xFF });
        // The count is 7 + 0 + 2 = 9 pixels. A full count field is followed by an extension even
        // when that adds nothing, or the reader would take the next byte for one.
        EXPECT_EQ(Process(run, row), ByteString({ 0x87, 0x08, 0x10, 0x18, 0 }));
    }
}

TEST(CompressorTest, Mode10ReturnsTheSeedToWhiteWithThePrinter)
{
    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    kit.services.written.clear();
    trak::Mode10 mode10(kit.services, kit.Printer(), 6);
    mode10.Flush();
    EXPECT_EQ(kit.services.written, ""); // nothing coded yet
    EXPECT_EQ(Process(mode10, Row(6, 0)), ByteString({ 0x01, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Process(mode10, Row(6, 0)), "");

    const Row black(4, 1);
    trak::RowPlanes onlyBlack;
    onlyBlack.row[1] = black.data();
    onlyBlack.size[1] = 4;
    // Without a colour row the stage resets its own seed and the printer's together. If one alone
    // went back to white, the next row would be decoded against the wrong colours.
    ASSERT_TRUE(mode10.Process(&onlyBlack));
    EXPECT_EQ(kit.services.written, "\033*b0Y");
    EXPECT_EQ(mode10.TakeOutputRow(1), black.data());
    EXPECT_EQ(mode10.TakeOutputRow(0), nullptr);
    EXPECT_EQ(Process(mode10, Row(6, 0)), ByteString({ 0x01, 0, 0, 0, 0, 0, 0 })); // against white again

    kit.services.written.clear();
    mode10.Flush();
    EXPECT_EQ(kit.services.written, "\033*b0Y");
    EXPECT_EQ(Process(mode10, Row(6, 0xFF)), "");
}

TEST(CompressorTest, Mode10RoundTripsThroughTheReferenceReader)
{
    KitFixture kit(TestPrinterSetup {}.Add(PlainMode(0, 0, 2)));
    ASSERT_EQ(kit.Select(), trak::StatusOk);
    for (size_t width : { 1, 2, 3, 4, 9, 10, 17, 300, 600 }) {
        std::mt19937 random { uint32_t(width) };
        auto colour = [&] { return uint32_t(random()) & 0xFFFFFF; };
        std::vector<Row> rows;
        rows.push_back(Row(width * 3, 0xFF));
        Row noise(width * 3);
        for (uint8_t &b : noise)
            b = uint8_t(random());
        rows.push_back(noise);
        Row near = noise; // small changes: the delta form, blue's low bit alone included
        // A step of -4 to 4 in each byte; the cast wraps past 0 and 255, where the step becomes a
        // large one.
        for (size_t i = 0; i < near.size(); ++i)
            near[i] = uint8_t(near[i] + int(random() % 9) - 4);
        rows.push_back(near);
        Row blocks(width * 3);
        for (size_t x = 0; x < width;) {
            // Runs of lengths about the count limits (8, 9, 263, 264), mixed with literals.
            const size_t lengths[] = { 1, 2, 7, 8, 9, 10, 262, 263, 264, 600 };
            // The cut to width - x keeps the inner loop inside the row; that loop also advances x.
            const size_t n = std::min(width - x, lengths[random() % 10]);
            const uint32_t c = random() % 3 == 0 ? 0xFFFFFF : colour();
            const bool literal = random() % 3 == 0;
            for (size_t k = 0; k < n; ++k, ++x) {
                const uint32_t v = literal ? colour() : c;
                blocks[3 * x] = uint8_t(v >> 16);
                blocks[3 * x + 1] = uint8_t(v >> 8);
                blocks[3 * x + 2] = uint8_t(v);
            }
        }
        rows.push_back(blocks);
        rows.push_back(blocks);
        Row shifted = blocks; // seen one pixel to the left: north-east sources
        // Three bytes are one pixel. The first pixel moves to the end, and at width 1 nothing
        // changes.
        std::rotate(shifted.begin(), shifted.begin() + 3, shifted.end());
        rows.push_back(shifted);
        Row dotted = shifted;
        for (size_t x = 0; x < width; x += 5)
            dotted[3 * x + 1] ^= 0x55;
        rows.push_back(dotted);
        Row lastOnly = dotted;
        lastOnly[3 * width - 3] ^= 0xF0;
        rows.push_back(lastOnly);
        rows.push_back(Row(width * 3, 0xFF));
        rows.push_back(Row(width * 3, 0x00));

        trak::Mode10 mode10(kit.services, kit.Printer(), uint32_t(width * 3));
        // Here the source width is the pixel count itself, as a pixel takes three bytes.
        std::string stream = "\033E" + Escape("*r", long(width), 'S') + Escape("*r", 1, 'A') + Escape("*b", 10, 'M');
        for (const Row &row : rows) {
            const std::string coded = Process(mode10, row);
            EXPECT_LE(coded.size(), trak::Mode10::WorstCase(uint32_t(width * 3)));
            stream += Escape("*b", long(coded.size()), 'W') + coded;
        }
        stream += "\033*rC\014\033E";
        const std::vector<DecodedRow> decoded = ReferenceDecodeStream(stream).rows;
        ASSERT_EQ(decoded.size(), rows.size()) << "width " << width;
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(decoded[i].bytes, WithoutLowBlue(rows[i])) << "width " << width << " row " << i;
    }
}
