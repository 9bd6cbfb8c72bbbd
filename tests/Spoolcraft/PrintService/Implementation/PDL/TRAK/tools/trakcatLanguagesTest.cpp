/*
 * Runs TRAKCAT once per family, checks the first bytes of the output, then passes the file to an
 * outside reader: Ghostscript for PostScript, PCL_REF_DECODE for the rest.
 */
#include "../../../PCLm/genPCLm/src/PdfReaders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

using namespace pclmtest;

// Every laser and PostScript family prints trakcat's test pattern, in its own language, in a
// stream its reader takes whole.
TEST(trakcatLanguagesTest, LaserAndPostScriptFamilies)
{
    if (!testsupport::haveProgram("gs"))
        GTEST_SKIP() << "gs is missing";
    struct Case
    {
        const char *family;
        const char *start;
        bool postScript;
    };
    const Case cases[] = {
        { "Mono Laser", "\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n", false },
        { "ColorLaser", "\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n", false },
        { "PCL5Ostrum", "\033%-12345X@PJL SET PAGEPROTECT=AUTO\r\n", false },
        { "PostScript", "%!PS\n", true },
        { "PostScriptRLE", "%!PS\n", true },
        { "PostScriptFlate", "%!PS\n", true },
        { "PSOstrum", "%!PS\n", true },
    };
    // Every case writes to the same path, so the assertion on run.ok also keeps a failed run from
    // being judged by the previous family's file.
    Scratch scratch;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const QString output = scratch.Path("out.bin");
        const auto run = testsupport::runProcess(
            TRAKCAT, { "--pattern", "--family", c.family, "--quality", "1", "--paper", "a4", "--output", output });
        ASSERT_TRUE(run.ok) << run.err.toStdString();
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.start));
        // The nullpage device makes Ghostscript interpret the whole job without producing any
        // image.
        const auto read = c.postScript
            ? testsupport::runProcess("gs", { "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", output })
            : testsupport::runProcess(PCL_REF_DECODE, { output });
        EXPECT_TRUE(read.ok) << read.err.toStdString();
        // Ghostscript reports PostScript errors on standard output, so the text is searched as
        // well as the exit status.
        EXPECT_FALSE(read.out.contains("Error")) << read.out.toStdString();
    }
}
