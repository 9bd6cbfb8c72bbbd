#pragma once

#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <cstdint>
#include <vector>

// A pixel view with an integer luminance plane: (64 R + 160 G + 32 B) / 256.
class CRgbFastLumImage : public CRgbImage
{
public:
    // The plane is made and filled at once; it stays empty when memory cannot be had.
    explicit CRgbFastLumImage(const CHVImage &image);

    bool HasPlane() const { return !m_plane.empty(); }
    const uint8_t *Plane() const { return m_plane.data(); }
    uint8_t At(int x, int y) const { return m_plane[std::size_t(y) * std::size_t(Width()) + std::size_t(x)]; }

private:
    std::vector<uint8_t> m_plane;
};
