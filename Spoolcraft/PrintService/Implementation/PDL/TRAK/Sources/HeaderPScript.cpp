/*
 * Writes a PostScript job's prologue, page device and page transform, then moves the origin down
 * the page as rows arrive. SendJobStart sends those three in that order and notes the first page's
 * starting row. PageEject only sets m_pageEnded; the next SetRowPosition or SendJobEnd sends the
 * showpage and clears the flag. Row moves are relative, with m_initialRow holding the last
 * position.
 */
#include "HeaderPScript.h"

#include "KitStatus.h"
#include "PScript.h"
#include "PrintContext.h"
#include "TextSearch.h"

#include <charconv>

namespace trak {

namespace {

const char kProcedures[] = "/sv {save} def\n/re {restore} def\n"
                           "/sf {setfont} def\r\n/ff {findfont} def\r\n/scf {scalefont} def\r\n"
                           "/sc {setcolor} def\r\n/mv {moveto} def\r\n"
                           "/sh {show} def\r\n/ro {rotate} def\r\n";

// The ul procedure shows a string, then strokes a line from its end back to its start at the
// font's own underline position and thickness. It puts the old line width back and leaves the
// current point at the end of the text.
const char kUnderline[] = "/ul {\r\ncurrentpoint\r\n/starty exch def\r\n/startx exch def\r\nshow\r\ncurrentpoint\r\n"
                          "/endy exch def\r\n/endx exch def\r\ncurrentfont dup\r\n/FontMatrix get\r\nexch\r\n"
                          "/FontInfo get dup\r\n/UnderlinePosition get\r\nexch\r\n/UnderlineThickness get\r\n"
                          "3 -1 roll dtransform\r\n/UT exch def\r\n/UP exch def\r\n0 UP rmoveto\r\n"
                          "startx endx sub 0 rlineto\r\ncurrentlinewidth\r\nUT setlinewidth\r\nstroke\r\n"
                          "setlinewidth\r\nendx endy moveto\r\n} def\r\n";

// The name goes only into the feature comment; the page size itself is sent in points.
const char *PageName(int paper)
{
    switch (paper) {
    case 0:
        return "Letter";
    case 1:
        return "A4";
    case 2:
        return "Legal";
    default:
        return "Default";
    }
}

constexpr int kPhotoMedia = 2;
constexpr int kPhotoTray = 6;

} // namespace

std::string FixedText(double value, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    // A number too long for the buffer comes out as "0".
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}

HeaderPScript::HeaderPScript(PScript &printer, PrintContext &context)
    : Header(printer, context)
{
    printer.SetTextResolution(int32_t(context.DotsPerInchY()));
}

std::string HeaderPScript::Down(long long rows)
{
    return "0 " + DecimalText(rows) + " tr\n";
}

int HeaderPScript::SendJobHeader()
{
    return SendJobStart();
}

int HeaderPScript::SendJobEnd()
{
    m_pageEnded = 0;
    return Send("showpage\n");
}

int HeaderPScript::SetRowPosition(int row)
{
    if (m_pageEnded) {
        m_pageEnded = 0;
        m_initialRow = 0;
        // showpage also resets the transform and the colour space, so SendPageTransform has to
        // follow it on each new page. The page device settings stay in force.
        if (const int status = Send("showpage\n\n"))
            return status;
        if (const int status = SendPageTransform())
            return status;
    }
    // After row 100, a call for row 130 sends "0 30 tr".
    Send(Down((long long)row - m_initialRow));
    m_initialRow = row;
    return StatusOk;
}

int HeaderPScript::PageEject()
{
    m_pageEnded = 1;
    return StatusOk;
}

int HeaderPScript::SendJobStart()
{
    m_pageEnded = 0;
    const uint32_t resolution = m_context.DotsPerInchY();
    if (const int status = Send("%!PS\n/in {" + DecimalText(resolution) + " mul} def\n/tr {translate} def\n"))
        return status;
    if (const int status = Send(kProcedures))
        return status;
    if (const int status = Send(kUnderline))
        return status;
    if (const int status = SendPageDevice())
        return status;
    // setpagedevice resets the transform, so this has to come after SendPageDevice.
    const int status = SendPageTransform();
    // The transform has already put the origin at the printable top, so the first move counts from
    // that row: 600 dpi and 0.125 inch give 75.
    m_initialRow = int32_t(float(resolution) * m_context.ImageableTop());
    return status;
}

const char *HeaderPScript::PhotoMediaName() const
{
    return "NQ Glossy 220";
}

int HeaderPScript::MediaPosition() const
{
    return m_context.CurrentMediaSource() == kPhotoTray ? -1 : 0;
}

int HeaderPScript::SendPageDevice()
{
    const char *media = m_mode->m_mediaType == kPhotoMedia ? PhotoMediaName() : "Plain";
    // Inches become whole points with the fraction dropped: 8.5 by 11 gives 612 by 792.
    const auto width = (long long)(m_context.PaperWidth() * 72.0f);
    const auto height = (long long)(m_context.PaperHeight() * 72.0f);
    const std::string size = std::string("%%BeginFeature: *PageSize ") + PageName(m_context.SelectedPaper())
        + "\n<< /PageSize [" + DecimalText(width) + " " + DecimalText(height) + "] /MediaType (" + media
        + ") /ImagingBBox null >> setpagedevice\n%%EndFeature\n\n";
    if (const int status = Send(size))
        return status;
    const int position = MediaPosition();
    // A null position names no tray to the printer.
    const std::string tray = position < 0
        ? std::string("<< /ManualFeed false /MediaPosition null >> setpagedevice\n")
        : "<< /ManualFeed false /MediaPosition " + DecimalText(position) + " >> setpagedevice\n";
    if (const int status = Send(tray))
        return status;
    if (m_mode->m_colorMode == 1) {
        if (const int status = Send("<</ProcessColorModel /DeviceGray>> setpagedevice\n"))
            return status;
    }
    const int duplex = m_context.GetDuplexMode();
    if (duplex == 0)
        return Send("%%BeginFeature: *Duplex false\n<< /Duplex false>> setpagedevice\n%%EndFeature\n\n");
    // Mode 1 tumbles the sheet; the other non-zero modes print both sides without tumble.
    const bool tumble = duplex == 1;
    return Send(std::string("%%BeginFeature: *Duplex ") + (tumble ? "DuplexTumble" : "DuplexNoTumble")
        + "\n<< /Duplex true /Tumble " + (tumble ? "true" : "false") + " /LeadingEdge 3>> setpagedevice\n"
        + "%%EndFeature\n\n");
}

int HeaderPScript::SendPageTransform()
{
    // One unit becomes one device dot. The scale has to come before the translation below, because
    // the "in" procedure turns inches into dots.
    if (const int status = Send("72 " + DecimalText(m_context.DotsPerInchX()) + " div 72 "
            + DecimalText(m_context.DotsPerInchY()) + " div scale\n"))
        return status;
    const double left = m_context.ImageableLeft();
    // PostScript measures up from the bottom edge, so the top margin is taken from the paper
    // height: 11 - 0.125 = 10.875 inches.
    const double top = double(m_context.PaperHeight()) - double(m_context.ImageableTop());
    // The half turn reverses both axes, so a positive y in Down moves down the page.
    if (const int status = Send(FixedText(left, 3) + " in " + FixedText(top, 3) + " in tr\n180 rotate\n"))
        return status;
    return Send("/DeviceRGB setcolorspace\n");
}

} // namespace trak
