/*
 * Works out which pens a printer holds from the pen field of its device ID, and waits for the user
 * or wakes the printer when the answer does not do yet. The parsers turn different field formats
 * into one pen type: 0 black only, 1 colour only, 2 both, with further values for other cases.
 * They write that type only on success, so a failed parse leaves the caller's value as it was. The
 * wait and wake-up routines get fresh types through the printer's ReadInstalledPens, and the
 * closing helpers turn device state into display codes.
 */
#include "InkjetPens.h"

#include "KitStatus.h"
#include "Printer.h"
#include "SystemServices.h"
#include "TextSearch.h"

namespace trak {

namespace {

constexpr int kA4 = 1;

// The position of the closing '$' among the places first to last (0-based), or npos.
size_t ClosingDollar(std::string_view field, size_t first, size_t last)
{
    if (first >= field.size())
        return std::string_view::npos;
    const size_t at = field.find('$', first);
    return at != std::string_view::npos && at <= last ? at : std::string_view::npos;
}

bool StartsWithDollar(const std::optional<std::string> &field)
{
    return field && !field->empty() && (*field)[0] == '$';
}

} // namespace

int InkjetPens::ParseLetterPair(const std::optional<std::string> &field, int32_t &penType)
{
    if (!StartsWithDollar(field))
        return StatusNoDeviceID;
    const std::string_view text = *field;
    const char letter = CharAt(text, 1);
    int32_t value = letter == 'M' ? 3 : letter == 'C' ? 0 : Printer::kUnknownPen;
    // The closing '$' is looked for from the fourth character on, over 510 places.
    const size_t closing = ClosingDollar(text, 3, 512);
    if (closing == std::string_view::npos)
        return StatusNoDeviceID;
    // In "$M0$R" the closing dollar is at index 3 with an R after it, so the 3 for M becomes 4;
    // "$C0$A" keeps its 0.
    if (CharAt(text, closing + 1) == 'R')
        value = letter == 'M' ? 4 : letter == 'C' ? 2 : 1;
    penType = value;
    return StatusOk;
}

int InkjetPens::ParseSingleLetter(const std::optional<std::string> &field, int32_t &penType)
{
    if (!StartsWithDollar(field))
        return StatusNoDeviceID;
    const char letter = CharAt(*field, 1);
    penType = letter == 'C' ? 0 : letter == 'R' ? 1 : Printer::kUnknownPen;
    return StatusOk;
}

int InkjetPens::ParseStatusLetters(const std::optional<std::string> &field, int32_t &penType)
{
    if (!StartsWithDollar(field))
        return StatusNoDeviceID;
    const std::string_view text = *field;
    const char letter = CharAt(text, 1);
    // Tested before the closing dollar is looked for, so a sleeping printer is recognised even
    // when its field ends after the X.
    if (letter == 'X')
        return kPrinterAsleep;
    int32_t value = (letter == 'H' || letter == 'L' || letter == 'Z') ? 0 : Printer::kUnknownPen;
    const size_t closing = ClosingDollar(text, 2, 511);
    if (closing == std::string_view::npos)
        return StatusNoDeviceID;
    const char after = CharAt(text, closing + 1);
    // "$H00$C" turns the 0 for H into 2, both pens; with an unlisted letter in place of H the same
    // ending gives 1, colour only.
    if (after != 'A' && after != 'M' && after != 'X')
        value = value == 0 ? 2 : 1;
    penType = value;
    return StatusOk;
}

bool InkjetPens::AsciiHexToBinary(std::string_view hex, uint8_t *bytes, size_t count)
{
    if (hex.size() < 2 * count)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        // Bytes decoded before a bad digit stay written, so the buffer counts only when the result
        // is true.
        if (high < 0 || low < 0)
            return false;
        bytes[i] = uint8_t(high * 16 + low);
    }
    return true;
}

int InkjetPens::ParseHexRecords(std::string_view field, std::string_view before, int32_t level, int32_t &penType)
{
    constexpr size_t kRecordChars = 8;
    const int records = UpperHexValue(CharAt(field, 0));
    // Every record must be there in full: a field cut short is no pen field.
    if (records < 0 || field.size() < 1 + kRecordChars * size_t(records))
        return StatusNoDeviceID;
    // One buffer serves all records: each call of the lambda below overwrites the record before
    // it.
    uint8_t bytes[4] = {};
    auto record = [&](int index) {
        return AsciiHexToBinary(field.substr(1 + kRecordChars * size_t(index), kRecordChars), bytes, 4);
    };

    if (level != 1) {
        if (before == "11")
            return kPrinterAsleep;
        int32_t value = Printer::kUnknownPen;
        // Records are folded in order, each kind changing the value left by those before it. First
        // bytes C1, C2 are kinds 1 and 2 and give 0, then 2; C2 alone gives 1. Kinds 4 to 9 may
        // follow one another, so they keep a 2 as well as raising a 0 to it.
        for (int index = 0; index < records; ++index) {
            // A record with other characters than hex digits is no pen record.
            if (!record(index))
                return StatusNoDeviceID;
            // Checked ahead of the high bit, so a record that the next test would skip can still
            // report sleep.
            if (bytes[1] >= 248)
                return kPrinterAsleep;
            if (!(bytes[0] & 0x80))
                continue;
            const int kind = bytes[0] % 64;
            if (kind == 1)
                value = 0;
            else if (kind == 2)
                value = value == 0 ? 2 : 1;
            else if (kind == 3 || kind >= 10)
                value = 11;
            else if (kind >= 4)
                value = (value == 0 || value == 2) ? 2 : 1;
        }
        penType = value;
        return StatusOk;
    }

    if (records < 2)
        return kPrinterAsleep;
    if (!record(0))
        return StatusNoDeviceID;
    // At level 1 only the first two records count, and only C0 or the listed pairs are taken;
    // other values are answered as a sleeping printer.
    int32_t base = 0;
    if (bytes[0] == 0xC1 && (bytes[1] & 0xF8) == 0x10)
        base = 0;
    else if (bytes[0] == 0xC0)
        base = Printer::kUnknownPen;
    else
        return kPrinterAsleep;
    // This read replaces the first record's bytes, so base must be settled by now. C1 10 then C2
    // 08 gives 2, C0 then C2 08 gives 1, and C1 10 then C0 gives 0.
    if (!record(1))
        return StatusNoDeviceID;
    if (bytes[0] == 0xC2 && (bytes[1] & 0xF8) == 0x08)
        penType = base == Printer::kUnknownPen ? 1 : 2;
    else if (bytes[0] == 0xC0)
        penType = base;
    else
        return kPrinterAsleep;
    return StatusOk;
}

