/*
 * Builds the general VIP mode list and answers questions about paper, trays, full bleed and
 * margins. The constructor lets RBSpruceVIP set up first, settles the pen set, appends five modes
 * and then adjusts the whole list, so a derived constructor finds it finished. Several queries
 * decode single characters at fixed places in the device status text and fall back to a neutral
 * answer when it cannot be used. VerifyPens repeats pen readings and PensReady until the pens are
 * in, the job is cancelled or the wait runs out.
 */
#include "RBGenericVIP.h"

#include "HeaderRBGenericVIP.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <new>

namespace trak {

namespace {

// The tables hold their amounts in the order horizontal, vertical, third, fourth; a caller may
// pass null for the last two.
void SetOverspray(float amounts[4], float &horizontal, float &vertical, float *third, float *fourth)
{
    horizontal = amounts[0];
    vertical = amounts[1];
    if (third)
        *third = amounts[2];
    if (fourth)
        *fourth = amounts[3];
}

} // namespace

//                                                   res  media qcode q  type colour inks font duplex filter
VIPFastDraftMode::VIPFastDraftMode()
{
    SetVIPModeFields(*this, { 300, 0, -2, 4, 0, 2, 4, 1, 1 });
}
VIPGrayFastDraftMode::VIPGrayFastDraftMode(const uint32_t *grayMap)
    : GrayMode(grayMap)
{
    SetVIPModeFields(*this, { 300, 0, -2, 4, 0, 0, 1, 1, 1 });
}
VIPAutoPQMode::VIPAutoPQMode()
{
    SetVIPModeFields(*this, { 600, -1, -3, 5, 0, 2, 4, 1, 0 });
}
VIPFastPhotoMode::VIPFastPhotoMode()
{
    SetVIPModeFields(*this, { 300, 5, -2, 4, 2, 2, 4, 1, 0, 0 });
}
VIPCDDVDMode::VIPCDDVDMode()
{
    SetVIPModeFields(*this, { 600, 7, 1, 2, 7, 2, 4, 1, 0 });
}

RBGenericVIP::RBGenericVIP(SystemServices &services, int noProbe)
    : RBSpruceVIP(services, noProbe, PenCheck::LeaveToDerived)
{
    if (m_status != StatusOk)
        return;
    if (noProbe || !m_ioDeviceID) {
        m_penType = 2;
    } else {
        m_pollForCancel = 1;
        // Pens that cannot be checked are assumed to be both there.
        if (RBGenericVIP::VerifyPens() != StatusOk) {
            // VerifyPens resets m_penType to unknown before it reads, so a failure must put a
            // usable value back as well as clear the status.
            m_status = StatusOk;
            m_penType = 2;
        }
    }
    AppendMode(std::make_unique<VIPFastDraftMode>());
    AppendMode(std::make_unique<VIPGrayFastDraftMode>(KitTables::GrayMap()));
    AppendMode(std::make_unique<VIPAutoPQMode>());
    AppendMode(std::make_unique<VIPFastPhotoMode>());
    AppendMode(std::make_unique<VIPCDDVDMode>());
    // Runs after the last append so that inherited and added modes alike are covered. Each pen
    // slot gets its own index, so slot 0 accepts pen set 0, slot 1 accepts set 1, and so on.
    for (int index = 0; index < m_modeCount; ++index) {
        PrintMode &mode = *m_modes[index];
        mode.m_fontCapable = 0;
        for (int slot = 0; slot < PrintMode::kPenSlots; ++slot)
            mode.m_compatiblePens[slot] = slot;
    }
    // A negative position means that the list has no mode for this slot.
    if (m_modePositions[Slot2400] >= 0)
        m_modes[m_modePositions[Slot2400]]->m_qualityCode = 2;
}

RBGenericVIP::~RBGenericVIP() = default;

std::unique_ptr<Header> RBGenericVIP::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderRBGenericVIP(*this, context));
}

int RBGenericVIP::StatusBitQueryB(int)
{
    return -1;
}

int RBGenericVIP::PhotoTrayEngaged(int query)
{
    // Tests the character's own code, not a hex value: '5' is 0x35 and gives 1, '9' is 0x39 and
    // gives 0.
    return (StatusCharacter(query) & 0x04) ? 1 : 0;
}

int RBGenericVIP::SecondTrayQuery(int query)
{
    std::string text;
    if (!StatusText(text, query))
        return 0;
    return (StatusFieldChar(text, 6) & 0x04) ? 1 : 0;
}

int RBGenericVIP::LoadedPaperSize()
{
    static constexpr int kPapers[8] = { -1, 4, 0, 6, 14, -1, -1, -1 };
    std::string text;
    if (!StatusText(text, 0) || text.find(";S:") == std::string::npos || m_services.StatusFormatLevel() <= 2)
        return -1;
    // The remainder keeps the low three bits of the digit: 'B' is 11, 11 % 8 is 3, and the table
    // gives paper 6. An unreadable digit gives -1.
    const int value = HexValue(StatusFieldChar(text, 17));
    return value < 0 ? -1 : kPapers[value % 8];
}

