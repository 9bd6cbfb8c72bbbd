#pragma once

#include "RBGenericVIP.h"

namespace trak {

class ZTCTansyCMYDraftGrayMode : public RBCorrieCMYDraftGrayMode
{
public:
    ZTCTansyCMYDraftGrayMode();
};
class ZTCTansyDraftMode : public PrintMode
{
public:
    ZTCTansyDraftMode();
};
class ZTCTansyKDraftGrayMode : public GrayModeRBCorrie
{
public:
    ZTCTansyKDraftGrayMode(const uint32_t *grayMap, int32_t firmwareFlag);
};

// VIP printers whose draft modes print at the fastest quality.
class ZTCTansy : public RBGenericVIP
{
public:
    static constexpr int kPrinterType = 31;

    explicit ZTCTansy(SystemServices &services, int noProbe = 0);
    ~ZTCTansy() override;
};

} // namespace trak
