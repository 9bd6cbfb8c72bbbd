/*
 * Declines to give margins of its own: the result is 0 and the four outputs stay untouched.
 */
#include "RBBracken.h"

namespace trak {

RBBracken::RBBracken(SystemServices &services, int noProbe)
    : RBGenericVIP(services, noProbe)
{ }

RBBracken::~RBBracken() = default;

int RBBracken::PrinterMargins(int, float &, float &, float &, float &)
{
    return 0;
}

} // namespace trak
