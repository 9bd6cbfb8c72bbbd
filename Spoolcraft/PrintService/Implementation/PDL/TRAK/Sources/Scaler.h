#pragma once

#include "Processor.h"

#include <cstddef>
#include <cstdint>

namespace trak {

class SystemServices;

// The pipeline stage that enlarges rows by numerator / denominator: each pixel is repeated
// horizontally and each row vertically, the fractional part spread with an accumulator in
// thousandths. Never reduces; scales above 32 are refused.
class Scaler : public Processor
{
public:
    static constexpr float kMaxScale = 32.0f;

    Scaler(SystemServices &services, uint32_t inputWidth, uint32_t numerator, uint32_t denominator,
        uint32_t bytesPerPixel);
    ~Scaler() override;

    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;
    uint32_t MaxOutputRowWidth(int colorType) const override;

    float Scale() const { return m_scale; }
    // False when rows pass unchanged.
    bool Scaling() const { return m_scaling; }
    uint32_t Numerator() const { return m_numerator; }
    uint32_t Denominator() const { return m_denominator; }
    // Pixels of an output row.
    uint32_t OutputPixels() const { return m_rowWidth - 1; }

protected:
    SystemServices &m_services;
    uint32_t m_numerator;
    uint32_t m_denominator;
    float m_scale;
    // Thousandths of the fractional part of the scale.
    int32_t m_fraction = 0;
    bool m_scaling;
    uint32_t m_inputWidth;
    // Output pixels + 1.
    uint32_t m_rowWidth = 1;
    uint32_t m_bytesPerPixel;
    uint8_t *m_colorBuffer = nullptr;
    size_t m_colorCapacity = 0;
    uint8_t *m_blackBuffer = nullptr;
    size_t m_blackCapacity = 0;
};

} // namespace trak
