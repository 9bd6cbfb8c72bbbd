#pragma once

#include "Compressor.h"

namespace trak {

// ASCII85 text of a row, as PostScript's ASCII85Decode filter reads it (without the "~>" end
// marker, which the printer writes). With the width prefix, the first 8 bytes of the output
// buffer hold the row's width in pixels as decimal text and the text follows them.
class ModePS0 : public Compressor
{
public:
    static constexpr uint32_t kPrefixBytes = 8;

    ModePS0(SystemServices &services, uint32_t capacity, bool widthPrefix);

    bool Process(const RowPlanes *input) override;
    void Flush() override { }
    Compressor *GetFinalCompressor() override { return this; }

    // The characters for n bytes, at most.
    static uint32_t EncodedSize(uint32_t n) { return (n / 4 + 1) * 5; }
    // Writes the ASCII85 text of n bytes to out (EncodedSize(n) bytes); returns the characters
    // written.
    static uint32_t Encode(const uint8_t *bytes, uint32_t n, uint8_t *out);
    // The width a prefixed buffer announces; 0 when the prefix holds no number.
    static uint32_t PrefixedWidth(const uint8_t *buffer);

private:
    void Clear();

    bool m_widthPrefix;
};

} // namespace trak
