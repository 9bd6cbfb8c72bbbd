/*
 * Drives the PCLm generator through whole print jobs and judges the bytes it returns. In most
 * tests SmallPage describes the pages, and WriteJob calls StartJob, then StartPage, Encapsulate
 * and FinishPage for each page, then EndJob, joining the returned pieces in call order. The result
 * goes to the scratch folder, where qpdf checks its structure and the image programs turn it back
 * into pixels to compare with a sheet built by Placed. Other checks search the raw bytes for what
 * those programs don't report. The last test needs no PDF programs and covers calls the generator
 * must refuse.
 */
#include "genPCLm.h"

#include "PdfReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <cstring>
#include <random>

using namespace pclmtest;

namespace {

// Sheet 2 x 1.5 inch; the picture 1.5 x 1 inch at a quarter inch from the left and the top.
PageDescription SmallPage(int destColorSpace = PCLmDeviceRGB, int compression = PCLmCompressFlate, int duplex = 0)
{
    // At 600 dpi a point is 600 / 72 pixels, so the sheet is 1200 x 900, the picture 900 x 600 and
    // both margins 150. Tests pass pictures and expected sheets of exactly these sizes, so change
    // them together.
    PageDescription d;
    d.mediaName = "SMALL";
    d.mediaWidth = 144;
    d.mediaHeight = 108;
    d.sourceWidth = 108;
    d.sourceHeight = 72;
    d.leftMarginPts = 18;
    d.topMarginPts = 18;
    d.destColorSpace = destColorSpace;
    d.compTypeRequested = compression;
    d.duplex = duplex;
    // Set for both duplex modes, so whether a back side is turned depends on the mode alone.
    d.flipBackSide = duplex ? 1 : 0;
    d.stripHeight = 64;
    return d;
}

// Copies each piece as it is returned, because the next generator call overwrites the caller's
// pointer and count.
struct Output
{
    QByteArray bytes;
    void Add(const uint8_t *data, int count) { bytes.append(reinterpret_cast<const char *>(data), count); }
};

// Runs a whole job of pages, each page the same picture, strip by strip (compressed on `threads`
// threads of the generator's own when not 0).
QByteArray WriteJob(const std::vector<PageDescription> &pages, const std::vector<Raster> &pictures, int threads = 0)
{
    // Pages and pictures are paired by index, so there must be a picture for each page. Checks
    // here use EXPECT because ASSERT can't be used in a function that returns a value.
    genPCLm generator;
    generator.SetCompressionThreads(threads);
    EXPECT_EQ(generator.CompressionThreads(), threads);
    Output out;
    const uint8_t *buffer = nullptr;
    int count = 0;
    EXPECT_EQ(generator.StartJob(&buffer, &count), 0);
    out.Add(buffer, count);
    for (size_t p = 0; p < pages.size(); ++p) {
        const PageDescription &d = pages[p];
        const Raster &picture = pictures[p];
        EXPECT_EQ(generator.StartPage(d, TicketValues {}, &buffer, &count), 0);
        out.Add(buffer, count);
        // A strip height of 0 means one band with the whole picture; as a step it would also keep
        // the loop below from ever advancing.
        const int strip = d.stripHeight ? d.stripHeight : picture.height;
        for (int y = 0; y < picture.height; y += strip) {
            // The last band may be shorter: 600 rows in strips of 64 leave 24 rows at y = 576.
            const int rows = std::min(strip, picture.height - y);
            // The band lives for one pass of the loop, so a generator that compresses on threads
            // must not depend on these rows after Encapsulate returns.
            std::vector<uint8_t> band(picture.rgb.begin() + ptrdiff_t(size_t(y) * size_t(picture.width) * 3),
                picture.rgb.begin() + ptrdiff_t(size_t(y + rows) * size_t(picture.width) * 3));
            EXPECT_EQ(generator.Encapsulate(band.data(), rows, &buffer, &count), 0);
            out.Add(buffer, count);
        }
        EXPECT_EQ(generator.FinishPage(&buffer, &count), 0);
        // Strips still being compressed are written by the page's end.
        if (threads == 0) {
            EXPECT_EQ(count, 0);
        }
        out.Add(buffer, count);
    }
    EXPECT_EQ(generator.EndJob(&buffer, &count), 0);
    out.Add(buffer, count);
    generator.ReleaseBuffer(buffer);
    return out.bytes;
}

// Adds nothing of its own; it gives the tests their name, and the inherited SetUp skips them when
// a reader is missing.
class genPCLmTest : public WithPdfReaders
{
};

} // namespace

