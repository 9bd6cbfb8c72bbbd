/*
 * Drives the RBHazel printers from pen probe to raster start. The constructor installs the mode
 * table only once the pens have been settled, and MakeHeader and MakeCompressor then supply the
 * job header and the row packing. HeaderMyrtle sends the language switch, page set-up and unit of
 * measure, then the raster configuration, then the raster start, in that order. UseDuplexTopOffset
 * links the two classes: its answer selects both the printer language and the way the top of the
 * page is set.
 */
#include "RBHazel.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Mode2.h"
#include "PrintContext.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kHazelDefaultPen = 2;
constexpr uint32_t kBetweenCancelSequences = 1000;

// The family's own colour maps share the kit's KCMY map.
constexpr InkjetModeRow kHazelModes[] = {
    // RBMyrtleMode5
    { .map = KitTables::GrayMap600,
        .grayKind = true,
        .inks = 1,
        .colorMode = 0,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = PrintMode::kPlanes,
        .baseX = 600,
        .baseY = 600,
        .fontCapable = 0 },
    // RBMyrtleMode1
    { .map = KitTables::KCMYColorMap,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 1,
        .colorBits = 2,
        .mixedResolution = true,
        .fontCapable = 0,
        .levelTable = 1 },
    // RBMyrtleMode2
    { .map = KitTables::KCMYColorMap,
        .quality = 2,
        .mediaType = 2,
        .mediaCode = 3,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 4,
        .baseX = 600,
        .baseY = 600,
        .colorBits = 2,
        .fontCapable = 0,
        .levelTable = 2 },
    // RBMyrtleMode3
    InkjetRows::kKCMYDraft,
    // RBMyrtleMode4
    InkjetRows::kGrayDraft,
};

// Wraps the cancel in universal exit sequences: the first leaves whatever language is active so
// that the command is read as PJL, and the last ends the PJL again.
constexpr char kCancelJob[] = "\033%Puifp.multi_button_push 4;udw.quit;\033%-12345X";

int ToDevice(SystemServices &services, const void *bytes, uint32_t count)
{
    return services.ToDevice(static_cast<const uint8_t *>(bytes), count);
}

} // namespace

RBHazel::RBHazel(SystemServices &services, bool noProbe)
    : InkjetPrinter(services)
{
    if (ProbePens(noProbe, kHazelDefaultPen))
        InstallModes(KitTables::KCMYColorMap(), kHazelModes);
}

std::unique_ptr<Header> RBHazel::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderMyrtle(*this, context));
}

std::unique_ptr<Processor> RBHazel::MakeCompressor(uint32_t rowBytes)
{
    return std::unique_ptr<Processor>(new (std::nothrow) Mode2(m_services, rowBytes));
}

int RBHazel::EvaluateStatus(uint8_t statusByte)
{
    // Without a device ID only the status byte can be judged, so all the text checks are skipped.
    if (m_ioDeviceID) {
        std::string text;
        if (StatusText(text, true) != StatusOk)
            return DisplayNotResponding;
        // The cover is judged before the VSTATUS field is looked for, so an open cover is reported
        // even when that field is absent.
        if (CoverOpen(statusByte))
            return DisplayCoverOpen;
        const size_t vstatus = text.find("VSTATUS:");
        if (vstatus == std::string::npos)
            return DisplayNotResponding;
        // The 8 is the length of "VSTATUS:", so the search starts just behind the label and runs
        // to the end of the text.
        const std::string_view rest = std::string_view(text).substr(vstatus + 8);
        if (Contains(rest, "PAJM") || Contains(rest, "PAPS"))
            return DisplayStatusByteCondition;
        if (Contains(rest, "PWDN") || Contains(rest, "OFFF"))
            return 3;
        if (VerifyPens() != StatusOk)
            return DisplayNotResponding;
    }
    return StatusByteThenBusyTime(statusByte);
}

int RBHazel::SendServiceCommand()
{
    // A sleeping printer would not hear the cancel; the earlier writes are best effort.
    InkjetPens::SendWakeUp(m_services);
    m_services.WaitMilliseconds(kBetweenCancelSequences);
    ToDevice(m_services, InkjetPens::kServiceCommand, sizeof InkjetPens::kServiceCommand);
    // Only this write decides the result. The size is reduced by one to keep the string's closing
    // zero byte off the wire.
    return ToDevice(m_services, kCancelJob, sizeof kCancelJob - 1);
}

int RBHazel::UseDuplexTopOffset(const PrintMode *mode)
{
    // A mode without device fonts starts its rows at an offset instead of using margin commands; a
    // null mode gives 0.
    return mode && mode->m_fontCapable == 0 ? 1 : 0;
}

int RBHazel::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseStatusLetters);
}

int RBHazel::VerifyPens()
{
    return CheckBothPensWaking();
}

int HeaderMyrtle::SendJobStart()
{
    // Asked once and kept, so that the language named in the PJL line and the handling of the top
    // of the page cannot disagree.
    const bool topOffset = m_printer.UseDuplexTopOffset(m_mode) == 1;
    // The reset and universal exit must come first, because PJL is understood only outside a page
    // language. The pieces form one line that the final newline ends.
    for (const char *piece :
        { "\033E", "\033%-12345X", "@PJL ENTER LANGUAGE=", topOffset ? "PCL3GUI" : "PCL3", "\n" }) {
        if (const int status = Send(piece))
            return status;
    }
    if (const int status = SendPageSetup())
        return status;
    if (const int status = Send("\033&l-2H"))
        return status;
    // At 600 dpi vertically this is the PCL command for 600 units per inch, so later distances
    // count in device rows.
    if (const int status = Send(BuildEscape("&u", m_context.DotsPerInchY(), 'D')))
        return status;
    // PCL3GUI jobs record the offset as the initial row and send no margin commands.
    if (topOffset) {
        m_initialRow = int32_t(m_context.DuplexTopOffset());
        return StatusOk;
    }
    return SendMarginSetup();
}

int HeaderMyrtle::StartRaster()
{
    if (const int status = Send("\033*r1A"))
        return status;
    // Method 2 is PackBits, matching the rows that Mode2 packs; method 0 announces unpacked rows.
    // The announced method must fit the data that follows.
    return Send(m_mode->m_compression ? "\033*b2M" : "\033*b0M");
}

int HeaderMyrtle::SendJobHeader()
{
    SendJobStart();
    if (const int status = SendConfigureRasterData())
        return status;
    return StartRaster();
}

} // namespace trak
