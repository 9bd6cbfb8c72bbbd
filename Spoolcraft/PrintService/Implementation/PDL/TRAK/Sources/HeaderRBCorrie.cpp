/*
 * Writes the job start and raster layout for inkjet printers that take RGB rows. The constructor
 * prepares media and quality escapes from the media source, and SendJobHeader may replace them for
 * CD media before it calls SendJobStart. SendJobStart enters the printer language and sets up the
 * page; the header then adds duplex, plane layout, width, custom size and full-bleed settings. The
 * command that starts raster graphics goes last, after the settings the rows depend on.
 */
#include "HeaderRBCorrie.h"

#include "KitStatus.h"
#include "PrintContext.h"
#include "Printer.h"

#include <cmath>

namespace trak {

namespace {

constexpr int32_t kCDTraySource = 14;
constexpr int kCDMedia = 7;

void AppendClampedBigEndian16(std::string &bytes, long long value)
{
    // The value is held to 16 bits and written high byte first: 300 gives 01 2C, -5 gives 00 00
    // and 70000 gives FF FF.
    const auto v = uint32_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
    bytes.push_back(char((v >> 8) & 0xFF));
    bytes.push_back(char(v & 0xFF));
}

// ESC * o 5 W, then the five data bytes: a setting number, its kind, 0 and a 16-bit value.
std::string DriverSetting(uint8_t setting, uint8_t kind, long long value)
{
    // This length covers only the escape, not the data. Setting 0E, kind 05 and value 2550 add the
    // five bytes 0E 05 00 09 F6.
    std::string command("\033*o5W", 5);
    command.push_back(char(setting));
    command.push_back(char(kind));
    command.push_back(char(0));
    AppendClampedBigEndian16(command, value);
    return command;
}

} // namespace

HeaderRBCorrie::HeaderRBCorrie(Printer &printer, PrintContext &context)
    : Header(printer, context)
{
    const int32_t source = context.CurrentMediaSource();
    m_mediaSourceEscape = BuildPageEscape(source, 'H');
    // Source 14 would also pass the test for 8 and above, so it is checked first.
    if (source == kCDTraySource) {
        SetMediaTypeEscape(7);
        SetQualityEscape(1);
    } else if (source == 4 || source >= 8) {
        SetMediaTypeEscape(0);
    }
}

HeaderRBCorrie::~HeaderRBCorrie() = default;

int HeaderRBCorrie::SendIgnoringStatus(std::string_view bytes)
{
    // A failed send here does not stop the header; the caller goes on to its next command.
    Send(bytes);
    return StatusOk;
}

int HeaderRBCorrie::SendJobHeader()
{
    int quality = 0, media = 0, color = 2, deviceText = 0;
    m_context.CurrentModeSettings(quality, media, color, deviceText);
    // This has to happen before SendJobStart, which reads the media source from the context to
    // decide on the CD tray command.
    if (media == kCDMedia) {
        m_context.SetMediaSource(kCDTraySource);
        m_mediaSourceEscape = BuildPageEscape(kCDTraySource, 'H');
        SetMediaTypeEscape(7);
        SetQualityEscape(1);
    }

    SendJobStart();

    if (m_context.GetDuplexMode() != 0) {
        SendIgnoringStatus("\033&l2S");
        if (const int setting = m_printer.GetPrinterSetting(2)) {
            // The escape announces 16 data bytes. Fifteen are here and the low byte of the
            // setting, sent next, is the sixteenth, so nothing may be sent between the two.
            static constexpr char kSetting[] = "\033&b16WTVR \x04\x00\x06\x01\x04\x01\x04\x01\x06\x08\x01";
            SendIgnoringStatus(std::string_view(kSetting, sizeof kSetting - 1));
            const char value = char(setting & 0xFF);
            if (const int status = Send(std::string_view(&value, 1)))
                return status;
        }
    }

    static constexpr char kImageData[] = "\033*v6W\x02\x03\x03\x08\x08\x08";
    if (const int status = Send(std::string_view(kImageData, sizeof kImageData - 1)))
        return status;

    // Two components: the 1-bit black plane (method 9), then the RGB rows (method 10).
    std::string raster("\033*g20W\x06\x1F\x00\x02", 10);
    // The 20 announced bytes are the four already in the string plus eight for each component: two
    // 16-bit resolutions and four bytes of layout. Adding a field means changing the count too.
    AppendClampedBigEndian16(raster, m_resolutionX[0]);
    AppendClampedBigEndian16(raster, m_resolutionY[0]);
    raster.append("\x09\x00\x01\x01", 4);
    AppendClampedBigEndian16(raster, m_resolutionX[0]);
    AppendClampedBigEndian16(raster, m_resolutionY[0]);
    raster.append("\x0A\x01\x20\x01", 4);
    if (const int status = Send(raster))
        return status;

    // A single ink sends value 2 whatever the colour setting is; otherwise only colour setting 1
    // sends a command.
    if (m_inkCount == 1) {
        if (const int status = Send(DriverSetting(0x0B, 0x01, 2)))
            return status;
    } else if (color == 1) {
        SendIgnoringStatus(DriverSetting(0x0B, 0x01, 1));
    }

    if (const int status = Send(BuildEscape("&u", m_resolutionX[0], 'D')))
        return status;
    if (const int status = Send(BuildEscape("*r", m_context.OutputWidth(), 'S')))
        return status;

    const int paper = m_context.SelectedPaper();
    if (paper == PrintContext::kCustomPaper) {
        // The size goes out in whole dots, rounded down: 8.5 inches at 300 dpi is 2550.
        const auto width = (long long)std::floor(double(m_context.PaperWidth()) * m_context.DotsPerInchX());
        const auto height = (long long)std::floor(double(m_context.PaperHeight()) * m_context.DotsPerInchY());
        SendIgnoringStatus(DriverSetting(0x0E, 0x05, width) + DriverSetting(0x0E, 0x06, height));
    }
    if (m_context.IsFullBleed()) {
        int32_t kind = 0;
        float horizontal = 0, vertical = 0, third = 0, fourth = 0;
        if (m_printer.BorderlessSupport(paper, kind, horizontal, vertical, &third, &fourth) != 0) {
            // Unlike the paper size, this distance is rounded to the nearest dot: 0.125 inch at
            // 300 dpi is 37.5 and becomes 38.
            SendIgnoringStatus(
                DriverSetting(0x0E, 0x02, (long long)std::floor(double(fourth) * m_context.DotsPerInchY() + 0.5)));
            SendIgnoringStatus(
                DriverSetting(0x0E, 0x01, (long long)std::floor(double(third) * m_context.DotsPerInchX() + 0.5)));
        }
    }

    if (const int status = Send("\033&l-2H"))
        return status;
    return Send("\033*r1A");
}

int HeaderRBCorrie::SendJobStart()
{
    for (const char *piece : { "\033E", "\033%-12345X", "@PJL ENTER LANGUAGE=" }) {
        if (const int status = Send(piece))
            return status;
    }
    const bool gui = m_printer.UseDuplexTopOffset(m_mode) != 0;
    if (const int status = Send(gui ? "PCL3GUI" : "PCL3"))
        return status;
    if (const int status = Send("\n"))
        return status;
    if (const int status = SendPageSetup())
        return status;

    int status = StatusOk;
    // Jobs in PCL3GUI get no margin escapes. Their top offset is kept in m_initialRow instead, and
    // only when the printable area starts below the paper's edge.
    if (m_printer.UseDuplexTopOffset(m_mode) != 0) {
        if (m_context.ImageableTop() > 0)
            m_initialRow = int32_t(m_context.DuplexTopOffset());
    } else {
        status = SendMarginSetup();
    }
    // These are the same ten bytes that DriverSetting would build for setting 0D, kind 03 and
    // value 1036.
    if (m_context.CurrentMediaSource() == kCDTraySource)
        return Send(std::string_view("\033*o5W\x0D\x03\x00\x04\x0C", 10));
    return status;
}

} // namespace trak