TEST_F(genPCLmTest, ColourPagesAreValidAndRenderAtTheirMargins)
{
    // Two equal pages, so that object numbering and page offsets are exercised beyond the first
    // page.
    const Raster picture = TestPicture(900, 600);
    const QByteArray pdf = WriteJob({ SmallPage(), SmallPage() }, { picture, picture });
    ASSERT_TRUE(pdf.startsWith("%PDF-1.7\n%PCLm 1.0\n"));
    const QString path = scratch.Write("colour.pdf", pdf);

    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("WARNING")) << check.out.toStdString();

    // Per page: two margin strips of the strip height... no: a 150-row margin over 64-row strips
    // gives two of 64 and one of 22, then the picture in strips of 64 and a last one of 24.
    const auto images = ListImages(path);
    // Thirteen images a page, 26 in all: index 12 is the last strip of page 1 and index 13 the
    // first margin strip of page 2.
    ASSERT_EQ(images.size(), 2u * (3 + 10));
    const int heights[] = { 64, 64, 22, 64, 64, 64, 64, 64, 64, 64, 64, 64, 24 };
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].page, int(i / 13) + 1);
        // Strips span the sheet, side margins included, so the width is 1200 and not the picture's
        // 900.
        EXPECT_EQ(images[i].width, 1200);
        EXPECT_EQ(images[i].height, heights[i % 13]) << i;
        EXPECT_EQ(images[i].color, "rgb");
        EXPECT_EQ(images[i].encoding, "image"); // Flate
    }

    const Raster expected = Placed(picture, 1200, 900, 150, 150);
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 2u);
    // The neighbourhood comparison allows for smoothing by pdftoppm; the mutool comparison below
    // is exact.
    for (const Raster &page : pages)
        EXPECT_EQ(DifferencesNear(page, expected), 0u);
    if (testsupport::haveProgram("mutool")) {
        // mutool draws images pixel for pixel at this scale.
        const auto drawn = Render(scratch, path, 600, true);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(Differences(drawn[0], expected, 0), 0u);
        EXPECT_EQ(Differences(drawn[1], expected, 0), 0u);
    }
}

TEST_F(genPCLmTest, GrayRunLengthLongEdgeBackSidesAreTurned)
{
    // Three pages give a front, a back and another front, so a turn that wrongly carried on to
    // page 3 would show.
    const Raster picture = TestPicture(900, 600);
    const PageDescription d = SmallPage(PCLmGrayscale, PCLmCompressRLE, PCLmDuplexLongEdge);
    const QByteArray pdf = WriteJob({ d, d, d }, { picture, picture, picture });
    const QString path = scratch.Write("gray.pdf", pdf);
    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_TRUE(pdf.contains("sides: two-sided-long-edge"));
    EXPECT_TRUE(pdf.contains("pclm-raster-back-side: Normal"));

    for (const ImageEntry &image : ListImages(path)) {
        EXPECT_EQ(image.color, "gray");
        // The listing says "image" for run length data as well as for Flate, so the filter itself
        // is looked up in the raw bytes below.
        EXPECT_EQ(image.encoding, "image");
    }
    EXPECT_TRUE(pdf.contains("/Filter /RunLengthDecode"));
    EXPECT_FALSE(pdf.contains("/Filter /FlateDecode"));

    const Raster front = Placed(picture, 1200, 900, 150, 150, true);
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(DifferencesNear(pages[0], front), 0u);
    EXPECT_EQ(DifferencesNear(pages[1], front.Rotated180()), 0u);
    EXPECT_EQ(DifferencesNear(pages[2], front), 0u);
    if (testsupport::haveProgram("mutool")) {
        const auto drawn = Render(scratch, path, 600, true);
        ASSERT_EQ(drawn.size(), 3u);
        // The tolerance of 3 leaves room for rounding: Placed cuts 89.8, the gray of (230, 30,
        // 30), down to 89, where a converter may round to 90.
        EXPECT_EQ(Differences(drawn[0], front, 3), 0u);
        EXPECT_EQ(DifferencesNear(drawn[1], front.Rotated180()), 0u);
    }
}

