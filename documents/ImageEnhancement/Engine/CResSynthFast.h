#pragma once

#include "documents/ImageEnhancement/Engine/CResSynth.h"

// Doubles a low-resolution image: where a pixel's neighbourhood shows a clean edge its four output
// pixels are interpolated along the edge, elsewhere the pixel is repeated.
class CResSynthFast : public CResSynth
{
public:
    CResSynthFast(CHVCore &core, CHVAlgContext &context);

    // The highest source resolution synthesis runs for, by render resolution.
    static int ResolutionThreshold(uint32_t renderResolution);

    int DetermineScenario(CHVImage *image) override;
    int Enhance(CHVImage &input, CHVImage &output) override;

private:
    int m_timer = -1;
};
