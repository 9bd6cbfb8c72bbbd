/*
 * Smooths colour rows in groups of four by giving neighbouring pixels of close colour their
 * average. Process copies each colour row into a slot; the second and fourth rows start merging
 * inside a row pair, and the fourth also merges across the two pairs and makes four rows ready.
 * Merging works on packed pixels in m_work and block shapes in m_cells, which must stay in step,
 * and WriteBack copies the result to the rows handed out. Ready rows must be taken before more are
 * fed, because slots are reused, and Flush finishes a shorter group.
 */
#include "TBrixFilter.h"

#include "KitStatus.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace trak {

namespace {

constexpr int kRows = 4;
// Each group of four rows starts filtering at the next of these columns, so block edges move.
constexpr int32_t kStartColumns[8] = { 0, 5, 2, 7, 1, 4, 6, 3 };

// Merge clears the low blue bit, so that bit is ignored here: 0xFFFFFE counts as white like
// 0xFFFFFF.
bool IsWhite(uint32_t v)
{
    return (v & 0xFFFFFEu) == 0xFFFFFEu;
}

// Supplies the rounding bias, so the direction alternates along the row; with k = 2 it flips every
// four columns.
int Bit(int32_t column, int k)
{
    return (column >> k) & 1;
}

} // namespace

TBrixFilter::TBrixFilter(int32_t width, int pixelType, int32_t threshold, uint32_t pixelSize)
    : m_threshold(threshold)
    , m_pixelSize(pixelSize)
{
    // Pixels are packed as blue, green, red from the low byte up, so another pixel type is
    // refused; the status then stops Process and Flush.
    if (width <= 0 || pixelType != eBGRPixelData || (pixelSize != 3 && pixelSize != 4)) {
        m_status = StatusSystemError;
        return;
    }
    m_width = width;
    m_rowBytes = uint32_t(width) * pixelSize;
    const size_t cells = size_t(kRows) * size_t(width);
    m_work.reset(new (std::nothrow) uint32_t[cells]());
    m_cells.reset(new (std::nothrow) Cell[cells]());
    m_raw.reset(new (std::nothrow) uint8_t[size_t(kRows) * m_rowBytes]());
    m_black.reset(new (std::nothrow) uint8_t[size_t(kRows) * m_rowBytes]());
    if (!m_work || !m_cells || !m_raw || !m_black)
        m_status = StatusOutOfMemory;
}

TBrixFilter::~TBrixFilter() = default;

bool TBrixFilter::Process(const RowPlanes *input)
{
    if (m_status != StatusOk || !input || input->IsEmpty())
        return false;
    m_input = *input;
    // A row without colour skips the buffer and is ready at once; TakeOutputRow serves its black
    // plane straight from m_input.
    if (!input->row[RowPlanes::kColor]) {
        m_colorInput = false;
        m_ready = 1;
        return true;
    }
    m_colorInput = true;
    const int slot = m_buffered;
    const uint32_t blackSize = input->row[RowPlanes::kBlack] ? std::min(input->size[RowPlanes::kBlack], m_rowBytes) : 0;
    if (blackSize)
        std::memcpy(&m_black[size_t(slot) * m_rowBytes], input->row[RowPlanes::kBlack], blackSize);
    // Stored even when zero, so that a slot without black does not hand out black from an earlier
    // group.
    m_blackSize[slot] = blackSize;
    submitRowToFilter(input->row[RowPlanes::kColor]);
    return m_ready > 0;
}

void TBrixFilter::submitRowToFilter(const uint8_t *row)
{
    if (m_buffered == 0)
        m_start = kStartColumns[m_startIndex];
    const int r = m_buffered;
    uint8_t *raw = &m_raw[size_t(r) * m_rowBytes];
    // A short row keeps the rest of the slot white rather than a previous row's pixels.
    const uint32_t n = std::min(m_input.size[RowPlanes::kColor], m_rowBytes);
    std::memset(raw, 0xFF, m_rowBytes);
    std::memcpy(raw, row, n);
    for (int32_t x = 0; x < m_width; ++x) {
        const uint8_t *p = raw + size_t(x) * m_pixelSize;
        Work(r, x) = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        // Height 0 keeps the pixels left of m_start out of every merge, since the row filters
        // begin at m_start.
        CellAt(r, x) = Cell {};
    }
    ++m_buffered;
    if (m_buffered == 2) {
        Filter2RawRows(0);
    } else if (m_buffered == kRows) {
        Filter2RawRows(2);
        // Joins blocks that both row pairs have already formed, so it must come after the second
        // Filter2RawRows.
        Filter2PairsOfFilteredRows();
        m_startIndex = (m_startIndex + 1) % 8;
        WriteBack(kRows);
        m_buffered = 0;
        m_ready = kRows;
        m_handOut = 0;
    }
}

