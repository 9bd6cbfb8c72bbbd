/*
 * Ties the chosen printer, print mode, paper and row widths of a job together. A printer comes
 * from probing in the constructor or from one of the SelectDevice calls, after which a mode is
 * narrowed from the printer's list and the row widths are worked out from paper, margins and
 * resolution. The widths depend on all of these, so changing the paper or the mode computes them
 * again through SetRowWidths. The mode normally belongs to the printer, but a synthesised gray
 * mode belongs to the context, tracked by m_modeOwned.
 */
#include "PrintContext.h"

#include "CMYGrayMode.h"
#include "DeviceRegistry.h"
#include "KCMYGrayMode.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "ModeSet.h"
#include "PrintMode.h"
#include "Printer.h"
#include "PrinterProxy.h"
#include "ProxyList.h"
#include "StageFactory.h"
#include "SystemServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace trak {

namespace {

// A paper number is an index into this table, so the row order must stay. Sizes are in inches; the
// custom row has zero sizes because m_customWidth and m_customHeight stand in for them.
constexpr std::array<PrintContext::Paper, PrintContext::kPaperCount> kPapers = { {
    { 8.5f, 11.0f, 8.0f, 10.375f, 0.125f }, // na-letter
    { 8.27f, 11.69f, 8.0f, 11.065f, 0.125f }, // iso-a4
    { 8.5f, 14.0f, 8.0f, 13.375f, 0.125f }, // na-legal
    { 4.0f, 6.0f, 3.75f, 5.75f, 0.125f }, // photo-4x6-10x15
    { 4.13f, 5.83f, 3.88f, 5.205f, 0.125f }, // iso-a6
    { 4.0f, 6.0f, 3.75f, 5.375f, 0.125f }, // na-4x6-index
    { 10.126f, 14.342f, 9.626f, 13.717f, 0.125f }, // iso-b4
    { 7.17f, 10.126f, 6.67f, 9.5f, 0.125f }, // iso-b5
    { 5.83f, 7.87f, 5.33f, 7.37f, 0.125f }, // oufuku
    { 3.94f, 5.83f, 3.69f, 5.58f, 0.125f }, // hagaki
    { 4.13f, 5.83f, 3.88f, 5.705f, 0.125f }, // iso-a6-w-tab
    { 11.69f, 16.53f, 11.29f, 15.905f, 0.125f }, // iso-a3
    { 5.83f, 8.27f, 5.58f, 7.645f, 0.125f }, // iso-a5
    { 11.0f, 17.0f, 10.6f, 16.375f, 0.125f }, // b
    { 13.0f, 19.0f, 12.6f, 18.375f, 0.125f }, // superb
    { 7.25f, 10.5f, 6.75f, 9.875f, 0.125f }, // executive
    { 8.5f, 13.0f, 8.0f, 12.375f, 0.125f }, // flsa
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.125f }, // custom
    { 4.12f, 9.5f, 3.875f, 8.875f, 0.125f }, // na-number-10-envelope
    { 4.37f, 5.75f, 4.12f, 5.125f, 0.125f }, // iso-a2-envelope
    { 4.49f, 6.38f, 4.24f, 5.755f, 0.125f }, // iso-c6-envelope
    { 4.33f, 8.66f, 4.08f, 8.035f, 0.125f }, // dl-envelope
    { 4.72f, 9.25f, 4.47f, 8.625f, 0.125f }, // jis-number-3-envelope
    { 3.54f, 8.07f, 3.29f, 7.445f, 0.125f }, // jis-number-4-envelope
    { 5.0f, 7.0f, 4.75f, 6.375f, 0.125f }, // photo-5x7-13x18
    { 3.3f, 3.3f, 3.3f, 3.3f, 0.0f }, // cd-dvd-80
    { 5.0f, 5.0f, 5.0f, 5.0f, 0.0f }, // cd-dvd-120
    { 4.0f, 8.0f, 3.75f, 7.75f, 0.125f }, // panorama-4x8-10x20
    { 4.0f, 12.0f, 3.75f, 11.75f, 0.125f }, // panorama-4x12-10x30
    { 3.5f, 5.0f, 3.25f, 4.75f, 0.125f }, // photo-l-35x5
} };

