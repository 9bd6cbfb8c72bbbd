/*
 * Holds the steps shared by the plain inkjet families, from pen probing during construction to the
 * closing status decision. The construction steps leave a failure in m_status and return false, so
 * that a constructor can stop there. A pen check reads once, then hands m_penType to the wait
 * loop, which rereads it until the family's test accepts it.
 */
#include "InkjetPrinter.h"

#include "InkjetPens.h"
#include "KitStatus.h"
#include "SystemServices.h"

namespace trak {

bool InkjetPrinter::ProbePens(bool noProbe, int32_t defaultPen)
{
    if (noProbe || !m_ioDeviceID) {
        m_penType = defaultPen;
        return true;
    }
    m_status = VerifyPens();
    return m_status == StatusOk;
}

bool InkjetPrinter::InstallModes(const uint32_t *grayColorMap, std::span<const InkjetModeRow> rows, bool offerAll)
{
    m_grayColorMap = grayColorMap;
    if (!InkjetModes::Install(rows, m_modes, kMaxModes)) {
        m_status = StatusOutOfMemory;
        return false;
    }
    // Without offerAll the modes exist but m_modeCount stays as it was.
    if (offerAll)
        m_modeCount = int32_t(rows.size());
    return true;
}

int InkjetPrinter::ReadPenField(int32_t &penType, int query, PenFieldParser parse)
{
    std::optional<std::string> field;
    if (const int status = LocatePenField(field, query != 0))
        return status;
    return parse(field, penType);
}

int InkjetPrinter::CheckPens(bool wakePrinter, const std::function<bool(int32_t)> &accept,
    const std::function<int(int32_t)> &display, bool *waited)
{
    // With no device ID the pen type set earlier stands. Here, and when the first read fails,
    // waited is not written, so the caller must initialise it.
    if (!m_ioDeviceID)
        return StatusOk;
    if (const int status = wakePrinter ? InkjetPens::ReadPensWakingPrinter(*this, m_penType)
                                       : ReadInstalledPens(m_penType, 1))
        return status;
    bool didWait = false;
    const int status = InkjetPens::WaitForPens(*this, m_penType, accept, display, didWait);
    if (waited)
        *waited = didWait;
    return status;
}

int InkjetPrinter::CheckBothPensWaking()
{
    return CheckPens(
        true, [](int32_t pen) { return pen == 2; },
        [](int32_t pen) {
            // The cases are pen types and the results display codes: 11 and 12 mean different
            // things on the two scales.
            switch (pen) {
            case 1:
                return 12;
            case 0:
                return 11;
            default:
                return 13;
            }
        });
}

int InkjetPrinter::StatusText(std::string &text, bool readNow)
{
    if (m_ioDeviceID && readNow) {
        if (const int status = m_services.RefreshDeviceID())
            return status;
        text = m_services.DeviceID();
        return StatusOk;
    }
    return m_services.FetchDeviceID(text, SystemServices::kDeviceIDLength, 0);
}

int InkjetPrinter::StatusByteThenBusyTime(uint8_t statusByte)
{
    if (m_ioStatusByte) {
        // A negative answer, as for 0x08 alone, falls through to the busy-time rule; any other
        // returns with m_busyTime unchanged.
        if (const int display = InkjetPens::StatusByteDisplay(statusByte); display >= 0)
            return display;
    }
    return InkjetPens::BusyTimeRule(m_services, m_ioDeviceID, m_busyTime, m_stallLimit);
}

} // namespace trak
