/*
 * Sets up and runs an inkjet printer that reports its pens and state through its device ID.
 * Construct checks the pens, probes the firmware and only then fills the mode list, because the
 * gray mode's font flag depends on the probe; a pen failure leaves m_status set and the list
 * empty. Later status calls find their fields in the ID text by offsets that depend on the format
 * level, and EvaluateStatus runs VerifyPens again, which updates m_penType. The slot positions
 * recorded with the modes hold until RemoveModesWhere renumbers the list.
 */
#include "RBSpruceVIP.h"

#include "HeaderRBCorrie.h"
#include "InkjetPens.h"
#include "Header.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Mode10.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace trak {

namespace {

// Compared with the job name the printer reports back, so it must not contain a ';', where
// JobNameField stops, or end in a blank, which the probe strips.
constexpr char kProbeJobName[] = "_PJL_pjl_PJL_pjl_";
// With 500 ms after each failed read, the probe waits up to 60 seconds for the name to appear.
constexpr int kJobNameReads = 120;
// The pause comes only between reads, so four reads add 1.5 seconds of waiting.
constexpr int kFirmwareReads = 4;
// Wakes a sleeping printer (34 bytes).
constexpr char kWakeUp[] = "\033%Puifp.power 1;udw.quit;\033%-12345X";

// Answered by ReadInstalledPens when the pen field makes no sense yet; ReadPensWakingPrinter takes
// it as the cue to wake the printer and read once more.
enum : int {
    PensUnreadable = 17,
};

} // namespace

// Callers fill the struct by position, so the order of its members matters. They leave out the
// last one, rowFilter, which then takes its default of 1.
void SetVIPModeFields(PrintMode &mode, const VIPModeFields &f)
{
    mode.m_resolutionX[0] = f.resolution;
    mode.m_resolutionY[0] = f.resolution;
    mode.m_baseResolutionX = f.resolution;
    mode.m_baseResolutionY = f.resolution;
    mode.m_rowFilter = f.rowFilter;
    mode.m_colorMatching = 0;
    mode.m_mediaCode = f.mediaCode;
    mode.m_qualityCode = f.qualityCode;
    mode.m_quality = f.quality;
    mode.m_mediaType = f.mediaType;
    mode.m_colorMode = f.colorMode;
    mode.m_inkCount = f.inkCount;
    mode.m_fontCapable = f.fontCapable;
    mode.m_duplexCapable = f.duplexCapable;
}

//                                                     res  media qcode q  type colour inks font duplex
GrayModeRBCorrie::GrayModeRBCorrie(const uint32_t *grayMap, int32_t firmwareFlag)
    : GrayMode(grayMap)
{
    // The font flag follows the firmware probe: flag 0 gives 0, and any other value gives 1. The
    // flag must therefore be final before this mode is built.
    SetVIPModeFields(*this, { 300, 0, -1, 1, 0, 0, 1, firmwareFlag == 0 ? 0 : 1, 1 });
}
RBCorrieMode::RBCorrieMode()
{
    SetVIPModeFields(*this, { 300, -1, 0, 0, 0, 2, 4, 1, 1 });
}
RBCorrieCMYGrayMode::RBCorrieCMYGrayMode()
{
    SetVIPModeFields(*this, { 300, -1, 0, 0, 0, 1, 4, 0, 1 });
}
RBCorrieCMYDraftGrayMode::RBCorrieCMYDraftGrayMode()
{
    SetVIPModeFields(*this, { 300, -1, -1, 1, 0, 1, 4, 0, 1 });
}
RBCorrieKGrayMode::RBCorrieKGrayMode()
{
    SetVIPModeFields(*this, { 300, 0, 0, 0, 0, 0, 1, 0, 1 });
}
RBCorrie2400Mode::RBCorrie2400Mode()
{
    // The only mode here at 1200 instead of 300, and the only one with the duplex flag off. Its
    // media code 5 also makes CheckPrintMode answer 0.
    SetVIPModeFields(*this, { 1200, 5, 1, 3, 2, 2, 4, 0, 0 });
}
RBCorrieDraftMode::RBCorrieDraftMode()
{
    SetVIPModeFields(*this, { 300, -1, -1, 1, 0, 2, 4, 0, 1 });
}
RBCorrieBestMode::RBCorrieBestMode()
{
    SetVIPModeFields(*this, { 300, 3, 1, 2, 2, 2, 4, 0, 1 });
}
RBCorriePhotoNormalMode::RBCorriePhotoNormalMode()
{
    SetVIPModeFields(*this, { 300, 3, 0, 0, 2, 2, 4, 0, 1 });
}