constexpr PrintContext::Paper kNoPaper = { 0, 0, 0, 0, 0 };
constexpr size_t kGrayMapBytes = KitTables::kColorMapEntries * sizeof(uint32_t);

bool IsValidPaper(int paper)
{
    return paper >= 0 && paper < PrintContext::kPaperCount;
}

} // namespace

const PrintContext::Paper &PrintContext::PaperAt(int paper)
{
    // A number outside the table yields the all-zero paper, so callers get zero sizes and no bad
    // index.
    return IsValidPaper(paper) ? kPapers[size_t(paper)] : kNoPaper;
}

bool PrintContext::IsKnownMediaSource(int32_t source)
{
    return source == -1 || (source >= 1 && source <= 7) || source == 14;
}

PrintContext::PrintContext(SystemServices &services, uint32_t inputWidth, uint32_t outputWidth, int paper, int quality,
    int media, int color, int deviceText)
    : m_registry(services.Registry())
    , m_services(services)
    , m_inputWidth(inputWidth)
    , m_outputWidth(outputWidth)
    , m_inputAutomatic(inputWidth == 0)
    , m_outputAutomatic(outputWidth == 0)
    , m_paper(paper)
    , m_lastRequestedMedia(media)
{
    // Without a device ID there is nothing to probe, and the context stays without a printer until
    // one of the SelectDevice calls.
    if (!services.HasDeviceID())
        return;
    int status = m_registry.SelectFromProbe(services.Probe(), services);
    if (status == StatusUnsupportedDevice) {
        // An unknown printer: show it until the user gives up.
        services.ShowPrinterStatus(15);
        // The wait ends when Wait answers 1 or the allowance is spent; either way the unsupported
        // status is stored below.
        BoundedWait wait(services);
        while (wait.Wait(500) != 1 && !wait.Spent()) { }
    }
    if (status != StatusOk) {
        m_status = status;
        return;
    }
    std::string familyName;
    status = m_registry.InstantiatePrinter(m_printer, services, familyName);
    if (status != StatusOk) {
        m_printer.reset();
        m_status = status;
        return;
    }
    services.ConfigureChannel(m_printer->IOSettings(), nullptr);
    // The paper is settled before the mode, because selecting a mode computes the row widths from
    // it.
    ApplyPaperLimit();
    m_printer->NumberModes();
    status = SelectPrintMode(quality, media, color, deviceText);
    m_status = status == StatusOk ? m_printer->InkCheckStatus() : status;
}

PrintContext::~PrintContext()
{
    ClearPrinter();
}

void PrintContext::ReleaseOwnedMode()
{
    if (m_modeOwned && m_mode) {
        // The gray map was allocated by BuildGrayMode and is reached through the mode, so it is
        // released before the mode is deleted.
        m_services.ReleaseBlock(const_cast<uint32_t *>(m_mode->m_colorMaps[0]));
        delete m_mode;
        m_mode = nullptr;
    }
    m_modeOwned = false;
}

void PrintContext::ClearPrinter()
{
    ReleaseOwnedMode();
    // An unowned mode points into the printer's list and would dangle once the printer is reset.
    m_mode = nullptr;
    m_printer.reset();
}

void PrintContext::ApplyPaperLimit()
{
    const int largest = m_printer->LoadedPaperSize();
    // Only widths are compared. With letter loaded as the largest size, an iso-a3 job of 11.69
    // inches drops to letter at 8.5.
    if (IsValidPaper(largest) && PaperAt(largest).width < PaperAt(m_paper).width)
        m_paper = largest;
}

int PrintContext::SelectDevice(std::string_view modelName)
{
    // The old printer goes first, so a failed lookup or allocation leaves the context without one.
    ClearPrinter();
    const PrinterProxy *proxy = ProxyList::FindProxy(modelName);
    if (!proxy)
        return StatusUnsupportedDevice;
    std::unique_ptr<Printer> printer = proxy->NewPrinter(m_services);
    if (!printer)
        return StatusOutOfMemory;
    if (const int status = printer->ConstructionStatus())
        return status;
    m_printer = std::move(printer);
    const int result = FinishDeviceSelection(proxy->FamilyName());
    // The proxy was found by name without the registry choosing it, so the registry is told the
    // type here for SelectedPrinterType to report.
    m_registry.SetPrinterType(proxy->PrinterType());
    return result;
}

