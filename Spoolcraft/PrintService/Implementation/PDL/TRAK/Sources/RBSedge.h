#pragma once

#include "RBAlder.h"

namespace trak {

// A plain PCL3 inkjet with one pen, black or colour. Of its five modes only the first two are
// offered; RBFern offers them all.
class RBSedge : public RBAlder
{
public:
    // The family table's type for RBSedge: a printer found by one of its model names is created
    // again from this type, which must lead back to this family and not to RBAlder's.
    static constexpr int kPrinterType = 2;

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
