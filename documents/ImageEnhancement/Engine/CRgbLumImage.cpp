/*
 * Pairs an image's interior with a float luminance plane, its own or the caller's, and prepares 5
 * x 5 neighbour offsets for both.
 */
#include "documents/ImageEnhancement/Engine/CRgbLumImage.h"

#include "documents/ImageEnhancement/Engine/CHVImage.h"

#include <new>

CRgbLumImage::CRgbLumImage(const CHVImage &image, float *plane)
    : CRgbImage(image)
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            // Entry 12 is the centre, with offset 0. The plane has no margin, so its offsets are
            // valid only two or more pixels from its border.
            m_pixelOffsets[row * 5 + column] = (row - 2) * BytesPerRow() + std::ptrdiff_t(column - 2) * BytesPerPixel();
            m_planeOffsets[row * 5 + column] = std::ptrdiff_t(row - 2) * Width() + (column - 2);
        }
    }
    // A caller's plane is neither filled nor freed here; FillLuminance() writes Width() * Height()
    // floats to it.
    if (plane) {
        m_plane = plane;
        return;
    }
    if (!IsValid())
        return;
    try {
        m_ownedPlane.resize(std::size_t(Width()) * std::size_t(Height()));
    } catch (const std::bad_alloc &) {
        return;
    }
    m_plane = m_ownedPlane.data();
    FillLuminance();
}

CRgbLumImage::~CRgbLumImage() = default;

void CRgbLumImage::FillLuminance()
{
    if (!m_plane || !IsValid())
        return;
    float *out = m_plane;
    for (int y = 0; y < Height(); ++y) {
        const unsigned char *pixel = Row(y);
        for (int x = 0; x < Width(); ++x, pixel += BytesPerPixel())
            *out++ = 0.299f * pixel[RedOffset()] + 0.587f * pixel[GreenOffset()] + 0.114f * pixel[BlueOffset()];
    }
}
