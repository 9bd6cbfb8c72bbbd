#pragma once

#include "RBAlder.h"

namespace trak {

// A plain PCL3 inkjet that prints only with both pens in: five modes.
class RBWillow : public RBAlder
{
public:
    static constexpr int kPrinterType = 3;

    explicit RBWillow(SystemServices &services, bool noProbe = false);

    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
};

} // namespace trak
