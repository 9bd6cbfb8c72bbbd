#pragma once

#include "Header.h"
#include "InkjetPrinter.h"

namespace trak {

// PCL3 inkjets with 2-bit colour planes and PackBits rows that report pens, paper jams and power
// state in their device ID, and that can be woken and told to cancel.
class RBHazel : public InkjetPrinter
{
public:
    static constexpr int kPrinterType = 5;

    explicit RBHazel(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int SendServiceCommand() override;
    int UseDuplexTopOffset(const PrintMode *mode) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
};

// PJL language switch, page set-up, unit of measure and the top of the rows; PackBits rows.
class HeaderMyrtle : public Header
{
public:
    using Header::Header;
    int SendJobHeader() override;
    int SendJobStart() override;
    int StartRaster() override;
};

} // namespace trak