// Invented model fields of the family's older models.
const char *const RBSpruceVIP::kFirmwareProbeModels[3]
    = { "MDL:NQ Inkwell 3010;", "MDL:NQ Inkwell 3020;", "MDL:NQ Inkwell 3030;" };

RBSpruceVIP::RBSpruceVIP(SystemServices &services, int noProbe)
    : Printer(services)
{
    Construct(noProbe, PenCheck::StopOnFailure);
}

RBSpruceVIP::RBSpruceVIP(SystemServices &services, int noProbe, PenCheck penCheck)
    : Printer(services)
{
    Construct(noProbe, penCheck);
}

RBSpruceVIP::~RBSpruceVIP() = default;

// On a pen failure this returns early with m_status set, so a caller must look at the status
// before using any mode. The firmware probe runs even when the pen check is skipped, provided the
// device ID can be read.
void RBSpruceVIP::Construct(int noProbe, PenCheck penCheck)
{
    m_blackPlane = 1;
    m_firmwareFlag = 1;
    // No mode slots without modes, should construction stop early.
    ClearModes();
    // A derived family checks its own pens: this family's check waits for both pens, which a
    // family that prints with one pen would never see.
    if (noProbe || !m_ioDeviceID || penCheck == PenCheck::LeaveToDerived) {
        // Without a check both pens are taken to be present, the same value ReadInstalledPens
        // falls back on when it has no field to read.
        m_penType = 2;
    } else {
        m_pollForCancel = 1;
        // The qualified call keeps to this class's check. The ReadInstalledPens it reaches is this
        // class's too, since a derived override is not active while the base is being constructed.
        if (const int status = RBSpruceVIP::VerifyPens()) {
            m_status = status;
            return;
        }
    }
    m_firmwareFlag = ProbeFirmware();

    ClearModes();
    AppendMode(std::make_unique<GrayModeRBCorrie>(KitTables::GrayMap(), m_firmwareFlag));
    // Slots are recorded just before their mode is appended, so each holds that mode's index: gray
    // 0, CMY draft gray 3, 2400 5, draft 6 and photo normal 8. Inserting or moving a mode keeps
    // them right only if the assignment moves with it.
    m_modePositions[SlotGray] = 0;
    AppendMode(std::make_unique<RBCorrieMode>());
    AppendMode(std::make_unique<RBCorrieCMYGrayMode>());
    m_modePositions[SlotCMYDraftGray] = m_modeCount;
    AppendMode(std::make_unique<RBCorrieCMYDraftGrayMode>());
    AppendMode(std::make_unique<RBCorrieKGrayMode>());
    m_modePositions[Slot2400] = m_modeCount;
    AppendMode(std::make_unique<RBCorrie2400Mode>());
    m_modePositions[SlotDraft] = m_modeCount;
    AppendMode(std::make_unique<RBCorrieDraftMode>());
    AppendMode(std::make_unique<RBCorrieBestMode>());
    m_modePositions[SlotPhotoNormal] = m_modeCount;
    AppendMode(std::make_unique<RBCorriePhotoNormalMode>());
    m_duplexCapable = 1;
    m_printerSetting2 = 0;
}

void RBSpruceVIP::ClearModes()
{
    for (auto &mode : m_modes)
        mode.reset();
    m_modeCount = 0;
}

void RBSpruceVIP::AppendMode(std::unique_ptr<PrintMode> mode)
{
    TRAK_ASSERT(m_modeCount >= 0 && m_modeCount < kMaxModes, "m_modeCount < MAX_PRINTMODES");
    m_modes[m_modeCount++] = std::move(mode);
}

// The list keeps its length and the other modes keep their indexes, so the recorded slot positions
// stay valid.
void RBSpruceVIP::ReplaceMode(int position, std::unique_ptr<PrintMode> mode)
{
    TRAK_ASSERT(position >= 0 && position < m_modeCount, "position < m_modeCount");
    m_modes[position].reset();
    m_modes[position] = std::move(mode);
}

