#pragma once

#include "LaserHeader.h"

namespace trak {

class CNColor;

// The job header of the colour laser families: PJL job start, then for colour jobs a palette set
// up for 24-bit RGB rows (method 3), for black-and-white jobs method 2.
class HeaderCNColor : public LaserHeader
{
public:
    HeaderCNColor(CNColor &printer, PrintContext &context, uint64_t jobNumber, std::atomic<uint64_t> &namedJobNumber);

    int SendJobHeader() override;
    int SetRowPosition(int row) override;
    int PageEject() override;
    int StartRaster() override;

private:
    CNColor &m_color;
};

} // namespace trak
