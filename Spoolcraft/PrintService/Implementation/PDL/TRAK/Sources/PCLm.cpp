/*
 * Drives a PCLm printer through genPCLm: what the generator returns is sent on with SendOutput.
 * MakeHeader starts the job and must come first, as it stores the context that the rows need.
 * SendRasterRow opens a page on its first row and collects rows in m_strip until a strip is full;
 * EndPage fills up the missing strips, and EndJob closes the document. m_rowsHeld is -1 between
 * pages, and m_stripsSent against m_expectedStrips tells how much of the announced page is out.
 * EvaluateStatus reads the printer's text replies and maps them to display states.
 */
#include "PCLm.h"

#include "HeaderPCLm.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "TextSearch.h"
#include "SystemServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace trak {

namespace {

constexpr int kModeResolution = 600;
constexpr float kMarginInches = 0.167f;
// The page end only asks whether the job was cancelled: with waits that take their time, a
// longer one would hold every page up for nothing.
constexpr uint32_t kPageEndWait = 0;
constexpr size_t kStatusBytes = 256;

struct ModeSettings
{
    int32_t quality;
    int32_t media;
    int32_t color;
};

// Quality 0 normal, 1 draft, 2 best; media 0 plain, 2 photo; colour 0 black, 1 gray, 2 colour.
constexpr std::array<ModeSettings, 7> kColorModes = { {
    { 0, 0, 2 }, // PCLmNormalMode
    { 1, 0, 2 }, // PCLmDraftMode
    { 2, 0, 2 }, // PCLmBestMode
    { 0, 0, 1 }, // PCLmCMYGrayMode
    { 0, 0, 0 }, // PCLmKGrayMode
    { 0, 2, 0 }, // PCLmGrayPhotoMode
    { 0, 2, 2 }, // PCLmColorPhotoMode
} };

// Colour 2 does not occur here, so OpenPage announces grayscale for each of these modes.
constexpr std::array<ModeSettings, 8> kMonoModes = { {
    { 1, 0, 1 }, // PCLmCMYGrayDraftMode
    { 0, 0, 1 }, // PCLmCMYGrayMode
    { 2, 0, 1 }, // PCLmCMYGrayBestMode
    { 1, 0, 0 }, // PCLmKGrayDraftMode
    { 0, 0, 0 }, // PCLmKGrayMode
    { 2, 0, 0 }, // PCLmKGrayBestMode
    { 0, 2, 0 }, // PCLmKGrayPhotoMode
    { 0, 2, 1 }, // PCLmCMYGrayPhotoMode
} };

std::unique_ptr<PrintMode> MakeMode(const ModeSettings &settings)
{
    auto mode = std::make_unique<PrintMode>();
    for (int plane = 0; plane < PrintMode::kPlanes; ++plane) {
        mode->m_resolutionX[plane] = kModeResolution;
        mode->m_resolutionY[plane] = kModeResolution;
    }
    mode->m_baseResolutionX = kModeResolution;
    mode->m_baseResolutionY = kModeResolution;
    mode->m_duplexCapable = 1;
    mode->m_colorMatching = 0;
    mode->m_compression = 0;
    mode->m_quality = settings.quality;
    mode->m_mediaType = settings.media;
    mode->m_colorMode = settings.color;
    mode->m_mediaCode = 0;
    // Only draft (quality 1) sets m_qualityCode; the others keep PrintMode's default.
    if (settings.quality == 1)
        mode->m_qualityCode = -1;
    return mode;
}

// Indexed by paper number, so the order must follow the kit's paper table. The array size is fixed
// by kPaperCount: a surplus name does not compile, a missing one leaves a null pointer at the end.
constexpr std::array<const char *, PrintContext::kPaperCount> kMediaNames = {
    "LETTER",
    "A4",
    "LEGAL",
    "PHOTO_4X6",
    "A6",
    "INDEX_4X6",
    "B4",
    "B5",
    "OUFUKU",
    "HAGAKI",
    "A6_TAB",
    "A3",
    "A5",
    "LEDGER",
    "SUPER_B",
    "EXECUTIVE",
    "FOLIO",
    "CUSTOM",
    "ENVELOPE_10",
    "ENVELOPE_A2",
    "ENVELOPE_C6",
    "ENVELOPE_DL",
    "ENVELOPE_JIS_3",
    "ENVELOPE_JIS_4",
    "PHOTO_5X7",
    "CD_80",
    "CD_120",
    "PANORAMA_4X8",
    "PANORAMA_4X12",
    "PHOTO_L",
};

} // namespace

const char *PCLm::MediaName(int paper)
{
    return paper >= 0 && paper < int(kMediaNames.size()) ? kMediaNames[size_t(paper)] : "LETTER";
}

PCLm::PCLm(SystemServices &services)
    : Printer(services)
{
    m_penType = 2;
    ReplaceModes(false);
}

PCLm::~PCLm() = default;

