#include "RBWillow.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

namespace trak {

namespace {

constexpr int32_t kWillowDefaultPen = 2;

constexpr InkjetModeRow kWillowModes[] = {
    // GrayMode
    InkjetRows::kGray,
    // PrintMode
    InkjetRows::kKCMY,
    // ModeWillowDraft
    InkjetRows::kKCMYDraft,
    // ModeWillowDraftGrayK
    InkjetRows::kGrayDraft,
    // ModeWillowBestGrayK
    InkjetRows::kGrayBest600x300,
};

// The display status while the pens do not fit: 11 black pen alone, 12 colour pen alone, 14 a
// photo pen.
int WillowPenDisplay(int32_t pen)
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
    if (ProbePens(noProbe, kWillowDefaultPen))
        InstallModes(KitTables::KCMYColorMap(), kWillowModes);
}

int RBWillow::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int RBWillow::VerifyPens()
{
    return CheckPens(
        false, [](int32_t pen) { return pen == 2; }, WillowPenDisplay);
}

} // namespace trak
