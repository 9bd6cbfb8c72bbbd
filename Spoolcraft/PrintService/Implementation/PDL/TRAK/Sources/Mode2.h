#pragma once

#include "Compressor.h"

namespace trak {

// PCL raster compression method 2 (PackBits).
class Mode2 : public Compressor
{
public:
    Mode2(SystemServices &services, uint32_t rowCapacity);

    bool Process(const RowPlanes *input) override;
    void Flush() override { }

    // The largest coding of n bytes: a lone literal byte between two-byte runs costs two bytes,
    // so three input bytes can take four.
    static uint32_t WorstCase(uint32_t n) { return n + n / 2 + 16; }
    // Codes n bytes into out (WorstCase(n) bytes); returns the bytes written.
    static uint32_t Encode(const uint8_t *row, uint32_t n, uint8_t *out);
};

} // namespace trak
