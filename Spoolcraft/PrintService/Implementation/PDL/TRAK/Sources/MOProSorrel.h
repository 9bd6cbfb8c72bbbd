#pragma once

#include "RBSpruceVIP.h"

namespace trak {

// VIP photo printers that print full bleed on every paper, fully on the photo sizes.
class MOProSorrel : public RBSpruceVIP
{
public:
    static constexpr int kPrinterType = 21;

    explicit MOProSorrel(SystemServices &services, int noProbe = 0);
    ~MOProSorrel() override;

    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

// The overspray of the VIP photo families (inches): horizontal, vertical, then the two further
// amounts when their places are given.
void SetPhotoOverspray(float &horizontal, float &vertical, float *third, float *fourth);

} // namespace trak
