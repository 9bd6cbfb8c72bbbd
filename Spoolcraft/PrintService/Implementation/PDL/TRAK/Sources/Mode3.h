#pragma once

#include "Compressor.h"

namespace trak {

class Printer;

// PCL raster compression method 3 (delta row against the previous row).
class Mode3 : public Compressor
{
public:
    Mode3(SystemServices &services, Printer &printer, uint32_t rowCapacity);

    bool Process(const RowPlanes *input) override;
    // After rows: forgets the seed here and makes the printer zero its own ("ESC*b0Y").
    void Flush() override;

    // Generous: a changed byte after an unchanged one costs a command byte each.
    static uint32_t WorstCase(uint32_t n) { return n + n / 2 + 16; }
    static uint32_t Encode(const uint8_t *row, const uint8_t *seed, uint32_t n, uint8_t *out);

private:
    Printer &m_printer;
};

} // namespace trak