TEST_F(genPCLmTest, ShortEdgeBackSidesAreNotTurned)
{
    // The counterpart of the long edge test: the same back side must come out like a front,
    // although flipBackSide is set here too.
    const Raster picture = TestPicture(900, 600);
    const PageDescription d = SmallPage(PCLmDeviceRGB, PCLmCompressFlate, PCLmDuplexShortEdge);
    const QString path = scratch.Write("short.pdf", WriteJob({ d, d }, { picture, picture }));
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 2u);
    const Raster front = Placed(picture, 1200, 900, 150, 150);
    EXPECT_EQ(DifferencesNear(pages[1], front), 0u);
}

TEST_F(genPCLmTest, WideGamutProfileIsNumberedWhereItIsWritten)
{
    // The profile first appears on the second page: the strips must name the object it became.
    const Raster picture = TestPicture(900, 600);
    const QByteArray pdf
        = WriteJob({ SmallPage(), SmallPage(PCLmAdobeRGB), SmallPage(PCLmAdobeRGB) }, { picture, picture, picture });
    const QString path = scratch.Write("wide.pdf", pdf);
    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("WARNING")) << check.out.toStdString();
    // Two pages use the profile, but it may be written just once.
    EXPECT_EQ(pdf.count("/ICCBased"), 1);
    // Takes the object number from the line before the profile array. Latin-1 maps each byte to
    // one character, so the binary streams in the file don't upset the search.
    const QRegularExpressionMatch profile
        = QRegularExpression("\n(\\d+) 0 obj\n\\[/ICCBased").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(profile.hasMatch());
    EXPECT_NE(profile.captured(1), "5");
    // If the profile became object 42, a strip has to say "/ColorSpace 42 0 R".
    EXPECT_TRUE(pdf.contains(("/ColorSpace " + profile.captured(1) + " 0 R").toLatin1()));
    const auto images = ListImages(path);
    ASSERT_FALSE(images.empty());
    // The last image belongs to page 3, which uses the wide gamut.
    EXPECT_EQ(images.back().color, "icc");
    // Just the number of pages matters here, so a low resolution will do.
    EXPECT_EQ(Render(scratch, path, 150).size(), 3u);
}

TEST_F(genPCLmTest, StripsCompressedOnThreadsMakeTheFileOneThreadMakes)
{
    // Strips in order, back sides with their transformation objects first, the profile where the
    // first wide-gamut strip is, white strips and the offsets of every object.
    const Raster picture = TestPicture(900, 600);
    const Raster white = Filled(900, 600);
    const PageDescription longEdge = SmallPage(PCLmDeviceRGB, PCLmCompressFlate, PCLmDuplexLongEdge);
    // Each job aims at something that depends on the order of writing, which threads finishing out
    // of turn could disturb.
    const struct
    {
        const char *name;
        std::vector<PageDescription> pages;
        std::vector<Raster> pictures;
    } jobs[] = {
        { "colour", { SmallPage(), SmallPage() }, { picture, white } },
        { "long edge", { longEdge, longEdge, longEdge }, { picture, picture, white } },
        { "gray RLE", { SmallPage(PCLmGrayscale, PCLmCompressRLE) }, { picture } },
        { "wide gamut", { SmallPage(), SmallPage(PCLmAdobeRGB) }, { picture, picture } },
    };
    for (const auto &job : jobs) {
        // The two runs are compared byte for byte, so nothing that varies from run to run, such as
        // the current time, may get into the file.
        const QByteArray one = WriteJob(job.pages, job.pictures);
        const QByteArray threaded = WriteJob(job.pages, job.pictures, 3);
        // Comparing inside EXPECT_TRUE keeps a failure message down to the two sizes instead of
        // dumping both files.
        EXPECT_TRUE(threaded == one) << job.name << ": " << threaded.size() << " and " << one.size() << " bytes";
        EXPECT_TRUE(one.endsWith("%%EOF\n")) << job.name;
    }
}