// Two buffered rows need no filtering here, as Filter2RawRows ran when the second arrived; one or
// three leave a last row to filter alone.
void TBrixFilter::writeBufferedRows()
{
    if (m_buffered == 1) {
        Filter1RawRow(0);
    } else if (m_buffered == 3) {
        Filter1RawRow(2);
        Filter3FilteredRows();
    }
    WriteBack(m_buffered);
    m_ready = m_buffered;
    m_buffered = 0;
}

void TBrixFilter::WriteBack(int rows)
{
    for (int r = 0; r < rows; ++r) {
        uint8_t *raw = &m_raw[size_t(r) * m_rowBytes];
        for (int32_t x = 0; x < m_width; ++x) {
            uint8_t *p = raw + size_t(x) * m_pixelSize;
            const uint32_t v = Work(r, x);
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
    }
}

// m_ready is overwritten with the number of buffered rows, so rows of a full group must be taken
// before this call. The start columns begin again at the first entry.
void TBrixFilter::Flush()
{
    if (m_status != StatusOk)
        return;
    writeBufferedRows();
    m_handOut = 0;
    m_startIndex = 0;
    m_colorInput = m_ready > 0;
}

// Taking colour ends the row: it lowers m_ready and moves m_handOut on, so black must be asked for
// first. A black-only row also needs its colour taken, which returns null but counts the row off.
const uint8_t *TBrixFilter::TakeOutputRow(int colorType)
{
    if (m_ready <= 0)
        return nullptr;
    if (colorType == RowPlanes::kBlack) {
        if (!m_colorInput) {
            m_handedBlackSize = m_input.size[RowPlanes::kBlack];
            return m_input.row[RowPlanes::kBlack];
        }
        m_handedBlackSize = m_blackSize[m_handOut];
        return m_handedBlackSize ? &m_black[size_t(m_handOut) * m_rowBytes] : nullptr;
    }
    if (colorType != RowPlanes::kColor)
        return nullptr;
    --m_ready;
    if (!m_colorInput)
        return nullptr;
    return &m_raw[size_t(m_handOut++) * m_rowBytes];
}

uint32_t TBrixFilter::OutputRowWidth(int colorType) const
{
    if (colorType == RowPlanes::kColor)
        return m_colorInput ? m_rowBytes : 0;
    return colorType == RowPlanes::kBlack ? m_handedBlackSize : 0;
}

// Any pixel of a block leads to its top-left one, whose value the whole block shares. The exact
// blue is not stored, hence -1.
TBrixFilter::Block TBrixFilter::BlockAt(int r, int32_t x) const
{
    const Cell &c = CellAt(r, x);
    return Block { c.top, c.left, c.height, c.width, Work(c.top, c.left), -1 };
}

// The weights add up to 16, so y is sixteen times the brightness. The shifts compare brightness in
// full steps, red minus brightness in half steps and blue minus brightness in quarter steps. With
// t = 8, greys 100 and 108 give 128 >> 4 = 8 and pass, while 100 and 110 give 10 and fail.
bool TBrixFilter::Similar(const Block &a, const Block &b, int32_t t) const
{
    auto parts = [](const Block &k, int &y, int &red, int &blue) {
        red = int(k.value >> 16 & 0xFF);
        const int green = int(k.value >> 8 & 0xFF);
        blue = k.exactBlue >= 0 ? k.exactBlue : int(k.value & 0xFE);
        y = 5 * red + 9 * green + 2 * blue;
    };
    int ya, ra, ba, yb, rb, bb;
    parts(a, ya, ra, ba);
    parts(b, yb, rb, bb);
    return (std::abs(ya - yb) >> 4) <= t && (std::abs((16 * ra - ya) - (16 * rb - yb)) >> 5) <= t
        && (std::abs((16 * ba - ya) - (16 * bb - yb)) >> 6) <= t;
}

// Both blocks must touch and have the same size, because the shape comes from adding widths or
// heights alone. Callers pass opposite biases, so red and blue round one way and green the other:
// 101 and 102 average to 102 with bias 1 and to 101 with bias 0.
TBrixFilter::Block TBrixFilter::Merge(const Block &a, const Block &b, int biasRed, int biasGreen)
{
    const int red = (int(a.value >> 16 & 0xFF) + int(b.value >> 16 & 0xFF) + biasRed) >> 1;
    const int green = (int(a.value >> 8 & 0xFF) + int(b.value >> 8 & 0xFF) + biasGreen) >> 1;
    const int blueA = a.exactBlue >= 0 ? a.exactBlue : int(a.value & 0xFF);
    const int blueB = b.exactBlue >= 0 ? b.exactBlue : int(b.value & 0xFF);
    const int blue = (blueA + blueB + biasRed) >> 1;
    Block m;
    m.row = std::min(a.row, b.row);
    m.column = std::min(a.column, b.column);
    if (a.row == b.row && a.height == b.height) {
        m.height = a.height;
        m.width = a.width + b.width;
    } else {
        m.height = a.height + b.height;
        m.width = a.width;
    }
    m.value = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue & 0xFE);
    m.exactBlue = blue;
    // Every covered pixel gets the new value and shape; a stale cell would let IsBlock match a
    // block that no longer exists.
    for (int r = m.row; r < m.row + m.height; ++r)
        for (int32_t x = m.column; x < m.column + m.width; ++x) {
            Work(r, x) = m.value;
            CellAt(r, x) = Cell { m.column, uint8_t(m.row), uint8_t(m.height), uint8_t(m.width) };
        }
    return m;
}

