/*
 * Defines the constant name lists that sort printer models into families. They hold only pointers
 * to string literals, so they are ready before any dynamic initialisation and nothing has to be
 * freed. Each array's bound counts its closing null and is repeated in the header, so adding or
 * removing a name means changing both places. Code that walks a list needs that null to stop, as
 * the pointer alone does not carry the length.
 */
#include "VIPFamilyModels.h"

namespace trak {

// Five names and the null entry fill the six places.
const char *const VIPFamilyModels::IMROchre[6] = {
    "NQ Snapdeck 100", "NQ Snapdeck 110", "NQ Snapdeck 120", "NQ Snapdeck 130", "NQ Snapdeck 140", nullptr,
};
const char *const VIPFamilyModels::IMRSienna[7] = {
    "NQ Snapdeck 500", "NQ Snapdeck 510", "NQ Snapdeck 520", "NQ Snapdeck 530", "NQ Snapdeck 540", "NQ Snapdeck 550",
    nullptr,
};
// Holds 132 numbered names, from 4100 to 4755 in steps of 5, then one Mono name and the null,
// which makes 134. The Mono name is also in RBBlackOnly, so a lookup that stops at its first hit
// depends on which list it searches first.
const char *const VIPFamilyModels::GenericVIP[134] = {
    "NQ Inkwell 4100", "NQ Inkwell 4105", "NQ Inkwell 4110", "NQ Inkwell 4115", "NQ Inkwell 4120", "NQ Inkwell 4125",
    "NQ Inkwell 4130", "NQ Inkwell 4135", "NQ Inkwell 4140", "NQ Inkwell 4145", "NQ Inkwell 4150", "NQ Inkwell 4155",
    "NQ Inkwell 4160", "NQ Inkwell 4165", "NQ Inkwell 4170", "NQ Inkwell 4175", "NQ Inkwell 4180", "NQ Inkwell 4185",
    "NQ Inkwell 4190", "NQ Inkwell 4195", "NQ Inkwell 4200", "NQ Inkwell 4205", "NQ Inkwell 4210", "NQ Inkwell 4215",
    "NQ Inkwell 4220", "NQ Inkwell 4225", "NQ Inkwell 4230", "NQ Inkwell 4235", "NQ Inkwell 4240", "NQ Inkwell 4245",
    "NQ Inkwell 4250", "NQ Inkwell 4255", "NQ Inkwell 4260", "NQ Inkwell 4265", "NQ Inkwell 4270", "NQ Inkwell 4275",
    "NQ Inkwell 4280", "NQ Inkwell 4285", "NQ Inkwell 4290", "NQ Inkwell 4295", "NQ Inkwell 4300", "NQ Inkwell 4305",
    "NQ Inkwell 4310", "NQ Inkwell 4315", "NQ Inkwell 4320", "NQ Inkwell 4325", "NQ Inkwell 4330", "NQ Inkwell 4335",
    "NQ Inkwell 4340", "NQ Inkwell 4345", "NQ Inkwell 4350", "NQ Inkwell 4355", "NQ Inkwell 4360", "NQ Inkwell 4365",
    "NQ Inkwell 4370", "NQ Inkwell 4375", "NQ Inkwell 4380", "NQ Inkwell 4385", "NQ Inkwell 4390", "NQ Inkwell 4395",
    "NQ Inkwell 4400", "NQ Inkwell 4405", "NQ Inkwell 4410", "NQ Inkwell 4415", "NQ Inkwell 4420", "NQ Inkwell 4425",
    "NQ Inkwell 4430", "NQ Inkwell 4435", "NQ Inkwell 4440", "NQ Inkwell 4445", "NQ Inkwell 4450", "NQ Inkwell 4455",
    "NQ Inkwell 4460", "NQ Inkwell 4465", "NQ Inkwell 4470", "NQ Inkwell 4475", "NQ Inkwell 4480", "NQ Inkwell 4485",
    "NQ Inkwell 4490", "NQ Inkwell 4495", "NQ Inkwell 4500", "NQ Inkwell 4505", "NQ Inkwell 4510", "NQ Inkwell 4515",
    "NQ Inkwell 4520", "NQ Inkwell 4525", "NQ Inkwell 4530", "NQ Inkwell 4535", "NQ Inkwell 4540", "NQ Inkwell 4545",
    "NQ Inkwell 4550", "NQ Inkwell 4555", "NQ Inkwell 4560", "NQ Inkwell 4565", "NQ Inkwell 4570", "NQ Inkwell 4575",
    "NQ Inkwell 4580", "NQ Inkwell 4585", "NQ Inkwell 4590", "NQ Inkwell 4595", "NQ Inkwell 4600", "NQ Inkwell 4605",
    "NQ Inkwell 4610", "NQ Inkwell 4615", "NQ Inkwell 4620", "NQ Inkwell 4625", "NQ Inkwell 4630", "NQ Inkwell 4635",
    "NQ Inkwell 4640", "NQ Inkwell 4645", "NQ Inkwell 4650", "NQ Inkwell 4655", "NQ Inkwell 4660", "NQ Inkwell 4665",
    "NQ Inkwell 4670", "NQ Inkwell 4675", "NQ Inkwell 4680", "NQ Inkwell 4685", "NQ Inkwell 4690", "NQ Inkwell 4695",
    "NQ Inkwell 4700", "NQ Inkwell 4705", "NQ Inkwell 4710", "NQ Inkwell 4715", "NQ Inkwell 4720", "NQ Inkwell 4725",
    "NQ Inkwell 4730", "NQ Inkwell 4735", "NQ Inkwell 4740", "NQ Inkwell 4745", "NQ Inkwell 4750", "NQ Inkwell 4755",
    "NQ Inkwell Mono 100", nullptr,
};
const char *const VIPFamilyModels::RBBracken[10] = {
    "NQ Inkwell Studio 210", "NQ Inkwell Studio 220", "NQ Inkwell Studio 230", "NQ Inkwell Studio 240",
    "NQ Inkwell Studio 250", "NQ Inkwell Studio 260", "NQ Inkwell Studio 270", "NQ Inkwell Studio 280",
    "NQ Inkwell Studio 290", nullptr,
};
// Eighteen names in steps of 10 plus the null give 19; a bound left too large would only add more
// nulls, while one too small does not compile.
const char *const VIPFamilyModels::RBSpruceVIP[19] = {
    "NQ Inkwell 3010", "NQ Inkwell 3020", "NQ Inkwell 3030", "NQ Inkwell 3040", "NQ Inkwell 3050", "NQ Inkwell 3060",
    "NQ Inkwell 3070", "NQ Inkwell 3080", "NQ Inkwell 3090", "NQ Inkwell 3100", "NQ Inkwell 3110", "NQ Inkwell 3120",
    "NQ Inkwell 3130", "NQ Inkwell 3140", "NQ Inkwell 3150", "NQ Inkwell 3160", "NQ Inkwell 3170", "NQ Inkwell 3180",
    nullptr,
};
const char *const VIPFamilyModels::MOProSorrel[11] = {
    "NQ Photomate 310", "NQ Photomate 320", "NQ Photomate 330", "NQ Photomate 340", "NQ Photomate 350",
    "NQ Photomate 360", "NQ Photomate 370", "NQ Photomate 380", "NQ Photomate 390", "NQ Photomate 400", nullptr,
};
// The '$' matters for these short numbers: "NQ Inkwell Lite 10$" is meant for a model 10 and must
// not take in a model 100.
const char *const VIPFamilyModels::ZTCTansy[6] = {
    "NQ Inkwell Lite 10$", "NQ Inkwell Lite 20$", "NQ Inkwell Lite 30$", "NQ Inkwell Lite 40$", "NQ Inkwell Lite 50$",
    nullptr,
};
// The closing '$' is part of the stored text, so a plain string comparison with a reported name
// would fail; the matching code has to interpret it.
const char *const VIPFamilyModels::RBPhotoBest[3] = {
    "NQ Photomate Pro 1$", "NQ Photomate Pro 2$", nullptr,
};
// The first name repeats the last one of GenericVIP, so a change to it has to be made in both
// lists.
const char *const VIPFamilyModels::RBBlackOnly[4] = {
    "NQ Inkwell Mono 100", "NQ Inkwell Mono 200", "NQ Inkwell Mono 300", nullptr,
};

} // namespace trak
