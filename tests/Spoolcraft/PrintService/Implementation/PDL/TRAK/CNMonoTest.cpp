/*
 * Checks the PJL text wrapped around mono and colour laser jobs, the mono raster, and how a
 * printer reads its status back. A scripted services class feeds queued replies to the printer
 * while FamilyJob prints pages and exposes the bytes sent. Job numbers tie the two directions
 * together: the header puts the number in the stream, and a job report counts when it names that
 * same number. The status tests therefore make a header before they ask the printer for its
 * number.
 */
#include "CNMono.h"
#include "CNColor.h"
#include "FamilyJob.h"
#include "Header.h"
#include "PJLStatus.h"
#include "PclRefDecode.h"

#include <gtest/gtest.h>

#include <cmath>

#include <deque>

using namespace traktest;

namespace {

constexpr uint8_t kReadyStatusByte = 0x18;

// Fake services whose printer answers reads with scripted PJL status replies.
class ReplyingServices : public FakeSystemServices
{
public:
    // Hands out one queued reply per call. An empty queue is still a success, with count 0, so the
    // printer sees silence rather than a failed read.
    int ReadFromPrinter(uint8_t *buffer, uint32_t &count) override
    {
        if (replies.empty()) {
            count = 0;
            return trak::StatusOk;
        }
        // A copy is needed, since pop_front destroys the string that front refers to.
        const std::string reply = replies.front();
        replies.pop_front();
        // The count comes in as the buffer's capacity and goes out as the bytes copied. A longer
        // reply is cut there, and its rest is gone because the reply has already left the queue.
        count = std::min<uint32_t>(count, uint32_t(reply.size()));
        std::copy_n(reply.data(), count, buffer);
        return trak::StatusOk;
    }
    std::deque<std::string> replies;
};

// Services with a status channel (and a device ID when one is given), probed as the host would.
std::unique_ptr<ReplyingServices> StatusServices(const std::string &deviceID = {})
{
    auto services = std::make_unique<ReplyingServices>();
    // The status byte and the device ID have to be in place before RunProbe, which does the
    // probing.
    services->statusByte = kReadyStatusByte;
    if (!deviceID.empty())
        services->deviceIDs.push_back(FakeSystemServices::WithLengthBytes(deviceID));
    services->RunProbe();
    return services;
}

std::string JobStartUpToRaster(const std::string &out)
{
    // Without a raster start, find gives npos and the whole stream comes back, so a golden
    // comparison then fails with the full text shown.
    return out.substr(0, out.find("\033*r1A"));
}

} // namespace

