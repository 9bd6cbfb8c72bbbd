#pragma once

#include "Compressor.h"

namespace trak {

class Printer;

// PCL raster compression method 10: 24-bit RGB rows coded against the previous row with seed
// matches, runs, literal runs and a one-colour cache. Blue keeps 7 bits: its lowest bit is dropped.
class Mode10 : public Compressor
{
public:
    static constexpr uint32_t BYTES_PER_PIXEL = 3;

    Mode10(SystemServices &services, Printer &printer, uint32_t rowCapacity);

    bool Process(const RowPlanes *input) override;
    // After rows: the seed returns to white here and at the printer ("ESC*b0Y").
    void Flush() override;

    // The output buffer: a third more than the row, and a little for the command bytes of tiny rows.
    static uint32_t WorstCase(uint32_t n) { return n + n / 2 + 16; }
    // Codes W pixels (3 bytes each) of row against seed into out (WorstCase(3 * W) bytes).
    static uint32_t Encode(const uint8_t *row, const uint8_t *seed, uint32_t pixels, uint8_t *out);

private:
    void ResetSeed();

    Printer &m_printer;
};

} // namespace trak
