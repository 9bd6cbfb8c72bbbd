/*
 * Pushes raster rows through a real print job on a fake printer and compares the exact bytes that
 * arrive. The fixture's constructor selects the device and then builds the job on the same
 * context, because a job without a selected printer ends in an error status. Tests push inked rows
 * or null ones, read what followed the job start, and compose the expected text from positions and
 * rows. The closing bytes appear when the job is destroyed, so tests of the job's end reset it
 * first and then read the output, which belongs to the longer-lived kit.
 */
#include "Job.h"
#include "DefaultSystemServices.h"
#include "KitFixture.h"
#include "KitStatus.h"
#include "Scaler.h"
#include "StageFactory.h"

#include <gtest/gtest.h>

using traktest::KitFixture;
using traktest::OneMode;
using traktest::PlainMode;
using traktest::TestPrinterSetup;

namespace {

// The zero bytes need the count constructor, since a plain literal would end at the first zero.
// Padding and header are matched as one prefix, so a wrong length of either shows as a missing job
// start.
const std::string kJobStart = std::string(10000, '\0') + "<JOB>";
// PCL reset followed by the universal exit sequence, expected as the last bytes once the job is
// destroyed.
const std::string kJobEnd = "\033E\033%-12345X";

const uint8_t *RowBytes(const std::string &text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

// An absolute row position, then a transfer command with the byte count. RowOut(6, kRowB) is
// ESC*p6Y, ESC*b12W and the twelve bytes.
std::string RowOut(int position, const std::string &row)
{
    return "\033*p" + std::to_string(position) + "Y\033*b" + std::to_string(row.size()) + "W" + row;
}

// A job on a 300 dpi colour printer with rows of four pixels.
struct JobFixture
{
    explicit JobFixture(uint32_t inputWidth = 4, uint32_t outputWidth = 4, trak::PrintMode mode = PlainMode(0, 0, 2),
        int blackPlane = 0)
        : kit(OneMode(mode, blackPlane), inputWidth, outputWidth)
    {
        EXPECT_EQ(kit.Select(), trak::StatusOk);
        job = std::make_unique<trak::Job>(*kit.context);
    }

    // What the printer received after the job start.
    std::string Sent() const
    {
        const std::string &written = kit.services.written;
        // Without the expected prefix the whole output comes back marked, so the comparison fails
        // and shows what was really sent.
        return written.compare(0, kJobStart.size(), kJobStart) == 0 ? written.substr(kJobStart.size())
                                                                    : "(no job start) " + written;
    }
    // Pushes rows with neither a black nor a colour plane, and stops at the first status other
    // than zero.
    int Blank(int count)
    {
        for (int row = 0; row < count; ++row) {
            if (const int status = job->PushRasterRow(nullptr, nullptr))
                return status;
        }
        return trak::StatusOk;
    }

    // Declared before the job so that it is destroyed after it: the job's destructor still writes
    // to these services.
    KitFixture kit;
    std::unique_ptr<trak::Job> job;
};

// Four pixels of three equal letters each, so a doubled or misplaced pixel can be read off the
// output.
const std::string kRowA = "AAABBBCCCDDD";
const std::string kRowB = "EEEFFFGGGHHH";

TEST(JobTest, CreationFlushesAndSendsTheJobHeader)
{
    JobFixture fixture;
    EXPECT_EQ(fixture.job->ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(fixture.Sent(), "");
    EXPECT_EQ(fixture.job->ScalerStage()->Numerator(), 1u);
    // The step counts thousandths of an output row per pushed row: 1000 is one to one, and the
    // doubling job below has 2000.
    EXPECT_EQ(fixture.job->VerticalStep(), 1000);
}

TEST(JobTest, BlankRowsBecomeOneSkipBeforeTheNextInkedRow)
{
    JobFixture fixture;
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(fixture.Blank(5), trak::StatusOk);
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA));
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowB)), trak::StatusOk);
    // Row A takes position 0 and the blanks 1 to 5, so B lands on 6. The next blank is 7, which
    // puts the following row on 8.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + RowOut(6, kRowB));
    EXPECT_EQ(fixture.kit.Printer().skipped, (std::vector<int> { 5 }));

    // A single blank row is not lost.
    EXPECT_EQ(fixture.Blank(1), trak::StatusOk);
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + RowOut(6, kRowB) + RowOut(8, kRowA));
}