int RBGenericVIP::BorderlessSupport(
    int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth)
{
    static float kPhotoOverspray[4] = { 0.12f, 0.06f, 0.05f, 0.03f };
    static float kWideOverspray[4] = { 0.216f, 0.149f, 0.098f, 0.051f };
    auto isOneOf = [paper](std::initializer_list<int> papers) {
        for (int p : papers)
            if (p == paper)
                return true;
        return false;
    };

    std::string text;
    const bool usable
        = StatusText(text, 0) && text.find(";S:") != std::string::npos && m_services.StatusFormatLevel() > 2;
    if (usable) {
        const int f = HexValue(StatusFieldChar(text, 18));
        const bool known = f >= 0;
        if (isOneOf({ 3, 4, 5, 8, 9, 10, 24, 29 })) {
            SetOverspray(kPhotoOverspray, horizontal, vertical, third, fourth);
            // The low two bits of the digit pick the kind, except that papers 3 and 10 take 4
            // regardless. For paper 4, a digit of 7 gives 4, 5 gives 5, 6 gives 6 and 8 gives 1;
            // an unreadable digit also gives 1.
            if (paper == 3 || paper == 10 || (known && f % 4 == 3))
                kind = 4;
            else if (known && (f & 1))
                kind = 5;
            else if (known && (f & 2))
                kind = 6;
            else
                kind = 1;
            return 1;
        }
        // Papers outside the list need at least one of the two bits. With both ruled out here, the
        // last choice, 6, can only mean that bit 1 stands alone.
        if (known && f % 4 != 0) {
            SetOverspray(kWideOverspray, horizontal, vertical, third, fourth);
            kind = f % 4 == 3 ? 4 : (f & 1) ? 5 : 6;
            return 1;
        }
    } else if (isOneOf({ 0, 1, 2, 3, 4, 5, 8, 9, 10, 24, 29 })) {
        // Without a usable status field the paper code alone decides, and more papers are accepted
        // than above.
        SetOverspray(kPhotoOverspray, horizontal, vertical, third, fourth);
        kind = isOneOf({ 0, 1, 2, 3, 10, 24, 29 }) ? 4 : 1;
        return 1;
    }
    static float kNone[4] = { 0, 0, 0, 0 };
    SetOverspray(kNone, horizontal, vertical, third, fourth);
    kind = 0;
    return 0;
}

int RBGenericVIP::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    if (paper == 25 || paper == 26) {
        left = right = top = bottom = 0.06f;
        return 1;
    }
    return PhotoMargins(paper, left, right, top, bottom, false);
}

void RBGenericVIP::AdjustMedia(int fullBleed, int32_t lastMediaType, int32_t &mediaCode, int32_t &qualityCode)
{
    // Only a full-bleed job whose media code is still open, marked by -1, is filled in; a definite
    // code is left as it is.
    if (!fullBleed || mediaCode != -1)
        return;
    if (lastMediaType == 2) {
        mediaCode = 3;
        qualityCode = 1;
    } else {
        mediaCode = 0;
        qualityCode = 0;
    }
}

bool RBGenericVIP::PensReady()
{
    // With no pens missing, or no status field to consult, the answer is true, so that VerifyPens
    // does not wait for a report that cannot come.
    if (m_missingPens < 1)
        return true;
    std::string text;
    if (!StatusText(text, 0))
        return true;
    if (text.find(";S:") == std::string::npos)
        return true;
    // Bit 2 of the digit must be set: 'C' is 12 and passes, 'B' is 11 and does not. An unreadable
    // digit counts as not ready.
    const int value = HexValue(StatusFieldChar(text, 12));
    return value >= 0 && (value & 0x04) != 0;
}

int RBGenericVIP::VerifyPens()
{
    if (!m_ioDeviceID)
        return StatusOk;
    m_penType = kUnknownPen;
    if (const int status = ReadPensWakingPrinter())
        return status;
    BoundedWait wait(m_services);
    while (m_penType == kUnknownPen || !PensReady()) {
        m_services.ShowPrinterStatus(DisplayPensMissing);
        // The cancel is tested before the time limit, so a cancel during the last half-second wait
        // is still reported as one.
        if (wait.Wait(500) == 1)
            return StatusCancelled;
        if (wait.Spent())
            return StatusNoDeviceInput;
        // The loop tests m_penType, so it has to be read again on each turn.
        if (const int status = ReadInstalledPens(m_penType, 1))
            return status;
    }
    m_services.ShowPrinterStatus(DisplayPrinting);
    return StatusOk;
}

} // namespace trak