// Compacts the list in place and keeps the order of the modes that stay. Dropping indexes 1 and 2
// of four modes, for example, moves index 3 to 1 and leaves a count of 2.
void RBSpruceVIP::RemoveModesWhere(bool (*drop)(const PrintMode &mode))
{
    int kept = 0;
    for (int index = 0; index < m_modeCount; ++index) {
        // The mode is moved out first, so a dropped one is deleted at the end of this pass and its
        // entry is left null. The write index never passes the read index, so no unread mode is
        // overwritten.
        std::unique_ptr<PrintMode> mode = std::move(m_modes[index]);
        if (mode && !drop(*mode))
            m_modes[kept++] = std::move(mode);
    }
    m_modeCount = kept;
    // The recorded indexes may no longer match the compacted list, so a derived family must do its
    // slot replacements before removing modes.
    for (int position = 0; position < kModeSlots; ++position)
        m_modePositions[position] = -1;
}

std::unique_ptr<Header> RBSpruceVIP::MakeHeader(PrintContext &context)
{
    // The non-throwing new gives a null pointer when memory runs out, so the caller has to test
    // the result; MakeCompressor works the same way.
    return std::unique_ptr<Header>(new (std::nothrow) HeaderRBCorrie(*this, context));
}

std::unique_ptr<Processor> RBSpruceVIP::MakeCompressor(uint32_t rowBytes)
{
    return std::unique_ptr<Processor>(new (std::nothrow) Mode10(m_services, *this, rowBytes));
}

// --- Status text ---------------------------------------------------------------------------------

bool RBSpruceVIP::StatusText(std::string &text, int query)
{
    if (query && m_ioDeviceID && m_services.RefreshDeviceID() != StatusOk)
        return false;
    text = m_services.DeviceID();
    return !text.empty();
}

char RBSpruceVIP::StatusFieldChar(std::string_view text, size_t offset)
{
    const size_t field = text.find(";S:");
    // The missing marker is tested first because adding an offset to npos would wrap round to a
    // small, valid-looking position.
    return field == std::string_view::npos ? 0 : CharAt(text, field + offset);
}

// A VSTATUS: marker wins over the ";S:" forms, and the pen field starts right after its eight
// characters. Otherwise the two digits after ";S:" choose the distance, counted from the ';': with
// ";S:03" at position 40 the field starts at 61. A text that ends before that point gives npos.
size_t RBSpruceVIP::PenFieldPosition(std::string_view text)
{
    const size_t vstatus = text.find("VSTATUS:");
    if (vstatus != std::string_view::npos)
        return vstatus + 8;
    static constexpr struct
    {
        const char *marker;
        size_t offset;
    } kFields[] = { { ";S:00", 19 }, { ";S:01", 19 }, { ";S:02", 19 }, { ";S:03", 21 }, { ";S:04", 25 } };
    for (const auto &candidate : kFields) {
        const size_t at = text.find(candidate.marker);
        if (at != std::string_view::npos)
            return at + candidate.offset <= text.size() ? at + candidate.offset : std::string_view::npos;
    }
    return std::string_view::npos;
}

char RBSpruceVIP::StatusCharacter(int query)
{
    std::string text;
    if (!StatusText(text, query))
        return 0;
    return StatusFieldChar(text, 8);
}

int RBSpruceVIP::StatusBitQueryA()
{
    // Tests the bits of the character code itself, not of a hex digit's value: '8' (0x38) passes
    // and '0' (0x30) does not. A missing field gives 0 and so answers no.
    return (StatusCharacter(1) & 0x08) ? 1 : 0;
}

int RBSpruceVIP::StatusBitQueryB(int query)
{
    // Both bits must be set, so '9' (0x39) passes while '8' (0x38), which is enough for
    // StatusBitQueryA, does not.
    return (StatusCharacter(query) & 0x09) == 0x09 ? 1 : 0;
}

int RBSpruceVIP::LoadedPaperSize()
{
    return StatusBitQueryB(1) != 0 ? 3 : -1;
}

int RBSpruceVIP::UseDuplexTopOffset(const PrintMode *)
{
    return 1;
}

