/*
 * Turns a row of RGB bytes into ASCII85 text, four bytes to five characters, in the output buffer.
 * Process takes the row, optionally writes an 8 byte width prefix and lets the static Encode put
 * the text after it; PrefixedWidth reads that prefix back. m_outputSize counts the text alone,
 * without the prefix.
 */
#include "ModePS0.h"

#include "TextSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace trak {

ModePS0::ModePS0(SystemServices &services, uint32_t capacity, bool widthPrefix)
    : Compressor(services, capacity, false)
    , m_widthPrefix(widthPrefix)
{
    // For small rows the second size is the larger: a capacity of 4 gives 12 against 8 + 10 = 18.
    AllocateOutput(std::max(2 * capacity + 4, kPrefixBytes + EncodedSize(capacity)));
}

uint32_t ModePS0::Encode(const uint8_t *bytes, uint32_t n, uint8_t *out)
{
    uint32_t o = 0;
    uint32_t at = 0;
    // Base 85 digits are filled in from the last to the first, so a short group keeps its leading
    // ones. A single byte 1 becomes 16777216, digits 0 27 27 9 1, and is written as "!<".
    auto group = [&](uint32_t value, int characters) {
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = char(value % 85 + 33);
            value /= 85;
        }
        std::memcpy(out + o, digits, size_t(characters));
        o += uint32_t(characters);
    };
    for (; n - at >= 4; at += 4) {
        const uint32_t value = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8
            | uint32_t(bytes[at + 3]);
        if (value == 0)
            out[o++] = 'z';
        else
            group(value, 5);
    }
    // A last short group is padded with zeros and written with one character more than it has
    // bytes; never as "z".
    const uint32_t rest = n - at;
    if (rest > 0) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < 4; ++i)
            value = value << 8 | (i < rest ? bytes[at + i] : 0);
        group(value, int(rest) + 1);
    }
    return o;
}

uint32_t ModePS0::PrefixedWidth(const uint8_t *buffer)
{
    uint32_t width = 0;
    for (uint32_t i = 0; i < kPrefixBytes && buffer[i] >= '0' && buffer[i] <= '9'; ++i)
        width = width * 10 + uint32_t(buffer[i] - '0');
    return width;
}

void ModePS0::Clear()
{
    if (!m_ready)
        return;
    m_outputSize = 0;
    m_ready = false;
    std::memset(m_outputBuffer, 0, m_outputCapacity);
}

bool ModePS0::Process(const RowPlanes *input)
{
    if (!input || Plane() == RowPlanes::kBlack || !input->row[RowPlanes::kColor] || !m_outputBuffer) {
        Clear();
        return false;
    }
    Keep(*input);
    const uint32_t n = std::min(input->size[RowPlanes::kColor], m_rowCapacity);
    uint8_t *out = m_outputBuffer;
    if (m_widthPrefix) {
        std::memset(out, 0, kPrefixBytes);
        // Seven digits at most are copied, so a zero byte ends the number where PrefixedWidth
        // stops.
        const std::string width = DecimalText(n / 3);
        std::memcpy(out, width.data(), std::min<size_t>(width.size(), kPrefixBytes - 1));
        out += kPrefixBytes;
    }
    m_outputSize = Encode(input->row[RowPlanes::kColor], n, out);
    m_ready = true;
    return true;
}

} // namespace trak
