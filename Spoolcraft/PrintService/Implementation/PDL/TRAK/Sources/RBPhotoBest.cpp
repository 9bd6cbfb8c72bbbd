/*
 * Adjusts an RBGenericVIP once its mode list is complete: one photo mode is swapped in place, full
 * bleed is refused and the margins are the same for all papers.
 */
#include "RBPhotoBest.h"

namespace trak {

RBPhotoBestPhotoNormalMode::RBPhotoBestPhotoNormalMode()
{
    m_qualityCode = 1;
    m_quality = 0;
}

RBPhotoBest::RBPhotoBest(SystemServices &services, int noProbe)
    : RBGenericVIP(services, noProbe)
{
    // A negative position means there is no such mode to replace.
    if (const int position = m_modePositions[SlotPhotoNormal]; position >= 0)
        ReplaceMode(position, std::make_unique<RBPhotoBestPhotoNormalMode>());
}

RBPhotoBest::~RBPhotoBest() = default;

int RBPhotoBest::BorderlessSupport(int, int32_t &kind, float &, float &, float *, float *)
{
    kind = 0;
    return 0;
}

int RBPhotoBest::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    left = right = top = 0.125f;
    bottom = 0.6f;
    return 1;
}

} // namespace trak