int PrintContext::SelectDeviceFromDeviceID(std::string_view deviceID)
{
    ClearPrinter();
    if (const int status = m_registry.SelectFromDeviceID(deviceID))
        return status;
    std::string familyName;
    if (const int status = m_registry.InstantiatePrinter(m_printer, m_services, familyName)) {
        m_printer.reset();
        return status;
    }
    return FinishDeviceSelection(familyName);
}

int PrintContext::SelectDeviceFromPDLTypes(const std::vector<std::string> &mimeTypes)
{
    ClearPrinter();
    if (const int status = m_registry.SelectFromPDLTypes(mimeTypes))
        return status;
    std::string familyName;
    if (const int status = m_registry.InstantiatePrinter(m_printer, m_services, familyName)) {
        m_printer.reset();
        return status;
    }
    return FinishDeviceSelection(familyName);
}

// Common end of the three SelectDevice calls, which must have set m_printer. A mode warning is
// returned as it stands, since SelectPrintMode has set the widths by then.
int PrintContext::FinishDeviceSelection(const std::string &familyName)
{
    m_services.ConfigureChannel(m_printer->IOSettings(), familyName.c_str());
    ApplyPaperLimit();
    int result = ChooseDefaultMode();
    if (result == StatusOk)
        result = SetRowWidths(m_inputAutomatic ? 0 : m_inputWidth, m_outputWidth);
    m_printer->NumberModes();
    return result;
}

int PrintContext::ChooseDefaultMode()
{
    // Colour 2 is tried first and colour 0 only after StatusSystemError. A black pen turns colour
    // 2 into 0 inside SelectPrintMode, which then warns; that warning is dropped below for a mode
    // of colour 0.
    int result = SelectPrintMode(0, 0, 2, 0);
    if (result == StatusSystemError)
        result = SelectPrintMode(0, 0, 0, 0);
    // A black-and-white printer has no colour mode to differ from.
    if (result == WarnModeDiffers && m_mode && m_mode->m_colorMode == 0)
        result = StatusOk;
    return result;
}

int PrintContext::SelectedPrinterType() const
{
    return m_printer ? m_registry.PrinterType() : -1;
}

const char *PrintContext::FamilyNameForType(int type)
{
    return DeviceRegistry::FamilyNameForType(type);
}

int PrintContext::CurrentPrintMode() const
{
    TRAK_ASSERT(m_mode, "CurrentMode");
    return m_mode->m_index;
}

int PrintContext::CurrentModeSettings(int &quality, int &media, int &color, int &deviceText) const
{
    if (!m_mode)
        return StatusSystemError;
    m_mode->GetSettings(&quality, &media, &color, &deviceText);
    return StatusOk;
}

uint32_t PrintContext::DotsPerInchX() const
{
    return m_mode ? uint32_t(std::max(m_mode->m_baseResolutionX, 0)) : 0;
}

uint32_t PrintContext::DotsPerInchY() const
{
    return m_mode ? uint32_t(std::max(m_mode->m_baseResolutionY, 0)) : 0;
}

PrintContext::FullBleedGrant PrintContext::FullBleed() const
{
    FullBleedGrant grant;
    if (!m_printer || !m_fullBleed)
        return grant;
    grant.granted
        = m_printer->BorderlessSupport(m_paper, grant.kind, grant.horizontal, grant.vertical) != 0 && grant.kind != 0;
    // BorderlessSupport may have filled in extents even while refusing; clearing them lets
    // PaperWidth and PaperHeight add the fields without testing granted.
    if (!grant.granted)
        grant = {};
    return grant;
}

PrintContext::Margins PrintContext::PrinterMargins() const
{
    Margins margins;
    margins.given = m_printer
        && m_printer->PrinterMargins(m_paper, margins.left, margins.right, margins.top, margins.bottom) != 0;
    return margins;
}

float PrintContext::TableWidth(int paper) const
{
    return paper == kCustomPaper ? m_customWidth : PaperAt(paper).width;
}

float PrintContext::BasePaperHeight() const
{
    return m_paper == kCustomPaper ? m_customHeight : PaperAt(m_paper).height;
}

float PrintContext::PrintableWidth() const
{
    return m_paper == kCustomPaper ? m_customWidth - 0.5f : PaperAt(m_paper).printableWidth;
}

