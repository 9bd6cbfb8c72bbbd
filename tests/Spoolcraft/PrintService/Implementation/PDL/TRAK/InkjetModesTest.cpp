/*
 * Prints eight short rows in every mode of eleven inkjet families and reads the result back with
 * the reference decoder. For each family a listing context supplies the modes; each mode then gets
 * its own services and context, is selected through its own settings, and prints one page through
 * a Job. The captured bytes go to a scratch file for decoding.
 */
#include "InkjetModes.h"
#include "../../PCLm/genPCLm/src/PdfReaders.h"
#include "FakeSystemServices.h"
#include "Job.h"
#include "KitStatus.h"
#include "PclRefDecode.h"
#include "PrintContext.h"
#include "Printer.h"

#include <gtest/gtest.h>

using traktest::FakeSystemServices;

namespace {

// The first pen type the mode prints with.
int32_t PenFor(const trak::PrintMode &mode)
{
    return mode.m_compatiblePens[0];
}

// Every mode of every inkjet family is reached by the mode selection with its own settings and
// prints rows that the reference reader decodes.
TEST(InkjetModesTest, EveryModeOfEveryFamilyPrintsDecodableRows)
{
    pclmtest::Scratch scratch;
    for (const char *family : { "RBSpruce", "RBHazel", "RBClover", "RBAlderPhoto", "RBAlder", "RBThorn", "RBSedge",
             "RBFern", "SRMoraine", "SRRill", "SRTarn" }) {
        FakeSystemServices probe;
        trak::PrintContext listing(probe, 0, 0, 0, 0, 0, 2, 0);
        ASSERT_EQ(listing.SelectDevice(family), trak::StatusOk) << family;
        const int modes = listing.CurrentPrinter()->PrintModeCount();
        for (int index = 0; index < modes; ++index) {
            // This refers to a mode held by the listing printer, so the listing context has to
            // outlive the inner loop.
            const trak::PrintMode &wanted = *listing.CurrentPrinter()->PrintModeAt(index);
            FakeSystemServices services;
            trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
            ASSERT_EQ(context.SelectDevice(family), trak::StatusOk);
            // The installed pen is set before the selection, so that the selection sees a pen the
            // wanted mode can print with.
            context.CurrentPrinter()->SetPens(PenFor(wanted));
            context.SelectPrintMode(wanted.m_quality, wanted.m_mediaType, wanted.m_colorMode, 0);
            const std::string where = std::string(family) + " mode " + std::to_string(index);
            ASSERT_NE(context.CurrentMode(), nullptr) << where;
            // The status of the selection is not looked at; reaching the same index is the proof
            // that these settings lead to this mode and not to an earlier one.
            ASSERT_EQ(context.CurrentMode()->m_index, index) << where;
            const uint32_t width = context.PageWidthPixels() / 4;
            ASSERT_EQ(context.SetRowWidths(width, 0), trak::StatusOk) << where;
            {
                // The block ends the job: its destructor has run before services.written is saved
                // below.
                trak::Job job(context);
                ASSERT_LE(job.ConstructionStatus(), 0) << where;
                std::vector<uint8_t> row(size_t(width) * 3);
                for (int y = 0; y < 8; ++y) {
                    // Neighbouring bytes differ by 37 and successive rows by 11, modulo 256, so
                    // neither a row nor the page is uniform.
                    for (size_t i = 0; i < row.size(); ++i)
                        row[i] = uint8_t((i * 37 + size_t(y) * 11) & 0xFF);
                    ASSERT_LE(job.PushRasterRow(nullptr, row.data()), 0) << where;
                }
                ASSERT_LE(job.ClosePage(), 0) << where;
            }
            const QString output = scratch.Write(QString::fromStdString(where) + ".pcl",
                QByteArray(services.written.data(), qsizetype(services.written.size())));
            SCOPED_TRACE(where);
            EXPECT_GT(traktest::ReferenceDecodeFile(output).rows.size(), 8u);
        }
    }
}

} // namespace
