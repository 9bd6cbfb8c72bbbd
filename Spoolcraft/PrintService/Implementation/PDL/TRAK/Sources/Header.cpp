/*
 * Builds and sends the PCL commands that open a job, set up pages and raster data, and close the
 * job. The constructor turns the current mode, paper and media source into ready escape strings,
 * and the send methods join these with values read from the mode and context at that moment.
 * SendJobStart covers page setup and margins only; raster setup, raster configuration and raster
 * start are separate calls. Bytes leave through the printer's Send, and its status goes back to
 * the caller.
 */
#include "Header.h"

#include "KitStatus.h"
#include "PrintContext.h"
#include "Printer.h"
#include "TextSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trak {

namespace {

constexpr std::array<int, 30> kPCLPageSizes = { 2, 26, 3, 74, 73, 74, 46, 45, 72, 71, 73, 27, 25, 6, 16, 1, 3, 101, 81,
    109, 92, 90, 110, 111, 122, 98, 99, 2, 2, 121 };


// Codes out of range fall back to 0 instead of the nearest limit: 4 becomes 0, not 3.
int QualityCodeInRange(int code)
{
    return code < -3 || code > 3 ? 0 : code;
}

void AppendBigEndian16(std::string &bytes, uint32_t value)
{
    // High byte first: 600 is 0x0258 and is sent as 0x02, 0x58. Bits above the low 16 are dropped.
    bytes.push_back(char((value >> 8) & 0xFF));
    bytes.push_back(char(value & 0xFF));
}

} // namespace

// "*p", 0 and 'X' give ESC*p0X.
std::string BuildEscape(std::string_view text, long long number, char terminator)
{
    std::string escape(1, '\033');
    escape.append(text);
    escape.append(DecimalText(number));
    escape.push_back(terminator);
    return escape;
}

std::string BuildPageEscape(long long number, char terminator)
{
    return BuildEscape("&l", number, terminator);
}

int PCLPageSize(int paper)
{
    // Papers 0 to 29 have an entry; any other number gets 2, the same code as paper 0.
    return paper >= 0 && paper < int(kPCLPageSizes.size()) ? kPCLPageSizes[size_t(paper)] : 2;
}

// Keeps references to the printer and context and a pointer to the mode, all of which later sends
// still use, so they must outlive this object.
Header::Header(Printer &printer, PrintContext &context)
    : m_printer(printer)
    , m_context(context)
    , m_mode(context.CurrentMode())
{
    TRAK_ASSERT(m_mode, "CurrentMode");
    for (int plane = 0; plane < PrintMode::kPlanes; ++plane) {
        m_resolutionX[plane] = m_mode->m_resolutionX[plane];
        m_resolutionY[plane] = m_mode->m_resolutionY[plane];
    }
    m_inkCount = m_mode->m_inkCount;

    // The printer may adjust what this job sends; the mode itself stays as the family made it.
    int32_t mediaCode = m_mode->m_mediaCode;
    int32_t qualityCode = m_mode->m_qualityCode;
    m_printer.AdjustMedia(context.IsFullBleed(), context.LastRequestedMedia(), mediaCode, qualityCode);
    m_mediaTypeEscape = BuildPageEscape(mediaCode, 'M');
    m_qualityEscape = BuildEscape("*o", QualityCodeInRange(qualityCode), 'M');
    m_pageSizeEscape = BuildPageEscape(PCLPageSize(context.SelectedPaper()), 'A');

    // The context accepts only sources this header can write.
    int source = context.CurrentMediaSource();
    TRAK_ASSERT(PrintContext::IsKnownMediaSource(source),
        "(msource==sourceTray1) || (msource==sourceManual) || ... (named media source)");
    // Source 5 is replaced by 1 when the printer reports its photo tray as not engaged.
    if (source == 5 && m_printer.PhotoTrayEngaged(1) == 0)
        source = 1;
    m_mediaSourceEscape = BuildPageEscape(source, 'H');
    // The count is sent negated, so four inks give ESC*r-4U.
    m_simpleColorEscape = BuildEscape("*r", -static_cast<long long>(m_inkCount), 'U');
}

Header::~Header() = default;

int Header::Send(std::string_view bytes)
{
    // The length comes from the view, so zero bytes inside binary commands are sent as well.
    return m_printer.Send(reinterpret_cast<const uint8_t *>(bytes.data()), uint32_t(bytes.size()));
}

