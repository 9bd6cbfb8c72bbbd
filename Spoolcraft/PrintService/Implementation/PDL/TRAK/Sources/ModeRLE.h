#pragma once

#include "PSImageCompressor.h"

namespace trak {

// PostScript run-length coding (the RunLengthDecode format): a length byte 0 to 127 is followed by
// that many plus one literal bytes, a length byte 129 to 255 by one byte repeated 257 minus it
// times, and 128 ends the data. Runs and literals that reach the end of a call's bytes are carried
// into the next call, so an image's rows code as one stream.
class RunLengthEncoder
{
public:
    // The most a carry can hold.
    static constexpr uint32_t kMaxCarry = 127;

    RunLengthEncoder(SystemServices &services, uint32_t rowSize);
    ~RunLengthEncoder();
    RunLengthEncoder(const RunLengthEncoder &) = delete;
    RunLengthEncoder &operator=(const RunLengthEncoder &) = delete;

    bool Valid() const { return m_work != nullptr; }
    void Reset();
    // Codes the carry and n bytes (at most the row size) into out; returns the bytes written, never
    // more than capacity. The final call writes the carry and the end-of-data byte.
    uint32_t Encode(const uint8_t *bytes, uint32_t n, bool final, uint8_t *out, uint32_t capacity);

    int32_t RowsEncoded() const { return m_rows; }
    uint32_t Carried() const { return m_carry; }

private:
    SystemServices &m_services;
    uint32_t m_rowSize;
    uint8_t *m_work = nullptr;
    uint32_t m_carry = 0;
    int32_t m_rows = 0;
    uint64_t m_bytesIn = 0;
    uint64_t m_bytesOut = 0;
};

// Images of up to 16 rows in run-length coding, then ASCII85.
class ModeRLE : public PSImageCompressor
{
public:
    ModeRLE(SystemServices &services, uint32_t rowBytes);
    ~ModeRLE() override;

    bool Process(const RowPlanes *input) override;
    int FinishCompress() override;

private:
    RunLengthEncoder m_encoder;
    uint8_t *m_image = nullptr;
    uint32_t m_imageCapacity = 0;
    uint32_t m_imageBytes = 0;
};

} // namespace trak