int PrintContext::ChoosePaper(int paper, int fullBleed)
{
    if (!m_printer)
        return StatusNoPrinter;
    if (!IsValidPaper(paper))
        return StatusSystemError;
    int result = StatusOk;
    const int largest = m_printer->LoadedPaperSize();
    if (IsValidPaper(largest) && TableWidth(paper) > PaperAt(largest).width) {
        paper = largest;
        result = WarnPaperReplaced;
    }
    m_paper = paper;

    // The full-bleed answer decides the printable width, so it is settled before the row widths.
    const int previousFullBleed = m_fullBleed;
    int fullBleedResult = StatusOk;
    m_fullBleed = fullBleed ? 1 : 0;
    if (m_fullBleed) {
        int32_t kind = 0;
        float horizontal = 0;
        float vertical = 0;
        if (!m_printer->BorderlessSupport(m_paper, kind, horizontal, vertical) || kind == 0) {
            m_fullBleed = 0;
            fullBleedResult = WarnNoFullBleed;
        } else if (kind == 1 || kind == 3) {
            fullBleedResult = WarnFullBleedThreeSides;
        } else if (kind == 2) {
            fullBleedResult = WarnFullBleedKind2;
        } else if (kind == 5) {
            fullBleedResult = WarnFullBleedKind5;
        }
    }
    if (const int status = SetRowWidths(m_inputAutomatic ? 0 : m_inputWidth, m_outputWidth)) {
        m_fullBleed = previousFullBleed;
        return status;
    }
    return result != StatusOk ? result : fullBleedResult;
}

float PrintContext::PaperWidth() const
{
    if (!m_printer)
        return 0;
    return TableWidth(m_paper) + FullBleed().horizontal;
}

float PrintContext::PaperHeight() const
{
    if (!m_printer)
        return 0;
    return BasePaperHeight() + FullBleed().vertical;
}

float PrintContext::ImageableWidth() const
{
    if (!m_printer)
        return 0;
    const FullBleedGrant grant = FullBleed();
    // A granted full bleed adds the printer's extent to the paper width; failing that, the
    // printer's own margins count, and then the table.
    if (grant.granted)
        return TableWidth(m_paper) + grant.horizontal;
    const Margins margins = PrinterMargins();
    if (margins.given)
        return TableWidth(m_paper) - (margins.left + margins.right);
    return PrintableWidth();
}

float PrintContext::ImageableHeight() const
{
    if (!m_printer)
        return 0;
    const FullBleedGrant grant = FullBleed();
    // Kinds 4 to 6 cover the full height; the others leave half an inch, so a 6 inch photo of kind
    // 1 gives 5.5.
    if (grant.granted)
        return grant.kind >= 4 && grant.kind <= 6 ? BasePaperHeight() + grant.vertical : BasePaperHeight() - 0.5f;
    const Margins margins = PrinterMargins();
    float height = 0;
    if (margins.given)
        height = BasePaperHeight() - (margins.top + margins.bottom);
    else
        height = m_paper == kCustomPaper ? m_customHeight - 0.625f : PaperAt(m_paper).printableHeight;
    if (!m_mode || m_mode->m_duplexMode == 0)
        return height;
    // Two-sided pages get equal top and bottom margins, so the backs line up with the fronts.
    const float top = ImageableTop();
    const float paper = PaperHeight();
    // Letter without printer margins: the height is 10.375 and the top 0.125, leaving a bottom of
    // 0.5; the larger one is used twice, so 11 - 2 * 0.5 = 10.
    const float bottom = paper - height - top;
    return paper - 2 * std::max(top, bottom);
}

float PrintContext::ImageableTop() const
{
    if (!m_printer || FullBleed().granted)
        return 0;
    const Margins margins = PrinterMargins();
    return margins.given ? margins.top : PaperAt(m_paper).topMargin;
}

float PrintContext::ImageableLeft() const
{
    if (!m_printer || FullBleed().granted)
        return 0;
    const Margins margins = PrinterMargins();
    // Without printer margins the printable width is centred: letter gives (8.5 - 8.0) / 2 = 0.25.
    return margins.given ? margins.left : (TableWidth(m_paper) - PrintableWidth()) / 2;
}

