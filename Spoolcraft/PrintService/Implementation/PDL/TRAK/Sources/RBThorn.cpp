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
    : InkjetPrinter(services)
{
    if (ProbePens(noProbe, kDefaultPen))
        InstallModes(KitTables::CMYColorMap(), kModes);
}

std::unique_ptr<Header> RBThorn::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderThorn(*this, context));
}

int RBThorn::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int RBThorn::VerifyPens()
{
    return CheckPens(
        false, [](int32_t pen) { return pen == 1 || pen == 2 || pen == 4; },
        [](int32_t pen) { return (pen == 0 || pen == 3) ? 11 : 13; });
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
