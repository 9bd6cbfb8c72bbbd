#pragma once

#include "HeaderRBCorrie.h"

#include <cstdint>

namespace trak {

// The VIP job header of printers that take every row of a page, blank ones included: the
// position is sent once, at the page's first row.
class HeaderRBGenericVIP : public HeaderRBCorrie
{
public:
    HeaderRBGenericVIP(Printer &printer, PrintContext &context);
    ~HeaderRBGenericVIP() override;

    int SetRowPosition(int row) override;
    int PageEject() override;

private:
    int32_t m_sentRow = 0;
};

} // namespace trak
