#pragma once

#include "RBGenericVIP.h"

namespace trak {

class RBPhotoBestPhotoNormalMode : public RBCorriePhotoNormalMode
{
public:
    RBPhotoBestPhotoNormalMode();
};

// VIP photo printers: a best-quality photo-paper mode, no full bleed and a wide bottom margin.
class RBPhotoBest : public RBGenericVIP
{
public:
    static constexpr int kPrinterType = 32;

    explicit RBPhotoBest(SystemServices &services, int noProbe = 0);
    ~RBPhotoBest() override;

    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

} // namespace trak
