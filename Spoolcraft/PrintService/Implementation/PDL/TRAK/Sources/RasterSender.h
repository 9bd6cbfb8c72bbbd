#pragma once

#include "Processor.h"

namespace trak {

class Halftoner;
class Job;
class Printer;

// The last stage of a job's pipeline: positions each row through the job and hands it to the
// printer. Its link's status is the printer's status.
class RasterSender : public Processor
{
public:
    RasterSender(Printer &printer, Job &job, Halftoner *halftoner);
    ~RasterSender() override;

    bool Process(const RowPlanes *input) override;
    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;

private:
    void SetLinkStatus(int status);

    Printer &m_printer;
    Job &m_job;
    Halftoner *m_halftoner;
};

} // namespace trak
