#pragma once

#include "documents/ImageEnhancement/Engine/CRgbImage.h"

#include <vector>

// A pixel view with a floating-point luminance plane (0.299 R + 0.587 G + 0.114 B) and the offsets of
// a 5 x 5 neighbourhood into the pixel rows and into the plane.
class CRgbLumImage : public CRgbImage
{
public:
    // Without a plane of the caller's the view makes and fills its own; Plane() is null when it
    // cannot be had.
    explicit CRgbLumImage(const CHVImage &image, float *plane = nullptr);
    ~CRgbLumImage() override;

    virtual void FillLuminance();

    float *Plane() const { return m_plane; }
    const std::ptrdiff_t *PixelOffsets() const { return m_pixelOffsets; }
    const std::ptrdiff_t *PlaneOffsets() const { return m_planeOffsets; }

private:
    float *m_plane = nullptr;
    std::vector<float> m_ownedPlane;
    std::ptrdiff_t m_pixelOffsets[25] = {};
    std::ptrdiff_t m_planeOffsets[25] = {};
};
