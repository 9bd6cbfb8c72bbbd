/*
 * Extends the IMROchre printer with a fifth, 600 dpi mode, and reports a different loaded paper
 * and full-bleed kind. The pen check and the first four modes come from the base constructor.
 */
#include "IMRSienna.h"

#include "KitStatus.h"
#include "MOProSorrel.h"

namespace trak {

IMRFastNormalMode::IMRFastNormalMode()
{
    m_resolutionX[0] = m_resolutionY[0] = 600;
    m_baseResolutionX = m_baseResolutionY = 600;
    m_textResolution = 600;
    m_rowFilter = 1;
    m_colorMatching = 0;
    m_mediaCode = -1;
    m_qualityCode = -1;
    m_quality = 1;
    m_mediaType = 2;
    m_compatiblePens[0] = 1;
    m_fontCapable = 0;
}

IMRSienna::IMRSienna(SystemServices &services, int noProbe)
    : IMROchre(services, noProbe)
{
    // The base constructor may have failed its pen check, and then no mode is added.
    if (m_status == StatusOk)
        AppendMode(std::make_unique<IMRFastNormalMode>());
}

IMRSienna::~IMRSienna() = default;

int IMRSienna::LoadedPaperSize()
{
    return 24;
}

int IMRSienna::BorderlessSupport(int, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth)
{
    SetPhotoOverspray(horizontal, vertical, third, fourth);
    // The kind is 4 for every paper, so the paper argument is not used.
    kind = 4;
    return 1;
}

} // namespace trak