TEST(CNMonoTest, JobHeaderGoldens)
{
    const std::string margins = "\033&l0L\033&l48D\033&l8E\033&l6D\033*p0X";
    {
        // Normal quality, no status channel: no job name, no status lines.
        FamilyJob job("Mono Laser", kLetter, 0, 0, 0, 32);
        ASSERT_TRUE(job.Ready());
        job.Print({ PatternPage(32, 2) });
        EXPECT_EQ(JobStartUpToRaster(job.Output()),
            "\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n@PJL SET RESOLUTION=300\r\n@PJL SET DENSITY=5\r\n"
            "@PJL SET DUPLEX=OFF\r\n@PJL ENTER LANGUAGE=PCL\r\n\033E\033&l7H\033&l2a8c0E\033*t300R\033&u300D"
                + margins + "\033&l0S\033&l0O\033&l1X");
        EXPECT_EQ(job.Output().substr(JobStartUpToRaster(job.Output()).size(), 10), "\033*r1A\033*b2M");
        // Without status replies the job ends with the universal exit alone.
        EXPECT_TRUE(job.Output().ends_with("\f\033%-12345X"));
    }
    {
        // Draft on A4, short-edge duplex, with a status channel: economy lines, the job named by
        // its number, unsolicited status on, and the end of job naming it again.
        FamilyJob job("Mono Laser", kA4, 1, 0, 0, 32, StatusServices());
        ASSERT_TRUE(job.Ready());
        // Mode 1 is short edge and appears as \033&l2S in the stream, while mode 2 in the colour
        // job below appears as \033&l1S.
        ASSERT_EQ(job.context->SetDuplexMode(1), 1);
        job.Print({ PatternPage(32, 2) });
        // The number is read after Print, because a print gives the printer a new one. The cast is
        // unchecked and relies on the family name passed to FamilyJob.
        const uint64_t number = static_cast<trak::CNMono *>(job.context->CurrentPrinter())->JobNumber();
        const std::string name = "\"" + std::to_string(number) + "\"";
        EXPECT_EQ(JobStartUpToRaster(job.Output()),
            "\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n@PJL SET RESOLUTION=150\r\n@PJL SET DENSITY=5\r\n"
            "@PJL SET RET=OFF\r\n@PJL SET ECONOMODE=ON\r\n@PJL JOB NAME = "
                + name
                + "\r\n@PJL USTATUSOFF\r\n@PJL USTATUS DEVICE = ON\r\n@PJL USTATUS JOB = ON\r\n"
                  "@PJL SET DUPLEX=ON\r\n@PJL ENTER LANGUAGE=PCL\r\n\033E\033&l7H\033&l26a8c0E\033*t150R\033&u150D"
                + margins + "\033&l2S\033&l0O\033&l1X");
        EXPECT_TRUE(
            job.Output().ends_with("\f\033E\033%-12345X@PJL EOJ NAME = " + name + "\r\n@PJL RESET\r\n\033%-12345X"));
    }
    {
        // The colour family names the job ahead of the economy lines and sets no density; long
        // edge duplex is side 1.
        FamilyJob job("ColorLaser", kLetter, 1, 0, 2, 32, StatusServices());
        ASSERT_TRUE(job.Ready());
        ASSERT_EQ(job.context->SetDuplexMode(2), 1);
        job.Print({ PatternPage(32, 2) });
        const uint64_t number = static_cast<trak::CNColor *>(job.context->CurrentPrinter())->JobNumber();
        const std::string start = JobStartUpToRaster(job.Output());
        EXPECT_TRUE(start.starts_with("\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n@PJL SET RESOLUTION=150\r\n"
                                      "@PJL JOB NAME = \""
            + std::to_string(number)
            + "\"\r\n@PJL SET RET=OFF\r\n@PJL SET ECONOMODE=ON\r\n@PJL USTATUSOFF\r\n@PJL USTATUS DEVICE = ON\r\n"
              "@PJL USTATUS JOB = ON\r\n@PJL SET DUPLEX=ON\r\n"))
            << start;
        EXPECT_NE(start.find(margins + "\033&l1S\033&l0O\033&l1X"), std::string::npos);
        EXPECT_EQ(start.find("DENSITY"), std::string::npos);
    }
}

TEST(CNMonoTest, JobNamesComeFromACounterNotTheObject)
{
    FamilyJob first("Mono Laser", kLetter, 0, 0, 0, 32, StatusServices());
    FamilyJob second("Mono Laser", kLetter, 0, 0, 0, 32, StatusServices());
    ASSERT_TRUE(first.Ready() && second.Ready());
    first.Print({ PatternPage(32, 1) });
    second.Print({ PatternPage(32, 1) });
    auto *a = static_cast<trak::CNMono *>(first.context->CurrentPrinter());
    auto *b = static_cast<trak::CNMono *>(second.context->CurrentPrinter());
    // Both printers draw on one counter, and no other job is printed between the two, so the
    // numbers are neighbours.
    EXPECT_EQ(b->JobNumber(), a->JobNumber() + 1);
    EXPECT_NE(a->JobNumber(), uint64_t(reinterpret_cast<uintptr_t>(a)));
    // A second job on the same printer gets a number of its own.
    first.Print({ PatternPage(32, 1) });
    // If the first two jobs got 5 and 6, this one gets a number above 6.
    EXPECT_GT(a->JobNumber(), b->JobNumber());
    EXPECT_NE(first.Output().find("@PJL JOB NAME = \"" + std::to_string(a->JobNumber()) + "\""), std::string::npos);
}

