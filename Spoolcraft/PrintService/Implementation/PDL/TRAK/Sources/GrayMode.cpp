/*
 * Narrows a print mode to one ink by overwriting what PrintMode's constructor set.
 */
#include "GrayMode.h"

namespace trak {

GrayMode::GrayMode(const uint32_t *colorMap)
    : PrintMode(colorMap)
{
    m_inkCount = 1;
    m_compatiblePens[0] = 2;
    m_compatiblePens[1] = 0;
    m_colorMode = 0;
}

GrayMode::~GrayMode() = default;

} // namespace trak
