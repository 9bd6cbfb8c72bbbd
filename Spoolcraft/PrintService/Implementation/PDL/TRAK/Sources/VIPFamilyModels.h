#pragma once

namespace trak {

// The model names of the VIP families, as the printers report them in their device IDs; each
// list ends with a null entry. A name ending in '$' matches only when no digit follows it.
struct VIPFamilyModels
{
    static const char *const IMROchre[6];
    static const char *const IMRSienna[7];
    static const char *const GenericVIP[134];
    static const char *const RBBracken[10];
    static const char *const RBSpruceVIP[19];
    static const char *const MOProSorrel[11];
    static const char *const ZTCTansy[6];
    static const char *const RBPhotoBest[3];
    static const char *const RBBlackOnly[4];
};

} // namespace trak
