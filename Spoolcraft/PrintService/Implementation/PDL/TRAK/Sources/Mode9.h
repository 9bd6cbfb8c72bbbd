#pragma once

#include "Compressor.h"

namespace trak {

// PCL raster compression method 9 (replacement delta row with runs). Keeps one seed row per plane
// row of an input row, so each ink and bit plane is compared with its own previous row.
class Mode9 : public Compressor
{
public:
    Mode9(SystemServices &services, uint32_t rowCapacity, bool noDelta);

    bool Process(const RowPlanes *input) override;
    // Ends a run of rows; the seeds stay, as the printer keeps its own.
    void Flush() override;

    static uint32_t WorstCase(uint32_t n) { return 2 * n + 16; }
    // Codes n bytes against seed (ignored when noDelta) into out (WorstCase(n) bytes).
    static uint32_t Encode(const uint8_t *row, const uint8_t *seed, uint32_t n, bool noDelta, uint8_t *out);

private:
    uint32_t SeedOffset(uint32_t n) const;

    bool m_noDelta;
    bool m_packedBlack = false;
};

} // namespace trak
