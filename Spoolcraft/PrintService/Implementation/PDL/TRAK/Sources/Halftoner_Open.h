#pragma once

#include "Halftoner.h"

#include <cstddef>
#include <cstdint>

namespace trak {

class PrintMode;
class SystemServices;

// The kit's halftoner: ordered dithering with the kit's 8 x 8 threshold matrix, or serpentine
// error diffusion with random thresholds. Each input row of contone ink planes becomes r rows of
// b bit planes per ink, handed out ink by ink, row by row, bit by bit.
class Halftoner_Open : public Halftoner
{
public:
    static constexpr int kInks = 6;

    Halftoner_Open(SystemServices &services, const PrintMode &mode, uint32_t width, const int32_t rowMultipliers[6],
        int32_t horizontalFactor, int dithering);
    ~Halftoner_Open() override;

    bool Process(const RowPlanes *input) override;
    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;
    uint32_t MaxOutputRowWidth(int colorType) const override;
    bool IsFirstPlaneRow() const override;
    bool IsLastPlaneRow() const override;
    bool RowsIndependent() const override { return m_dithering != 0; }
    void SetRowsBefore(uint16_t rows) override { m_rowCounter = rows; }

    virtual void Restart();

private:
    void Release();
    void *Allocate(size_t bytes);
    uint32_t RowBytes(int ink) const { return (m_planeWidth[ink] + 7) / 8; }
    void Dither(int ink, const uint8_t *source, uint8_t *bits0, uint8_t *bits1);
    void Diffuse(int ink, const uint8_t *source, uint8_t *bits0, uint8_t *bits1);

    SystemServices &m_services;
    int m_firstInk;
    int m_lastInk;
    uint32_t m_width;
    uint32_t m_paddedWidth;
    uint32_t m_pad;
    int32_t m_horizontal;
    int32_t m_bits[kInks] = {};
    int32_t m_rows[kInks] = {};
    uint32_t m_planeWidth[kInks] = {};
    const uint32_t *m_blackTable;
    const uint32_t *m_colorTable;
    int16_t *m_errors[kInks] = {};
    uint8_t *m_output[kInks][2][2] = {};
    uint8_t *m_replication = nullptr;
    uint32_t m_replicationSize = 0;
    uint8_t *m_blackBits = nullptr;
    uint16_t m_rowCounter = 0;
    int m_direction = 1;
    uint32_t m_random = 0;
    int m_dithering;
    const uint8_t *m_matrixRow = nullptr;
    int m_currentInk = 0;
    int m_currentRow = 0;
    int m_currentBit = 0;
    bool m_started = false;
};

} // namespace trak
