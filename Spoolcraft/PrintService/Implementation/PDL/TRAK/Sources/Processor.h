#pragma once

#include "RowPlanes.h"

#include <cstdint>

namespace trak {

class Pipeline;

// One stage of a job's pipeline. A stage takes an input record, and when it produced output the
// pipeline drains it row by row with TakeOutputRow (black first, then colour) and OutputRowWidth.
class Processor
{
public:
    // The colour type of a stage that handles both kinds of rows.
    static constexpr int32_t kBothColorTypes = 2;

    Processor();
    virtual ~Processor();
    Processor(const Processor &) = delete;
    Processor &operator=(const Processor &) = delete;

    // True when the stage produced output for this input; a null input means no rows.
    virtual bool Process(const RowPlanes *input) = 0;
    // End of a run of rows: emit or drop what is pending.
    virtual void Flush() = 0;
    virtual const uint8_t *TakeOutputRow(int colorType) = 0;
    virtual uint32_t OutputRowWidth(int colorType) const = 0;
    virtual uint32_t MaxOutputRowWidth(int colorType) const;

    // Set by a stage whose construction failed; read right after creating it.
    int ConstructionStatus() const { return m_status; }
    int32_t ColorType() const { return m_colorType; }
    void SetColorType(int32_t colorType) { m_colorType = colorType; }
    // Rows handed out for the current input row; Mode9 picks its seed slot by it.
    int32_t RowsDelivered() const { return m_rowsDelivered; }
    Pipeline *Link() const { return m_link; }
    void SetLink(Pipeline *link) { m_link = link; }

protected:
    int32_t m_rowsReady = 0;
    int32_t m_rowsDelivered = 0;
    Pipeline *m_link = nullptr;
    int32_t m_colorType = kBothColorTypes;
    RowPlanes m_input;
    int m_status = 0;
};

} // namespace trak
