/*
 * Codes rows as replaced bytes and runs against the previous row of the same plane. Black arrives
 * as one byte per pixel and is packed to bits first; colour is coded as it comes. SeedOffset picks
 * the part of the seed store belonging to the current plane row, and Process overwrites that part
 * after coding. Seeds outlive a flush, so the next row is still compared with the last one coded.
 */
#include "Mode9.h"

#include "Pipeline.h"

#include <algorithm>
#include <cstring>

namespace trak {

Mode9::Mode9(SystemServices &services, uint32_t rowCapacity, bool noDelta)
    : Compressor(services, rowCapacity, true)
    , m_noDelta(noDelta)
{
    AllocateOutput(WorstCase(rowCapacity));
}

uint32_t Mode9::Encode(const uint8_t *row, const uint8_t *seed, uint32_t n, bool noDelta, uint8_t *out)
{
    uint8_t *o = out;
    uint32_t p = 0;
    uint32_t r = n;
    while (r > 0) {
        uint32_t offset = 0;
        // Without delta coding the offset stays 0 and every byte of the row is sent.
        if (!noDelta)
            while (offset < r && row[p + offset] == seed[p + offset])
                ++offset;
        r -= offset;
        p += offset;
        if (r == 0)
            break;
        uint32_t length;
        // Runs set the top bit, with two bits of offset and five of length - 2. Offset 5 and
        // length 40 give 0xFF, extensions for 2 and 7, then the byte once.
        if (r > 1 && row[p] == row[p + 1]) {
            length = 2;
            while (length < r && row[p + length] == row[p])
                ++length;
            *o++ = uint8_t(0x80 + std::min<uint32_t>(offset, 3) * 32 + std::min<uint32_t>(length - 2, 31));
            if (offset >= 3)
                o = WriteExtension(o, offset - 3);
            if (length >= 33)
                o = WriteExtension(o, length - 33);
            *o++ = row[p];
        } else {
            length = 0;
            for (uint32_t i = 0;; ++i) {
                if (i + 1 == r) {
                    length = i + 1;
                    break;
                }
                // The byte at i begins a run, so the literal stops before it. This cannot happen
                // at i = 0, as the branch above took that case, so length is at least 1.
                if (row[p + i] == row[p + i + 1]) {
                    length = i;
                    break;
                }
                // The next byte matches the seed and can be skipped by the following command's
                // offset.
                if (row[p + i + 1] == seed[p + i + 1]) {
                    length = i + 1;
                    break;
                }
            }
            *o++ = uint8_t(std::min<uint32_t>(offset, 15) * 8 + std::min<uint32_t>(length - 1, 7));
            if (offset >= 15)
                o = WriteExtension(o, offset - 15);
            if (length >= 8)
                o = WriteExtension(o, length - 8);
            std::memcpy(o, row + p, length);
            o += length;
        }
        r -= length;
        p += length;
    }
    return uint32_t(o - out);
}

uint32_t Mode9::SeedOffset(uint32_t n) const
{
    if (Plane() == RowPlanes::kBlack || !m_link || !m_link->Previous() || !m_link->Previous()->Stage())
        return 0;
    const int32_t k = m_link->Previous()->Stage()->RowsDelivered();
    if (k < 1)
        return 0;
    // Slots are n bytes apart and counted from 1: with n = 100, the third row delivered uses
    // offset 200. The product is taken in 64 bits so that it cannot wrap before the bounds check.
    const uint64_t offset = uint64_t(n) * uint64_t(k - 1);
    // A plane row beyond the seed store shares the first slot rather than reading past it.
    return offset + n <= m_rowCapacity ? uint32_t(offset) : 0;
}

bool Mode9::Process(const RowPlanes *input)
{
    if (!input || input->IsEmpty()) {
        Flush();
        return false;
    }
    Keep(*input);
    m_seeded = true;
    const int plane = Plane();
    // A missing plane is an empty result until black has been packed once. From then on a missing
    // black row is coded as blank, so that the seed's old dots are cleared.
    if (!input->row[plane] && (plane == RowPlanes::kColor || !m_packedBlack)) {
        m_outputSize = 0;
        m_ready = true;
        return true;
    }
    std::memset(m_outputBuffer, 0, m_outputCapacity);
    const uint8_t *row;
    uint32_t n;
    if (plane == RowPlanes::kColor) {
        row = input->row[plane];
        n = std::min(input->size[plane], m_rowCapacity);
    } else if (input->row[plane]) {
        // Limiting pixels to eight per byte of capacity keeps the packed row within it. The
        // leftmost pixel is the top bit: pixel 10 sets 0x20 in byte 1.
        const uint32_t pixels = std::min<uint64_t>(input->size[plane], uint64_t(m_rowCapacity) * 8);
        n = (pixels + 7) / 8;
        std::memset(m_workRow, 0, n);
        for (uint32_t x = 0; x < pixels; ++x)
            if (input->row[plane][x])
                m_workRow[x / 8] |= uint8_t(0x80 >> (x % 8));
        m_packedBlack = true;
        row = m_workRow;
    } else {
        // The blank row spans the full capacity to cover whatever width earlier black rows had.
        n = m_rowCapacity;
        std::memset(m_workRow, 0, n);
        row = m_workRow;
    }
    uint8_t *seed = m_seedRow + SeedOffset(n);
    m_outputSize = Encode(row, seed, n, m_noDelta, m_outputBuffer);
    std::memcpy(seed, row, n);
    m_ready = true;
    return true;
}

void Mode9::Flush()
{
    if (!m_seeded)
        return;
    m_outputSize = 0;
    m_ready = false;
    m_seeded = false;
}

} // namespace trak
