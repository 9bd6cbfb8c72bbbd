/*
 * Holds what the PCL row compressors share: their buffers, the handing over of finished rows and
 * the coding of long counts. A derived stage allocates its output after this constructor, and
 * m_status carries a failure from either step. The coded plane comes from the output buffer and
 * the other straight from the saved input.
 */
#include "Compressor.h"

#include "KitStatus.h"
#include "SystemServices.h"

#include <algorithm>
#include <cstring>

namespace trak {

Compressor::Compressor(SystemServices &services, uint32_t rowCapacity, bool usesSeed)
    : m_services(services)
    , m_usesSeed(usesSeed)
    , m_rowCapacity(rowCapacity)
{
    const size_t bytes = std::max<size_t>(rowCapacity, 1);
    m_workRow = static_cast<uint8_t *>(m_services.AllocateBlock(bytes));
    // Not every method codes against the previous row, so the seed row exists only on request. It
    // starts as zeros, a blank row.
    if (m_workRow && usesSeed) {
        m_seedRow = static_cast<uint8_t *>(m_services.AllocateBlock(bytes));
        if (m_seedRow)
            std::memset(m_seedRow, 0, bytes);
    }
    if (!m_workRow || (usesSeed && !m_seedRow))
        m_status = StatusOutOfMemory;
}

Compressor::~Compressor()
{
    if (m_outputBuffer)
        m_services.ReleaseBlock(m_outputBuffer);
    if (m_seedRow)
        m_services.ReleaseBlock(m_seedRow);
    if (m_workRow)
        m_services.ReleaseBlock(m_workRow);
}

bool Compressor::AllocateOutput(uint32_t size)
{
    // An earlier failure is kept, and no further memory is requested.
    if (m_status != 0)
        return false;
    m_outputBuffer = static_cast<uint8_t *>(m_services.AllocateBlock(size));
    if (!m_outputBuffer) {
        m_status = StatusOutOfMemory;
        return false;
    }
    m_outputCapacity = size;
    std::memset(m_outputBuffer, 0, size);
    return true;
}

Compressor *Compressor::GetFinalCompressor()
{
    TRAK_ASSERT(false, "a PCL compressor is never chained");
}

const uint8_t *Compressor::TakeOutputRow(int colorType)
{
    if (!m_ready)
        return nullptr;
    // Taking the colour row closes the record, so the black row must be taken before it.
    if (colorType == RowPlanes::kColor)
        m_ready = false;
    if (colorType != Plane())
        return colorType == RowPlanes::kColor || colorType == RowPlanes::kBlack ? m_input.row[colorType] : nullptr;
    // A black row can have output without input, so a nonzero size is enough there.
    if (m_input.row[colorType] || (colorType == RowPlanes::kBlack && m_outputSize != 0))
        return m_outputBuffer;
    return nullptr;
}

uint32_t Compressor::OutputRowWidth(int colorType) const
{
    if (colorType == Plane())
        return m_outputSize;
    return colorType == RowPlanes::kColor || colorType == RowPlanes::kBlack ? m_input.size[colorType] : 0;
}

uint8_t *WriteExtension(uint8_t *out, uint32_t value)
{
    if (value == 0) {
        *out++ = 0;
        return out;
    }
    while (value != 0) {
        const uint32_t b = std::min<uint32_t>(value, 255);
        *out++ = uint8_t(b);
        // A byte of 255 means more follows, so an exact multiple needs a closing 0: 510 becomes
        // 255, 255, 0, while 600 becomes 255, 255, 90.
        if (value == 255)
            *out++ = 0;
        value -= b;
    }
    return out;
}

} // namespace trak
