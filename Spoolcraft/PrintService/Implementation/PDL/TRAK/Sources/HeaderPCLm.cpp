/*
 * Passes the page end and the job end to the PCLm printer object and returns its status.
 */
#include "HeaderPCLm.h"

#include "PCLm.h"

namespace trak {

HeaderPCLm::HeaderPCLm(PCLm &printer, PrintContext &context)
    : Header(printer, context)
    , m_pclm(printer)
{ }

int HeaderPCLm::PageEject()
{
    return m_pclm.EndPage();
}

int HeaderPCLm::SendJobEnd()
{
    return m_pclm.EndJob();
}

} // namespace trak
