#pragma once

#include "PCLm.h"

namespace trak {

// Monochrome PCLm printers: gray modes only, so every strip is written as gray.
class PCLmMono : public PCLm
{
public:
    static constexpr int kPrinterType = 40;

    explicit PCLmMono(SystemServices &services);
    ~PCLmMono() override;
};

} // namespace trak
