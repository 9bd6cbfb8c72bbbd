/*
 * Prints generated pictures through the PCLm families and proves the result with outside tools:
 * qpdf checks the structure, and the rendered pages are compared with the picture placed on a
 * sheet. The job helper selects the device, derives the row width from the printable area and
 * gives it to the context before a job is built. The document is complete only after the job is
 * destroyed, so output is read after that. The family tests at the end work without the tools and
 * cover the modes, a cancelled page and the parsing of status texts.
 */
#include "PCLm.h"
#include "FakeSystemServices.h"
#include "Job.h"
#include "PCLmMono.h"
#include "PrintContext.h"

#include "../../PCLm/genPCLm/src/PdfReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace traktest;
using namespace pclmtest;

namespace {

struct PCLmJob
{
    explicit PCLmJob(const char *family, int paper = kPhoto4x6, int color = 2)
        : context(std::make_unique<trak::PrintContext>(services, 0, 0, paper, 0, 0, color, 0))
    {
        EXPECT_EQ(context->SelectDevice(family), trak::StatusOk);
        // The printable area is in inches and is rounded to the nearest pixel at 600 dpi. The
        // context starts with row widths of zero, so they are set here; equal input and output
        // widths mean the picture is not scaled.
        width = int(std::floor(context->ImageableWidth() * 600.0f + 0.5f));
        height = int(std::floor(context->ImageableHeight() * 600.0f + 0.5f));
        EXPECT_EQ(context->SetRowWidths(uint32_t(width), uint32_t(width)), trak::StatusOk);
    }

    // Prints the pages (each the picture, rows pushed one by one) and ends the job.
    void Print(const std::vector<Raster> &pages, int rowsPerPage = -1)
    {
        // An ASSERT failure leaves only this function, so the caller goes on with whatever was
        // written up to then.
        auto job = std::make_unique<trak::Job>(*context);
        ASSERT_EQ(job->ConstructionStatus(), trak::StatusOk);
        for (const Raster &page : pages) {
            // A negative count prints the whole picture; otherwise just its first rows are pushed
            // and the page is closed early.
            const int rows = rowsPerPage < 0 ? page.height : rowsPerPage;
            for (int y = 0; y < rows; ++y)
                ASSERT_EQ(job->PushRasterRow(nullptr, page.At(0, y)), trak::StatusOk);
            ASSERT_EQ(job->ClosePage(), trak::StatusOk);
        }
        // Destroying the job ends the document; without this the output would still lack its end.
        job.reset();
    }

    // Takes the length from the string, so zero bytes in the compressed data are kept.
    QByteArray Output() const { return QByteArray::fromStdString(services.written); }

    FakeSystemServices services;
    std::unique_ptr<trak::PrintContext> context;
    int width = 0;
    int height = 0;
};

Raster OnSheet(const Raster &picture, const trak::PrintContext &context, bool gray)
{
    // Inches become points in single precision, then pixels in double, rounded at the half: 4
    // inches are 288 points and 2400 pixels. Merging the steps could move an edge by a pixel where
    // a value lies close to a half.
    const int sheetW = int(double(context.PaperWidth() * 72.0f) / 72.0 * 600 + 0.5);
    const int sheetH = int(double(context.PaperHeight() * 72.0f) / 72.0 * 600 + 0.5);
    const int left = int(double(context.ImageableLeft() * 72.0f) / 72.0 * 600 + 0.5);
    const int top = int(double(context.ImageableTop() * 72.0f) / 72.0 * 600 + 0.5);
    return Placed(picture, sheetW, sheetH, left, top, gray);
}

class PCLmTest : public WithPdfReaders
{
};

} // namespace

TEST_F(PCLmTest, ColourJobIsAValidDocumentWithThePictureAtTheMargins)
{
    PCLmJob job("PCLm");
    const Raster picture = TestPicture(job.width, job.height);
    job.Print({ picture });
    const QByteArray pdf = job.Output();
    ASSERT_TRUE(pdf.startsWith("%PDF-1.7\n%PCLm 1.0\n"));
    EXPECT_TRUE(pdf.contains("media-size-name: PHOTO_4X6"));
    EXPECT_TRUE(pdf.contains("print-color-mode: deviceRGB"));
    const QString path = scratch.Write("job.pdf", pdf);
    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    // A warning in the text fails the test even when the run itself counts as successful.
    EXPECT_FALSE(check.out.contains("WARNING")) << check.out.toStdString();
    for (const ImageEntry &image : ListImages(path)) {
        EXPECT_EQ(image.color, "rgb");
        // The page is sent as strips of at most 16 rows; the last one may be lower.
        EXPECT_LE(image.height, 16);
    }
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(DifferencesNear(pages[0], OnSheet(picture, *job.context, false)), 0u);
}