TEST(JobTest, EveryTwoHundredthBlankRowIsSentWhite)
{
    JobFixture fixture;
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(fixture.Blank(199), trak::StatusOk);
    // Up to 199 blank rows are only counted; nothing is sent for them yet.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA));
    EXPECT_EQ(fixture.Blank(1), trak::StatusOk);
    const std::string white(12, '\xFF');
    // The 200th blank after row 0 is at position 200 and goes out as a real row of 0xFF bytes.
    // Counting then starts again: 50 more blanks cover 201 to 250 and B follows at 251. The skips
    // are therefore 199 and 50, without the white row itself.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + RowOut(200, white));
    EXPECT_EQ(fixture.Blank(50), trak::StatusOk);
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowB)), trak::StatusOk);
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + RowOut(200, white) + RowOut(251, kRowB));
    EXPECT_EQ(fixture.kit.Printer().skipped, (std::vector<int> { 199, 50 }));
}

TEST(JobTest, PageEndEjectsAndStartsTheNextPageAtTheTop)
{
    JobFixture fixture;
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(fixture.Blank(3), trak::StatusOk);
    EXPECT_EQ(fixture.job->ClosePage(), trak::StatusOk);
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowB)), trak::StatusOk);
    // The three trailing blanks leave no trace before the form feed, and the row position is back
    // at 0 for the new page.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + "\f" + RowOut(0, kRowB));
    // The page with data is ejected when the job ends.
    fixture.job.reset();
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + "\f" + RowOut(0, kRowB) + "\f" + kJobEnd);
}

TEST(JobTest, AJobWithoutRowsSendsNoPageEnd)
{
    JobFixture fixture;
    fixture.job.reset();
    EXPECT_EQ(fixture.Sent(), kJobEnd);
    EXPECT_TRUE(fixture.kit.Printer().JobEnded());
}

TEST(JobTest, NoFormFeedSourceKeepsThePageOpen)
{
    JobFixture fixture;
    ASSERT_EQ(fixture.kit.context->SetMediaSource(-1), trak::StatusOk);
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(fixture.job->ClosePage(), trak::StatusOk);
    // Closing the page sends no form feed with this source, yet the next row is again placed at
    // position 0.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA));
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowB)), trak::StatusOk);
    fixture.job.reset();
    // At the end the last page is ejected after all, and the source is put back.
    EXPECT_EQ(fixture.Sent(), RowOut(0, kRowA) + RowOut(0, kRowB) + "\f" + kJobEnd);
    EXPECT_EQ(fixture.kit.context->CurrentMediaSource(), -1);
}

