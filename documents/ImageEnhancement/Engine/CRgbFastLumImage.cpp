/*
 * Fills a byte luminance plane from an image's interior in one pass at construction. The plane is
 * packed, Width() bytes per row, whatever the stride of the pixels.
 */
#include "documents/ImageEnhancement/Engine/CRgbFastLumImage.h"

#include "documents/ImageEnhancement/Engine/CHVImage.h"

#include <new>

CRgbFastLumImage::CRgbFastLumImage(const CHVImage &image)
    : CRgbImage(image)
{
    if (!IsValid())
        return;
    // The weights add up to 256, so white stays 255 and fits a byte.
    try {
        m_plane.resize(std::size_t(Width()) * std::size_t(Height()));
    } catch (const std::bad_alloc &) {
        return;
    }
    uint8_t *out = m_plane.data();
    const int red = RedOffset();
    const int green = GreenOffset();
    const int blue = BlueOffset();
    for (int y = 0; y < Height(); ++y) {
        const unsigned char *pixel = Row(y);
        for (int x = 0; x < Width(); ++x, pixel += BytesPerPixel())
            *out++ = uint8_t((64 * pixel[red] + 160 * pixel[green] + 32 * pixel[blue]) >> 8);
    }
}
