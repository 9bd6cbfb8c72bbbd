/*
 * Overrides the gray mode's ink count, compatible pens and colour mode after the base constructor
 * has run.
 */
#include "CMYGrayMode.h"

namespace trak {

CMYGrayMode::CMYGrayMode(const uint32_t *colorMap)
    : GrayMode(colorMap)
{
    m_inkCount = 3;
    m_compatiblePens[0] = 2;
    m_compatiblePens[1] = 1;
    m_colorMode = 1;
}

CMYGrayMode::~CMYGrayMode() = default;

} // namespace trak
