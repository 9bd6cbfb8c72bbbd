/*
 * Configures a gray mode for four inks, set after the GrayMode constructor has run.
 */
#include "KCMYGrayMode.h"

namespace trak {

KCMYGrayMode::KCMYGrayMode(const uint32_t *colorMap)
    : GrayMode(colorMap)
{
    m_inkCount = 4;
    m_compatiblePens[0] = 2;
    m_compatiblePens[1] = 0;
    m_colorMode = 1;
}

KCMYGrayMode::~KCMYGrayMode() = default;

} // namespace trak
