/*
 * Compresses 24-bit RGB rows by coding each against the row before it. Process passes the row and
 * the stored seed to Encode, which splits it into unchanged stretches, runs and literals written
 * by Coder, then stores the row as the next seed. The printer holds a seed of its own, so the two
 * must change together: a row without colour or a flush returns both to white.
 */
#include "Mode10.h"

#include "Printer.h"

#include <algorithm>
#include <cstring>

namespace trak {

namespace {

// White as PixelAt returns it, with the lowest blue bit cleared, so a white pixel is a cache hit
// from the start of each row.
constexpr uint32_t kCacheStart = 0xFFFFFE;

// Sources of a command's first pixel.
constexpr uint8_t kNewColor = 0;
constexpr uint8_t kWest = 1;
constexpr uint8_t kNorthEast = 2;
constexpr uint8_t kCached = 3;

// Masking the lowest blue bit makes pixels that differ in that bit alone count as equal, matching
// what the coded form can carry.
uint32_t PixelAt(const uint8_t *row, uint32_t i)
{
    const uint8_t *p = row + 3 * i;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | (p[2] & 0xFEu);
}

struct Coder
{
    const uint8_t *row;
    const uint8_t *seed;
    uint8_t *out;

    // Small differences from the seed take two bytes with the top bit set; other pixels take three
    // bytes holding 23 bits, so their top bit is clear and the decoder can tell them apart.
    // Differences of 1, -1 and 2 give 0x8000 + 0x400 + 0x3E0 + 1 = 0x87E1.
    void Pixel(uint32_t i)
    {
        const uint8_t *p = row + 3 * i;
        const uint8_t *s = seed + 3 * i;
        const int dR = int(p[0]) - int(s[0]);
        const int dG = int(p[1]) - int(s[1]);
        const int dB = int(p[2] & 0xFE) - int(s[2] & 0xFE);
        if (dR >= -16 && dR <= 15 && dG >= -16 && dG <= 15 && dB >= -32 && dB <= 30) {
            const uint32_t word = 0x8000u + uint32_t(dR & 31) * 1024 + uint32_t(dG & 31) * 32 + uint32_t((dB / 2) & 31);
            *out++ = uint8_t(word >> 8);
            *out++ = uint8_t(word);
        } else {
            const uint32_t value = uint32_t(p[0]) * 32768 + uint32_t(p[1]) * 128 + uint32_t(p[2] >> 1);
            *out++ = uint8_t(value >> 16);
            *out++ = uint8_t(value >> 8);
            *out++ = uint8_t(value);
        }
    }

    // The first pixel's bytes are left out when its source is not a new colour, yet it still
    // counts towards the length.
    void Replacement(uint32_t at, uint32_t length, uint32_t seedCount, uint8_t source)
    {
        *out++ = uint8_t(source << 5 | std::min<uint32_t>(seedCount, 3) << 3 | std::min<uint32_t>(length - 1, 7));
        if (seedCount >= 3)
            out = WriteExtension(out, seedCount - 3);
        // The count extension sits after the 8th pixel and then after every 255 more, for as
        // long as the previous count byte was 255.
        uint32_t nextCount = 8;
        for (uint32_t k = 0; k < length; ++k) {
            if (k > 0 || source == kNewColor)
                Pixel(at + k);
            // A length of 300 writes 255 after pixel 8 and 37 after pixel 263. A length of exactly
            // 8 still needs a 0, because a full length field promises an extension.
            if (k + 1 == nextCount) {
                const uint32_t b = std::min<uint32_t>(length - nextCount, 255);
                *out++ = uint8_t(b);
                nextCount = b == 255 ? nextCount + 255 : 0;
            }
        }
    }

