#include "RBThorn.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kDefaultPen = 1;
constexpr int32_t kUnused = PrintMode::kUnusedPen;

constexpr InkjetModeRow kModes[] = {
    // GrayModeThorn
    { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0, .pens = { 2, 0, 4 } },
    // ModeThornColor
    { .map = KitTables::CMYColorMap, .inks = 3, .pens = { 1, kUnused, kUnused } },
    // PrintMode
    { .map = KitTables::KCMYColorMap },
    // ModeThornPhoto
    { .map = KitTables::PhotoColorMap,
        .secondMap = KitTables::PhotoLightColorMap,
        .inks = 6,
        .quality = 2,
        .mediaType = 1,
        .mediaCode = 2,
        .resolutionX = 600,
        .resolutionY = 300,
        .resolutionPlanes = 6,
        .baseX = 600,
        .baseY = 300,
        .pens = { 4, kUnused, kUnused } },
    // ModeThornDraftGrayK
    { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0, .quality = 1, .qualityCode = -1 },
    // ModeThornDraftColorKCMY
    { .map = KitTables::KCMYColorMap, .quality = 1, .qualityCode = -1 },
    // ModeThornDraftColorCMY
    { .map = KitTables::CMYColorMap, .inks = 3, .quality = 1, .qualityCode = -1, .pens = { 1, kUnused, kUnused } },
    // ModeThornBestGrayK
    { .map = KitTables::GrayMap,
        .grayKind = true,
        .inks = 1,
        .colorMode = 0,
        .quality = 2,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 300,
        .resolutionPlanes = PrintMode::kPlanes,
        .baseX = 600,
        .baseY = 300 },
};

} // namespace

RBThorn::RBThorn(SystemServices &services, bool noProbe)
    : Printer(services)
{
    if (noProbe || !m_ioDeviceID) {
        m_penType = kDefaultPen;
    } else if ((m_status = VerifyPens()) != StatusOk) {
        return;
    }
    m_grayColorMap = KitTables::CMYColorMap();
    if (!InkjetModes::Install(kModes, m_modes, kMaxModes)) {
        m_status = StatusOutOfMemory;
        return;
    }
    m_modeCount = int32_t(std::size(kModes));
}

std::unique_ptr<Header> RBThorn::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderThorn(*this, context));
}

int RBThorn::ReadInstalledPens(int32_t &penType, int query)
{
    std::optional<std::string> field;
    if (const int status = LocatePenField(field, query != 0))
        return status;
    return InkjetPens::ParseLetterPair(field, penType);
}

int RBThorn::VerifyPens()
{
    if (!m_ioDeviceID)
        return StatusOk;
    if (const int status = ReadInstalledPens(m_penType, 1))
        return status;
    bool waited = false;
    return InkjetPens::WaitForPens(
        *this, m_penType, [](int32_t pen) { return pen == 1 || pen == 2 || pen == 4; },
        [](int32_t pen) { return (pen == 0 || pen == 3) ? 11 : 13; }, waited);
}

int RBThorn::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return InkjetPens::SideTableMargins(paper, left, right, top, bottom);
}

int HeaderThorn::SendJobHeader()
{
    return SendPlainJobHeader(m_inkCount != 3);
}

} // namespace trak