TEST_F(PCLmTest, ShortPagesAreFilledWithWhiteStripsToTheAnnouncedCount)
{
    // Five rows into the last strip, and a page of only 21 rows: both end with every strip sent.
    PCLmJob job("PCLm");
    const Raster picture = TestPicture(job.width, job.height);
    // 21 rows are one full strip and five rows of the second. The strips below them come from
    // closing the page.
    job.Print({ picture, picture }, 21);
    const QString path = scratch.Write("short.pdf", job.Output());
    const ToolRun check = pclmtest::Run("qpdf", { "--check", path });
    EXPECT_TRUE(check.ok) << check.out.toStdString();
    EXPECT_FALSE(check.out.contains("WARNING")) << check.out.toStdString();
    const auto images = ListImages(path);
    // Rounded up, so a partial strip counts: 2100 rows would need 132 strips, as 131 cover just
    // 2096.
    const int perPage = (job.height + 15) / 16;
    int contentStrips = 0;
    for (const ImageEntry &image : images)
        contentStrips += image.page == 1 ? 1 : 0;
    // Page 1 must list at least the strips of a full page, although only two of them hold pushed
    // rows.
    EXPECT_GE(contentStrips, perPage);
    EXPECT_EQ(images.back().page, 2);
}

TEST_F(PCLmTest, MonoPrinterWritesGrayStripsOnly)
{
    PCLmJob job("PCLmMono");
    EXPECT_EQ(job.context->SelectedPrinterType(), trak::PCLmMono::kPrinterType);
    const Raster picture = TestPicture(job.width, job.height);
    job.Print({ picture });
    const QByteArray pdf = job.Output();
    // Colour rows go in, yet the colour space must not be named anywhere in the file.
    EXPECT_FALSE(pdf.contains("/DeviceRGB"));
    const QString path = scratch.Write("mono.pdf", pdf);
    EXPECT_TRUE(pclmtest::Run("qpdf", { "--check", path }).ok);
    for (const ImageEntry &image : ListImages(path))
        EXPECT_EQ(image.color, "gray");
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 1u);
    // The expected sheet is turned to gray as well, so this also checks the conversion of the
    // colour input.
    EXPECT_EQ(DifferencesNear(pages[0], OnSheet(picture, *job.context, true)), 0u);
}

TEST_F(PCLmTest, LongEdgeDuplexTurnsBackSides)
{
    PCLmJob job("PCLm");
    // Success is 1 here, unlike the calls that return StatusOk.
    ASSERT_EQ(job.context->SetDuplexMode(2), 1);
    const Raster picture = TestPicture(job.width, job.height);
    job.Print({ picture, picture });
    const QByteArray pdf = job.Output();
    EXPECT_TRUE(pdf.contains("sides: two-sided-long-edge"));
    const QString path = scratch.Write("duplex.pdf", pdf);
    EXPECT_TRUE(pclmtest::Run("qpdf", { "--check", path }).ok);
    const auto pages = Render(scratch, path, 600);
    ASSERT_EQ(pages.size(), 2u);
    const Raster front = OnSheet(picture, *job.context, false);
    EXPECT_EQ(DifferencesNear(pages[0], front), 0u);
    // The finished sheet is turned, not the picture alone, so the margins change sides with it.
    EXPECT_EQ(DifferencesNear(pages[1], front.Rotated180()), 0u);
}

