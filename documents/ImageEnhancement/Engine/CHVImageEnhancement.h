#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

class CHVImage;

// One processing stage of the engine.
class CHVImageEnhancement
{
public:
    virtual ~CHVImageEnhancement() = default;

    virtual void GetScaleInfo(THVScaleInfo &info) const = 0;
    // Runs on the whole working image during initialisation.
    virtual int PreProcess(CHVImage &image) = 0;
    // Decides once per initialisation whether the stage is needed: 0 removes it. The image is null
    // when the engine has no working image.
    virtual int DetermineScenario(CHVImage *image) = 0;
    // Writes the stage's result into output (which may be input itself); negative aborts the rectangle.
    virtual int Enhance(CHVImage &input, CHVImage &output) = 0;
};