uint32_t PrintContext::DuplexTopOffset() const
{
    if (!m_printer)
        return 0;
    const uint32_t dpiY = DotsPerInchY();
    // Integer division comes first, so 600 dots per inch give 2 * 26 = 52 and anything below 300
    // gives 0.
    if (GetDuplexMode() == 0)
        return (dpiY / 300) * 26;
    // Half the unprinted height in dots. Two-sided letter at 300 with table margins: (11 - 10) *
    // 0.5 * 300 = 150.
    const double offset = std::floor(dpiY * double(PaperHeight() - ImageableHeight()) * 0.5);
    return offset > 0 ? uint32_t(offset) : 0;
}

int PrintContext::SetRowWidths(uint32_t inputWidth, uint32_t outputWidth)
{
    if (!m_mode)
        return StatusOk;
    const uint32_t dpiX = DotsPerInchX();
    const uint32_t dpiY = DotsPerInchY();
    // When the horizontal resolution is a multiple of the vertical, rows are laid out at the lower
    // one: 1200 by 600 gives ratio 2 and 600. A ratio that rounds to 0 counts as 1.
    uint32_t ratio = dpiY ? dpiX / dpiY : 0;
    if (ratio == 0)
        ratio = 1;
    const uint32_t resolution = dpiX / ratio;
    const float pixels = std::floor(float(resolution) * ImageableWidth() + 0.5f);
    m_pageWidthPixels = pixels > 0 ? uint32_t(pixels) : 0;

    uint32_t output = 0;
    if (inputWidth != 0) {
        // A fixed input must fit the output and the output must fit the page. The failing returns
        // come before the widths are stored, so the earlier pair stays.
        output = m_outputAutomatic ? m_pageWidthPixels : outputWidth;
        if (output > m_pageWidthPixels)
            return StatusOutputTooWide;
        if (output < inputWidth)
            return StatusInputTooWide;
    } else if (m_outputAutomatic) {
        // Callers pass 0 for an automatic input, even though m_inputWidth holds the last computed
        // width, so that both follow the new page width.
        inputWidth = output = m_pageWidthPixels;
    } else {
        return StatusNoInputWidth;
    }
    m_inputWidth = inputWidth;
    m_outputWidth = output;

    // An output a few pixels wider than a whole multiple of the input is snapped to the multiple,
    // so the scaler repeats every pixel equally.
    if (inputWidth > 0) {
        // With an input of 1195 and an output of 2400 at 300, the multiple is 2, the remainder 10
        // is below the limit of 12, and the output becomes 2390. The added 0.02 rounds an output
        // just short of a multiple up to it; its remainder is then negative and the output stays.
        const auto multiple = uint32_t(std::floor(float(output) / float(inputWidth) + 0.02f));
        const int64_t remainder = int64_t(output) - int64_t(multiple) * inputWidth;
        if (remainder >= 1 && remainder < int64_t(resolution * 12 / 300))
            m_outputWidth = std::min(multiple * inputWidth, m_pageWidthPixels);
    }
    return StatusOk;
}

int PrintContext::SetMediaSource(int32_t source)
{
    if (!IsKnownMediaSource(source))
        return WarnBadMediaSource;
    // Source 5 needs the photo tray engaged; otherwise the automatic source is stored and the call
    // still answers StatusOk.
    if (m_printer && source == 5 && m_printer->PhotoTrayEngaged(1) == 0)
        source = kAutomaticSource;
    m_mediaSource = source;
    return StatusOk;
}

int PrintContext::SetDuplexMode(int mode)
{
    if (!m_printer || !m_mode || !m_mode->m_duplexCapable || mode < 0 || mode > 2)
        return 0;
    // Kept in the mode itself, so selecting another mode brings that mode's own setting.
    m_mode->m_duplexMode = mode;
    // Device text is not printed on two-sided pages.
    if (mode != 0)
        m_mode->m_fontCapable = 0;
    return 1;
}

int PrintContext::GetDuplexMode() const
{
    return m_printer && m_mode ? m_mode->m_duplexMode : 0;
}

int PrintContext::IsDuplexCapable() const
{
    return m_printer && m_mode ? m_mode->m_duplexCapable : 0;
}

int PrintContext::PrinterPageOrder() const
{
    return m_printer ? m_printer->PageOrder() : -1;
}

int PrintContext::LongEdgeAutorotation() const
{
    return m_printer ? m_printer->LongEdgeAutorotation() : 0;
}

