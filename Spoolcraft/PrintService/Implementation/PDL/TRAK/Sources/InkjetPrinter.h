#pragma once

#include "InkjetModes.h"
#include "Printer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace trak {

// The base of the plain inkjet families: the opening steps of their constructors, the pen field
// reading and the pen check they share, and the device ID read as status text.
class InkjetPrinter : public Printer
{
public:
    using Printer::Printer;

protected:
    using PenFieldParser = int (*)(const std::optional<std::string> &field, int32_t &penType);

    // defaultPen when the printer is not to be asked or has no device ID, else the family's pen
    // check; false, with the check's status kept, when the check fails.
    bool ProbePens(bool noProbe, int32_t defaultPen);
    // Sets the gray colour map and fills the modes from the first one on, offering them all
    // unless offerAll is false; false (out of memory) when a mode could not be made.
    bool InstallModes(const uint32_t *grayColorMap, std::span<const InkjetModeRow> rows, bool offerAll = true);

    // Finds the pen field (a fresh read when query is not 0) and hands it to parse.
    int ReadPenField(int32_t &penType, int query, PenFieldParser parse);
    // The pen check: the pens read once (waking a sleeping printer when asked), then asked for
    // until accept takes them. waited, when given, tells whether the check had to wait.
    int CheckPens(bool wakePrinter, const std::function<bool(int32_t)> &accept,
        const std::function<int(int32_t)> &display, bool *waited = nullptr);
    // The check of the families that print only with both pens in: 12 shown while the black
    // pen is missing, 11 while the colour one is.
    int CheckBothPensWaking();

    // The device ID as the status text: fresh when asked and the printer has a device ID.
    int StatusText(std::string &text, bool readNow);
    // The closing steps of the status evaluation: the status byte when the printer has one,
    // then the busy-time rule.
    int StatusByteThenBusyTime(uint8_t statusByte);
};

} // namespace trak
