/*
 * Carries the shared half of the image stages: a derived stage codes its rows, HandOn passes the
 * coding to the ASCII85 stage, and m_ready says whether that stage's text is waiting to be taken.
 */
#include "PSImageCompressor.h"

#include "KitStatus.h"

namespace trak {

PSImageCompressor::PSImageCompressor(SystemServices &services, uint32_t rowBytes)
    : Compressor(services, rowBytes, false)
{ }

PSImageCompressor::~PSImageCompressor() = default;

void PSImageCompressor::Flush()
{
    if (m_rowsTaken > 0)
        m_ready = FinishCompress() != 0;
}

const uint8_t *PSImageCompressor::TakeOutputRow(int colorType)
{
    if (!m_ready || !m_pNextCompressor)
        return nullptr;
    // Only the colour request uses the output up; Pipeline asks for the black plane first, which
    // must leave it waiting.
    if (colorType == RowPlanes::kColor)
        m_ready = false;
    return m_pNextCompressor->TakeOutputRow(colorType);
}

uint32_t PSImageCompressor::OutputRowWidth(int colorType) const
{
    return m_pNextCompressor ? m_pNextCompressor->OutputRowWidth(colorType) : 0;
}

Compressor *PSImageCompressor::GetFinalCompressor()
{
    TRAK_ASSERT(m_pNextCompressor, "m_pNextCompressor");
    return m_pNextCompressor.get();
}

bool PSImageCompressor::HandOn(const uint8_t *bytes, uint32_t size)
{
    RowPlanes image;
    image.row[RowPlanes::kColor] = bytes;
    image.size[RowPlanes::kColor] = size;
    return m_pNextCompressor && m_pNextCompressor->Process(&image);
}

void PSImageCompressor::Clear()
{
    if (!m_ready)
        return;
    m_outputSize = 0;
    m_ready = false;
}

} // namespace trak
