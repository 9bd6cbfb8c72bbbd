/*
 * Sends just the bytes that differ from the previous row. Encode alternates between measuring an
 * unchanged stretch and copying up to eight changed bytes, and Process then stores the row as the
 * next seed. Flush zeroes that seed and the printer's together, since a mismatch would corrupt the
 * rows that follow.
 */
#include "Mode3.h"

#include "Printer.h"

#include <cstdint>
#include <cstring>

namespace trak {

Mode3::Mode3(SystemServices &services, Printer &printer, uint32_t rowCapacity)
    : Compressor(services, rowCapacity, true)
    , m_printer(printer)
{
    AllocateOutput(WorstCase(rowCapacity));
}

uint32_t Mode3::Encode(const uint8_t *row, const uint8_t *seed, uint32_t n, uint8_t *out)
{
    uint32_t o = 0;
    uint32_t at = 0;
    while (at < n) {
        uint32_t offset = 0;
        // Unchanged bytes are skipped eight at a time.
        while (at + offset + 8 <= n) {
            uint64_t now;
            uint64_t before;
            std::memcpy(&now, row + at + offset, 8);
            std::memcpy(&before, seed + at + offset, 8);
            if (now != before)
                break;
            offset += 8;
        }
        while (at + offset < n && row[at + offset] == seed[at + offset])
            ++offset;
        // An unchanged tail needs no command, so a row equal to its seed codes to 0 bytes.
        if (at + offset == n)
            break;
        at += offset;
        uint32_t count = 1;
        // Three bits hold count - 1, hence the limit of 8. Nine changed bytes at the row's start
        // take two commands, 0xE0 and then 0x00 with offset 0.
        while (count < 8 && at + count < n && row[at + count] != seed[at + count])
            ++count;
        if (offset <= 30) {
            out[o++] = uint8_t((count - 1) * 32 + offset);
        } else {
            out[o++] = uint8_t((count - 1) * 32 + 31);
            // A field of 31 means more offset bytes follow, up to and including one below 255.
            // Offset 600 leaves 569, written as 255, 255, 59; offset 286 leaves 255, written as
            // 255, 0.
            const uint32_t rest = offset - 31;
            if (rest < 255) {
                out[o++] = uint8_t(rest);
            } else {
                for (uint32_t i = 0; i < (offset - 286) / 255 + 1; ++i)
                    out[o++] = 255;
                out[o++] = uint8_t((offset - 286) % 255);
            }
        }
        std::memcpy(out + o, row + at, count);
        o += count;
        at += count;
    }
    return o;
}

bool Mode3::Process(const RowPlanes *input)
{
    const int plane = Plane();
    if (!input || !input->row[plane]) {
        Flush();
        return false;
    }
    Keep(*input);
    m_seeded = true;
    uint32_t n = input->size[plane];
    if (n > m_rowCapacity)
        n = m_rowCapacity;
    m_outputSize = Encode(input->row[plane], m_seedRow, n, m_outputBuffer);
    // Copied after coding, because Encode needs the old row.
    std::memcpy(m_seedRow, input->row[plane], n);
    m_ready = true;
    return true;
}

void Mode3::Flush()
{
    // With no rows since the last flush there is nothing to undo, and no command is sent.
    if (!m_seeded)
        return;
    m_outputSize = 0;
    m_ready = false;
    m_seeded = false;
    std::memset(m_seedRow, 0, m_rowCapacity);
    m_printer.Send(reinterpret_cast<const uint8_t *>("\033*b0Y"), 5);
}

} // namespace trak
