#pragma once

#include "TRAKImageEnhancementEngine.h"

// The image-enhancement engine offered to the raster print path; installed at start-up.
class GBHVRasterEngine : public TRAKImageEnhancementEngine
{
public:
    std::optional<Bitmap> process(const Bitmap &input, Pass pass) override;
};
