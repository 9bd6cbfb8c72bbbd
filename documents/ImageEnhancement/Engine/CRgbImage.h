#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <cstddef>

class CHVImage;

// A non-owning view of RGB pixels that knows where red, green, blue and alpha sit in a pixel.
class CRgbImage
{
public:
    CRgbImage() = default;
    // Bytes per row 0 is computed from the width, rounded up to a multiple of 4.
    CRgbImage(const THVBitMapInfo &info, unsigned char *base);
    // The interior of an engine image; rows keep the image's stride, so the margins stay reachable.
    explicit CRgbImage(const CHVImage &image);
    virtual ~CRgbImage() = default;

    bool IsValid() const { return m_base && m_bytesPerPixel != 0; }
    unsigned char *Base() const { return m_base; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::ptrdiff_t BytesPerRow() const { return m_bytesPerRow; }
    int ColorFormat() const { return m_colorFormat; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    int RedOffset() const { return m_red; }
    int GreenOffset() const { return m_green; }
    int BlueOffset() const { return m_blue; }
    int AlphaOffset() const { return m_alpha; } // -1 without alpha

    unsigned char *Row(int y) const { return m_base + y * m_bytesPerRow; }
    unsigned char *Pixel(int x, int y) const { return Row(y) + std::ptrdiff_t(x) * m_bytesPerPixel; }

private:
    void SetUp(
        int width, int height, std::ptrdiff_t bytesPerRow, int colorFormat, int bitsPerPixel, unsigned char *base);

    unsigned char *m_base = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::ptrdiff_t m_bytesPerRow = 0;
    int m_colorFormat = kHVColorFormatUnset;
    int m_bytesPerPixel = 0;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    int m_alpha = -1;
};
