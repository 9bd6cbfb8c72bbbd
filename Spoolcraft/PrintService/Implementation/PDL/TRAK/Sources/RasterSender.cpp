/*
 * Passes finished raster rows to the printer and reports each result to the linked stage, if there
 * is one. It ends the pipeline, so it has no output row to hand on. An empty row only advances the
 * job.
 */
#include "RasterSender.h"

#include "Halftoner.h"
#include "Job.h"
#include "KitStatus.h"
#include "Pipeline.h"
#include "Printer.h"

namespace trak {

RasterSender::RasterSender(Printer &printer, Job &job, Halftoner *halftoner)
    : m_printer(printer)
    , m_job(job)
    , m_halftoner(halftoner)
{ }

RasterSender::~RasterSender() = default;

void RasterSender::SetLinkStatus(int status)
{
    if (m_link)
        m_link->SetStatus(status);
}

bool RasterSender::Process(const RowPlanes *input)
{
    m_input = input ? *input : RowPlanes {};
    if (m_input.IsEmpty()) {
        SetLinkStatus(m_job.AdvanceRow());
        return false;
    }
    bool lastPlane = true;
    int status = StatusOk;
    if (m_halftoner) {
        lastPlane = m_halftoner->IsLastPlaneRow();
        // The job advances once per row, not per plane: four planes give one AdvanceRow and four
        // sends, with lastPlane true on the fourth.
        if (m_halftoner->IsFirstPlaneRow())
            status = m_job.AdvanceRow();
    } else {
        status = m_job.AdvanceRow();
    }
    if (status == StatusOk)
        status = m_printer.SendRasterRow(m_input, lastPlane);
    SetLinkStatus(status);
    return status == StatusOk;
}

void RasterSender::Flush() { }

const uint8_t *RasterSender::TakeOutputRow(int)
{
    return nullptr;
}

uint32_t RasterSender::OutputRowWidth(int) const
{
    return 0;
}

} // namespace trak
