#pragma once

#include "RBGenericVIP.h"

namespace trak {

// VIP printers with a black pen only: the black-and-white modes of RBGenericVIP.
class RBBlackOnly : public RBGenericVIP
{
public:
    static constexpr int kPrinterType = 33;

    explicit RBBlackOnly(SystemServices &services, int noProbe = 0);
    ~RBBlackOnly() override;
};

} // namespace trak
