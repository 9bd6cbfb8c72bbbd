/*
 * Builds on the pen probing and mode table of RBSedge, raising the mode count and sending a plain
 * job header that depends on ink count and row resolution.
 */
#include "RBFern.h"

#include "KitStatus.h"
#include "KitTables.h"

#include <new>

namespace trak {

RBFern::RBFern(SystemServices &services, bool noProbe)
    : RBSedge(services, noProbe)
{
    if (m_status != StatusOk)
        return;
    // Reached only after the base has succeeded, so the count never covers modes that were not
    // installed.
    m_grayColorMap = KitTables::CMYColorMap();
    m_modeCount = 5;
}

std::unique_ptr<Header> RBFern::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderFern(*this, context));
}

int HeaderFern::SendJobHeader()
{
    return SendPlainJobHeader(false, m_inkCount != 3 && !RowsAt600());
}

} // namespace trak