int RBSpruceVIP::CapabilityQueryA()
{
    return 0;
}

int RBSpruceVIP::CheckPrintMode(const PrintMode *mode)
{
    // A null mode is refused. Of the modes built here, the 2400, best and photo normal ones fail
    // through their media codes 5 and 3.
    return mode && (mode->m_mediaCode == -1 || mode->m_mediaCode == 0) ? 1 : 0;
}

// Kind 1 goes on to the device setting with the value as both arguments. Kind 2 keeps only the low
// byte, so 300 reads back as 44. Other kinds are ignored and still answer StatusOk.
int RBSpruceVIP::SetPrinterSetting(int kind, int value)
{
    if (kind == 1)
        return SetDeviceSetting(value, value);
    if (kind == 2)
        m_printerSetting2 = uint8_t(value & 0xFF);
    return StatusOk;
}

int RBSpruceVIP::GetPrinterSetting(int kind)
{
    return kind == 2 ? m_printerSetting2 : 0;
}

int RBSpruceVIP::PhotoMargins(int paper, float &left, float &right, float &top, float &bottom, bool anyAnswer)
{
    if (paper == 14) {
        left = 0.125f;
        right = 0.5f;
        top = 0.125f;
        bottom = 0.75f;
        return 1;
    }
    left = right = top = 0.125f;
    bottom = 0.5f;
    // Starting from kind 0 keeps the half-inch bottom when the lookup does not fill it in.
    int32_t kind = 0;
    float horizontal = 0, vertical = 0;
    const int answer = BorderlessSupport(paper, kind, horizontal, vertical, nullptr, nullptr);
    if ((anyAnswer ? answer != 0 : answer == 1) && kind >= 4 && kind <= 6)
        bottom = 0.125f;
    return 1;
}

int RBSpruceVIP::SendServiceCommand()
{
    return InkjetPens::SendServiceCommandAndCancel(m_services);
}

// --- Pens ----------------------------------------------------------------------------------------

int RBSpruceVIP::ReadInstalledPens(int32_t &penType, int query)
{
    std::optional<std::string> located;
    const int locatedStatus = LocatePenField(located, query != 0);
    if (locatedStatus == StatusCancelled)
        return StatusCancelled;
    const int32_t level = m_services.StatusFormatLevel();
    if (locatedStatus != StatusOk || !located || level >= 6) {
        // With no pen field to read, or a level of 6 and up, both pens are assumed, so printing is
        // not held up by a printer that does not report them.
        penType = 2;
        return StatusOk;
    }
    const std::string_view field = *located;
    m_missingPens = 0;
    // The first character is a hex digit giving the number of pen entries. A bad digit, or a field
    // shorter than eight characters per entry, counts as no usable device ID.
    const int n = HexValue(CharAt(field, 0));
    if (n < 0 || field.size() < size_t(8 * n))
        return StatusNoDeviceID;

    // Level 1 reads two entries of eight hex digits, at 1 and 9, and looks at the first two bytes
    // of each. "2C1100000C2080000" gives C1 10 and C2 08, so both pens are in and penType is 2.
    // With C0 in the first entry it would be 1, and with C0 in the second it would be 0.
    if (level == 1) {
        if (n < 2)
            return PensUnreadable;
        auto byteAt = [&](size_t at) {
            const int high = HexValue(CharAt(field, at));
            const int low = HexValue(CharAt(field, at + 1));
            return high < 0 || low < 0 ? -1 : high * 16 + low;
        };
        const int a = byteAt(1), b = byteAt(3);
        int32_t black;
        // The mask drops the low three bits, so 0x10 to 0x17 all match. InkCheckStatus reads those
        // same bits for its ink warning.
        if (a == 0xC1 && b >= 0 && (b & 0xF8) == 0x10) {
            black = 0;
        } else if (a == 0xC0) {
            m_missingPens = 1;
            black = kUnknownPen;
        } else {
            return PensUnreadable;
        }
        const int c = byteAt(9), d = byteAt(11);
        if (c == 0xC2 && d >= 0 && (d & 0xF8) == 0x08) {
            penType = black == kUnknownPen ? 1 : 2;
        } else if (c == 0xC0) {
            // With both entries at C0 this stores kUnknownPen, which VerifyPens shows as missing
            // pens.
            penType = black;
            m_missingPens = 1;
        } else {
            return PensUnreadable;
        }
        return StatusOk;
    }

    const std::string &text = m_services.DeviceID();
    const size_t position = PenFieldPosition(text);
    // The two characters just before the pen field are "11" when the pens cannot be read yet. The
    // position test keeps the subtraction from going below zero.
    if (position != std::string::npos && position >= 2 && text.compare(position - 2, 2, "11") == 0)
        return PensUnreadable;
    penType = kUnknownPen;
    // Level 3 entries are four characters long and start with the pen's type. A '5' followed by a
    // '6' takes penType from 0 to 2.
    if (level == 3) {
        for (int entry = 0; entry < n; ++entry) {
            switch (CharAt(field, 1 + 4 * size_t(entry))) {
            case '5':
                penType = 0;
                break;
            case '6':
            case '7':
            case '8':
                penType = penType == 0 || penType == 2 ? 2 : 1;
                break;
            default:
                break;
            }
        }
        return StatusOk;
    }
    // The remaining levels do not work out the pen set from the entries and report both pens.
    penType = 2;
    return StatusOk;
}

