/*
 * Passes construction through to CNColor and reports page order as -1.
 */
#include "Ostrum.h"

namespace trak {

Ostrum::Ostrum(SystemServices &services, int unusedFlag, int noProbe)
    : CNColor(services, unusedFlag, noProbe)
{ }

Ostrum::~Ostrum() = default;

int Ostrum::PageOrder()
{
    return -1;
}

} // namespace trak
