/*
 * Describes pixels held elsewhere by base address, stride and channel offsets. Both constructors
 * end in SetUp(), which derives the offsets from the colour format.
 */
#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include "documents/ImageEnhancement/Engine/CHVImage.h"

CRgbImage::CRgbImage(const THVBitMapInfo &info, unsigned char *base)
{
    SetUp(info.width, info.height, std::ptrdiff_t(info.bytesPerRow), info.colorFormat, info.bitsPerPixel, base);
}

CRgbImage::CRgbImage(const CHVImage &image)
{
    const THVRect interior = image.InteriorRect();
    SetUp(image.InteriorWidth(), image.InteriorHeight(), image.BytesPerRow(), image.Info().colorFormat,
        image.Info().bitsPerPixel, image.Pixel(interior.left, interior.top));
}

void CRgbImage::SetUp(
    int width, int height, std::ptrdiff_t bytesPerRow, int colorFormat, int bitsPerPixel, unsigned char *base)
{
    // Byte offsets of blue, green, red and alpha by colour format.
    static constexpr int kOffsets[4][4] = { { 0, 1, 2, -1 }, { 2, 1, 0, -1 }, { 3, 2, 1, 0 }, { 0, 1, 2, 3 } };
    m_bytesPerPixel = HVBytesPerPixel(bitsPerPixel, colorFormat);
    // An unusable format leaves the null base in place, so IsValid() answers false.
    if (m_bytesPerPixel == 0)
        return;
    m_base = base;
    m_width = width;
    m_height = height;
    m_colorFormat = colorFormat;
    m_blue = kOffsets[colorFormat][0];
    m_green = kOffsets[colorFormat][1];
    m_red = kOffsets[colorFormat][2];
    m_alpha = kOffsets[colorFormat][3];
    // Rounds up to whole groups of 4 bytes: 5 pixels of 3 bytes take 15, so (15 + 3) / 4 * 4 gives
    // 16.
    m_bytesPerRow = bytesPerRow != 0 ? bytesPerRow : (std::ptrdiff_t(width) * m_bytesPerPixel + 3) / 4 * 4;
}
