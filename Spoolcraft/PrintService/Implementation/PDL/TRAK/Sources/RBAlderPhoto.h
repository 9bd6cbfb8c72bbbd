#pragma once

#include "InkjetHeader.h"
#include "InkjetPrinter.h"

namespace trak {

// A plain PCL3 photo inkjet: black or photo pen beside the colour pen, six modes.
class RBAlderPhoto : public InkjetPrinter
{
public:
    static constexpr int kPrinterType = 4;

    explicit RBAlderPhoto(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

class HeaderBriar : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

} // namespace trak
