/*
 * Sends a laser job's opening and closing byte streams: PJL lines first, then the switch into PCL
 * and the page set-up escapes. The opening stops at the first failed send it checks and returns
 * that status. Both ends share the printer's record of the named job, which starts at 0, is filled
 * once the name has gone out, and decides whether the closing ends the job by name.
 */
#include "LaserHeader.h"

#include "Header.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "Printer.h"
#include "SystemServices.h"

#include <string>

namespace trak {

namespace {

std::string Quoted(uint64_t number)
{
    return "\"" + std::to_string(number) + "\"";
}

} // namespace

LaserHeader::LaserHeader(
    Printer &printer, PrintContext &context, Kind kind, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber)
    : Header(printer, context)
    , m_kind(kind)
    , m_jobNumber(jobNumber)
    , m_namedJobNumber(namedJobNumber)
{
    // Clearing the record here keeps a number left by an earlier job from making SendJobEnd close
    // a job this header never named.
    m_namedJobNumber = 0;
}

bool LaserHeader::StatusReplies() const
{
    return m_printer.IOSettings().statusByte;
}

bool LaserHeader::NamesJob() const
{
    return StatusReplies() || m_printer.Services().JobNaming();
}

int LaserHeader::SendJobStart()
{
    const long long resolution = m_context.DotsPerInchY();
    const std::string jobName = "@PJL JOB NAME = " + Quoted(m_jobNumber) + "\r\n";
    const char *const unsolicited = "@PJL USTATUSOFF\r\n@PJL USTATUS DEVICE = ON\r\n@PJL USTATUS JOB = ON\r\n";
    const bool replies = StatusReplies();
    const bool named = NamesJob();
    // The number is recorded after a successful send, so a failed name leaves 0 and SendJobEnd
    // skips the EOJ line.
    const auto sendJobName = [&] {
        const int status = Send(jobName);
        if (status == 0)
            m_namedJobNumber = m_jobNumber;
        return status;
    };

    // The universal exit brings the printer back to PJL. Every @PJL line must precede ENTER
    // LANGUAGE, after which the printer reads PCL.
    if (const int status = Send(kUniversalExit))
        return status;
    if (const int status
        = Send("@PJL SET PAGEPROTECT=AUTO\r\n@PJL SET RESOLUTION=" + std::to_string(resolution) + "\r\n"))
        return status;
    if (m_kind == Kind::Mono) {
        if (const int status = Send("@PJL SET DENSITY=5\r\n"))
            return status;
    } else if (named) {
        if (const int status = sendJobName())
            return status;
    }
    if (m_mode->m_quality == 1) {
        if (const int status = Send("@PJL SET RET=OFF\r\n@PJL SET ECONOMODE=ON\r\n"))
            return status;
    }
    if (named && m_kind == Kind::Mono) {
        if (const int status = sendJobName())
            return status;
    }
    if (replies) {
        if (const int status = Send(unsolicited))
            return status;
    }
    const int duplex = m_context.GetDuplexMode();
    if (const int status = Send(duplex != 0 ? "@PJL SET DUPLEX=ON\r\n" : "@PJL SET DUPLEX=OFF\r\n"))
        return status;
    // ESC E resets the PCL settings, so the escapes for source, size, resolution and copies have
    // to follow it.
    for (const char *piece : { "@PJL ENTER LANGUAGE=", "PCL\r\n", "\033E" }) {
        if (const int status = Send(piece))
            return status;
    }
    if (const int status = Send(BuildPageEscape(m_context.CurrentMediaSource(), 'H')))
        return status;
    // Page size, vertical motion index 8 and a top margin of 0 in one combined escape.
    const std::string pageSize = PageSizeEscape();
    // The last character of the size escape is replaced by a lower-case a, which keeps the
    // sequence open: an escape ending in 26A would become 26a8c0E.
    if (const int status = Send(pageSize.substr(0, pageSize.size() - 1) + "a8c0E"))
        return status;
    if (const int status = Send(BuildEscape("*t", resolution, 'R') + BuildEscape("&u", resolution, 'D')))
        return status;
    if (const int status = SendMarginSetup())
        return status;
    m_initialRow = 0;
    // Duplex mode 0 gives 0, mode 2 gives 1 and any other mode gives 2.
    const long long sides = duplex == 0 ? 0 : duplex == 2 ? 1 : 2;
    if (const int status = Send(BuildPageEscape(sides, 'S')))
        return status;
    Send("\033&l0O");
    return Send(BuildPageEscape(m_context.Copies(), 'X'));
}

int LaserHeader::SendJobEnd()
{
    // A named job gets a PCL reset and a return to PJL before its EOJ line, since EOJ is read in
    // PJL alone. An unnamed job ends with the bare universal exit.
    if (m_namedJobNumber != 0) {
        // Appended piece by piece: GCC 12 misreads operator+ chains of literals as overflowing.
        std::string end = "\033E";
        end += kUniversalExit;
        end += "@PJL EOJ NAME = " + Quoted(m_jobNumber) + "\r\n@PJL RESET\r\n";
        if (const int status = Send(end))
            return status;
    }
    return Send(kUniversalExit);
}

} // namespace trak
