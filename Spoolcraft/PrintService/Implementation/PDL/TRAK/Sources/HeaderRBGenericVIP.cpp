/*
 * Sends a row position at the start of a page and then stays silent until PageEject clears
 * m_sentRow.
 */
#include "HeaderRBGenericVIP.h"

#include "KitStatus.h"

namespace trak {

HeaderRBGenericVIP::HeaderRBGenericVIP(Printer &printer, PrintContext &context)
    : HeaderRBCorrie(printer, context)
{ }

HeaderRBGenericVIP::~HeaderRBGenericVIP() = default;

int HeaderRBGenericVIP::SetRowPosition(int row)
{
    // A page that starts at row 75 sends ESC*p75Y, and its later calls send nothing.
    if (m_sentRow != 0)
        return StatusOk;
    const int status = Send(BuildEscape("*p", row, 'Y'));
    m_sentRow = row;
    return status;
}

int HeaderRBGenericVIP::PageEject()
{
    m_sentRow = 0;
    return Send("\f");
}

} // namespace trak
