#pragma once

#include "IMROchre.h"

namespace trak {

class IMRFastNormalMode : public PrintMode
{
public:
    IMRFastNormalMode();
};

// The 5 x 7 inch member of the IMROchre photo printers, with a fast 600-dpi mode.
class IMRSienna : public IMROchre
{
public:
    static constexpr int kPrinterType = 17;

    explicit IMRSienna(SystemServices &services, int noProbe = 0);
    ~IMRSienna() override;

    int LoadedPaperSize() override;
    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
};

} // namespace trak
