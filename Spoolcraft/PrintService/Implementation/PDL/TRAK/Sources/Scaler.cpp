/*
 * Turns an enlargement ratio into a whole part, a fraction in thousandths and an output width,
 * then sizes one colour and one black buffer from them. A subclass's Process fills the buffers and
 * sets m_rowsReady; TakeOutputRow then hands out the same buffer until that count runs out, which
 * is how rows repeat vertically. A failed construction leaves its reason in m_status.
 */
#include "Scaler.h"

#include "KitStatus.h"
#include "SystemServices.h"

#include <cmath>

namespace trak {

Scaler::Scaler(
    SystemServices &services, uint32_t inputWidth, uint32_t numerator, uint32_t denominator, uint32_t bytesPerPixel)
    : m_services(services)
    , m_numerator(numerator)
    , m_denominator(denominator)
    , m_scale(0)
    , m_scaling(numerator != denominator)
    , m_inputWidth(inputWidth)
    , m_bytesPerPixel(bytesPerPixel)
{
    TRAK_ASSERT(denominator > 0, "denominator > 0");
    m_scale = float(numerator) / float(denominator);
    if (m_scale > kMaxScale) {
        m_status = StatusScaleTooLarge;
        return;
    }
    // For 5 / 2 and 100 input pixels, whole is 2, m_fraction 500, m_rowWidth 251 and repeats 3.
    const float whole = std::floor(m_scale);
    m_fraction = int32_t(std::floor((m_scale - whole) * 1000.0f));
    m_rowWidth = uint32_t(std::floor(float(numerator) * (float(inputWidth) / float(denominator)))) + 1;
    const size_t repeats = size_t(whole) + (m_scale > whole ? 1 : 0);
    m_colorCapacity = size_t(m_rowWidth) * bytesPerPixel * repeats;
    m_blackCapacity = repeats * m_rowWidth;
    m_colorBuffer = static_cast<uint8_t *>(m_services.AllocateBlock(m_colorCapacity));
    m_blackBuffer = static_cast<uint8_t *>(m_services.AllocateBlock(m_blackCapacity));
    if (!m_colorBuffer || !m_blackBuffer)
        m_status = StatusOutOfMemory;
}

Scaler::~Scaler()
{
    m_services.ReleaseBlock(m_colorBuffer);
    m_services.ReleaseBlock(m_blackBuffer);
}

void Scaler::Flush()
{
    Process(nullptr);
}

const uint8_t *Scaler::TakeOutputRow(int colorType)
{
    if (m_rowsReady <= 0 || colorType < 0 || colorType > 1)
        return nullptr;
    // Only a colour request uses up a repeat, even when there is no colour row. The black row must
    // therefore be taken first: with one repeat left, asking for colour first makes the black
    // request return null.
    if (colorType == RowPlanes::kColor) {
        --m_rowsReady;
        ++m_rowsDelivered;
    }
    if (m_input.size[colorType] < 1 || !m_input.row[colorType])
        return nullptr;
    return colorType == RowPlanes::kColor ? m_colorBuffer : m_blackBuffer;
}

uint32_t Scaler::OutputRowWidth(int colorType) const
{
    if (colorType < 0 || colorType > 1 || !m_input.row[colorType])
        return 0;
    // When only colour is scaled, the black row keeps the byte count that Process recorded for it.
    if (colorType == RowPlanes::kBlack)
        return m_colorType == RowPlanes::kColor ? m_input.size[RowPlanes::kBlack] : m_rowWidth - 1;
    return m_colorType == RowPlanes::kBlack ? m_input.size[RowPlanes::kColor] : m_bytesPerPixel * (m_rowWidth - 1);
}

uint32_t Scaler::MaxOutputRowWidth(int colorType) const
{
    return colorType == RowPlanes::kBlack ? m_rowWidth - 1 : m_bytesPerPixel * (m_rowWidth - 1);
}

} // namespace trak