// The result goes straight into m_penType. There is one retry only: a second 17 is returned to the
// caller, for which it is a failure like any other.
int RBSpruceVIP::ReadPensWakingPrinter()
{
    int status = ReadInstalledPens(m_penType, 1);
    if (status != PensUnreadable)
        return status;
    if (m_services.WaitMilliseconds(2000) == 1)
        return StatusCancelled;
    // The terminating null is left out of the count, so exactly the 34 bytes are sent.
    uint32_t count = sizeof kWakeUp - 1;
    m_services.ToDevice(reinterpret_cast<const uint8_t *>(kWakeUp), count);
    m_services.FlushChannel();
    if (m_services.WaitMilliseconds(2500) == 1)
        return StatusCancelled;
    return ReadInstalledPens(m_penType, 1);
}

// Blocks until both pens are in, the wait runs out, the job is cancelled or a read fails. Only
// level 1 is made to wait; at other levels an incomplete pen set is accepted as it stands.
int RBSpruceVIP::VerifyPens()
{
    if (!m_ioDeviceID)
        return StatusOk;
    if (const int status = ReadPensWakingPrinter())
        return status;
    if (m_penType == 2 || m_penType == 6)
        return StatusOk;
    BoundedWait wait(m_services);
    while (m_services.StatusFormatLevel() == 1) {
        // Shown again on every pass, so the message follows the user putting in one pen after the
        // other.
        m_services.ShowPrinterStatus(m_penType == 0 ? DisplayBlackPenOnly
                : m_penType == 1                    ? DisplayColorPenOnly
                                                    : DisplayPensMissing);
        if (wait.Wait(500) == 1)
            return StatusCancelled;
        if (wait.Spent())
            return StatusNoDeviceInput;
        if (const int status = ReadInstalledPens(m_penType, 1))
            return status;
        if (m_penType == 2)
            break;
    }
    m_services.ShowPrinterStatus(DisplayPrinting);
    return StatusOk;
}

// --- Status --------------------------------------------------------------------------------------

int RBSpruceVIP::EvaluateStatus(uint8_t statusByte)
{
    const int32_t level = m_services.StatusFormatLevel();
    if (m_ioDeviceID && level < 6) {
        std::string text;
        if (!StatusText(text, 1))
            return DisplayNotResponding;
        const size_t field = text.find(";S:");
        if (field == std::string::npos)
            return DisplayNotResponding;
        // Offset 5 is the third character after ";S:", directly behind the two digits
        // PenFieldPosition matches.
        if (CharAt(text, field + 5) == '9')
            return DisplayCoverOpen;
        // Each offset is two less than the 19, 21 and 25 in PenFieldPosition, so the state pair
        // sits directly before the pen field.
        const size_t offset = level <= 2 ? 17 : level <= 4 ? 19 : 23;
        const char first = CharAt(text, field + offset);
        const char second = CharAt(text, field + offset + 1);
        if (first == '0') {
            switch (second) {
            case '9':
                return DisplayHeld;
            case 'C':
            case 'c':
                return DisplayHeldOther;
            case 'E':
            case 'e':
                return DisplayStatusByteCondition;
            case 'F':
            case 'f':
                return DisplayError;
            case '5':
                return DisplayCancelled;
            default:
                break;
            }
        } else if (first == '1' && second == '0') {
            return DisplayStatusByteCondition;
        }
        // This can block while the user changes pens. Its failures, a cancel included, are all
        // reported as not responding.
        if (VerifyPens() != StatusOk)
            return DisplayNotResponding;
    }
    if (m_ioStatusByte) {
        // Only these two bits count: 0x38 has both and reads as held, 0x30 has just 0x20, and 0x18
        // falls through to the busy-time rule.
        const uint8_t bits = statusByte & 0x28;
        if (bits == 0x28)
            return DisplayHeld;
        if (bits == 0x20)
            return DisplayStatusByteCondition;
    }
    return InkjetPens::BusyTimeRule(m_services, m_ioDeviceID, m_busyTime, m_stallLimit);
}

