#pragma once

#include "InkjetHeader.h"
#include "InkjetPrinter.h"

namespace trak {

// A plain PCL3 inkjet that ships with its colour pen alone; black or photo pen optional.
class RBThorn : public InkjetPrinter
{
public:
    static constexpr int kPrinterType = 10;

    explicit RBThorn(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    int32_t DefaultPenSet() override { return 1; }
};

// Sends the driver configuration except for three-ink modes.
class HeaderThorn : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

} // namespace trak