int Header::SendJobEnd()
{
    const int reset = Send("\033E");
    // A cancelled job still gets the universal exit, so the printer leaves the job.
    if (reset != StatusOk && reset != StatusCancelled)
        return reset;
    const int exit = Send(kUniversalExit);
    // A failed exit takes precedence; otherwise a cancellation seen during the reset still reaches
    // the caller.
    return exit != StatusOk ? exit : reset;
}

int Header::SetRowPosition(int row)
{
    return Send(BuildEscape("*p", row, 'Y'));
}

int Header::PageEject()
{
    return Send("\f");
}

int Header::StartRaster()
{
    // Testing the status directly relies on StatusOk being zero.
    if (const int status = Send("\033*r1A"))
        return status;
    // Method 9 is selected for compressed rows and method 0, uncompressed, for the rest, so the
    // row data sent afterwards has to match m_compression.
    if (m_mode->m_compression) {
        if (const int status = Send("\033*b9M"))
            return status;
        return Send("\033*b0S");
    }
    return Send("\033*b0M");
}

int Header::SendJobStart()
{
    // Stops at the first piece that fails, so page setup is never sent after an incomplete job
    // start.
    for (const char *piece : { kUniversalExit, "@PJL ENTER LANGUAGE=", "PCL3", "\033E", "\n" }) {
        if (const int status = Send(piece))
            return status;
    }
    if (const int status = SendPageSetup())
        return status;
    return SendMarginSetup();
}

int Header::SendPageSetup()
{
    return Send(m_mediaSourceEscape + m_mediaTypeEscape + m_pageSizeEscape + m_qualityEscape);
}

int Header::SendMarginSetup()
{
    // The top margin is counted in lines of 1/48 inch, less 0.04 inch: 0.1 gives 2.88 and rounds
    // to 3, while an exact half rounds down.
    const double lines = (double(m_context.ImageableTop()) - 0.04) * 48.0;
    const double whole = std::floor(lines);
    const long long top = (long long)whole + (lines - whole > 0.5 ? 1 : 0);
    // The order matters: a PCL top margin is measured in the current line spacing, so 48 lines per
    // inch must be set before it, and the usual 6 are restored after it.
    const std::string setup = BuildPageEscape(0, 'L') + BuildPageEscape(48, 'D') + BuildPageEscape(top, 'E')
        + BuildPageEscape(6, 'D') + BuildEscape("*p", 0, 'X');
    return Send(setup);
}

int Header::SendConfigureRasterData()
{
    TRAK_ASSERT(m_inkCount >= 1 && m_inkCount <= PrintMode::kPlanes, "inkCount");
    // The number announces the bytes that follow: two leading bytes and six per ink, so 26 for
    // four inks. It must change along with the layout below.
    std::string command = BuildEscape("*g", 6 * m_inkCount + 2, 'W');
    command.push_back(char(2));
    command.push_back(char(m_inkCount));
    // Three inks are cyan, magenta and yellow: the black plane is left out.
    const int first = m_inkCount == 3 ? 1 : 0;
    for (int plane = first; plane < first + m_inkCount; ++plane) {
        AppendBigEndian16(command, uint32_t(m_resolutionX[plane]));
        AppendBigEndian16(command, uint32_t(m_resolutionY[plane]));
        // The last value per plane is the number of levels, 2 bits giving 4. The limit of 15 keeps
        // 1 << bits within the 16-bit field.
        const int bits = std::clamp(m_mode->m_bitsPerPlane[plane], 0, 15);
        AppendBigEndian16(command, 1u << bits);
    }
    return Send(command);
}

int Header::SendRasterSetup()
{
    return Send(m_simpleColorEscape + BuildEscape("*t", m_mode->m_baseResolutionX, 'R')
        + BuildEscape("*r", m_context.PageWidthPixels(), 'S'));
}

void Header::SetMediaTypeEscape(int number)
{
    // Takes effect with the next SendPageSetup; a page setup already sent is not repeated.
    m_mediaTypeEscape = BuildPageEscape(number, 'M');
}

void Header::SetQualityEscape(int number)
{
    m_qualityEscape = BuildEscape("*o", QualityCodeInRange(number), 'M');
}

} // namespace trak
