/*
 * Swaps the colour modes PCLm's constructor installed for gray ones.
 */
#include "PCLmMono.h"

namespace trak {

PCLmMono::PCLmMono(SystemServices &services)
    : PCLm(services)
{
    ReplaceModes(true);
}

PCLmMono::~PCLmMono() = default;

} // namespace trak
