/*
 * Enlarges one input row at a time into the buffers of the base class. Process stores the input
 * record, copies the rows that need no scaling, stretches the others horizontally and finally
 * works out how many times the result is to be delivered. Horizontal and vertical repeats follow
 * the same accumulator rule, but the horizontal accumulator starts afresh with each row while the
 * vertical one lives on between calls. An empty input, which is what Flush sends, resets the
 * vertical one.
 */
#include "Scaler_Open.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace trak {

// RGB input fixes the pixel size at 3 bytes whatever bytesPerPixel says. The base is built first,
// so m_fraction is ready when the vertical accumulator copies it.
Scaler_Open::Scaler_Open(SystemServices &services, uint32_t inputWidth, uint32_t numerator, uint32_t denominator,
    bool rgbInput, uint32_t bytesPerPixel)
    : Scaler(services, inputWidth, numerator, denominator, rgbInput ? 3 : bytesPerPixel)
    , m_rgbInput(rgbInput)
    , m_verticalAccumulator(m_fraction)
{ }

Scaler_Open::~Scaler_Open() = default;

uint32_t Scaler_Open::CopyRow(const uint8_t *input, uint32_t length, uint8_t *output, size_t capacity)
{
    const auto count = uint32_t(std::min<size_t>(length, capacity));
    if (input && output && count > 0)
        std::memcpy(output, input, count);
    return count;
}

// Each input byte is written whole times, and once more whenever the accumulator has reached 1000.
// At scale 2.5 the fraction is 500 and the accumulator starts there, so successive bytes repeat 2,
// 3, 2, 3 times. The repeat is cut at outputLength, so the output is never overrun.
void Scaler_Open::ScalePlane(
    const uint8_t *input, size_t inputLength, uint8_t *output, size_t outputLength, int32_t &accumulator) const
{
    const auto whole = size_t(std::floor(m_scale));
    size_t written = 0;
    for (size_t index = 0; index < inputLength && written < outputLength; ++index) {
        size_t repeat = whole;
        if (accumulator >= 1000) {
            ++repeat;
            accumulator -= 1000;
        }
        accumulator += m_fraction;
        repeat = std::min(repeat, outputLength - written);
        std::memset(output + written, input[index], repeat);
        written += repeat;
    }
    // When the input runs out first, its last byte fills the row.
    if (inputLength > 0 && written < outputLength)
        std::memset(output + written, input[inputLength - 1], outputLength - written);
}

void Scaler_Open::ScaleRGB(const uint8_t *input, size_t inputLength)
{
    const size_t outputPixels = std::min<size_t>(m_rowWidth - 1, m_colorCapacity / 3);
    const size_t inputPixels = inputLength / 3;
    const auto whole = size_t(std::floor(m_scale));
    int32_t accumulator = m_fraction;
    size_t written = 0;
    for (size_t pixel = 0; pixel < inputPixels && written < outputPixels; ++pixel) {
        size_t repeat = whole;
        if (accumulator >= 1000) {
            ++repeat;
            accumulator -= 1000;
        }
        accumulator += m_fraction;
        for (size_t copy = 0; copy < repeat && written < outputPixels; ++copy, ++written)
            std::memcpy(m_colorBuffer + 3 * written, input + 3 * pixel, 3);
    }
    // The fraction is rounded down to thousandths, so the repeats can fall short. At 4 / 3, three
    // pixels should give four, but the accumulator reads 333, 666 and 999 and grants no extra
    // copy; the last pixel fills the gap.
    for (; inputPixels > 0 && written < outputPixels; ++written)
        std::memcpy(m_colorBuffer + 3 * written, input + 3 * (inputPixels - 1), 3);
}

bool Scaler_Open::Process(const RowPlanes *input)
{
    m_rowsDelivered = 0;
    m_input = input ? *input : RowPlanes {};
    if (m_input.IsEmpty() || m_status != 0) {
        // The next row after a break starts the vertical pattern from the beginning, as the first
        // row did.
        m_verticalAccumulator = m_fraction;
        m_rowsReady = 0;
        return false;
    }
    const uint8_t *color = m_input.row[RowPlanes::kColor];
    const uint8_t *black = m_input.row[RowPlanes::kBlack];
    const uint32_t colorSize = color ? m_input.size[RowPlanes::kColor] : 0;
    const uint32_t blackSize = black ? m_input.size[RowPlanes::kBlack] : 0;

    if (!m_scaling) {
        // The sizes become the bytes really copied; TakeOutputRow returns null for a type whose
        // size is 0.
        m_input.size[RowPlanes::kColor] = CopyRow(color, colorSize, m_colorBuffer, m_colorCapacity);
        m_input.size[RowPlanes::kBlack] = CopyRow(black, blackSize, m_blackBuffer, m_blackCapacity);
        m_rowsReady = 1;
        return true;
    }

    // Rows of the type this stage does not scale pass unchanged.
    if (m_colorType == RowPlanes::kColor && black)
        m_input.size[RowPlanes::kBlack] = CopyRow(black, blackSize, m_blackBuffer, m_blackCapacity);
    if (m_colorType == RowPlanes::kBlack && color)
        m_input.size[RowPlanes::kColor] = CopyRow(color, colorSize, m_colorBuffer, m_colorCapacity);

    const size_t planeOutput = m_rowWidth - 1;
    if (m_colorType != RowPlanes::kBlack && color) {
        if (m_rgbInput) {
            ScaleRGB(color, colorSize);
        } else {
            int32_t accumulator = m_fraction;
            for (uint32_t plane = 0; plane < m_bytesPerPixel; ++plane) {
                const size_t start = size_t(plane) * m_inputWidth;
                const size_t available = start < colorSize ? std::min<size_t>(m_inputWidth, colorSize - start) : 0;
                const size_t outputStart = size_t(plane) * planeOutput;
                // Planes are packed at the output width, and one that would not fit whole in the
                // buffer ends the loop.
                if (outputStart + planeOutput > m_colorCapacity)
                    break;
                ScalePlane(color + start, available, m_colorBuffer + outputStart, planeOutput, accumulator);
            }
        }
    }
    if (m_colorType != RowPlanes::kColor && black) {
        int32_t accumulator = m_fraction;
        ScalePlane(black, blackSize, m_blackBuffer, std::min<size_t>(planeOutput, m_blackCapacity), accumulator);
    }

    // The same rule as for pixels, carried from row to row: at scale 2.5 successive input rows are
    // delivered 2, 3, 2, 3 times.
    int32_t repeat = int32_t(std::floor(m_scale));
    if (m_verticalAccumulator >= 1000) {
        ++repeat;
        m_verticalAccumulator -= 1000;
    }
    // The colour row passes unscaled here, so the pair goes out once; the accumulator still
    // advances below.
    if (m_colorType == RowPlanes::kBlack && color)
        repeat = 1;
    m_verticalAccumulator += m_fraction;
    m_rowsReady = repeat;
    return true;
}

} // namespace trak
