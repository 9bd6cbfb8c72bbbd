#pragma once

#include "PrintMode.h"

namespace trak {

// Black ink only, through one colour map.
class GrayMode : public PrintMode
{
public:
    explicit GrayMode(const uint32_t *colorMap);
    ~GrayMode() override;
};

} // namespace trak
