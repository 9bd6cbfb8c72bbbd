#pragma once

#include "Header.h"

namespace trak {

class PCLm;

// The job header of the PCLm families: no escapes at all; the page end and the job end go to the
// printer's PCLm generator.
class HeaderPCLm : public Header
{
public:
    HeaderPCLm(PCLm &printer, PrintContext &context);

    int SendJobHeader() override { return 0; }
    int SetRowPosition(int) override { return 0; }
    int PageEject() override;
    int SendJobEnd() override;

private:
    PCLm &m_pclm;
};

} // namespace trak