// Old modes are dropped first, so a subclass can call this after the base constructor has filled
// the list.
void PCLm::ReplaceModes(bool mono)
{
    for (auto &mode : m_modes)
        mode.reset();
    m_modeCount = 0;
    auto install = [&](const auto &table) {
        for (const ModeSettings &settings : table) {
            auto mode = MakeMode(settings);
            if (!mode) {
                m_status = StatusOutOfMemory;
                return;
            }
            m_modes[m_modeCount++] = std::move(mode);
        }
    };
    if (mono)
        install(kMonoModes);
    else
        install(kColorModes);
}

int PCLm::Flush(uint32_t)
{
    return StatusOk;
}

int PCLm::SendOutput(const uint8_t *bytes, int count)
{
    m_lastOutput = bytes;
    m_lastCount = count;
    if (!bytes || count <= 0)
        return StatusOk;
    return Send(bytes, uint32_t(count));
}

std::unique_ptr<Header> PCLm::MakeHeader(PrintContext &context)
{
    const uint8_t *out = nullptr;
    int count = 0;
    if (m_generator.StartJob(&out, &count, false) == 0)
        SendOutput(out, count);
    // Kept as a bare pointer, so the context must live as long as rows arrive.
    m_context = &context;
    m_rowsPerStrip = kRowsPerStrip;
    m_abandoned = false;
    return std::make_unique<HeaderPCLm>(*this, context);
}

// Describes the page to the generator, sends the page start and prepares an empty strip.
// m_rowsHeld becomes 0 only at the end, so after a failure it is still -1 and the next row tries
// again.
int PCLm::OpenPage()
{
    PrintContext &context = *m_context;
    const PrintMode *mode = context.CurrentMode();
    if (!mode)
        return StatusSystemError;
    PageDescription page;
    page.mediaName = MediaName(context.SelectedPaper());
    page.mediaHeight = context.PaperHeight() * 72.0f;
    page.mediaWidth = context.PaperWidth() * 72.0f;
    page.sourceHeight = context.ImageableHeight() * 72.0f;
    page.sourceWidth = context.ImageableWidth() * 72.0f;
    page.leftMarginPts = context.ImageableLeft() * 72.0f;
    page.topMarginPts = context.ImageableTop() * 72.0f;
    page.stripHeight = m_rowsPerStrip;
    page.compTypeRequested = PCLmCompressFlate;
    page.sourceColorSpace = PCLmDeviceRGB;
    if (mode->m_colorMode == 2)
        page.destColorSpace = PCLmDeviceRGB;
    else if (mode->m_colorMode == 0 || mode->m_colorMode == 1)
        page.destColorSpace = PCLmGrayscale;
    else
        return StatusSystemError;
    const uint32_t dpi = context.DotsPerInchX();
    page.destinationResolution = dpi == 1200 ? PCLm1200 : dpi == 300 ? PCLm300 : PCLm600;
    const int duplex = context.GetDuplexMode();
    // 2 means the long edge; each other value but 0 means the short edge.
    page.duplex = duplex == 0 ? PCLmSimplex : duplex == 2 ? PCLmDuplexLongEdge : PCLmDuplexShortEdge;
    page.flipBackSide = duplex == 0 ? 0 : 1;

    TicketValues ticket;
    // Normal (0) goes out as 4, best (2) as 5 and draft as 3.
    ticket.printQuality = mode->m_quality == 0 ? 4 : mode->m_quality == 2 ? 5 : 3;
    ticket.orientationRequested = 3;
    ticket.copies = 1;

    const uint8_t *out = nullptr;
    int count = 0;
    if (m_generator.StartPage(page, ticket, &out, &count) != 0)
        return StatusSystemError;
    if (const int status = SendOutput(out, count))
        return status;
    // The generator's own count and width: the strips must match what its page object announced.
    m_expectedStrips = m_generator.AnnouncedStrips();
    m_rowWidth = uint32_t(m_generator.SourceWidthPixels());
    // White throughout, so short or absent rows print white. 16 rows of 4800 pixels take 230400
    // bytes.
    m_strip.assign(size_t(m_rowsPerStrip) * m_rowWidth * 3, 0xFF);
    m_rowsHeld = 0;
    m_stripsSent = 0;
    return StatusOk;
}

int PCLm::SendStrip(int rows)
{
    // Counted before anything can fail, so the filling loop in EndPage ends even when each send
    // fails.
    ++m_stripsSent;
    const uint8_t *out = nullptr;
    int count = 0;
    const int status = m_generator.Encapsulate(m_strip.data(), rows, &out, &count);
    std::fill(m_strip.begin(), m_strip.end(), 0xFF);
    m_rowsHeld = 0;
    if (status != 0)
        return StatusSystemError;
    return SendOutput(out, count);
}

