#pragma once

#include "Processor.h"

#include <cstdint>

namespace trak {

class SystemServices;

// The base of the PCL raster compressors: one row of one plane in, the bytes of one compression
// method out. The other plane of the record passes through unchanged.
class Compressor : public Processor
{
public:
    Compressor(SystemServices &services, uint32_t rowCapacity, bool usesSeed);
    ~Compressor() override;

    // The last stage of a chain of compressors; the PCL methods are never chained.
    virtual Compressor *GetFinalCompressor();

    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;

    uint32_t RowCapacity() const { return m_rowCapacity; }
    uint32_t OutputSize() const { return m_outputSize; }
    const uint8_t *OutputBuffer() const { return m_outputBuffer; }

protected:
    // The plane this stage codes: 0 colour rows (also when the Job did not say), 1 black rows.
    int Plane() const { return m_colorType == RowPlanes::kBlack ? RowPlanes::kBlack : RowPlanes::kColor; }
    // Allocates the method's output buffer; sets status 3 when that fails.
    bool AllocateOutput(uint32_t size);
    void Keep(const RowPlanes &input) { m_input = input; }

    SystemServices &m_services;
    uint8_t *m_outputBuffer = nullptr;
    uint32_t m_outputCapacity = 0;
    uint8_t *m_seedRow = nullptr;
    uint8_t *m_workRow = nullptr;
    bool m_usesSeed;
    uint32_t m_outputSize = 0;
    uint32_t m_rowCapacity;
    bool m_seeded = false;
    bool m_ready = false;
};

// Writes an extension value of method 9 (or a long offset of method 3): bytes of 255 while the
// value is at least 255, a 0 after a value of exactly 255, then the rest. Returns the new end.
uint8_t *WriteExtension(uint8_t *out, uint32_t value);

} // namespace trak