    // The length field holds length - 2 up to 7, so a run of 9 fills it and is followed by an
    // extension of 0.
    void Run(uint32_t at, uint32_t length, uint32_t seedCount, uint8_t source)
    {
        *out++ = uint8_t(0x80 | source << 5 | std::min<uint32_t>(seedCount, 3) << 3 | std::min<uint32_t>(length - 2, 7));
        if (seedCount >= 3)
            out = WriteExtension(out, seedCount - 3);
        if (source == kNewColor)
            Pixel(at);
        if (length >= 9)
            out = WriteExtension(out, length - 9);
    }
};

} // namespace

Mode10::Mode10(SystemServices &services, Printer &printer, uint32_t rowCapacity)
    : Compressor(services, rowCapacity, true)
    , m_printer(printer)
{
    if (AllocateOutput(WorstCase(rowCapacity)))
        std::memset(m_seedRow, 0xFF, m_rowCapacity);
}

uint32_t Mode10::Encode(const uint8_t *row, const uint8_t *seed, uint32_t pixels, uint8_t *out)
{
    if (pixels == 0)
        return 0;
    Coder coder { row, seed, out };
    const uint32_t last = pixels - 1;
    uint32_t cache = kCacheStart;
    // Changes the cache when it returns a new colour, so it must be called once per command and in
    // output order.
    auto sourceOf = [&](uint32_t c) -> uint8_t {
        const uint32_t p = PixelAt(row, c);
        if (p == cache)
            return kCached;
        if (c + 1 <= last && PixelAt(seed, c + 1) == p)
            return kNorthEast;
        if (c > 0 && PixelAt(row, c - 1) == p)
            return kWest;
        cache = p;
        return kNewColor;
    };
    uint32_t c = 0;
    while (c <= last) {
        // Scans stop before the last pixel, which is settled on its own.
        uint32_t m = 0;
        while (c < last && PixelAt(row, c) == PixelAt(seed, c)) {
            ++m;
            ++c;
        }
        // Trailing pixels equal to the seed are not coded at all; an unchanged row yields 0 bytes.
        if (c == last) {
            if (PixelAt(row, last) != PixelAt(seed, last))
                coder.Replacement(last, 1, m, kNewColor);
            break;
        }
        const uint32_t p = PixelAt(row, c);
        if (c + 1 < last && PixelAt(row, c + 1) == p) {
            uint32_t length = 2;
            while (c + length < last && PixelAt(row, c + length) == p)
                ++length;
            const uint8_t source = sourceOf(c);
            // The last pixel joins the run if it has the same colour. Four equal non-white pixels,
            // with nothing to match in the seed, become command 0x82 and one pixel.
            if (c + length == last && PixelAt(row, last) == p)
                ++length;
            coder.Run(c, length, m, source);
            c += length;
        } else {
            const uint8_t source = sourceOf(c);
            uint32_t j = c;
            for (;;) {
                if (j + 1 == last) {
                    j = last;
                    break;
                }
                // A literal ends before a pair worth a run or a pixel the seed already supplies. A
                // pair that includes the last pixel does not count, and the literal takes it in.
                if ((j + 2 < last && PixelAt(row, j + 1) == PixelAt(row, j + 2))
                    || PixelAt(row, j + 1) == PixelAt(seed, j + 1))
                    break;
                ++j;
            }
            coder.Replacement(c, j - c + 1, m, source);
            c = j + 1;
        }
    }
    return uint32_t(coder.out - out);
}

void Mode10::ResetSeed()
{
    std::memset(m_seedRow, 0xFF, m_rowCapacity);
    m_seeded = false;
    m_printer.Send(reinterpret_cast<const uint8_t *>("\033*b0Y"), 5);
}

bool Mode10::Process(const RowPlanes *input)
{
    if (!input || input->IsEmpty()) {
        Flush();
        return false;
    }
    Keep(*input);
    // A row without colour is still delivered, with size 0, and the seed goes back to white.
    if (!input->row[RowPlanes::kColor]) {
        m_outputSize = 0;
        m_ready = true;
        if (m_seeded)
            ResetSeed();
        return true;
    }
    // Only whole pixels are coded; the stages before always deliver them.
    const uint32_t n = std::min(input->size[RowPlanes::kColor], m_rowCapacity) / BYTES_PER_PIXEL * BYTES_PER_PIXEL;
    m_outputSize = Encode(input->row[RowPlanes::kColor], m_seedRow, n / BYTES_PER_PIXEL, m_outputBuffer);
    std::memcpy(m_seedRow, input->row[RowPlanes::kColor], n);
    m_seeded = true;
    m_ready = true;
    return true;
}

void Mode10::Flush()
{
    // Repeated flushes send the printer a single reset.
    if (!m_seeded)
        return;
    m_outputSize = 0;
    m_ready = false;
    ResetSeed();
}

} // namespace trak
