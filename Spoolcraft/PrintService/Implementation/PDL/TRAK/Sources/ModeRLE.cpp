/*
 * Gathers rows into one run-length coded image and passes the finished image to an ASCII85 stage.
 * ModeRLE::Process feeds each row to RunLengthEncoder, which keeps an unfinished run or literal in
 * m_work for the next row. FinishCompress, called by Process at kRowsPerImage rows or directly for
 * a shorter image, writes what is left and hands the image on. The first row after that resets the
 * encoder.
 */
#include "ModeRLE.h"

#include "KitStatus.h"
#include "SystemServices.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace trak {

// The carry sits in front of the new row in m_work, hence the extra kMaxCarry bytes.
RunLengthEncoder::RunLengthEncoder(SystemServices &services, uint32_t rowSize)
    : m_services(services)
    , m_rowSize(rowSize)
    , m_work(static_cast<uint8_t *>(services.AllocateBlock(size_t(rowSize) + kMaxCarry)))
{ }

RunLengthEncoder::~RunLengthEncoder()
{
    if (m_work)
        m_services.ReleaseBlock(m_work);
}

void RunLengthEncoder::Reset()
{
    m_carry = 0;
    m_rows = 0;
    m_bytesIn = 0;
    m_bytesOut = 0;
}

uint32_t RunLengthEncoder::Encode(const uint8_t *bytes, uint32_t n, bool final, uint8_t *out, uint32_t capacity)
{
    if (!m_work)
        return 0;
    n = bytes ? std::min(n, m_rowSize) : 0;
    if (n > 0)
        std::memcpy(m_work + m_carry, bytes, n);
    const uint8_t *data = m_work;
    const uint32_t length = m_carry + n;
    m_carry = 0;
    // The final call brings no row, so it does not count.
    if (!final)
        ++m_rows;
    m_bytesIn += n;

    uint32_t o = 0;
    auto put = [&](uint8_t byte) {
        if (o < capacity)
            out[o++] = byte;
    };
    // Bytes beyond capacity are dropped; o never passes capacity, so the subtraction cannot wrap.
    auto putBytes = [&](const uint8_t *from, uint32_t count) {
        const uint32_t fit = std::min(count, capacity - o);
        std::memcpy(out + o, from, fit);
        o += fit;
    };
    // Bytes left at the end of this call's data wait for the next call.
    auto carry = [&](uint32_t from, uint32_t count) {
        // Source and target are both in m_work and can overlap.
        std::memmove(m_work, data + from, count);
        m_carry = count;
    };

    uint32_t i = 0;
    while (length - i >= 2) {
        uint32_t count = 1;
        while (i + count < length && data[i + count] == data[i])
            ++count;
        // A run of 300 becomes 129 b, 129 b, 213 b: two tokens of 128 and one of 44.
        if (count >= 2) {
            // A run one longer than whole runs of 128 would leave a run of one: its last byte
            // starts the next token instead.
            if (count % 128 == 1)
                --count;
            uint32_t remaining = count;
            for (; remaining >= 128; remaining -= 128) {
                put(129);
                put(data[i]);
            }
            if (remaining > 0) {
                // The same byte may go on in the next row, so a short rest waits; whole tokens of
                // 128 are already out, which keeps the carry to 127 at most.
                if (i + count == length && !final) {
                    carry(i + count - remaining, remaining);
                    i = length;
                    break;
                }
                put(uint8_t(257 - remaining));
                put(data[i]);
            }
            i += count;
        } else {
            // The literal stops before the next pair of equal bytes: a b c c gives 1 a b, then 255
            // c.
            uint32_t end = i + 1;
            while (end < length && !(end + 1 < length && data[end] == data[end + 1]))
                ++end;
            uint32_t at = i;
            for (; end - at >= 128; at += 128) {
                put(127);
                putBytes(data + at, 128);
            }
            if (end > at) {
                if (end == length && !final) {
                    carry(at, end - at);
                    i = length;
                    break;
                }
                put(uint8_t(end - at - 1));
                putBytes(data + at, end - at);
            }
            i = end;
        }
    }
    // A single last byte is not carried but written at once as a literal of one.
    if (length - i == 1) {
        put(0);
        put(data[i]);
    }
    if (final)
        put(128);
    m_bytesOut += o;
    return o;
}

ModeRLE::ModeRLE(SystemServices &services, uint32_t rowBytes)
    : PSImageCompressor(services, rowBytes)
    , m_encoder(services, rowBytes)
{
    // Two bytes per input byte and one more per row: 3000 byte rows get 6001 each.
    m_imageCapacity = uint32_t(kRowsPerImage) * (2 * rowBytes + 1);
    if (m_status == StatusOk && !m_encoder.Valid())
        m_status = StatusOutOfMemory;
    if (m_status == StatusOk) {
        m_image = static_cast<uint8_t *>(services.AllocateBlock(m_imageCapacity));
        if (!m_image)
            m_status = StatusOutOfMemory;
    }
    if (m_status == StatusOk) {
        m_pNextCompressor.reset(new (std::nothrow) ModePS0(services, m_imageCapacity, false));
        if (!m_pNextCompressor)
            m_status = StatusOutOfMemory;
        else if (m_pNextCompressor->ConstructionStatus() != StatusOk)
            m_status = m_pNextCompressor->ConstructionStatus();
    }
}

ModeRLE::~ModeRLE()
{
    if (m_image)
        m_services.ReleaseBlock(m_image);
}

bool ModeRLE::Process(const RowPlanes *input)
{
    if (!input || Plane() == RowPlanes::kBlack || !input->row[RowPlanes::kColor] || !m_image) {
        Clear();
        return false;
    }
    Keep(*input);
    const uint32_t n = std::min(input->size[RowPlanes::kColor], m_rowCapacity);
    m_imageWidth = n / 3;
    if (m_rowsTaken == 0) {
        m_encoder.Reset();
        m_imageBytes = 0;
    }
    m_imageBytes += m_encoder.Encode(
        input->row[RowPlanes::kColor], n, false, m_image + m_imageBytes, m_imageCapacity - m_imageBytes);
    m_rowsTaken = m_encoder.RowsEncoded();
    // Until the image is full there is no output, though the row was accepted.
    m_ready = m_rowsTaken >= kRowsPerImage ? FinishCompress() != 0 : false;
    return true;
}

int ModeRLE::FinishCompress()
{
    if (m_rowsTaken == 0)
        return 0;
    // No new bytes: this only writes the carry and the end byte 128.
    m_imageBytes += m_encoder.Encode(nullptr, 0, true, m_image + m_imageBytes, m_imageCapacity - m_imageBytes);
    m_rowsOfLastImage = m_rowsTaken;
    m_rowsTaken = 0;
    m_outputSize = m_imageBytes;
    return HandOn(m_image, m_imageBytes) ? 1 : 0;
}

} // namespace trak
