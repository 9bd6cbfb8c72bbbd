#pragma once

#include "RBSpruceVIP.h"

namespace trak {

class GrayModeIMROchre : public PrintMode
{
public:
    GrayModeIMROchre();
};
class IMROchreMode : public PrintMode
{
public:
    IMROchreMode();
};
class IMROchreNormalMode : public PrintMode
{
public:
    IMROchreNormalMode();
};
class IMROchre2400Mode : public PrintMode
{
public:
    IMROchre2400Mode();
};

// VIP photo printers with a colour pen only: four photo modes, full bleed on every paper.
class IMROchre : public RBSpruceVIP
{
public:
    static constexpr int kPrinterType = 16;

    explicit IMROchre(SystemServices &services, int noProbe = 0);
    ~IMROchre() override;

    int LoadedPaperSize() override;
    int CheckPrintMode(const PrintMode *mode) override;
    int32_t DefaultPenSet() override;
    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int VerifyPens() override;
};

} // namespace trak
