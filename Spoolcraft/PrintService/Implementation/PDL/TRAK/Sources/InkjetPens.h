#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trak {

class Printer;
class SystemServices;

// What the inkjet families share: the pen field readers, the pen check loop, the wake-up of a
// sleeping printer, the closing steps of the status evaluation and the side margins.
//
// Pen fields come from the printer's device ID and are read with bounds: a field that is short,
// cut off or not of the expected form gives a status, never a read past its end.
class InkjetPens
{
public:
    // The answer of a printer that sleeps: its pen field starts "$X", or its hex status says so.
    static constexpr int kPrinterAsleep = 17;
    // How long the checks wait between two questions to the printer.
    static constexpr uint32_t kRecheckMilliseconds = 500;

    // "$" + letter, then a second "$" whose next character tells whether the other pen is in
    // ("M": 3, or 4 with "R"; "C": 0, or 2 with "R"; any other letter 12, or 1 with "R").
    static int ParseLetterPair(const std::optional<std::string> &field, int32_t &penType);
    // "$" + one letter: "C" black pen only (0), "R" colour pen only (1), other letters 12.
    static int ParseSingleLetter(const std::optional<std::string> &field, int32_t &penType);
    // "$" + letter ("H", "L", "Z": black pen; "X": the printer sleeps), then a second "$" whose
    // next character, other than "A", "M" or "X", says a colour pen is in.
    static int ParseStatusLetters(const std::optional<std::string> &field, int32_t &penType);
    // A hex digit d and d pen records of 8 hex characters. before: the two characters ahead of
    // the field in the device ID (empty when unknown); level: the status-format level.
    static int ParseHexRecords(std::string_view field, std::string_view before, int32_t level, int32_t &penType);
    // Two hex digits per byte, the first the high nibble, either case; false on any other
    // character or when the text is shorter than 2 * count.
    static bool AsciiHexToBinary(std::string_view hex, uint8_t *bytes, size_t count);

    // Asks the printer for its pens (fresh reads) until accept takes the pen type, showing
    // display(penType) and waiting half a second between questions; display status 0 once the
    // pens fit after a wait. 1 when a wait reports the job cancelled, a parser status as it comes.
    static int WaitForPens(Printer &printer, int32_t &penType, const std::function<bool(int32_t)> &accept,
        const std::function<int(int32_t)> &display, bool &waited);

    // The first pen read of the status-reading families: a sleeping printer is woken (a pause,
    // the wake-up sequence, another pause) and asked once more.
    static int ReadPensWakingPrinter(Printer &printer, int32_t &penType);
    // Sends the wake-up sequence straight to the device.
    static int SendWakeUp(SystemServices &services);
    // The service command the families send ahead of their cancel sequence.
    static constexpr uint8_t kServiceCommand[24] = { 0x1B, 0x45, 0x1B, 0x26, 0x62, 0x31, 0x36, 0x57, 0x54, 0x56,
        0x52, 0x20, 0x04, 0x00, 0x06, 0x01, 0x04, 0x01, 0x05, 0x01, 0x01, 0x04, 0x01, 0x64 };
    // The service command, then the cancel that pushes front-panel button 3; stops at the first
    // write that fails.
    static int SendServiceCommandAndCancel(SystemServices &services);
    // What bits 0x28 of a status byte say: none 7 (error), both 5 (held), 0x20 alone 19; -1 for
    // 0x08 alone, when the busy-time rule decides.
    static int StatusByteDisplay(uint8_t statusByte);
    // The last step of the status evaluation: not ready 16, long busy 4, else 0.
    static int BusyTimeRule(SystemServices &services, bool ioDeviceID, int32_t &busyTime, int32_t stallLimit);

    // Left and right 0.135 inch on A4, 0.25 inch on every other paper; top 0.125, bottom 0.67.
    static int SideTableMargins(int paper, float &left, float &right, float &top, float &bottom);
};

} // namespace trak
