#pragma once

#include "RBSedge.h"

namespace trak {

// An RBSedge that offers all five of its modes and prepares 600-dpi rows.
class RBFern : public RBSedge
{
public:
    static constexpr int kPrinterType = 14;

    explicit RBFern(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
};

class HeaderFern : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

} // namespace trak