TEST_F(genPCLmTest, CrossReferenceEntriesAreTwentyBytesAndMarkedContentIsClosed)
{
    const Raster picture = TestPicture(900, 600);
    const QByteArray pdf = WriteJob({ SmallPage() }, { picture });
    EXPECT_EQ(pdf.count(" BDC "), pdf.count("\nEMC\n"));
    // The line break in front keeps this from matching the end of "startxref".
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    ASSERT_GT(xref, 0);
    const QList<QByteArray> lines = pdf.mid(xref + 1).split('\n');
    // xref, "0 1", the free entry, "3 K", K entries, "1 2", two entries.
    ASSERT_GT(lines.size(), 5);
    const int objects = lines[3].split(' ').value(1).toInt();
    EXPECT_EQ(lines[3], "3 " + QByteArray::number(objects));
    for (int i = 0; i < objects; ++i) {
        // The split took the line feed away, so it is put back before measuring: 10 digits, a
        // space, 5 digits, a space, a letter and a two-byte line end make 20.
        const QByteArray entry = lines[4 + i] + '\n';
        EXPECT_EQ(entry.size(), 20);
        const qsizetype offset = entry.left(10).toLongLong();
        // Entry i belongs to object 3 + i, and its offset must point at the first digit of that
        // object's number.
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(3 + i) + " 0 obj\n")) << i;
    }
    // Size is one more than the highest object number: with K = 20 the section covers objects 3 to
    // 22, so it must be 23.
    EXPECT_TRUE(pdf.contains("/Size " + QByteArray::number(objects + 3)));
    EXPECT_TRUE(pdf.contains("media-size-name: SMALL"));
}

TEST_F(genPCLmTest, IncompressibleStripsStayWhole)
{
    // Noise grows under Flate and under run length coding: both must still decode to the picture.
    Raster noise = Filled(900, 600);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (uint8_t &byte : noise.rgb)
        byte = uint8_t(random());
    for (int compression : { PCLmCompressFlate, PCLmCompressRLE }) {
        PageDescription d = SmallPage(PCLmDeviceRGB, compression);
        d.stripHeight = 0; // the whole picture as one strip
        // The compression value keeps the two documents apart. The extracted strips do share their
        // names, and the second pass replaces those of the first.
        const QString path = scratch.Write(QString("noise%1.pdf").arg(compression), WriteJob({ d }, { noise }));
        const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
        EXPECT_TRUE(check.ok) << check.out.toStdString();
        // The strip decodes to the sheet-wide band: the noise at its left margin, white around it.
        const auto strips = ExtractImages(scratch, path);
        ASSERT_EQ(strips.size(), 2u); // the margin strip, then the picture
        // The top offset is 0 because the strip starts at the picture's first row; the top margin
        // is in the strip before it.
        const Raster band = Placed(noise, 1200, 600, 150, 0);
        // No scaling is involved in extraction, so the match must be exact.
        EXPECT_EQ(Differences(strips[1], band, 0), 0u);
    }
}

TEST_F(genPCLmTest, LongJobKeepsEveryPageInThePageTree)
{
    // Seventy page references run well past any short line buffer.
    PageDescription d;
    d.mediaName = "TINY";
    d.mediaWidth = 36;
    d.mediaHeight = 36;
    d.sourceWidth = 36;
    d.sourceHeight = 36;
    d.stripHeight = 0;
    // At 300 dpi 36 points are 150 pixels, the size of the picture below.
    d.destinationResolution = PCLm300;
    const Raster picture = TestPicture(150, 150);
    const std::vector<PageDescription> pages(70, d);
    const QString path = scratch.Write("long.pdf", WriteJob(pages, std::vector<Raster>(70, picture)));
    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("WARNING")) << check.out.toStdString();
    const ToolRun count = pclmtest::Run("qpdf", { "--show-npages", path });
    EXPECT_TRUE(count.ok);
    // Run joins both output streams, so any extra message from qpdf would also fail this
    // comparison.
    EXPECT_EQ(count.out.trimmed().toStdString(), "70");
}

