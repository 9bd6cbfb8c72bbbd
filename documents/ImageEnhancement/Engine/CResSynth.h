#pragma once

#include "documents/ImageEnhancement/Engine/CEnhanceBase.h"

// Resolution synthesis: doubles the width and height of its input and needs one pixel of context.
class CResSynth : public CEnhanceBase
{
public:
    void GetScaleInfo(THVScaleInfo &info) const override
    {
        info.margin = 1;
        info.inPlace = 1;
        info.numerator = 2;
        info.denominator = 1;
    }
    int PreProcess(CHVImage &) override { return kHVSuccess; }

protected:
    using CEnhanceBase::CEnhanceBase;
};
