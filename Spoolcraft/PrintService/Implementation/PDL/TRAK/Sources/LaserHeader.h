#pragma once

#include "Header.h"

#include <atomic>
#include <cstdint>

namespace trak {

// What the laser families' job headers share: the PJL job start with its entry into PCL and the
// page set-up, and the PJL end of job. The monochrome start sets the print density; the colour
// start does not and names the job ahead of the economy-mode lines.
class LaserHeader : public Header
{
public:
    enum class Kind { Mono, Color };

    // namedJobNumber: the printer's record of the job number the stream carried; 0 until the job
    // name has been sent.
    LaserHeader(
        Printer &printer, PrintContext &context, Kind kind, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber);

    int SendJobStart() override;
    int SendJobEnd() override;

    uint64_t JobNumber() const { return m_jobNumber; }

protected:
    bool StatusReplies() const;
    // The job is named (and ended by name) with status replies or when the host asks for it.
    bool NamesJob() const;

private:
    Kind m_kind;
    uint64_t m_jobNumber;
    std::atomic<uint64_t> &m_namedJobNumber;
};

} // namespace trak
