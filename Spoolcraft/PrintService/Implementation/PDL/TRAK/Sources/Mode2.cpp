/*
 * Packs each row by itself into PackBits runs and literals of up to 128 bytes. No row depends on
 * an earlier one, so there is no seed to keep or reset.
 */
#include "Mode2.h"

#include <cstdint>
#include <cstring>

namespace trak {

Mode2::Mode2(SystemServices &services, uint32_t rowCapacity)
    : Compressor(services, rowCapacity, false)
{
    AllocateOutput(WorstCase(rowCapacity));
}

uint32_t Mode2::Encode(const uint8_t *row, uint32_t n, uint8_t *out)
{
    uint32_t o = 0;
    uint32_t a = 0;
    while (a < n) {
        // A lone last byte has no neighbour to compare with and becomes a literal of one.
        if (a + 1 == n) {
            out[o++] = 0;
            out[o++] = row[a];
            ++a;
        } else if (row[a] == row[a + 1]) {
            uint32_t length = 2;
            // Long runs (blank stretches of a row) are measured eight bytes at a time.
            const uint64_t repeated = uint64_t(row[a]) * 0x0101010101010101u;
            // Both limits are tested before eight bytes are read: the row's end and the cap of
            // 128. The loop stops at 122 at the latest and single steps finish the run.
            while (a + length + 8 <= n && length + 8 <= 128) {
                uint64_t next;
                std::memcpy(&next, row + a + length, 8);
                if (next != repeated)
                    break;
                length += 8;
            }
            while (a + length < n && length < 128 && row[a + length] == row[a])
                ++length;
            // A run is stored as 1 - length: 2 gives 0xFF and 128 gives 0x81, so 0x80, a no-op in
            // PackBits, is not produced.
            out[o++] = uint8_t(int8_t(1 - int(length)));
            out[o++] = row[a];
            a += length;
        } else {
            uint32_t length = 1;
            // The literal stops before the next equal pair, leaving it to start a run.
            while (a + length < n && length < 128 && !(a + length + 1 < n && row[a + length] == row[a + length + 1]))
                ++length;
            out[o++] = uint8_t(length - 1);
            std::memcpy(out + o, row + a, length);
            o += length;
            a += length;
        }
    }
    return o;
}

bool Mode2::Process(const RowPlanes *input)
{
    const int plane = Plane();
    if (!input || !input->row[plane]) {
        m_outputSize = 0;
        m_ready = false;
        return false;
    }
    Keep(*input);
    uint32_t n = input->size[plane];
    if (n > m_rowCapacity)
        n = m_rowCapacity; // never code more than the buffer was sized for
    m_outputSize = Encode(input->row[plane], n, m_outputBuffer);
    m_ready = true;
    return true;
}

} // namespace trak
