#pragma once

#include "RBAlder.h"

namespace trak {

// A plain PCL3 inkjet with one pen, black or colour. Of its five modes only the first two are
// offered; RBFern offers them all.
class RBSedge : public RBAlder
{
public:
    static constexpr int kPrinterType = 3;

    explicit RBSedge(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
    int32_t DefaultPenSet() override { return 1; }
};

// No driver configuration and no unit of measure; the simple raster set-up for four inks.
class HeaderSedge : public HeaderAlder
{
public:
    using HeaderAlder::HeaderAlder;
    int SendJobHeader() override;
};

} // namespace trak
