/*
 * Turns contone ink rows into one-bit dot rows, either by ordered dithering or by error diffusion.
 * The constructor fixes the ink range and plane sizes and allocates the buffers; Process halftones
 * one input row into m_output, and TakeOutputRow then hands those rows out through a cursor of
 * ink, row and bit. OutputRowWidth, IsFirstPlaneRow and IsLastPlaneRow describe the row taken
 * last, so they are to be asked after TakeOutputRow. The row counter and the error rows carry over
 * from one input row to the next until Restart clears them.
 */
#include "Halftoner_Open.h"

#include "KitStatus.h"
#include "KitTables.h"
#include "PrintMode.h"
#include "SystemServices.h"

#include <algorithm>
#include <cstring>

namespace trak {

// Three inks use planes 1 to 3 without black, one ink uses plane 0, six use 0 to 5, and other
// counts use 0 to 3. Widths are padded to whole bytes: 100 pixels become 104 with a pad of 4. The
// padded width and the pad are computed from members declared before them, so the declaration
// order matters. The level tables are kept as pointers and have to outlive this object.
Halftoner_Open::Halftoner_Open(SystemServices &services, const PrintMode &mode, uint32_t width,
    const int32_t rowMultipliers[6], int32_t horizontalFactor, int dithering)
    : m_services(services)
    , m_firstInk(mode.m_inkCount == 3 ? 1 : 0)
    , m_lastInk(mode.m_inkCount == 1 ? 0
              : mode.m_inkCount == 6 ? 5
                                     : 3)
    , m_width(width)
    , m_paddedWidth((width + 7) / 8 * 8)
    , m_pad(m_paddedWidth - width)
    , m_horizontal(std::clamp<int32_t>(horizontalFactor, 1, 8))
    , m_blackTable(mode.m_matrix1 ? mode.m_matrix1 : KitTables::DefaultLevelTable())
    , m_colorTable(mode.m_matrix2 ? mode.m_matrix2 : KitTables::DefaultLevelTable())
    , m_dithering(dithering)
{
    uint32_t largest = m_paddedWidth;
    for (int i = m_firstInk; i <= m_lastInk; ++i) {
        // The limits of 2 match the [2][2] of m_output. The row multiplier widens the plane as
        // well as adding rows: 104 padded pixels with multiplier 2 and horizontal factor 1 give
        // two rows of 208 dots.
        m_bits[i] = std::clamp<int32_t>(mode.m_bitsPerPlane[i], 1, 2);
        m_rows[i] = std::clamp<int32_t>(rowMultipliers ? rowMultipliers[i] : 1, 1, 2);
        m_planeWidth[i] = m_paddedWidth * uint32_t(m_rows[i] * m_horizontal);
        largest = std::max(largest, m_planeWidth[i]);
    }
    bool ok = true;
    for (int i = m_firstInk; i <= m_lastInk && ok; ++i) {
        // Two extra entries serve as guards on either side of the error row, so Diffuse can step
        // past both ends.
        m_errors[i] = static_cast<int16_t *>(Allocate((m_planeWidth[i] + 2) * sizeof(int16_t)));
        ok = m_errors[i] != nullptr;
        for (int r = 0; r < m_rows[i] && ok; ++r)
            for (int b = 0; b < m_bits[i] && ok; ++b) {
                m_output[i][r][b] = static_cast<uint8_t *>(Allocate(RowBytes(i)));
                ok = m_output[i][r][b] != nullptr;
            }
    }
    // Every ink is screened from a copy, so the pad pixels read zeros rather than bytes past the row.
    m_replicationSize = largest;
    if (ok)
        ok = (m_replication = static_cast<uint8_t *>(Allocate(largest))) != nullptr;
    if (ok && m_firstInk == 0)
        ok = (m_blackBits = static_cast<uint8_t *>(Allocate(RowBytes(0)))) != nullptr;
    // The object stays usable after a failed allocation: the status is kept, and Process refuses
    // rows because of it.
    if (!ok) {
        Release();
        m_status = StatusOutOfMemory;
        return;
    }
    Restart();
}

Halftoner_Open::~Halftoner_Open()
{
    Release();
}

void *Halftoner_Open::Allocate(size_t bytes)
{
    // Blocks start zeroed, and a request for zero bytes still asks for one.
    void *block = m_services.AllocateBlock(bytes ? bytes : 1);
    if (block)
        std::memset(block, 0, bytes ? bytes : 1);
    return block;
}

// Runs a second time in the destructor after a failed construction. The lambda nulls only a local
// copy of the pointer, so each member has to be nulled separately; otherwise that second run would
// release blocks twice.
void Halftoner_Open::Release()
{
    auto free = [&](void *&block) {
        if (block)
            m_services.ReleaseBlock(block);
        block = nullptr;
    };
    for (int i = 0; i < kInks; ++i) {
        void *e = m_errors[i];
        free(e);
        m_errors[i] = nullptr;
        for (auto &row : m_output[i])
            for (auto &bits : row) {
                void *b = bits;
                free(b);
                bits = nullptr;
            }
    }
    void *r = m_replication;
    free(r);
    m_replication = nullptr;
    void *k = m_blackBits;
    free(k);
    m_blackBits = nullptr;
}

// Forgets the row count and the error carried from earlier rows. The random state is not reset, so
// thresholds continue their sequence across restarts.
void Halftoner_Open::Restart()
{
    m_rowCounter = 0;
    for (int i = m_firstInk; i <= m_lastInk; ++i)
        if (m_errors[i])
            std::memset(m_errors[i], 0, (m_planeWidth[i] + 2) * sizeof(int16_t));
    m_started = false;
}

void Halftoner_Open::Flush()
{
    // With no row taken since the last restart nothing is cleared, so a count given through
    // SetRowsBefore survives a flush.
    if (m_started)
        Restart();
}

// Relies on Process having set m_matrixRow and having cleared the output, because bits are only
// ORed in. The source must hold the full plane width of the ink.
void Halftoner_Open::Dither(int ink, const uint8_t *source, uint8_t *bits0, uint8_t *bits1)
{
    const uint32_t *table = ink == 0 ? m_blackTable : m_colorTable;
    const uint8_t *matrix = KitTables::ThresholdMatrix();
    const int offset = matrix[2 + std::min(ink, 2)];
    // Plane widths are whole bytes, so each output byte meets the same eight thresholds.
    int threshold[8];
    // Turning the row by the ink's offset gives inks with different offsets different thresholds
    // at the same pixel; inks from 2 on share one offset.
    for (uint32_t k = 0; k < 8; ++k)
        threshold[k] = m_matrixRow[(k + uint32_t(offset)) % 8];
    const auto screen = [&](const uint8_t *pixels, uint8_t &byte0, uint8_t &byte1) {
        uint32_t b0 = 0;
        uint32_t b1 = 0;
        for (int k = 0; k < 8; ++k) {
            const uint32_t entry = table[pixels[k]];
            // The low byte of an entry is the base level and the next byte the fraction that may
            // raise it by one. Entry 0x8001 with threshold 100 gives 1 + 1 = 2, since 128 >= 100,
            // which sets the dot in the second bit plane only.
            const uint32_t level = (entry & 0xFF) + (int((entry >> 8) & 0xFF) >= threshold[k] ? 1u : 0u);
            b0 = (b0 << 1) | (level & 1);
            b1 = (b1 << 1) | ((level >> 1) & 1);
        }
        byte0 = uint8_t(b0);
        byte1 = uint8_t(b1);
    };
    // Flat areas repeat their eight pixels: the bits of the last group are kept for the next.
    static const uint8_t noInk[8] = {};
    // byte0 and byte1 hold the bits for the group in last. Screening the empty group first makes
    // that true for last = 0, so a zero group needs no special case later.
    uint64_t last = 0;
    uint8_t byte0 = 0;
    uint8_t byte1 = 0;
    screen(noInk, byte0, byte1);
    const uint32_t bytes = m_planeWidth[ink] / 8;
    // The stretch of no ink a row starts with (often the whole row) is passed at once.
    uint32_t inked = 0;
    for (; inked < bytes; ++inked) {
        uint64_t group;
        // Copying eight pixels into one integer allows a single comparison without any demand on
        // the alignment of source.
        std::memcpy(&group, source + size_t(inked) * 8, sizeof group);
        if (group != 0)
            break;
    }
    // The table may give dots even to value 0, so the blank stretch is written out unless its bits
    // are all zero.
    for (uint32_t i = 0; i < inked && (byte0 | byte1) != 0; ++i) {
        bits0[i] |= byte0;
        if (bits1)
            bits1[i] |= byte1;
    }
    for (uint32_t i = inked; i < bytes; ++i) {
        const uint8_t *pixels = source + size_t(i) * 8;
        uint64_t group;
        std::memcpy(&group, pixels, sizeof group);
        if (group != last) {
            screen(pixels, byte0, byte1);
            last = group;
        }
        bits0[i] |= byte0;
        if (bits1)
            bits1[i] |= byte1;
    }
}

// Works in the direction Process chose for the input row, carrying e from pixel to pixel and
// leaving part of it in the error row for the row below.
void Halftoner_Open::Diffuse(int ink, const uint8_t *source, uint8_t *bits0, uint8_t *bits1)
{
    const uint32_t *table = ink == 0 ? m_blackTable : m_colorTable;
    int16_t *err = m_errors[ink] + 1; // err[-1] and err[P] are the guards
    const int32_t P = int32_t(m_planeWidth[ink]);
    const int step = m_direction ? 1 : -1;
    int32_t x = m_direction ? 0 : P - 1;
    int e = err[x];
    err[x] = 0;
    auto blank16 = [&](int32_t from) {
        for (int k = 0; k < 16; ++k)
            if (source[from + step * k] != 0)
                return false;
        return true;
    };
    for (int32_t done = 0; done < P;) {
        const int32_t remaining = P - done;
        // Looks 16 pixels ahead but skips only 8, so the blank pixels just before new ink take the
        // normal path. The carried and stored error is dropped here, which keeps old error from
        // crossing a blank area. The remaining > 16 test keeps the look-ahead inside the row.
        if (done % 8 == 0 && remaining > 16 && blank16(x)) {
            for (int k = 0; k < 8; ++k, x += step) {
                err[x] = 0;
                bits0[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
                if (bits1)
                    bits1[x / 8] &= uint8_t(~(0x80 >> (x % 8)));
            }
            done += 8;
            e = 0;
            continue;
        }
        m_random = m_random * 214013u + 2531011u;
        // The threshold lies between 5 and 78.
        const int threshold = int(((m_random >> 16) & 0xFF) % 74) + 5;
        const uint8_t v = source[x];
        int level = 0;
        // A blank pixel never gets a dot, however large the carried error; it merely passes that
        // error on.
        if (v != 0) {
            const uint32_t entry = table[v];
            e += int((entry >> 8) & 0xFF);
            level = int(entry & 0xFF);
            // With a carry of 10 and a fraction of 100, e is 110, above any threshold; the level
            // rises by one and e becomes -145.
            if (e >= threshold) {
                ++level;
                e -= 255;
            }
        }
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        if (level & 1)
            bits0[x / 8] |= bit;
        if ((level & 2) && bits1)
            bits1[x / 8] |= bit;
        // Half the error waits for the next row, the rest goes on to the next pixel.
        const int half = e >= 0 ? e / 2 : -((-e + 1) / 2);
        // For e = -145 half is -73 and -72 moves on, so rounding loses nothing. After the last
        // pixel next names a guard, which is read but never written and therefore stays 0.
        err[x] = int16_t(half);
        const int32_t next = x + step;
        e = int(err[next]) + (e - half);
        x = next;
        ++done;
    }
}

// Halftones one input row and rewinds the cursor; rows of the previous input that were not taken
// are lost. Returns false when there is nothing to take.
bool Halftoner_Open::Process(const RowPlanes *input)
{
    // An empty row ends the run, so error from above a gap does not reach the rows below it.
    if (!input || input->IsEmpty() || m_status != 0) {
        Restart();
        return false;
    }
    m_started = true;
    for (int i = m_firstInk; i <= m_lastInk; ++i)
        for (int r = 0; r < m_rows[i]; ++r)
            for (int b = 0; b < m_bits[i]; ++b)
                std::memset(m_output[i][r][b], 0, RowBytes(i));

    if (const uint8_t *colour = input->row[RowPlanes::kColor]) {
        // The count advances before use, so the first row after a restart is number 1 and diffuses
        // from right to left. Rows without a colour plane are not counted.
        m_rowCounter = m_rowCounter == 65534 ? 0 : uint16_t(m_rowCounter + 1);
        m_direction = m_rowCounter % 2 == 0 ? 1 : 0;
        const uint8_t *matrix = KitTables::ThresholdMatrix();
        const uint32_t available = input->size[RowPlanes::kColor];
        for (int i = m_firstInk; i <= m_lastInk; ++i) {
            // The ink planes lie end to end in one buffer, m_width bytes each. With width 100 and
            // 250 bytes available, the third plane starts at 200 and has 50 pixels; the rest
            // counts as no ink. The 64-bit product cannot overflow.
            const uint64_t start = uint64_t(i - m_firstInk) * m_width;
            const uint32_t count = start >= available ? 0 : uint32_t(std::min<uint64_t>(m_width, available - start));
            const uint32_t m = m_planeWidth[i] / m_paddedWidth;
            if (m == 2) {
                // Each pixel twice, straight from the row; the pad reads zeros.
                std::memset(m_replication + size_t(count) * 2, 0, m_replicationSize - size_t(count) * 2);
                const uint8_t *from = colour + start;
                for (uint32_t x = 0; x < count; ++x)
                    m_replication[2 * size_t(x)] = m_replication[2 * size_t(x) + 1] = from[x];
            } else {
                std::memset(m_replication, 0, m_replicationSize);
                if (count)
                    std::memcpy(m_replication, colour + start, count);
                // Widening happens in place, so it runs from the right: a pixel's copies land at
                // or beyond its own position and do not overwrite pixels still to be read.
                if (m > 1)
                    for (int64_t x = int64_t(m_width) - 1; x >= 0; --x)
                        for (int64_t k = int64_t(m) - 1; k >= 0; --k)
                            m_replication[size_t(x) * m + size_t(k)] = m_replication[size_t(x)];
            }
            if (m_dithering) {
                const int offset = matrix[2 + std::min(i, 2)];
                // The row depends only on the count and the ink's offset, not on earlier image
                // content; RowsIndependent rests on this.
                m_matrixRow = matrix + 5 + 8 * ((m_rowCounter + offset) % 8);
            }
            for (int r = 0; r < m_rows[i]; ++r) {
                uint8_t *bits0 = m_output[i][r][0];
                uint8_t *bits1 = m_bits[i] > 1 ? m_output[i][r][1] : nullptr;
                if (m_dithering && r > 0) {
                    // The matrix row is the ink's for the whole input row: its rows are alike.
                    for (int b = 0; b < m_bits[i]; ++b)
                        std::memcpy(m_output[i][r][b], m_output[i][0][b], RowBytes(i));
                    continue;
                }
                if (m_dithering) {
                    std::memset(bits0, 0, RowBytes(i));
                    if (bits1)
                        std::memset(bits1, 0, RowBytes(i));
                    Dither(i, m_replication, bits0, bits1);
                } else {
                    // Both output rows of an ink use the same error row and the same direction,
                    // since the direction changes only with the input row.
                    Diffuse(i, m_replication, bits0, bits1);
                }
                // Clears dots in the padding of the last byte: a pad of 4 gives the mask 0xF0.
                const uint8_t keep = uint8_t(0xFF << m_pad);
                bits0[RowBytes(i) - 1] &= keep;
                if (bits1)
                    bits1[RowBytes(i) - 1] &= keep;
            }
        }
    }

    // The separate black plane is not screened. A nonzero pixel sets its dots in all rows and bit
    // planes of ink 0, on top of what the colour data put there, and this works without a colour
    // row as well.
    if (const uint8_t *black = input->row[RowPlanes::kBlack]; black && m_firstInk == 0) {
        const uint32_t m = m_planeWidth[0] / m_paddedWidth;
        // The input length is scaled to dots and capped at the plane width, so a short row leaves
        // its end blank and a long one is cut.
        const uint32_t pixels
            = uint32_t(std::min<uint64_t>(uint64_t(input->size[RowPlanes::kBlack]) * m, m_planeWidth[0]));
        std::memset(m_blackBits, 0, RowBytes(0));
        for (uint32_t x = 0; x < pixels; ++x)
            if (black[x / m])
                m_blackBits[x / 8] |= uint8_t(0x80 >> (x % 8));
        for (int r = 0; r < m_rows[0]; ++r)
            for (int b = 0; b < m_bits[0]; ++b)
                for (uint32_t k = 0; k < RowBytes(0); ++k)
                    m_output[0][r][b][k] |= m_blackBits[k];
    }

    m_currentInk = m_firstInk;
    m_currentRow = 0;
    m_currentBit = 0;
    m_rowsReady = 0;
    // Black with 2 rows of 2 bits and three inks with 1 row of 1 bit make 4 + 3 = 7 rows.
    for (int i = m_firstInk; i <= m_lastInk; ++i)
        m_rowsReady += m_bits[i] * m_rows[i];
    m_rowsDelivered = 0;
    return true;
}

// The returned pointer refers to an internal buffer that the next Process overwrites. Null means
// that the input row is used up.
const uint8_t *Halftoner_Open::TakeOutputRow(int colorType)
{
    if (colorType != RowPlanes::kColor)
        return nullptr;
    while (m_rowsReady != 0 && m_currentInk <= m_lastInk) {
        // Carries a full bit index into the row and a full row index into the ink, like digits of
        // a counter.
        if (m_currentBit >= m_bits[m_currentInk]) {
            m_currentBit = 0;
            ++m_currentRow;
            continue;
        }
        if (m_currentRow >= m_rows[m_currentInk]) {
            m_currentRow = 0;
            ++m_currentInk;
            continue;
        }
        const uint8_t *row = m_output[m_currentInk][m_currentRow][m_currentBit];
        ++m_currentBit;
        --m_rowsReady;
        ++m_rowsDelivered;
        return row;
    }
    return nullptr;
}

uint32_t Halftoner_Open::OutputRowWidth(int colorType) const
{
    if (colorType != RowPlanes::kColor)
        return 0;
    // Black rows come first, so the number delivered tells which width applies: with 4 black rows,
    // the fifth row has the width of ink 1, which stands for the other inks too.
    if (m_firstInk == 0 && m_rowsDelivered - 1 < m_bits[0] * m_rows[0])
        return RowBytes(0);
    return RowBytes(1);
}

// Independent of the cursor, so it can size a buffer before any row is processed.
uint32_t Halftoner_Open::MaxOutputRowWidth(int colorType) const
{
    if (colorType != RowPlanes::kColor)
        return 0;
    uint32_t largest = 0;
    for (int i = m_firstInk; i <= m_lastInk; ++i)
        largest = std::max(largest, RowBytes(i));
    return largest;
}

bool Halftoner_Open::IsFirstPlaneRow() const
{
    // The cursor already stands one bit past the row handed out, hence 1 and not 0. Before the
    // first row is taken this is false.
    return m_currentInk == m_firstInk && m_currentRow == 0 && m_currentBit == 1;
}

bool Halftoner_Open::IsLastPlaneRow() const
{
    // With a single ink, row and bit, this and IsFirstPlaneRow are true for the same row.
    return m_currentInk == m_lastInk && m_currentRow == m_rows[m_lastInk] - 1 && m_currentBit == m_bits[m_lastInk];
}

} // namespace trak