int PCLm::SendRasterRow(const RowPlanes &row, bool)
{
    ++m_rowsReceived;
    if (!m_context)
        return StatusSystemError;
    if (m_rowsHeld < 0)
        if (const int status = OpenPage())
            return status;
    // Rows past the announced page (the job's closing white row) have no strip to go to.
    if (m_stripsSent >= m_expectedStrips)
        return StatusOk;
    const size_t rowBytes = size_t(m_rowWidth) * 3;
    const uint8_t *bytes = row.row[RowPlanes::kColor];
    // Longer rows are cut to the page width; shorter ones or null data leave white behind.
    const size_t length = std::min<size_t>(row.size[RowPlanes::kColor], rowBytes);
    if (bytes && length)
        std::memcpy(&m_strip[size_t(m_rowsHeld) * rowBytes], bytes, length);
    ++m_rowsHeld;
    // The generator sets the height of each strip, so a strip can close before 16 rows.
    const int stripRows = m_generator.RowsOfStrip(m_stripsSent);
    if (m_rowsHeld >= stripRows)
        return SendStrip(stripRows);
    return StatusOk;
}

int PCLm::EndPage()
{
    // An empty strip buffer means no page was opened, so there is nothing to fill up. Clearing it
    // below makes a second call skip this part too.
    if (!m_strip.empty()) {
        if (m_services.WaitMilliseconds(kPageEndWait) == 1) {
            // The page object already names every strip; a file without them is not a document,
            // so a cancelled job is never ended (no trailer follows).
            if (m_stripsSent < m_expectedStrips)
                m_abandoned = true;
        } else {
            // A short or missing strip is filled with white to the height the page announced.
            while (m_stripsSent < m_expectedStrips)
                SendStrip(m_generator.RowsOfStrip(m_stripsSent));
        }
        m_strip.clear();
        m_strip.shrink_to_fit();
    }
    m_rowsHeld = -1;
    const uint8_t *out = nullptr;
    int count = 0;
    int result = StatusOk;
    if (m_generator.State() == genPCLm::JobRunning) {
        if (m_generator.FinishPage(&out, &count) != 0)
            result = StatusSystemError;
        else
            result = SendOutput(out, count);
    }
    m_stripsSent = 0;
    return result;
}

int PCLm::EndJob()
{
    const uint8_t *out = nullptr;
    int count = 0;
    // When the job was abandoned the generator is not asked for the trailer and out stays null.
    if (!m_abandoned && m_generator.EndJob(&out, &count) == 0)
        SendOutput(out, count);
    m_generator.ReleaseBuffer(out);
    return StatusOk;
}

// Reads the printer's reply and looks for keywords in a fixed order: JOB, END, CANCEL, CODE. The
// raw status byte is returned when m_ioDeviceID is not set, or there is no reply, no CODE or no
// number after it.
int PCLm::EvaluateStatus(uint8_t statusByte)
{
    if (!m_ioDeviceID)
        return statusByte;
    // Zeroed, so a read that leaves it untouched yields no keyword.
    uint8_t buffer[kStatusBytes] = {};
    uint32_t count = kStatusBytes;
    const int read = m_services.ReadFromPrinter(buffer, count);
    if (read == 0 && count == 0)
        return statusByte;
    const std::string_view text(reinterpret_cast<const char *>(buffer), std::min<size_t>(count, kStatusBytes));
    if (text.find("JOB") != std::string_view::npos) {
        // The job name is compared with this object's address as a number. A reply without a name
        // or about another job counts as printing; one about this job goes on to the checks below.
        const size_t name = text.find("NAME");
        if (name == std::string_view::npos)
            return DisplayPrinting;
        const auto id = NumberFrom(text, name + 5);
        if (!id || *id != uint64_t(reinterpret_cast<uintptr_t>(this)))
            return DisplayPrinting;
    }
    if (text.find("END") != std::string_view::npos)
        return 1;
    if (text.find("CANCEL") != std::string_view::npos)
        return DisplayCancelled;
    const size_t code = text.find("CODE");
    if (code == std::string_view::npos)
        return statusByte;
    const auto value = NumberFrom(text, code + 4);
    if (!value)
        return statusByte;
    const uint64_t c = *value;
    // 10001 is printing, 41950 held, 42123 a status byte condition; a code in none of the ranges,
    // such as 40000, is an error.
    if (c < 32000)
        return DisplayPrinting;
    if (c == 40010 || c == 40020)
        return 13;
    if (c == 40021)
        return DisplayCoverOpen;
    if (c >= 41900 && c <= 41999)
        return DisplayHeld;
    if ((c >= 42000 && c <= 42999) || c == 40022)
        return DisplayStatusByteCondition;
    return DisplayError;
}

int PCLm::ReadInstalledPens(int32_t &penType, int)
{
    penType = 2;
    return StatusOk;
}

int PCLm::VerifyPens()
{
    m_penType = 2;
    return StatusOk;
}

int PCLm::CheckPrintMode(const PrintMode *)
{
    return 0;
}

int PCLm::BorderlessSupport(int, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth)
{
    // The same answer for each paper; third and fourth are optional and may be null.
    kind = 4;
    horizontal = 0;
    vertical = 0;
    if (third)
        *third = 0;
    if (fourth)
        *fourth = 0;
    return 1;
}

int PCLm::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    // At 600 dpi this is about 100 dots on each side.
    left = right = top = bottom = kMarginInches;
    return 1;
}

} // namespace trak
