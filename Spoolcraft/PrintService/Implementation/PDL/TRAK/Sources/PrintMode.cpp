/*
 * Sets up a print mode with working defaults, 300 dpi and one bit on each plane, and answers
 * whether it suits a medium or a pen.
 */
#include "PrintMode.h"

#include "KitTables.h"

namespace trak {

PrintMode::PrintMode(const uint32_t *colorMap, const uint32_t *secondColorMap)
    : m_colorMaps { colorMap, secondColorMap, nullptr }
    , m_matrix1(KitTables::DefaultLevelTable())
    , m_matrix2(KitTables::DefaultLevelTable())
{
    for (int plane = 0; plane < kPlanes; ++plane) {
        m_resolutionX[plane] = 300;
        m_resolutionY[plane] = 300;
        m_bitsPerPlane[plane] = 1;
    }
    // PenCompatible scans every slot, so each needs a value; pen 2 is the only one accepted
    // besides the filler until more are written.
    m_compatiblePens[0] = 2;
    for (int slot = 1; slot < kPenSlots; ++slot)
        m_compatiblePens[slot] = kUnusedPen;
}

PrintMode::~PrintMode() = default;

// Exact match: automatic media (5) fits only a mode whose own type is 5.
int PrintMode::MediaCompatible(int32_t mediaType) const
{
    return m_mediaType == mediaType ? 1 : 0;
}

int PrintMode::PenCompatible(int32_t penType) const
{
    for (int32_t pen : m_compatiblePens) {
        if (pen == penType)
            return 1;
    }
    return 0;
}

void PrintMode::GetSettings(int32_t *quality, int32_t *mediaType, int32_t *colorMode, int32_t *fontCapable) const
{
    if (quality)
        *quality = m_quality;
    if (mediaType)
        *mediaType = m_mediaType;
    if (colorMode)
        *colorMode = m_colorMode;
    if (fontCapable)
        *fontCapable = m_fontCapable;
}

} // namespace trak
