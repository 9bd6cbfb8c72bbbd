#pragma once

#include "RBSpruceVIP.h"

namespace trak {

class VIPFastDraftMode : public PrintMode
{
public:
    VIPFastDraftMode();
};
class VIPGrayFastDraftMode : public GrayMode
{
public:
    explicit VIPGrayFastDraftMode(const uint32_t *grayMap);
};
class VIPAutoPQMode : public PrintMode
{
public:
    VIPAutoPQMode();
};
class VIPFastPhotoMode : public PrintMode
{
public:
    VIPFastPhotoMode();
};
class VIPCDDVDMode : public PrintMode
{
public:
    VIPCDDVDMode();
};

// The catch-all VIP family: the RBSpruceVIP modes and five more, every mode printable with any
// pen set, and the paper, tray, full-bleed and margin answers read from the device status field.
// It takes every row of a page, blank ones included.
class RBGenericVIP : public RBSpruceVIP
{
public:
    static constexpr int kPrinterType = 19;
    static constexpr int kGenericModeCount = 14;

    explicit RBGenericVIP(SystemServices &services, int noProbe = 0);
    ~RBGenericVIP() override;

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int StatusBitQueryB(int query) override;
    int PhotoTrayEngaged(int query) override;
    int SecondTrayQuery(int query) override;
    int LoadedPaperSize() override;
    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    void AdjustMedia(int fullBleed, int32_t lastMediaType, int32_t &mediaCode, int32_t &qualityCode) override;
    int VerifyPens() override;
    int NeedsBlankRows() override { return 1; }

private:
    // Whether the printer reports its missing pens as ready to be replaced.
    bool PensReady();
};

} // namespace trak
