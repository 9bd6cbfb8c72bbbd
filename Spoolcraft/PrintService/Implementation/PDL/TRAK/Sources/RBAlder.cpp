/*
 * Supplies the header and margins for printers built on RBAlder by delegating to shared inkjet
 * helpers; MakeHeader returns null when allocation fails.
 */
#include "RBAlder.h"

#include "InkjetPens.h"

#include <new>

namespace trak {

std::unique_ptr<Header> RBAlder::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderAlder(*this, context));
}

int RBAlder::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return InkjetPens::SideTableMargins(paper, left, right, top, bottom);
}

int HeaderAlder::SendJobHeader()
{
    return SendPlainJobHeader(true);
}

} // namespace trak