TEST(CNMonoTest, AHostThatCancelsByNameGetsTheJobNamedWithoutStatusReplies)
{
    struct Case
    {
        const char *family;
        bool naming;
    };
    for (const Case &c : { Case { "Mono Laser", false }, Case { "Mono Laser", true }, Case { "ColorLaser", false },
             Case { "ColorLaser", true } }) {
        SCOPED_TRACE(std::string(c.family) + (c.naming ? " named" : " unnamed"));
        auto services = std::make_unique<FakeSystemServices>();
        // Naming is set before the services are moved into the job; afterwards the pointer here is
        // empty.
        services->SetJobNaming(c.naming);
        FamilyJob job(c.family, kLetter, 0, 0, 2, 32, std::move(services));
        ASSERT_TRUE(job.Ready());
        job.Print({ PatternPage(32, 1) });
        trak::Printer *printer = job.context->CurrentPrinter();
        // JobNumber is reached through the concrete class, so the family picks the cast. The name
        // is wrapped in a std::string so that == compares text and not pointers.
        const uint64_t number = std::string(c.family) == "ColorLaser"
            ? static_cast<trak::CNColor *>(printer)->JobNumber()
            : static_cast<trak::CNMono *>(printer)->JobNumber();
        const uint64_t named = std::string(c.family) == "ColorLaser"
            ? static_cast<trak::CNColor *>(printer)->NamedJobNumber()
            : static_cast<trak::CNMono *>(printer)->NamedJobNumber();
        const std::string name = "\"" + std::to_string(number) + "\"";
        // The number the host reads back is the one the stream carried, or none.
        EXPECT_EQ(named, c.naming ? number : 0);
        // Comparing with c.naming checks both ways: the name is present when naming is on and
        // absent when it is off.
        EXPECT_EQ(job.Output().find("@PJL JOB NAME = " + name) != std::string::npos, c.naming);
        EXPECT_EQ(job.Output().ends_with("@PJL EOJ NAME = " + name + "\r\n@PJL RESET\r\n\033%-12345X"), c.naming);
        // Status replies stay off: nothing is read back.
        EXPECT_EQ(job.Output().find("USTATUS"), std::string::npos);
    }
}

TEST(CNMonoTest, RowsDecodeAtTheirPositionsWithMethod2)
{
    for (int quality : { 0, 2 }) {
        FamilyJob job("Mono Laser", kLetter, quality, 0, 0, 64);
        ASSERT_TRUE(job.Ready());
        RgbPage page;
        page.width = 64;
        for (int y = 0; y < 20; ++y) {
            Bytes row(64 * 3, 255);
            // Pixels 16 to 47 go black, which is bytes 2 to 5 of the decoded row. Rows 4, 9, 14
            // and 19 stay white.
            if (y % 5 != 4)
                std::fill(row.begin() + 16 * 3, row.begin() + 48 * 3, 0); // a black band, white every fifth row
            page.rows.push_back(row);
        }
        job.Print({ page, page });
        EXPECT_NE(job.Output().find("\033*b2M"), std::string::npos);
        // Row 19 is the last of the page and a white one, yet the stream must still move to it.
        EXPECT_NE(job.Output().find("\033*p19Y"), std::string::npos);
        const DecodedPages pages = ReferenceDecodeStream(job.Output()).ByPage();
        ASSERT_EQ(pages.size(), 2u);
        for (const auto &[number, rows] : pages) {
            ASSERT_EQ(rows.size(), 20u) << number;
            for (const auto &[y, planes] : rows) {
                const Bytes &bits = planes.at(0);
                // Eight bytes are 64 pixels; the assertion also guards the fixed indexes below.
                ASSERT_EQ(bits.size(), 8u);
                const bool band = y % 5 != 4;
                EXPECT_EQ(bits[0] | bits[1] | bits[6] | bits[7], 0) << y;
                int set = 0;
                for (size_t i = 2; i < 6; ++i)
                    set += __builtin_popcount(bits[i]);
                if (band)
                    EXPECT_GE(set, 24) << y; // mostly black under the kit's gray map
                else
                    EXPECT_EQ(set, 0) << y;
            }
        }
    }
}

TEST(CNMonoTest, GrayRampCoverageFollowsLightness)
{
    // Five gray patches of 16 rows (two dither periods) across 64 pixels, read back by the
    // reference reader: the share of dots set is about 1 - lightness.
    const double lightness[] = { 0.1, 0.25, 0.5, 0.75, 0.9 };
    FamilyJob job("Mono Laser", kLetter, 0, 0, 0, 64);
    ASSERT_TRUE(job.Ready());
    RgbPage page;
    page.width = 64;
    for (double l : lightness)
        for (int y = 0; y < 16; ++y)
            page.rows.push_back(Bytes(64 * 3, uint8_t(std::lround(255 * l))));
    job.Print({ page });
    const DecodedPages pages = ReferenceDecodeStream(job.Output()).ByPage();
    ASSERT_EQ(pages.size(), 1u);
    int dots[5] = {};
    for (const auto &[y, planes] : pages.begin()->second) {
        ASSERT_GE(y, 0);
        ASSERT_LT(y, 80);
        for (uint8_t byte : planes.at(0))
            dots[y / 16] += __builtin_popcount(byte);
    }
    // Each patch has 1024 pixels, so lightness 0.9 expects about 102 dots and passes from 72 to
    // 133.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(dots[i] / 1024.0, 1.0 - lightness[i], 0.03) << lightness[i];
}