int PrintContext::PensCompatible(int force) const
{
    if (!m_services.HasDeviceID())
        return 1;
    if (!m_printer || !m_mode)
        return 0;
    int32_t pen = Printer::kUnknownPen;
    if (m_printer->ReadInstalledPens(pen, force) != StatusOk)
        return 0;
    return m_mode->PenCompatible(pen);
}

// Narrows the set to the asked quality, then to quality 0, then to Head. The quality argument is
// updated to what was used, so the caller can see a difference; on failure the set is left as it
// was.
int PrintContext::NarrowByQuality(std::unique_ptr<ModeSet> &set, int &quality)
{
    std::unique_ptr<ModeSet> narrowed = set->QualitySubset(quality);
    if (!narrowed)
        return StatusOutOfMemory;
    if (narrowed->Size() == 0) {
        quality = 0;
        narrowed = set->QualitySubset(0);
        if (!narrowed)
            return StatusOutOfMemory;
        if (narrowed->Size() == 0) {
            if (set->Size() == 0)
                return StatusSystemError;
            narrowed = set->Head();
            if (!narrowed)
                return StatusOutOfMemory;
            quality = narrowed->First()->m_quality;
        }
    }
    set = std::move(narrowed);
    return StatusOk;
}

// Builds a gray mode from the printer's gray colour map. The map block passes to the mode on
// success, and the caller then has to release both; a failure after the allocation releases it
// here and leaves mode null.
int PrintContext::BuildGrayMode(int32_t pen, PrintMode *&mode)
{
    mode = nullptr;
    void *buffer = m_services.AllocateBlock(kGrayMapBytes);
    if (!buffer)
        return StatusOutOfMemory;
    const uint32_t *grayColorMap = m_printer->GrayColorMap();
    if (!grayColorMap) {
        m_services.ReleaseBlock(buffer);
        return StatusSystemError;
    }
    auto *grayMap = static_cast<uint32_t *>(buffer);
    // Pen 1 passes 3 and gets a CMYGrayMode below, other pens pass 4 and get a KCMYGrayMode; the
    // two choices must agree.
    if (const int status
        = StageFactory::MakeGrayMap(m_services, grayColorMap, pen == 1 ? 3 : 4, m_outputWidth, grayMap)) {
        m_services.ReleaseBlock(buffer);
        return status;
    }
    PrintMode *gray = nullptr;
    if (pen == 1) {
        gray = new (std::nothrow) CMYGrayMode(grayMap);
        if (gray)
            gray->m_fontCapable = 0;
    } else {
        gray = new (std::nothrow) KCMYGrayMode(grayMap);
    }
    if (!gray) {
        m_services.ReleaseBlock(buffer);
        return StatusOutOfMemory;
    }
    // Numbered one past the printer's own list: with five modes, 0 to 4, this one is 5.
    gray->m_index = m_printer->PrintModeCount();
    if (const PrintMode *second = m_printer->PrintModeAt(1)) {
        if (second->m_baseResolutionX != 300) {
            gray->m_qualityCode = -1;
            gray->m_quality = 1;
        }
        gray->m_compression = second->m_compression;
    }
    gray->m_duplexCapable = m_printer->DuplexCapable();
    mode = gray;
    return StatusOk;
}