TEST(JobTest, ScalingSplitsBetweenScalerAndHalftonerByResolution)
{
    // 300 x 300: the scaler doubles, and a blank row stands for two output rows.
    JobFixture square(4, 8);
    EXPECT_EQ(square.job->ScalerStage()->Numerator(), 2u);
    EXPECT_EQ(square.job->ScalerStage()->Denominator(), 1u);
    EXPECT_EQ(square.job->VerticalStep(), 2000);
    EXPECT_EQ(square.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    EXPECT_EQ(square.Blank(1), trak::StatusOk);
    EXPECT_EQ(square.job->PushRasterRow(nullptr, RowBytes(kRowB)), trak::StatusOk);
    const std::string wideA = "AAAAAABBBBBBCCCCCCDDDDDD";
    const std::string wideB = "EEEEEEFFFFFFGGGGGGHHHHHH";
    // A fills rows 0 and 1, the blank stands for 2 and 3, and B follows at 4 and 5.
    EXPECT_EQ(square.Sent(), RowOut(0, wideA) + RowOut(1, wideA) + RowOut(4, wideB) + RowOut(5, wideB));

    // 600 x 300: the factor 2 is left to the halftoner; the scaler copies.
    trak::PrintMode wide = PlainMode(0, 0, 2, 600);
    // Lowering just the vertical resolution makes the two directions unequal, which is what moves
    // the factor out of the scaler.
    wide.m_baseResolutionY = 300;
    JobFixture oblong(4, 8, wide);
    EXPECT_EQ(oblong.job->ScalerStage()->Numerator(), 1u);
    EXPECT_EQ(oblong.job->ScalerStage()->Denominator(), 1u);
    EXPECT_EQ(oblong.job->VerticalStep(), 1000);
}

TEST(JobTest, BlackRowIsExpandedToOneBytePerPixel)
{
    JobFixture fixture(10, 10, PlainMode(0, 0, 2), 1);
    const std::string rgb(30, 'c');
    // Ten pixels at one bit each, highest bit first: 10110010 01. The last six bits of the second
    // byte are padding and must not appear in the output.
    const uint8_t black[2] = { 0xB2, 0x40 };
    EXPECT_EQ(fixture.job->PushRasterRow(black, RowBytes(rgb)), trak::StatusOk);
    // The length is given because the data holds zero bytes, at which a plain literal would be
    // cut.
    const std::string expanded("\x01\x00\x01\x01\x00\x00\x01\x00\x00\x01", 10);
    EXPECT_EQ(fixture.Sent(), "\033*p0Y\033*b10V" + expanded + "\033*b30W" + rgb);
}

// Passes rows through unchanged, and remembers how it was made.
class PassThrough : public trak::Processor
{
public:
    bool Process(const trak::RowPlanes *input) override
    {
        // A null input is treated like an empty row: nothing becomes ready and the result is
        // false.
        m_input = input ? *input : trak::RowPlanes {};
        m_rowsReady = m_input.IsEmpty() ? 0 : 1;
        return m_rowsReady != 0;
    }
    void Flush() override { m_rowsReady = 0; }
    const uint8_t *TakeOutputRow(int colorType) override
    {
        if (m_rowsReady == 0)
            return nullptr;
        // Just the colour plane uses up the row, so black has to be taken first; after colour both
        // planes give null.
        if (colorType == trak::RowPlanes::kColor)
            --m_rowsReady;
        return m_input.row[colorType];
    }
    uint32_t OutputRowWidth(int colorType) const override { return m_input.size[colorType]; }
};

// Replaces the shared compressor builder for its own lifetime. It must exist before the job is
// built, as stages are made during construction, and must outlive that step because the builder
// holds a pointer to this object.
class CompressorStandIn
{
public:
    CompressorStandIn()
        : m_saved(trak::StageFactory::Installed().mode9)
    {
        trak::StageFactory::Installed().mode9 = [this](trak::SystemServices &, uint32_t rowBytes, int noDelta) {
            made.emplace_back(rowBytes, noDelta);
            return std::make_unique<PassThrough>();
        };
    }
    ~CompressorStandIn() { trak::StageFactory::Installed().mode9 = m_saved; }

    std::vector<std::pair<uint32_t, int>> made;

private:
    trak::StageFactory::CompressorBuilder m_saved;
};

TEST(JobTest, CompressionStagesComeFromThePrinter)
{
    trak::PrintMode compressed = PlainMode(0, 0, 2);
    compressed.m_compression = 1;
    {
        // Without a compressor builder the job cannot be built.
        const auto saved = trak::StageFactory::Installed().mode9;
        trak::StageFactory::Installed().mode9 = nullptr;
        JobFixture missing(4, 4, compressed);
        trak::StageFactory::Installed().mode9 = saved;
        EXPECT_EQ(missing.job->ConstructionStatus(), trak::StatusOutOfMemory);
    }
    CompressorStandIn compressors;
    // A colour row is 4 pixels of 3 bytes, 12 in all; four black pixels at one bit each fit into 1
    // byte.
    JobFixture fixture(4, 4, compressed, 1);
    EXPECT_EQ(fixture.job->ConstructionStatus(), trak::StatusOk);
    // Colour rows of the scaler's widest row; the black plane packed to bits, coded without delta.
    EXPECT_EQ(compressors.made, (std::vector<std::pair<uint32_t, int>> { { 12, 0 }, { 1, 1 } }));
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusOk);
    // A missing black row is still announced, as a plane of zero bytes ahead of the colour data.
    EXPECT_EQ(fixture.Sent(), "\033*p0Y\033*b0V\033*b12W" + kRowA);
}

TEST(JobTest, StatusesOfThePrinterReachTheCaller)
{
    JobFixture fixture;
    fixture.kit.services.waitAnswers = { 1 };
    EXPECT_EQ(fixture.job->PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusCancelled);

    KitFixture cancelled(OneMode(PlainMode(0, 0, 2)));
    ASSERT_EQ(cancelled.Select(), trak::StatusOk);
    // Set after the selection, so that the cancel first meets the job's constructor.
    cancelled.services.cancelAfterWaits = 0;
    trak::Job job(*cancelled.context);
    EXPECT_EQ(job.ConstructionStatus(), trak::StatusCancelled);
    // A job that was not built refuses rows with a system error and does not repeat the cancel.
    EXPECT_EQ(job.PushRasterRow(nullptr, RowBytes(kRowA)), trak::StatusSystemError);

    trak::DefaultSystemServices services;
    trak::PrintContext empty(services, 0, 0, 3, 0, 0, 2, 0);
    EXPECT_EQ(trak::Job(empty).ConstructionStatus(), trak::StatusNoPrinter);
}

} // namespace