// Works on the pen field without asking for a fresh read. Whatever prevents a reading gives
// StatusOk, so a missing field never turns into an ink warning. Negative results name the pen or
// combination that is low.
int RBSpruceVIP::InkCheckStatus()
{
    if (!m_ioDeviceID)
        return StatusOk;
    std::optional<std::string> located;
    if (LocatePenField(located, false) != StatusOk || !located || located->empty())
        return StatusOk;
    const std::string_view field = *located;
    const int32_t level = m_services.StatusFormatLevel();
    auto nibble = [&](size_t at) { return HexValue(CharAt(field, at)); };

    if (level == 1) {
        if (field.substr(0, 3) != "2C1")
            return StatusOk;
        // These are the low digits of the second byte in each entry. A '5' at 4 with a '0' at 12
        // gives -4, the reverse gives -5 and both give -3. An unreadable digit counts as 0, which
        // is no warning.
        const int x = std::max(nibble(4), 0) & 7;
        const int y = std::max(nibble(12), 0) & 7;
        if (x >= 5 && y >= 5)
            return -3;
        if (x >= 5)
            return -4;
        if (y >= 5)
            return -5;
        return StatusOk;
    }

    const int n = std::max(nibble(0), 0);
    if (level == 3) {
        int warning = 0;
        // Entries are read only as far as the field reaches.
        for (int entry = 0; entry < n && 1 + 4 * size_t(entry) + 4 <= field.size(); ++entry) {
            const size_t at = 1 + 4 * size_t(entry);
            const int state = nibble(at + 1);
            // States such as 2 and 6 count as a warning, while 1 and 4 do not.
            if (state < 0 || (state & 0xF2) == 0)
                continue;
            // A second warning replaces the specific code with the general -21, which then stays
            // for the rest of the entries.
            if (warning != 0) {
                warning = -21;
                continue;
            }
            switch (field[at]) {
            case '5':
                warning = -4;
                break;
            case '6':
                warning = -18;
                break;
            case '7':
                warning = -19;
                break;
            case '8':
                warning = -20;
                break;
            default:
                break;
            }
        }
        return warning;
    }

    // The remaining levels use eight-character entries. The first byte must have 0x80 set and
    // carries the pen type in its low six bits; the second carries the ink level in its low three.
    // "C112" is type 1 with level 2, so k1 becomes true, as 2 is the threshold here instead of
    // level 1's 5.
    bool k1 = false, k3 = false, k10 = false, kx = false;
    for (int entry = 0; entry < n && 1 + 8 * size_t(entry) + 8 <= field.size(); ++entry) {
        const size_t at = 1 + 8 * size_t(entry);
        const int a1 = nibble(at), a0 = nibble(at + 1), b1 = nibble(at + 2), b0 = nibble(at + 3);
        if (a1 < 0 || a0 < 0 || b1 < 0 || b0 < 0)
            continue;
        const int a = a1 * 16 + a0, b = b1 * 16 + b0;
        if (!(a & 0x80))
            continue;
        const bool low = (b & 7) >= 2;
        switch (a & 0x3F) {
        case 1:
            k1 = low;
            break;
        case 3:
            k3 = low;
            break;
        case 10:
            k10 = low;
            break;
        case 2:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            kx = low;
            break;
        default:
            break;
        }
    }
    if (!k1 && !k3 && !k10 && !kx)
        return StatusOk;
    // Larger combinations must be tested before the smaller ones they contain. With kx and k3 low
    // the answer is -13, but with k1 low as well it has to be -17.
    if (k1 && kx && k3)
        return -17;
    if (kx && k3 && k10)
        return -16;
    if (k1 && kx)
        return -3;
    if (k1 && k3)
        return -12;
    if (kx && k10)
        return -15;
    if (k3 && k10)
        return -14;
    if (kx && k3)
        return -13;
    if (k1)
        return -4;
    if (kx)
        return -5;
    if (k3)
        return -10;
    // Only k10 can still be set here, since the other three have been ruled out one by one.
    return -11;
}