// Picks one mode by narrowing the printer's list in turn by pen, colour, device text, quality and
// media; the order decides which wish gives way. Wishes that cannot be met end in WarnModeDiffers
// with the mode still selected, while an empty choice ends in StatusSystemError.
int PrintContext::SelectPrintMode(int quality, int media, int color, int deviceText)
{
    if (!m_printer)
        return StatusNoPrinter;
    m_lastRequestedMedia = media;
    // An owned gray mode is freed up front, so a failure before the new choice leaves no mode; a
    // mode of the printer's stays selected until a new one is chosen.
    if (m_modeOwned)
        ReleaseOwnedMode();

    ModeSet all;
    for (int index = 0; index < m_printer->PrintModeCount(); ++index) {
        if (PrintMode *mode = m_printer->PrintModeAt(index))
            all.Append(mode);
    }
    int32_t pen = m_printer->PenType();
    if (pen == Printer::kUnknownPen) {
        pen = m_printer->DefaultPenSet();
        // The default is recorded in the printer, so later calls see the same pen.
        m_printer->SetPens(pen);
    }
    std::unique_ptr<ModeSet> penSet = all.PenCompatibleSubset(pen);
    if (!penSet)
        return StatusOutOfMemory;

    // Black pen only prints black and white; a colour pen alone makes black and white as gray.
    int colorKey = (pen == 0 || pen == 3) ? 0 : (pen == 1 && color == 0) ? 1 : color;
    std::unique_ptr<ModeSet> current = penSet->ColorCompatibleSubset(colorKey);
    if (!current)
        return StatusOutOfMemory;

    // The synthesised gray mode belongs to this selection until it is chosen.
    PrintMode *built = nullptr;
    // Every exit after the build has to run this. It keeps the mode only when it has become the
    // selected, owned one.
    auto discardBuilt = [&] {
        if (built && !(m_modeOwned && m_mode == built)) {
            m_services.ReleaseBlock(const_cast<uint32_t *>(built->m_colorMaps[0]));
            delete built;
        }
        built = nullptr;
    };
    if (current->Size() == 0) {
        if (colorKey != 1)
            return StatusSystemError;
        if (m_printer->GrayColorMap()) {
            if (const int status = BuildGrayMode(pen, built))
                return status;
            penSet->Append(built);
        } else {
            // Without a gray map, a pen other than 0 falls to colour 2, which differs from the
            // request and ends in the warning below.
            colorKey = pen == 0 ? 0 : 2;
        }
        current = penSet->ColorCompatibleSubset(colorKey);
        if (!current || current->Size() == 0) {
            discardBuilt();
            return current ? StatusSystemError : StatusOutOfMemory;
        }
    }

    bool fontFound = false;
    if (deviceText) {
        std::unique_ptr<ModeSet> fontSet = current->FontCapableSubset();
        if (!fontSet) {
            discardBuilt();
            return StatusOutOfMemory;
        }
        if (fontSet->Size() > 0) {
            current = std::move(fontSet);
            fontFound = true;
        }
    }

    // Taken before quality narrows the set, so that media can still be looked up among all
    // qualities.
    std::unique_ptr<ModeSet> backup(new (std::nothrow) ModeSet(current.get()));
    if (!backup) {
        discardBuilt();
        return StatusOutOfMemory;
    }
    int finalQuality = quality;
    int finalMedia = media;
    if (const int status = NarrowByQuality(current, finalQuality)) {
        discardBuilt();
        return status;
    }
    std::unique_ptr<ModeSet> mediaSet = current->MediaSubset(media);
    if (!mediaSet) {
        discardBuilt();
        return StatusOutOfMemory;
    }
    if (mediaSet->Size() > 0) {
        current = std::move(mediaSet);
    } else {
        // Media outranks quality: a media type found only at quality 0 is chosen even when quality
        // 1 was asked, and finalQuality records the change.
        std::unique_ptr<ModeSet> fromBackup = backup->MediaSubset(media);
        if (!fromBackup) {
            discardBuilt();
            return StatusOutOfMemory;
        }
        if (fromBackup->Size() > 0) {
            finalQuality = fromBackup->First()->m_quality;
            current = std::move(fromBackup);
            if (current->Size() >= 2) {
                if (const int status = NarrowByQuality(current, finalQuality)) {
                    discardBuilt();
                    return status;
                }
            }
        } else {
            // No mode has the media, so the quality choice stands and its own media is compared at
            // the end.
            finalMedia = current->First()->m_mediaType;
        }
    }

    // Families list modes that narrow to one; should two remain, the first in the family's order
    // is taken.
    PrintMode *chosen = current->First();
    if (!chosen) {
        discardBuilt();
        return StatusSystemError;
    }
    m_mode = chosen;
    // Ownership is set before discardBuilt runs, or the mode just chosen would be deleted.
    m_modeOwned = chosen == built;
    discardBuilt();

    if (const int status = SetRowWidths(m_inputAutomatic ? 0 : m_inputWidth, m_outputWidth))
        return status;
    if (colorKey != color)
        return WarnModeDiffers;
    // A media code of -1 accepts any media and quality without a warning; only missing device text
    // can still raise one.
    if ((finalMedia == media && finalQuality == quality) || chosen->m_mediaCode == -1)
        return deviceText && !fontFound ? WarnModeDiffers : StatusOk;
    return WarnModeDiffers;
}

} // namespace trak
