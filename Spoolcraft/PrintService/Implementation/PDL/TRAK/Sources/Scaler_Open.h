#pragma once

#include "Scaler.h"

namespace trak {

// The scaler the job builds: RGB rows (3 bytes a pixel) or contone ink planes one after another,
// with an optional black row of one byte a pixel.
class Scaler_Open : public Scaler
{
public:
    Scaler_Open(SystemServices &services, uint32_t inputWidth, uint32_t numerator, uint32_t denominator, bool rgbInput,
        uint32_t bytesPerPixel);
    ~Scaler_Open() override;

    bool Process(const RowPlanes *input) override;

private:
    // Repeats each byte of one plane by the accumulator rule into outputLength bytes.
    void ScalePlane(
        const uint8_t *input, size_t inputLength, uint8_t *output, size_t outputLength, int32_t &accumulator) const;
    void ScaleRGB(const uint8_t *input, size_t inputLength);
    // Copies a row into a buffer, as far as it holds; the bytes copied.
    static uint32_t CopyRow(const uint8_t *input, uint32_t length, uint8_t *output, size_t capacity);

    bool m_rgbInput;
    int32_t m_verticalAccumulator;
};

} // namespace trak