// --- Firmware probe ------------------------------------------------------------------------------

int RBSpruceVIP::JobNameField(std::string &field)
{
    std::string text;
    if (m_services.FetchDeviceID(text, SystemServices::kDeviceIDLength, 1) != StatusOk)
        return -1;
    const size_t at = text.find(";J:");
    if (at == std::string::npos)
        return -1;
    const size_t end = text.find(';', at + 3);
    // The value ends at the next ';' or, without one, at the end of the text: ";J:abc;" gives
    // "abc".
    field = text.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3);
    return 0;
}

// Answers 0 only when the whole exchange succeeds and the printer never reports the newer
// firmware's reply. An unlisted model, a missing channel or a failed step gives 1, the value the
// flag starts with.
int RBSpruceVIP::ProbeFirmware()
{
    if (!m_ioDeviceID)
        return 1;
    std::string text;
    if (m_services.FetchDeviceID(text, SystemServices::kDeviceIDLength, 1) != StatusOk)
        return 1;
    bool listed = false;
    for (const char *model : kFirmwareProbeModels)
        listed = listed || Contains(text, model);
    if (!listed)
        return 1;
    // Buffered data goes out first and the universal exit follows, so the PJL lines of the probe
    // are not taken for part of earlier output.
    if (Flush(kMaxFlushSize) != StatusOk || Send(kUniversalExit) != StatusOk)
        return 1;
    const int flag = ProbeFirmwareSteps();
    // The printer is left in its job language whatever the probe found.
    if (Send(kUniversalExit) == StatusOk)
        m_services.FlushChannel();
    return flag;
}

int RBSpruceVIP::ProbeFirmwareSteps()
{
    for (const char *piece : { "@PJL JOB NAME = \"", kProbeJobName, "\"", "\n" }) {
        if (Send(piece) != StatusOk)
            return 1;
    }
    if (m_services.FlushChannel() != StatusOk)
        return 1;

    // Seeing its own job name come back shows that the printer has processed the PJL and that the
    // job name field can carry the reply to the next question.
    bool echoed = false;
    for (int read = 0; read < kJobNameReads && !echoed; ++read) {
        std::string field;
        if (JobNameField(field) != 0)
            return 1;
        while (!field.empty() && field.back() == ' ')
            field.pop_back();
        echoed = field == kProbeJobName;
        if (!echoed)
            m_services.WaitMilliseconds(500);
    }
    if (!echoed)
        return 1;

    // The 5 before 'W' is the number of data bytes that follow it. The command contains zero
    // bytes, so it is sent with an explicit length and not as a string.
    static constexpr uint8_t kAskFirmware[10] = { 0x1B, '*', 'o', '5', 'W', 0x0D, 0x06, 0x00, 0x00, 0x01 };
    if (Send("@PJL ENTER LANGUAGE=") != StatusOk || Send("PCL3") != StatusOk || Send("\n") != StatusOk
        || Send(kAskFirmware, sizeof kAskFirmware) != StatusOk || Flush(kMaxFlushSize) != StatusOk
        || m_services.FlushChannel() != StatusOk)
        return 1;

    for (int read = 0; read < kFirmwareReads; ++read) {
        if (read > 0)
            m_services.WaitMilliseconds(500);
        std::string field;
        if (JobNameField(field) != 0)
            return 1;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. One match settles the answer; four reads without it give 0.
        if (field.rfind("NEWDRIVERWARE", 0) == 0)
            return 1;
    }
    return 0;
}

} // namespace trak
