#pragma once

#include "GrayMode.h"

namespace trak {

// Composite gray from cyan, magenta and yellow, for a colour pen alone.
class CMYGrayMode : public GrayMode
{
public:
    explicit CMYGrayMode(const uint32_t *colorMap);
    ~CMYGrayMode() override;
};

} // namespace trak
