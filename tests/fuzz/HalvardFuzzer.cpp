// Fuzz target over the image-enhancement engine's entry points: random bitmap sizes, layouts, row
// strides, options and rectangles, with pixels taken from the input. The engine's plain C++ core is
// built in, without Qt.
#include "documents/ImageEnhancement/Engine/Halvard.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Reads the input front to back; an exhausted input reads as zeros.
class Reader
{
public:
    Reader(const uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }
    uint8_t byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    uint16_t u16() { return uint16_t(byte() | (byte() << 8)); }
    int16_t i16() { return int16_t(u16()); }
    const uint8_t *rest(std::size_t &size) const
    {
        size = m_size - m_offset;
        return m_data + m_offset;
    }

private:
    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

struct Layout
{
    int32_t bitsPerPixel;
    int32_t colorFormat;
};

constexpr Layout kLayouts[] = {
    { 24, kHVColorFormatBGR }, { 24, kHVColorFormatRGB }, { 32, kHVColorFormatARGB }, { 32, kHVColorFormatBGRA },
    { 32, kHVColorFormatRGB }, // refused
    { 16, kHVColorFormatBGR }, // refused
};

constexpr uint64_t kMaximumOutput = 64u << 20;

THVRect readRect(Reader &reader, int width, int height)
{
    // Mostly near the image so that the pipeline runs, sometimes anywhere.
    if (reader.byte() & 1)
        return THVRect { reader.i16(), reader.i16(), reader.i16(), reader.i16() };
    const int left = reader.byte() % (width + 2) - 1;
    const int top = reader.byte() % (height + 2) - 1;
    return THVRect { left, top, left + reader.byte() % (width + 2), top + reader.byte() % (height + 2) };
}

// Plans a rectangle and, when there is something to deliver, asks for it into a buffer of the
// planned size.
void enhanceRect(__NQHalvard *engine, const THVRect &rect, const THVBitMapInfo &info)
{
    THVBitMapInfo planned;
    uint64_t memory = 0;
    THVRect asked = rect;
    const int result = HalvardGetEnhancedRectInfo(engine, &asked, &info, &memory, &planned);
    if (result != kHVSuccess && result != kHVNothingToDo)
        return;
    if (planned.width < 0 || planned.height < 0 || planned.imageSize > kMaximumOutput)
        return;
    std::vector<unsigned char> output(std::size_t(planned.imageSize) + 1);
    THVBitMapInfo delivered;
    if (HalvardGetEnhancedRect(engine, &asked, &planned, output.data(), &delivered) == kHVSuccess) {
        // The delivered pixels must fit what was planned.
        if (delivered.imageSize > planned.imageSize || delivered.width != planned.width
            || delivered.height != planned.height)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    Reader reader(data, size);
    // Mostly small bitmaps, which run fast; a size byte with its top bit set reaches 128.
    const auto side = [&reader] {
        const uint8_t b = reader.byte();
        return 1 + (b & 0x80 ? b % 128 : b % 24);
    };
    const int width = side();
    const int height = side();
    const Layout layout = kLayouts[reader.byte() % (sizeof kLayouts / sizeof kLayouts[0])];

    THVBitMapInfo info;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = layout.bitsPerPixel;
    info.colorFormat = layout.colorFormat;
    const uint64_t tight = uint64_t(width) * uint64_t((layout.bitsPerPixel + 7) / 8);
    switch (reader.byte() % 4) {
    case 0:
        info.bytesPerRow = 0; // computed: rounded up to 4
        break;
    case 1:
        info.bytesPerRow = tight;
        break;
    case 2:
        info.bytesPerRow = tight + reader.byte() % 16;
        break;
    default:
        info.bytesPerRow = tight ? tight - 1 : 0; // too narrow: refused
        break;
    }
    const uint64_t stride = info.bytesPerRow ? info.bytesPerRow : (tight + 3) / 4 * 4;
    info.imageSize = stride * uint64_t(height);

    THVInitData options;
    const uint8_t switches = reader.byte();
    options.denoise = switches & 1 ? kHVOn : switches & 2 ? kHVOff : int32_t(reader.byte());
    options.resSynth = switches & 4 ? kHVOn : kHVOff;
    options.runRedEye = switches & 8;
    options.completeImage = switches & 16;
    options.statisticsVariant = switches & 32 ? 1 : 0;
    options.printQuality = int8_t(reader.byte());
    static constexpr uint32_t kRenderResolutions[] = { 300, 600, 1200, 0 };
    options.renderResolution = kRenderResolutions[reader.byte() % 4];
    options.sourceResolution = reader.u16();
    if (switches & 64)
        options.structSize = 48 + reader.byte() % 16;

    const THVRect first = readRect(reader, width, height);
    const THVRect second = readRect(reader, width, height);

    // Pixels: the rest of the input, repeated.
    std::vector<unsigned char> pixels(std::size_t(info.imageSize));
    std::size_t restSize = 0;
    const uint8_t *rest = reader.rest(restSize);
    for (std::size_t i = 0; i < pixels.size() && restSize; ++i)
        pixels[i] = rest[i % restSize];

    __NQHalvard *engine = HalvardCreate();
    if (!engine)
        return 0;
    if (HalvardInit(engine, pixels.data(), &info, &options) >= 0) {
        enhanceRect(engine, first, info);
        enhanceRect(engine, second, info);
    }
    HalvardRelease(engine);
    HalvardDelete(engine);
    return 0;
}