TEST(CNMonoTest, StatusRepliesTable)
{
    auto services = StatusServices("MFG:Acme;MDL:Laser 1;CMD:PCL,PJL;");
    ReplyingServices &replies = *services;
    ASSERT_TRUE(replies.HasDeviceID());
    // The printer is built directly on the scripted services; the job only lends its context to
    // the header. The services are declared first, so they are still there when the printer's
    // destructor polls them.
    trak::CNMono printer(replies);
    FamilyJob job("Mono Laser", kLetter, 0, 0, 0, 32);
    ASSERT_TRUE(job.Ready());
    // Only the header names the job, so the printer is given one through a header of its own.
    auto header = printer.MakeHeader(*job.context);
    const std::string ours = std::to_string(printer.JobNumber());
    const std::string other = std::to_string(printer.JobNumber() + 7);
    struct Case
    {
        std::string reply;
        int expected;
    };
    // EvaluateStatus is called with 9, so an expected 9 means that the reply decided nothing. END
    // with our name gives 1 and CANCELED gives 2, and the name is found both with and without
    // spaces around the equals sign. Another job's name, or none, gives 0.
    const Case cases[] = {
        { "", 9 }, // nothing read: the status byte
        { "@PJL USTATUS DEVICE\r\nCODE=10001\r\nONLINE=TRUE\r\n", 0 },
        { "@PJL USTATUS DEVICE\r\nCODE=31000\r\n", 0 },
        { "@PJL USTATUS DEVICE\r\nCODE=40021\r\n", 6 },
        { "@PJL USTATUS DEVICE\r\nCODE=40010\r\n", 13 },
        { "@PJL USTATUS DEVICE\r\nCODE=41950\r\n", 5 },
        { "@PJL USTATUS DEVICE\r\nCODE=40022\r\n", 19 },
        { "@PJL USTATUS DEVICE\r\nCODE=42105\r\n", 19 },
        { "@PJL USTATUS DEVICE\r\nCODE=50000\r\n", 7 },
        { "@PJL USTATUS DEVICE\r\nONLINE=TRUE\r\n", 9 },
        { "@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + ours + "\"\r\nPAGES=1\r\n", 1 },
        { "@PJL USTATUS JOB\r\nCANCELED\r\nNAME = \"" + ours + "\"\r\n", 2 },
        { "@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + other + "\"\r\n", 0 },
        { "@PJL USTATUS JOB\r\nEND\r\n", 0 },
    };
    for (const Case &c : cases) {
        // The queue is replaced for each case, so a reply left unread cannot answer the next one.
        replies.replies = { c.reply };
        EXPECT_EQ(printer.EvaluateStatus(9), c.expected) << c.reply;
    }
    // Without a device ID the replies are not read.
    FakeSystemServices plain;
    trak::CNColor color(plain);
    EXPECT_EQ(color.EvaluateStatus(9), 9);
}

TEST(CNMonoTest, DestructionWaitsForTheEndOfJobReport)
{
    auto services = StatusServices("MFG:Acme;MDL:Laser 1;CMD:PCL,PJL;");
    ReplyingServices &replies = *services;
    FamilyJob job("Mono Laser", kLetter, 0, 0, 0, 32);
    ASSERT_TRUE(job.Ready());
    {
        // The inner scope is the test: leaving it runs the printer's destructor, which waits for
        // the report.
        trak::CNMono printer(replies);
        auto header = printer.MakeHeader(*job.context);
        // The first reply is a device status, not an end of job, so the printer has to poll again;
        // the second names its job and stops the wait.
        replies.replies = { "@PJL USTATUS DEVICE\r\nCODE=10023\r\n",
            "@PJL USTATUS JOB\r\nEND\r\nNAME=\"" + std::to_string(printer.JobNumber()) + "\"\r\n" };
        // Cleared last, so that what is recorded comes from the destruction alone.
        replies.waits.clear();
        replies.shownStatuses.clear();
    }
    // Two replies take two waits, and the status shown is 1, the value for a finished job in the
    // table above.
    EXPECT_EQ(replies.waits, (std::vector<uint32_t> { 2000, 2000 }));
    EXPECT_EQ(replies.shownStatuses, (std::vector<int> { 1 }));
    {
        // No report: five polls, then the printer goes.
        trak::CNMono printer(replies);
        auto header = printer.MakeHeader(*job.context);
        // Drops the first printer's two waits, so the five counted below are this one's.
        replies.waits.clear();
    }
    EXPECT_EQ(replies.waits.size(), 5u);
}
