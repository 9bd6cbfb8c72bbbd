/*
 * Moves rows through a chain of stages, one link per stage. Execute gives a stage its input and,
 * if it produced output, Drain takes rows from it and runs each through the next link, so one
 * input can travel the whole chain before Execute returns.
 */
#include "Pipeline.h"

#include "KitStatus.h"
#include "Processor.h"

namespace trak {

Pipeline::Pipeline(Processor *processor)
    : m_processor(processor)
{
    if (m_processor)
        m_processor->SetLink(this);
}

Pipeline::~Pipeline()
{
    // Unlink iteratively so that a long chain does not recurse.
    std::unique_ptr<Pipeline> next = std::move(m_next);
    while (next)
        next = std::move(next->m_next);
}

Pipeline *Pipeline::Append(std::unique_ptr<Pipeline> link)
{
    Pipeline *last = this;
    while (last->m_next)
        last = last->m_next.get();
    link->m_previous = last;
    last->m_next = std::move(link);
    return last->m_next.get();
}

int Pipeline::Drain()
{
    RowPlanes rows;
    while (true) {
        rows.row[RowPlanes::kBlack] = m_processor->TakeOutputRow(RowPlanes::kBlack);
        rows.row[RowPlanes::kColor] = m_processor->TakeOutputRow(RowPlanes::kColor);
        // A stage has to answer null for both planes at some point, or the loop goes on.
        if (rows.IsEmpty())
            return StatusOk;
        rows.size[RowPlanes::kColor] = m_processor->OutputRowWidth(RowPlanes::kColor);
        rows.size[RowPlanes::kBlack] = m_processor->OutputRowWidth(RowPlanes::kBlack);
        if (const int status = m_next->Execute(&rows))
            return status;
    }
}

int Pipeline::Execute(const RowPlanes *input)
{
    // Cleared first, since the last stage reports through SetStatus while Process runs.
    m_status = StatusOk;
    const bool produced = m_processor->Process(input);
    if (produced && m_status == StatusOk && m_next) {
        if (const int status = Drain())
            return status;
    }
    return m_status;
}

int Pipeline::Flush()
{
    m_processor->Flush();
    if (!m_next)
        return StatusOk;
    // The rows flushed out here must reach the next stage before its own run ends.
    if (const int status = Drain())
        return status;
    return m_next->Flush();
}

} // namespace trak
