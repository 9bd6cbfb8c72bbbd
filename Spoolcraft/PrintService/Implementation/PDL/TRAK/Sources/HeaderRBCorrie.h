#pragma once

#include "Header.h"

namespace trak {

// The job header of the inkjet printers that take RGB rows: the job start in the printer's GUI
// raster language, then how the method-10 RGB rows and the method-9 black plane are laid out.
class HeaderRBCorrie : public Header
{
public:
    HeaderRBCorrie(Printer &printer, PrintContext &context);
    ~HeaderRBCorrie() override;

    int SendJobHeader() override;
    int SendJobStart() override;

private:
    int SendIgnoringStatus(std::string_view bytes);
};

} // namespace trak
