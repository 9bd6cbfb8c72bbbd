#pragma once

#include "CNColor.h"

namespace trak {

// A colour laser variant that wants its pages in reverse order.
class Ostrum : public CNColor
{
public:
    static constexpr int kPrinterType = 35;

    explicit Ostrum(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~Ostrum() override;

    int PageOrder() override;
};

} // namespace trak
