#pragma once

#include "Processor.h"

namespace trak {

// The pipeline stage that turns contone ink planes into rows of dots, handing them out plane row
// by plane row. The raster sender asks where in that sequence the current row stands.
class Halftoner : public Processor
{
public:
    ~Halftoner() override = default;

    // The row handed out last is the first plane row of its input row.
    virtual bool IsFirstPlaneRow() const = 0;
    // The row handed out last is the last plane row of its input row.
    virtual bool IsLastPlaneRow() const = 0;
    // True when a row's dots depend only on the row and its number since the last restart, so
    // that several halftoners can share a run of rows.
    virtual bool RowsIndependent() const { return false; }
    // The rows halftoned since the last restart, as if this halftoner had taken them.
    virtual void SetRowsBefore(uint16_t) { }
};

} // namespace trak
