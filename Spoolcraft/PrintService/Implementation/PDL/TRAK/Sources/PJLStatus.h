#pragma once

#include <cstdint>

namespace trak {

class SystemServices;

// The laser families' PJL job bookkeeping: the number a job is named by in its PJL header, and
// the reading of the printer's unsolicited status replies.
class PJLStatus
{
public:
    // The display status of "job ended" in a status reply.
    static constexpr int kJobEnded = 1;
    static constexpr uint32_t kReplyBytes = 256;

    // A new job number, unique in the process. A counter rather than anything derived from an
    // object, so nothing about the process's memory goes out in the job name.
    static uint64_t NextJobNumber();

    // Reads one status reply (up to 256 bytes) and interprets it for the job: 1 job ended, 2
    // cancelled, 0 printing (or another job's reply), else a display status for the device code.
    // Without a reply the status byte is answered unchanged.
    static int Evaluate(SystemServices &services, uint8_t statusByte, uint64_t jobNumber);
};

} // namespace trak
