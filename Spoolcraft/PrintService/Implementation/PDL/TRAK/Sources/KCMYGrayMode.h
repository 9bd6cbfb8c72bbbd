#pragma once

#include "GrayMode.h"

namespace trak {

// Composite gray from all four inks.
class KCMYGrayMode : public GrayMode
{
public:
    explicit KCMYGrayMode(const uint32_t *colorMap);
    ~KCMYGrayMode() override;
};

} // namespace trak
