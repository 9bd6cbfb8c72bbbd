#include "PrinterFamilies.h"

#include <mutex>

namespace trak {

namespace {

void RegisterInTableOrder()
{
    // Families are added here, one function-local static proxy each, in the order of the family
    // table. The printer base and its registry come first; no family is part of the kit yet.
}

} // namespace

void PrinterFamilies::EnsureRegistered()
{
    static std::once_flag once;
    std::call_once(once, RegisterInTableOrder);
}

} // namespace trak
