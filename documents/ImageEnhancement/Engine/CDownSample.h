#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

class CHVImage;

// Hook for processing a large image at reduced size. The only class there is never down-samples: it
// answers 0 to everything.
class CDownSample
{
public:
    virtual ~CDownSample() = default;

    virtual int PreProcess(const CHVImage &image);
    virtual int IsDownsampleable();
    virtual int AcceptsRect(const THVRect &rect);
    virtual int GetScaledSize(const THVRect &rect, int32_t *width, int32_t *height);

private:
    int m_downsampleable = 0;
};