// On failure no pixel changes and *merged is not written, so callers read it only after true.
bool TBrixFilter::TryMerge(const Block &a, const Block &b, int32_t t, int biasRed, int biasGreen, Block *merged)
{
    if (!Similar(a, b, t))
        return false;
    *merged = Merge(a, b, biasRed, biasGreen);
    return true;
}

namespace {

// Corner and size must match exactly, which rules out white pixels (height 0), inner pixels and
// blocks that have already grown.
bool IsBlock(const TBrixFilter::Cell &c, int top, int32_t left, int height, int32_t width)
{
    return c.top == top && c.left == left && c.height == height && c.width == width;
}

} // namespace

bool TBrixFilter::TryRowPair(int r, int32_t x, int32_t i, bool)
{
    if (m_threshold <= 2 || !IsBlock(CellAt(r, x - 1), r, x - 1, 1, 1) || !IsBlock(CellAt(r, x), r, x, 1, 1))
        return false;
    Block pair;
    if (!TryMerge(BlockAt(r, x - 1), BlockAt(r, x), m_threshold, 1, 0, &pair))
        return false;
    // At i = 3 this joins offsets 0-1 with 2-3. If that fails, i = 5 can still join 2-3 with 4-5;
    // if it succeeds, the width of 4 fails the test.
    if (i > 2 && m_threshold > 5 && IsBlock(CellAt(r, x - 3), r, x - 3, 1, 2)) {
        Block four;
        TryMerge(BlockAt(r, x - 3), pair, m_threshold >> 1, Bit(i, 2), !Bit(i, 2), &four);
    }
    return true;
}

void TBrixFilter::Filter1RawRow(int r)
{
    for (int32_t x = m_start; x < m_width; ++x)
        CellAt(r, x) = IsWhite(Work(r, x)) ? Cell {} : Cell { x, uint8_t(r), 1, 1 };
    for (int32_t x = m_start; x < m_width; ++x) {
        const int32_t i = x - m_start;
        if (i % 2 == 1 && !IsWhite(Work(r, x)))
            TryRowPair(r, x, i, false);
    }
}

