/*
 * Writes the opening escapes of a colour laser job and its page and row escapes. SendJobHeader
 * first records on the printer object whether the job is black and white, then sends the job
 * start, the colour set-up if needed and the raster width. It ends in StartRaster, which reads the
 * same flag to pick the compression method, so the flag has to be set first.
 */
#include "HeaderCNColor.h"

#include "CNColor.h"
#include "KitStatus.h"
#include "PrintContext.h"

#include <string_view>

namespace trak {

namespace {

using namespace std::string_view_literals;

// Direct-by-pixel RGB, 8 bits per index and per primary.
constexpr std::string_view kConfigureImageData = "\033*v6W\x00\x03\x08\x08\x08\x08"sv;
constexpr std::string_view kRenderAlgorithm = "\033*t18J"sv;
constexpr std::string_view kDriverConfiguration = "\033*o3W\x06\x04\x06"sv;
// The eight primaries and secondaries with their palette indexes.
constexpr std::string_view kPalette[] = {
    "\033*v255A\033*v255B\033*v255C\033*v0I"sv,
    "\033*v255A\033*v0B\033*v0C\033*v6I"sv,
    "\033*v0A\033*v255B\033*v0C\033*v5I"sv,
    "\033*v0A\033*v0B\033*v255C\033*v3I"sv,
    "\033*v255A\033*v255B\033*v0C\033*v4I"sv,
    "\033*v255A\033*v0B\033*v255C\033*v2I"sv,
    "\033*v0A\033*v255B\033*v255C\033*v1I"sv,
    "\033*v0A\033*v0B\033*v0C\033*v7I"sv,
};

} // namespace

HeaderCNColor::HeaderCNColor(
    CNColor &printer, PrintContext &context, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber)
    : LaserHeader(printer, context, Kind::Color, jobNumber, namedJobNumber)
    , m_color(printer)
{ }

int HeaderCNColor::SendJobHeader()
{
    m_color.SetMonoJob(false);
    int quality = 0, media = 0, color = 0, deviceText = 0;
    // A failed settings read leaves the job in colour.
    if (m_context.CurrentModeSettings(quality, media, color, deviceText) == StatusOk && color == 0)
        m_color.SetMonoJob(true);
    SendJobStart();
    if (!m_color.MonoJob()) {
        // The pieces are string views because the first one holds a zero byte, where a plain C
        // string would end.
        for (std::string_view piece : { kConfigureImageData, kRenderAlgorithm, kDriverConfiguration }) {
            if (const int status = Send(piece))
                return status;
        }
        // Each index is 7 less 1 for red, 2 for green and 4 for blue: yellow has red and green, so
        // 7 - 3 = 4.
        for (std::string_view entry : kPalette) {
            if (const int status = Send(entry))
                return status;
        }
    }
    if (const int status = Send(BuildEscape("*r", m_context.OutputWidth(), 'S')))
        return status;
    return StartRaster();
}

int HeaderCNColor::SetRowPosition(int row)
{
    // Rows other than 0 send nothing and still report success.
    return row == 0 ? Send("\033*p0Y") : int(StatusOk);
}

int HeaderCNColor::PageEject()
{
    m_color.StartPage();
    return Send("\f");
}

int HeaderCNColor::StartRaster()
{
    if (const int status = Send("\033*r1A"))
        return status;
    return Send(m_color.MonoJob() ? "\033*b2M" : "\033*b3M");
}

} // namespace trak
