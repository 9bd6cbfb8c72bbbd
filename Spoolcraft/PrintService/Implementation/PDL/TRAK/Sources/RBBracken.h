#pragma once

#include "RBGenericVIP.h"

namespace trak {

// VIP printers whose margins are those of the paper table.
class RBBracken : public RBGenericVIP
{
public:
    static constexpr int kPrinterType = 20;

    explicit RBBracken(SystemServices &services, int noProbe = 0);
    ~RBBracken() override;

    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

} // namespace trak
