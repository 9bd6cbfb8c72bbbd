/*
 * Opens a monochrome laser job with the inherited job start and then raster graphics in
 * compression method 2, stopping at the first send that fails.
 */
#include "HeaderCNMono.h"

namespace trak {

HeaderCNMono::HeaderCNMono(
    Printer &printer, PrintContext &context, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber)
    : LaserHeader(printer, context, Kind::Mono, jobNumber, namedJobNumber)
{ }

int HeaderCNMono::SendJobHeader()
{
    if (const int status = SendJobStart())
        return status;
    return StartRaster();
}

int HeaderCNMono::StartRaster()
{
    if (const int status = Send("\033*r1A"))
        return status;
    return Send("\033*b2M");
}

} // namespace trak
