#pragma once

#include "Processor.h"

#include <cstdint>
#include <memory>

namespace trak {

// Smooths RGB rows for method 10: four rows at a time, groups of neighbouring pixels whose colours
// differ by less than a threshold take their average, in blocks from 1 x 2 up to 4 x 8 pixels, so
// flat areas become exact repeats. White pixels are never merged.
class TBrixFilter : public Processor
{
public:
    enum PixelType { eBGRPixelData = 0, eRGBPixelData = 1 };

    TBrixFilter(int32_t width, int pixelType, int32_t threshold, uint32_t pixelSize);
    ~TBrixFilter() override;

    bool Process(const RowPlanes *input) override;
    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;

    // One pixel's place in its block: its top row and first column, and the block's height and
    // width; height 0 marks a pixel that takes no part (white).
    struct Cell
    {
        int32_t left = 0;
        uint8_t top = 0;
        uint8_t height = 0;
        uint8_t width = 0;
    };

private:
    struct Block
    {
        int row;
        int32_t column;
        int height;
        int32_t width;
        uint32_t value;
        int exactBlue; // the blue average before its low bit is cleared, -1 when none
    };

    void submitRowToFilter(const uint8_t *row);
    void writeBufferedRows();
    void WriteBack(int rows);
    void Filter1RawRow(int r);
    void Filter2RawRows(int r);
    void Filter2PairsOfFilteredRows();
    void Filter3FilteredRows();
    void AcrossPairs(int32_t &x, bool &done);

    Block BlockAt(int r, int32_t x) const;
    bool Similar(const Block &a, const Block &b, int32_t t) const;
    // Merges two blocks into one covering both; returns it with its exact blue.
    Block Merge(const Block &a, const Block &b, int biasRed, int biasGreen);
    bool TryMerge(const Block &a, const Block &b, int32_t t, int biasRed, int biasGreen, Block *merged);
    bool TryRowPair(int r, int32_t x, int32_t i, bool whiteMayJoin);

    Cell &CellAt(int r, int32_t x) { return m_cells[size_t(r) * size_t(m_width) + size_t(x)]; }
    const Cell &CellAt(int r, int32_t x) const { return m_cells[size_t(r) * size_t(m_width) + size_t(x)]; }
    uint32_t &Work(int r, int32_t x) { return m_work[size_t(r) * size_t(m_width) + size_t(x)]; }
    uint32_t Work(int r, int32_t x) const { return m_work[size_t(r) * size_t(m_width) + size_t(x)]; }

    int32_t m_width = 0;
    int32_t m_threshold;
    uint32_t m_pixelSize;
    uint32_t m_rowBytes = 0;
    std::unique_ptr<uint32_t[]> m_work;
    std::unique_ptr<Cell[]> m_cells;
    std::unique_ptr<uint8_t[]> m_raw;
    std::unique_ptr<uint8_t[]> m_black;
    uint32_t m_blackSize[4] = { 0, 0, 0, 0 };
    int m_buffered = 0;
    int m_startIndex = 0;
    int32_t m_start = 0;
    int m_handOut = 0;
    int m_ready = 0;
    bool m_colorInput = false;
    uint32_t m_handedBlackSize = 0;
};

} // namespace trak
