#pragma once

#include "InkjetPrinter.h"
#include "RBHazel.h"

#include <string_view>

namespace trak {

// PCL3 inkjets with 2-bit colour planes and PackBits rows, up to 1200 dpi, that report pens,
// paper, jams and cancels in their device ID (as "$" letters or as hex pen records) and take a
// photo tray.
class RBSpruce : public InkjetPrinter
{
public:
    static constexpr int kPrinterType = 8;

    explicit RBSpruce(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int SendServiceCommand() override;
    int UseDuplexTopOffset(const PrintMode *mode) override;
    int StatusBitQueryA() override;
    int StatusBitQueryB(int query) override;
    int LoadedPaperSize() override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int CheckPrintMode(const PrintMode *mode) override;
    int VerifyPens() override;

    // '9' when the status field holds "PH" (photo paper in the photo tray) before its first ';',
    // else 0.
    virtual int StatusCharacter(int readNow);
};

// The Myrtle header with the two-sided switch.
class HeaderNettle : public HeaderMyrtle
{
public:
    using HeaderMyrtle::HeaderMyrtle;
    int SendJobHeader() override;
};

} // namespace trak
