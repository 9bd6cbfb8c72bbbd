#pragma once

#include "LaserHeader.h"

namespace trak {

// The job header of the monochrome laser family: PJL job start, PCL page set-up and raster
// graphics with method 2.
class HeaderCNMono : public LaserHeader
{
public:
    HeaderCNMono(Printer &printer, PrintContext &context, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber);

    int SendJobHeader() override;
    int StartRaster() override;
};

} // namespace trak