TEST(PCLmFamilyTest, ModesAndAnswers)
{
    FakeSystemServices services;
    trak::PCLm colour(services);
    ASSERT_EQ(colour.PrintModeCount(), 7);
    EXPECT_EQ(colour.PrintModeAt(0)->m_colorMode, 2);
    EXPECT_EQ(colour.PrintModeAt(1)->m_qualityCode, -1);
    EXPECT_EQ(colour.PrintModeAt(6)->m_mediaType, 2);
    for (int i = 0; i < colour.PrintModeCount(); ++i) {
        EXPECT_EQ(colour.PrintModeAt(i)->m_resolutionX[0], 600);
        EXPECT_EQ(colour.PrintModeAt(i)->m_compression, 0);
        EXPECT_EQ(colour.PrintModeAt(i)->m_colorMatching, 0);
        EXPECT_EQ(colour.PrintModeAt(i)->m_duplexCapable, 1);
    }
    trak::PCLmMono mono(services);
    ASSERT_EQ(mono.PrintModeCount(), 8);
    // The mono family must not offer the colour mode that stands first in the colour family.
    for (int i = 0; i < mono.PrintModeCount(); ++i)
        EXPECT_NE(mono.PrintModeAt(i)->m_colorMode, 2);
    float l, r, t, b;
    EXPECT_EQ(colour.PrinterMargins(0, l, r, t, b), 1);
    EXPECT_FLOAT_EQ(l, 0.167f);
    int32_t kind = 0;
    float h, v;
    // The last two results may be left out by passing null.
    EXPECT_EQ(colour.BorderlessSupport(0, kind, h, v, nullptr, nullptr), 1);
    EXPECT_EQ(kind, 4);
    // A flush reports 0 and, as the next check shows, writes nothing; padding would become part of
    // the document.
    EXPECT_EQ(colour.Flush(100), 0);
    EXPECT_EQ(services.written, "");
}

TEST(PCLmFamilyTest, CancelledPageLeavesTheFileUnended)
{
    FakeSystemServices services;
    auto context = std::make_unique<trak::PrintContext>(services, 0, 0, kPhoto4x6, 0, 0, 2, 0);
    ASSERT_EQ(context->SelectDevice("PCLm"), trak::StatusOk);
    const auto width = uint32_t(std::floor(context->ImageableWidth() * 600.0f + 0.5f));
    ASSERT_EQ(context->SetRowWidths(width, width), trak::StatusOk);
    {
        trak::Job job(*context);
        const std::vector<uint8_t> row(size_t(width) * 3, 0x80);
        // 40 rows are two full strips and eight rows that still wait when the page is closed.
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(job.PushRasterRow(nullptr, row.data()), trak::StatusOk);
        // The limit is the number of waits made so far, so it holds however many the rows needed.
        services.cancelAfterWaits = int(services.waits.size()); // the page end's wait reports a cancel
        job.ClosePage();
    }
    // The job is destroyed by now, and its destructor must not have added an end to the cancelled
    // document.
    EXPECT_EQ(services.written.find("%%EOF"), std::string::npos);
    EXPECT_EQ(services.written.find("trailer"), std::string::npos);
}

namespace {

// Answers every status read with the scripted text (which need not end in a zero byte).
class PCLmStatusServices : public FakeSystemServices
{
public:
    int ReadFromPrinter(uint8_t *buffer, uint32_t &count) override
    {
        // The count is the buffer's size on entry and the number of bytes delivered on return. No
        // zero byte is added, so a parser has to keep to the count.
        count = uint32_t(std::min<size_t>(count, status.size()));
        std::copy_n(status.data(), count, buffer);
        return trak::StatusOk;
    }
    std::string status;
};

} // namespace

TEST(PCLmFamilyTest, DeviceStatusParseStaysInsideTheText)
{
    PCLmStatusServices services;
    services.deviceIDs.push_back(FakeSystemServices::WithLengthBytes("MFG:Acme;MDL:Page;CMD:PCLM;"));
    services.RunProbe();
    ASSERT_TRUE(services.HasDeviceID());
    trak::PCLm printer(services);
    // A text that tells nothing gives back the 9 passed in, as with no text or a code without
    // digits. The two long cases mark the limit of what is read: in the first, CODE= begins at the
    // 256th character and is not recognised; in the second, CODE=4 ends exactly there and still
    // counts.
    struct Case
    {
        std::string text;
        int expected;
    } cases[] = {
        { "", 9 },
        { "STATUS END", 1 },
        { "CANCEL", 2 },
        { "CODE=10001", 0 },
        { "CODE=40021", 6 },
        { "CODE=40010", 13 },
        { "CODE=41950", 5 },
        { "CODE=40022", 19 },
        { "CODE=50000", 7 },
        { "CODE=", 9 },
        { "JOB NAME=\"12\"", 0 },
        { "JOB", 0 },
        { std::string(256, 'C') + "ODE=1", 9 },
        { std::string(250, ' ') + "CODE=4", 0 },
    };
    for (const Case &c : cases) {
        // One printer object serves all cases, so a result must not depend on the text before it.
        services.status = c.text;
        EXPECT_EQ(printer.EvaluateStatus(9), c.expected) << c.text.substr(0, 40);
    }
}
