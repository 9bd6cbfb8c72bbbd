/*
 * Prunes the mode list that the base constructor has built, then overrides the pen set it settled
 * on.
 */
#include "RBBlackOnly.h"

namespace trak {

RBBlackOnly::RBBlackOnly(SystemServices &services, int noProbe)
    : RBGenericVIP(services, noProbe)
{
    RemoveModesWhere([](const PrintMode &mode) { return mode.m_colorMode != 0; });
    m_penType = 0;
    m_takesNeutralRows = true;
}

RBBlackOnly::~RBBlackOnly() = default;

} // namespace trak