// Grows blocks from the left: two pixels of a column first, then two such columns into 2 x 2, then
// two squares into 2 x 4. The limit halves at each step, so t = 12 allows 12, 6 and 3. Offsets
// count from m_start, which decides where block edges fall.
void TBrixFilter::Filter2RawRows(int r)
{
    const int32_t t = m_threshold;
    bool previous2x1 = false;
    Block previous {};
    int32_t last2x2 = -1;
    for (int32_t x = m_start; x < m_width; ++x) {
        const int32_t i = x - m_start;
        // A column drops out only when both pixels are white; a single white pixel still gets a 1
        // x 1 cell.
        if (IsWhite(Work(r, x)) && IsWhite(Work(r + 1, x))) {
            CellAt(r, x) = Cell {};
            CellAt(r + 1, x) = Cell {};
            previous2x1 = false;
            continue;
        }
        CellAt(r, x) = Cell { x, uint8_t(r), 1, 1 };
        CellAt(r + 1, x) = Cell { x, uint8_t(r + 1), 1, 1 };
        Block column;
        const bool odd = i % 2 == 1;
        if (t > 2 && TryMerge(BlockAt(r, x), BlockAt(r + 1, x), t, odd ? 1 : 0, odd ? 0 : 1, &column)) {
            if (odd && previous2x1 && t > 5) {
                Block square;
                if (TryMerge(previous, column, t >> 1, Bit(i, 1), !Bit(i, 1), &square)) {
                    if (i % 4 == 3 && last2x2 == x - 3 && t > 11 && IsBlock(CellAt(r, x - 3), r, x - 3, 2, 2)) {
                        Block wide;
                        TryMerge(BlockAt(r, x - 3), square, t >> 2, Bit(i, 2), !Bit(i, 2), &wide);
                    }
                    last2x2 = x - 1;
                }
            }
            previous2x1 = true;
            previous = column;
            continue;
        }
        // Row pairs are the fallback when the column did not merge. They need single pixels on the
        // left too, so a left column that merged rules them out.
        const bool before = previous2x1;
        previous2x1 = false;
        if (odd && !before) {
            TryRowPair(r, x, i, true);
            TryRowPair(r + 1, x, i, true);
        }
    }
}

// Joins rows 1 and 2, the seam between the row pairs, where blocks one row high line up. done
// reports that they lined up, not that they merged, and x has then already moved past them.
void TBrixFilter::AcrossPairs(int32_t &x, bool &done)
{
    const int32_t t = m_threshold;
    const Cell &upper = CellAt(1, x);
    const Cell &lower = CellAt(2, x);
    Block merged;
    done = true;
    for (const int32_t width : { 4, 2, 1 }) {
        if (IsBlock(upper, 1, x, 1, width) && IsBlock(lower, 2, x, 1, width)) {
            const int k = width == 4 ? 2 : width == 2 ? 1 : 0;
            // Each gate keeps the shifted limit at 3 or more: 12 >> 2, 6 >> 1 and 3 >> 0 are all
            // 3.
            const int32_t gate = width == 4 ? 11 : width == 2 ? 5 : 2;
            if (t > gate)
                TryMerge(BlockAt(1, x), BlockAt(2, x), t >> k, Bit(x, k), !Bit(x, k), &merged);
            x += width;
            return;
        }
    }
    done = false;
}

// Stacks blocks of equal shape and column from the two row pairs. Where none line up, x moves on
// by one until a block starts. The scan ends once fewer than four columns remain, so blocks
// starting there stay as they are.
void TBrixFilter::Filter2PairsOfFilteredRows()
{
    const int32_t t = m_threshold;
    for (int32_t x = 0; x + 4 <= m_width;) {
        const Cell &upper = CellAt(0, x);
        const Cell &lower = CellAt(2, x);
        Block merged;
        if (IsBlock(upper, 0, x, 2, 4) && IsBlock(lower, 2, x, 2, 4)) {
            // The left neighbour must still be 4 x 4, so a block already widened to eight columns
            // is not extended again.
            if (t >= 24 && TryMerge(BlockAt(0, x), BlockAt(2, x), t >> 3, Bit(x, 2), !Bit(x, 2), &merged) && x >= 4
                && t > 47 && IsBlock(CellAt(0, x - 4), 0, x - 4, 4, 4)) {
                Block eight;
                TryMerge(BlockAt(0, x - 4), merged, t >> 4, Bit(x - 4, 3), !Bit(x - 4, 3), &eight);
            }
            x += 4;
            continue;
        }
        if (IsBlock(upper, 0, x, 2, 2) && IsBlock(lower, 2, x, 2, 2)) {
            if (t > 11)
                TryMerge(BlockAt(0, x), BlockAt(2, x), t >> 2, Bit(x, 1), !Bit(x, 1), &merged);
            x += 2;
            continue;
        }
        if (IsBlock(upper, 0, x, 2, 1) && IsBlock(lower, 2, x, 2, 1)) {
            if (t > 5)
                TryMerge(BlockAt(0, x), BlockAt(2, x), t >> 1, Bit(x, 0), !Bit(x, 0), &merged);
            x += 1;
            continue;
        }
        bool done;
        AcrossPairs(x, done);
        if (!done)
            ++x;
    }
}

// Rows 0 and 1 were filtered as a pair and row 2 alone, so only blocks one row high can join here.
void TBrixFilter::Filter3FilteredRows()
{
    for (int32_t x = 0; x + 4 <= m_width;) {
        bool done;
        AcrossPairs(x, done);
        if (!done)
            ++x;
    }
}

} // namespace trak