int InkjetPens::WaitForPens(Printer &printer, int32_t &penType, const std::function<bool(int32_t)> &accept,
    const std::function<int(int32_t)> &display, bool &waited)
{
    waited = false;
    BoundedWait wait(printer.Services());
    SystemServices &services = printer.Services();
    // The type passed in is tested before the printer is asked, so the caller must have read it
    // already. If it fits at once, nothing is displayed and waited stays false; on an error exit
    // the last display is left showing.
    while (!accept(penType)) {
        waited = true;
        services.ShowPrinterStatus(display(penType));
        if (wait.Wait(kRecheckMilliseconds) == 1)
            return StatusCancelled;
        if (wait.Spent())
            return StatusNoDeviceInput;
        if (const int status = printer.ReadInstalledPens(penType, 1))
            return status;
    }
    if (waited)
        services.ShowPrinterStatus(Printer::DisplayPrinting);
    return StatusOk;
}

int InkjetPens::SendWakeUp(SystemServices &services)
{
    static constexpr char kWakeUp[] = "\033%Puifp.power 1;udw.quit;\033%-12345X";
    uint32_t count = sizeof kWakeUp - 1;
    return services.ToDevice(reinterpret_cast<const uint8_t *>(kWakeUp), count);
}

int InkjetPens::SendServiceCommandAndCancel(SystemServices &services)
{
    static constexpr char kCancelJob[] = "\033%Puifp.multi_button_push 3;udw.quit;\033%-12345X";
    uint32_t count = sizeof kServiceCommand;
    if (const int status = services.ToDevice(kServiceCommand, count))
        return status;
    // The count is set anew for the second write, and this text drops its terminator, while the
    // byte array above is sent whole.
    count = sizeof kCancelJob - 1;
    return services.ToDevice(reinterpret_cast<const uint8_t *>(kCancelJob), count);
}

int InkjetPens::ReadPensWakingPrinter(Printer &printer, int32_t &penType)
{
    constexpr uint32_t kBeforeWakeUp = 2000;
    constexpr uint32_t kAfterWakeUp = 2500;
    SystemServices &services = printer.Services();
    int status = printer.ReadInstalledPens(penType, 1);
    // Only the sleep answer leads to a wake-up. It is tried once: if the second read still says
    // asleep, the caller gets that status.
    if (status != kPrinterAsleep)
        return status;
    if (services.WaitMilliseconds(kBeforeWakeUp) == 1)
        return StatusCancelled;
    // The printer's answer to the sequence is its next device ID; the write itself may fail.
    SendWakeUp(services);
    if ((status = services.FlushChannel()) != StatusOk)
        return status;
    if (services.WaitMilliseconds(kAfterWakeUp) == 1)
        return StatusCancelled;
    return printer.ReadInstalledPens(penType, 1);
}

int InkjetPens::StatusByteDisplay(uint8_t statusByte)
{
    // Other bits are ignored: 0x30 masks to 0x20 and gives the status-byte condition.
    switch (statusByte & 0x28) {
    case 0:
        return Printer::DisplayError;
    case 0x28:
        return Printer::DisplayHeld;
    case 0x20:
        return Printer::DisplayStatusByteCondition;
    default:
        return -1;
    }
}

int InkjetPens::BusyTimeRule(SystemServices &services, bool ioDeviceID, int32_t &busyTime, int32_t stallLimit)
{
    if (services.QueryPrinterReady() == 0)
        return Printer::DisplayNotResponding;
    // The total lives with the caller and grows by stallLimit per call; nothing here resets it.
    // With a stallLimit of 15, the fourth call reaches 60 and reports busy without a device ID,
    // while a printer with one gets there on the eighth, at 120.
    busyTime += stallLimit;
    if ((busyTime > 59 && !ioDeviceID) || (busyTime > 119 && ioDeviceID))
        return Printer::DisplayBusy;
    return Printer::DisplayPrinting;
}

int InkjetPens::SideTableMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    // Both choices leave about 8 inches of print width: 8.27 - 0.27 on A4, 8.5 - 0.5 on Letter.
    left = right = paper == kA4 ? 0.135f : 0.25f;
    top = 0.125f;
    bottom = 0.67f;
    return 1;
}

} // namespace trak
