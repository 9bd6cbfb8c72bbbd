#pragma once

#include "InkjetHeader.h"
#include "InkjetPrinter.h"

namespace trak {

// The base of two plain PCL3 inkjets: their side margins and their job header. The families
// give the modes and the pen check.
class RBAlder : public InkjetPrinter
{
public:
    using InkjetPrinter::InkjetPrinter;

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

class HeaderAlder : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

} // namespace trak
