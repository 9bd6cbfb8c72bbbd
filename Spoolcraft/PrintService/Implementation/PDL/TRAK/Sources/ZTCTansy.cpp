/*
 * Builds on RBGenericVIP and swaps its two draft modes and its gray mode for variants with their
 * own quality settings. The mode constructors assign in their bodies, after the base constructor,
 * so their values win.
 */
#include "ZTCTansy.h"

#include "KitTables.h"

namespace trak {

ZTCTansyCMYDraftGrayMode::ZTCTansyCMYDraftGrayMode()
{
    m_qualityCode = -2;
    m_quality = 1;
}

ZTCTansyDraftMode::ZTCTansyDraftMode()
{
    m_mediaCode = -1;
    m_fontCapable = 0;
    m_duplexCapable = 1;
    m_rowFilter = 1;
    m_colorMatching = 0;
    m_qualityCode = -2;
    m_quality = 1;
}

ZTCTansyKDraftGrayMode::ZTCTansyKDraftGrayMode(const uint32_t *grayMap, int32_t firmwareFlag)
    : GrayModeRBCorrie(grayMap, firmwareFlag)
{
    m_qualityCode = -2;
    m_quality = 1;
}

ZTCTansy::ZTCTansy(SystemServices &services, int noProbe)
    : RBGenericVIP(services, noProbe)
{
    // A negative position means there is no such mode to replace, so it is skipped. The base
    // constructor must have set the positions and m_firmwareFlag by now.
    if (const int position = m_modePositions[SlotCMYDraftGray]; position >= 0)
        ReplaceMode(position, std::make_unique<ZTCTansyCMYDraftGrayMode>());
    if (const int position = m_modePositions[SlotDraft]; position >= 0)
        ReplaceMode(position, std::make_unique<ZTCTansyDraftMode>());
    if (const int position = m_modePositions[SlotGray]; position >= 0)
        ReplaceMode(position, std::make_unique<ZTCTansyKDraftGrayMode>(KitTables::GrayMap(), m_firmwareFlag));
}

ZTCTansy::~ZTCTansy() = default;

} // namespace trak