TEST_F(genPCLmTest, TopMarginStripsFollowTheStripHeight)
{
    const Raster picture = TestPicture(900, 600);
    struct Case
    {
        float topPts;
        std::vector<int> marginHeights;
    } cases[] = { { 7.68f, { 64 } }, { 19.2f, { 64, 64, 32 } }, { 3.84f, { 32 } } };
    // The margins are 64, 160 and 32 rows at 600 dpi (19.2 / 72 * 600 = 160). They cover an exact
    // strip, full strips with a remainder of 32, and less than one strip.
    for (const Case &c : cases) {
        PageDescription d = SmallPage();
        d.topMarginPts = c.topPts;
        const QString path = scratch.Write("top.pdf", WriteJob({ d }, { picture }));
        const auto images = ListImages(path);
        // Strictly more images than margin strips, so that the picture strip read after the loop
        // exists.
        ASSERT_GT(images.size(), c.marginHeights.size());
        for (size_t i = 0; i < c.marginHeights.size(); ++i)
            EXPECT_EQ(images[i].height, c.marginHeights[i]) << c.topPts;
        // The picture starts with a full strip of its own, whatever height the last margin strip
        // had.
        EXPECT_EQ(images[c.marginHeights.size()].height, 64);
    }
}

TEST(genPCLmContractTest, RefusesWhatItCannotWrite)
{
    const uint8_t *buffer = nullptr;
    int count = 0;
    struct Case
    {
        const char *name;
        void (*change)(PageDescription &);
    } cases[] = {
        { "resolution", [](PageDescription &d) { d.destinationResolution = 3; } },
        { "compression", [](PageDescription &d) { d.compTypeRequested = 2; } },
        { "duplex", [](PageDescription &d) { d.duplex = 3; } },
        { "margin", [](PageDescription &d) { d.leftMarginPts = 40; } },
        { "size", [](PageDescription &d) { d.mediaWidth = 1e9f; } },
    };
    // Each case spoils one field of a valid page, so the refusal can be put down to that field.
    // The margin case asks for 40 + 108 = 148 points on a sheet of 144. A new generator is used
    // each time because a refusal leaves the job failed.
    for (const Case &c : cases) {
        genPCLm generator;
        ASSERT_EQ(generator.StartJob(&buffer, &count), 0);
        PageDescription d = SmallPage();
        c.change(d);
        EXPECT_EQ(generator.StartPage(d, TicketValues {}, &buffer, &count), -1) << c.name;
        EXPECT_EQ(generator.State(), genPCLm::JobFailed) << c.name;
    }
    genPCLm generator;
    EXPECT_EQ(generator.StartPage(SmallPage(), TicketValues {}, &buffer, &count), -1); // no job
    // The refused page before the job must not keep a job from starting on the same generator.
    ASSERT_EQ(generator.StartJob(&buffer, &count), 0);
    ASSERT_EQ(generator.StartPage(SmallPage(), TicketValues {}, &buffer, &count), 0);
    std::vector<uint8_t> rows(size_t(900) * 65 * 3, 0xFF);
    // One row more than the strip height of 64. The refusal must leave the page usable, as the
    // next call sends 64 of the same rows.
    EXPECT_EQ(generator.Encapsulate(rows.data(), 65, &buffer, &count), -1); // more than a strip
    EXPECT_EQ(generator.Encapsulate(rows.data(), 64, &buffer, &count), 0);
    // Rows of 0xFF throughout must be written as the named white strip. The string is built with
    // its length because the buffer is raw bytes, not text with a terminator.
    EXPECT_NE(std::string(reinterpret_cast<const char *>(buffer), size_t(count)).find("/Name /WhiteStrip"),
        std::string::npos);
    // The buffer stays until the job has ended.
    generator.ReleaseBuffer(buffer);
    // The page must still finish after the early release above.
    EXPECT_EQ(generator.FinishPage(&buffer, &count), 0);
}
