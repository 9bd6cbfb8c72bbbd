#include "RBWillow.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

namespace trak {

namespace {

constexpr int32_t kDefaultPen = 2;

constexpr InkjetModeRow kModes[] = {
    // GrayMode
    { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0 },
    // PrintMode
    { .map = KitTables::KCMYColorMap },
    // ModeWillowDraft
    { .map = KitTables::KCMYColorMap, .quality = 1, .qualityCode = -1 },
    // ModeWillowDraftGrayK
    { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0, .quality = 1, .qualityCode = -1 },
    // ModeWillowBestGrayK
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

// The display status while the pens do not fit: 11 black pen alone, 12 colour pen alone, 14 a
// photo pen.
int PenDisplay(int32_t pen)
{
    switch (pen) {
    case 0:
        return 11;
    case 1:
        return 12;
    case 3:
    case 4:
        return 14;
    default:
        return 13;
    }
}

} // namespace

RBWillow::RBWillow(SystemServices &services, bool noProbe)
    : RBAlder(services)
{
    if (ProbePens(noProbe, kDefaultPen))
        InstallModes(KitTables::KCMYColorMap(), kModes);
}

int RBWillow::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int RBWillow::VerifyPens()
{
    return CheckPens(
        false, [](int32_t pen) { return pen == 2; }, PenDisplay);
}

} // namespace trak
