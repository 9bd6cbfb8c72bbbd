/*
 * Asks the printer for its reply and turns the text into a display state. Evaluate checks keywords
 * in the order JOB, END, CANCEL, CODE, and DisplayStatusForCode sorts the code into ranges.
 * Replies naming another job than jobNumber count as printing; NextJobNumber hands out numbers
 * from 1 with an atomic counter, so two threads do not get the same one.
 */
#include "PJLStatus.h"

#include "Printer.h"
#include "SystemServices.h"
#include "TextSearch.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace trak {

namespace {

// A code outside the tested ranges, such as 40000, is an error.
int DisplayStatusForCode(uint64_t code)
{
    if (code < 32000)
        return Printer::DisplayPrinting;
    if (code == 40010 || code == 40020)
        return 13;
    if (code == 40021)
        return Printer::DisplayCoverOpen;
    if (code >= 41900 && code <= 41999)
        return Printer::DisplayHeld;
    if ((code >= 42000 && code <= 42999) || code == 40022)
        return Printer::DisplayStatusByteCondition;
    return Printer::DisplayError;
}

} // namespace

uint64_t PJLStatus::NextJobNumber()
{
    static std::atomic<uint64_t> counter { 0 };
    return ++counter;
}

int PJLStatus::Evaluate(SystemServices &services, uint8_t statusByte, uint64_t jobNumber)
{
    uint8_t buffer[kReplyBytes] = {};
    uint32_t count = kReplyBytes;
    const int read = services.ReadFromPrinter(buffer, count);
    // Without a reply the caller's status byte stands.
    if (read == 0 && count == 0)
        return statusByte;
    if (count > kReplyBytes)
        count = kReplyBytes;
    const std::string_view text = UpToNul(std::string_view(reinterpret_cast<const char *>(buffer), count));

    if (Contains(text, "JOB")) {
        const size_t name = text.find("NAME");
        if (name == std::string_view::npos)
            return Printer::DisplayPrinting;
        const auto number = NumberFrom(text, name + 6);
        if (!number || *number != jobNumber)
            return Printer::DisplayPrinting;
    }
    if (Contains(text, "END"))
        return kJobEnded;
    if (Contains(text, "CANCEL"))
        return Printer::DisplayCancelled;
    const size_t code = text.find("CODE");
    if (code == std::string_view::npos)
        return statusByte;
    // A CODE without a readable number counts as 0, which is printing.
    return DisplayStatusForCode(NumberFrom(text, code + 4).value_or(0));
}

} // namespace trak
