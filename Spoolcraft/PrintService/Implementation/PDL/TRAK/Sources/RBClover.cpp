/*
 * Extends RBHazel with three modes and a pen check that accepts any recognised pen set. The
 * constructor lets the base install its five modes, settles m_penType from the default or by
 * asking the printer, then places the extra rows straight after the base's. VerifyPens reads the
 * pens, waits while they are unknown and updates the display.
 */
#include "RBClover.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "SystemServices.h"

namespace trak {

namespace {

constexpr int32_t kCloverDefaultPen = 1;
constexpr int kFirstAddedMode = 5;
constexpr int32_t kCloverUnused = PrintMode::kUnusedPen;

// The family's own maps share the kit's CMY map; the best mode shares Hazel's.
constexpr InkjetModeRow kAddedModes[] = {
    // RBCloverMode1
    { .map = KitTables::CMYColorMap,
        .inks = 3,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 1,
        .colorBits = 2,
        .mixedResolution = true,
        .fontCapable = 0,
        .levelTable = 1,
        .pens = { 1, kCloverUnused, kCloverUnused } },
    // RBCloverMode2
    { .map = KitTables::KCMYColorMap,
        .inks = 3,
        .quality = 2,
        .mediaType = 2,
        .mediaCode = 3,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = 4,
        .baseX = 600,
        .baseY = 600,
        .colorBits = 2,
        .fontCapable = 0,
        .levelTable = 2,
        .pens = { 1, kCloverUnused, kCloverUnused } },
    // RBCloverMode3
    InkjetRows::kCMYDraft,
};

} // namespace

// The base gets noProbe as true so that the constructor leaves the pen check to the VerifyPens
// below, with its looser rule.
RBClover::RBClover(SystemServices &services, bool noProbe)
    : RBHazel(services, true)
{
    if (m_status != StatusOk)
        return;
    m_grayColorMap = KitTables::CMYColorMap();
    if (noProbe || !m_ioDeviceID) {
        m_penType = kCloverDefaultPen;
    } else if ((m_status = VerifyPens()) != StatusOk) {
        return;
    }
    // The base fills positions 0 to 4, so the added modes land in 5, 6 and 7 and the count becomes
    // 5 + 3 = 8. kFirstAddedMode must keep step with the length of the base's table.
    if (!InkjetModes::Install(kAddedModes, m_modes + kFirstAddedMode, kMaxModes - kFirstAddedMode)) {
        m_status = StatusOutOfMemory;
        return;
    }
    m_modeCount = kFirstAddedMode + int32_t(std::size(kAddedModes));
}

int RBClover::VerifyPens()
{
    if (!m_ioDeviceID)
        return StatusOk;
    if (const int status = InkjetPens::ReadPensWakingPrinter(*this, m_penType))
        return status;
    // With both pens in there is nothing to wait for and nothing to show.
    if (m_penType == 2)
        return StatusOk;
    bool waited = false;
    const int status = InkjetPens::WaitForPens(
        *this, m_penType, [](int32_t pen) { return pen != Printer::kUnknownPen; }, [](int32_t) { return 13; }, waited);
    // Any pen set but both pens is worth telling the display about, waited for or not.
    if (status == StatusOk && !waited)
        m_services.ShowPrinterStatus(DisplayPrinting);
    return status;
}

} // namespace trak
