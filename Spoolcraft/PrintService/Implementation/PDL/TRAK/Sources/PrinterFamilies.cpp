/*
 * Builds the process-wide set of printer families. EnsureRegistered runs RegisterInTableOrder
 * once; each static proxy constructed there copies its model list and puts itself at the head of
 * ProxyList through the PrinterProxy constructor. Lookups then walk from the last family to the
 * first and use the proxy they find to create a printer. The order of the statics is therefore
 * part of the matching rules, and moving a line can change which family a name selects.
 */
#include "PrinterFamilies.h"

#include "CNColor.h"
#include "CNMono.h"
#include "IMROchre.h"
#include "IMRSienna.h"
#include "MOProSorrel.h"
#include "Ostrum.h"
#include "PCLm.h"
#include "PCLmMono.h"
#include "PSOstrum.h"
#include "PScript.h"
#include "PScriptFlate.h"
#include "PScriptRLE.h"
#include "PrinterProxy.h"
#include "RBAlderPhoto.h"
#include "RBBlackOnly.h"
#include "RBBracken.h"
#include "RBClover.h"
#include "RBFern.h"
#include "RBGenericVIP.h"
#include "RBHazel.h"
#include "RBPhotoBest.h"
#include "RBSedge.h"
#include "RBSpruce.h"
#include "RBSpruceVIP.h"
#include "RBThorn.h"
#include "RBWillow.h"
#include "SelkirkTarn.h"
#include "VIPFamilyModels.h"
#include "ZTCTansy.h"

#include <mutex>
#include <new>
#include <span>

namespace trak {

namespace {

// Ties a concrete printer class to the registry without a handwritten proxy for each one. Family
// must offer a kPrinterType constant and a constructor callable with just the services.
template <typename Family> class FamilyProxy : public PrinterProxy
{
public:
    FamilyProxy(const char *familyName, std::span<const char *const> models)
        : PrinterProxy(familyName, models)
    {
        // The base constructor has already put this proxy in the list, with its type still -1.
        // Lookups through ProxyList::Populated do not see that state, because they wait for the
        // whole registration to finish.
        SetPrinterType(Family::kPrinterType);
    }
    std::unique_ptr<Printer> NewPrinter(SystemServices &services) const override
    {
        // A failed allocation gives a null pointer instead of an exception, so callers test the
        // pointer before they read ConstructionStatus.
        return std::unique_ptr<Printer>(new (std::nothrow) Family(services));
    }
};

constexpr const char *kPostScriptModels[] = { "postscript", nullptr };
// This name contains "postscript", so the plain PScript entry also matches it. PScriptRLE has to
// be registered after PScript to be tried first; the same holds for "postscript_flate".
constexpr const char *kPostScriptRLEModels[] = { "postscript_rle", nullptr };
constexpr const char *kPostScriptFlateModels[] = { "postscript_flate", nullptr };
constexpr const char *kMonoLaserModels[] = { "monolaser", nullptr };

// Model names as the printers give them in their device IDs. A name found in two lists selects the
// family registered later; a name ending in '$' takes no further digit.
constexpr const char *kSpruceModels[] = { "Officewell 6100", "Officewell 6110", "Officewell 6120", "Officewell 6130",
    "Officewell 6140", "Officewell 6150", "Officewell 6160", "Officewell 6170", "Officewell 6180$", "Officewell 6190",
    "Officewell 6200", "Officewell 6210", "Officewell 6220", "Officewell 6230", "Officewell 6240", "Officewell 6250",
    "Officewell 6260", "Officewell 6270", "Officewell 6280", "Officewell 6290", "Officewell 6300", "Officewell 6310",
    "Officewell 6320", "Officewell 6330", nullptr };
constexpr const char *kHazelModels[] = { "Deskwell 3300", "Deskwell 3310", "Deskwell 3320", "Deskwell 3330",
    "Deskwell 3340", "Deskwell 3350", "Deskwell 3360", "Deskwell 3370", nullptr };
constexpr const char *kCloverModels[] = { "Deskwell 1400", "Deskwell 1420", nullptr };
constexpr const char *kAlderPhotoModels[] = { "Photowell 1100", "Photowell 1150", "Photowell 1180", nullptr };
constexpr const char *kWillowModels[] = { "Deskwell 810", "Deskwell 820", "Deskwell 830", "Deskwell 840",
    "Deskwell 850", "Deskwell 860", "Deskwell 870", "Deskwell 880", "Deskwell 890", nullptr };
constexpr const char *kThornModels[] = { "Deskwell 310", "Deskwell 315", nullptr };
// Without a closing '$' an entry also matches longer numbers: "Deskwell 200" is found inside
// "Deskwell 2000".
constexpr const char *kSedgeModels[] = { "Deskwell 200", nullptr };
constexpr const char *kFernModels[] = { "Deskwell 250", nullptr };
constexpr const char *kMoraineModels[] = { "Ribbonjet 640", nullptr };
constexpr const char *kRillModels[] = { "Ribbonjet 420", nullptr };
constexpr const char *kTarnModels[] = { "Ribbonjet 610", nullptr };
// The laser and PCLm families. The PostScript Ostrum names contain the PCL5 ones; the later
// registration wins, so they still select their own family.
constexpr const char *kColorLaserModels[] = { "Corin Color C410", "Corin Color C415", "Corin Color C420",
    "Corin Color C430", "Corin Color C450", "Corin Color C470", nullptr };
constexpr const char *kOstrumModels[] = { "Ostrum Color 500", "Ostrum Color 700", nullptr };
constexpr const char *kPSOstrumModels[]
    = { "Ostrum Color 500 PS", "Ostrum Color 700 PS", "Ostrum Color 900 PS", "Ostrum Color 1100 PS", nullptr };
constexpr const char *kPCLmModels[] = { "Tessel T20", "Tessel T21", "Tessel T22", "Tessel T30", "Tessel T31",
    "Tessel T32", "Tessel T40", "Tessel T41", "Tessel T42", "Tessel T43", "Tessel T44", "Tessel T45", "Tessel T46",
    "Tessel T47", "Tessel T48", "Tessel T49", "Tessel T50", "Tessel T52", "Tessel T54", "Tessel T60", "Tessel T62",
    "Tessel T64", "Tessel Pro T70", "Tessel Pro T72", "Tessel Pro T74", nullptr };
// These names do not collide with the colour list: "Tessel Mono T20" does not contain "Tessel
// T20", since "Mono" stands between the two parts.
constexpr const char *kPCLmMonoModels[] = { "Tessel Mono T10", "Tessel Mono T12", "Tessel Mono T14", "Tessel Mono T16",
    "Tessel Mono T20", "Tessel Mono T22", nullptr };

// Local statics are constructed as control reaches them, so source order is registration order.
// ProxyList's own static is complete before the first proxy is, so at exit the proxies are
// destroyed first and can still unregister themselves.
void RegisterInTableOrder()
{
    // One function-local static proxy per family, in the order of the family table.
    static FamilyProxy<PScript> postScript("PostScript", kPostScriptModels);
    static FamilyProxy<PScriptRLE> postScriptRLE("PostScriptRLE", kPostScriptRLEModels);
    static FamilyProxy<PScriptFlate> postScriptFlate("PostScriptFlate", kPostScriptFlateModels);
    static FamilyProxy<CNMono> monoLaser("Mono Laser", kMonoLaserModels);
    static FamilyProxy<CNColor> colorLaser("ColorLaser", kColorLaserModels);
    static FamilyProxy<Ostrum> ostrum("PCL5Ostrum", kOstrumModels);
    // Must stay below PCL5Ostrum. For "Ostrum Color 500 PS" this proxy is met first and matches;
    // for "Ostrum Color 500" it fails for want of " PS" and the walk goes on to PCL5Ostrum.
    static FamilyProxy<PSOstrum> psOstrum("PSOstrum", kPSOstrumModels);
    static FamilyProxy<PCLm> pclm("PCLm", kPCLmModels);
    static FamilyProxy<PCLmMono> pclmMono("PCLmMono", kPCLmMonoModels);
    static FamilyProxy<IMROchre> imrOchre("IMROchre", VIPFamilyModels::IMROchre);
    static FamilyProxy<IMRSienna> imrSienna("IMRSienna", VIPFamilyModels::IMRSienna);
    // The VIP families registered below, such as RBBracken and RBSpruceVIP, are tried before this
    // one and win any name they share with it.
    static FamilyProxy<RBGenericVIP> genericVIP("GenericVIP", VIPFamilyModels::GenericVIP);
    static FamilyProxy<RBBracken> rbBracken("RBBracken", VIPFamilyModels::RBBracken);
    static FamilyProxy<RBSpruce> spruce("RBSpruce", kSpruceModels);
    static FamilyProxy<RBSpruceVIP> rbSpruceVIP("RBSpruceVIP", VIPFamilyModels::RBSpruceVIP);
    static FamilyProxy<MOProSorrel> moProSorrel("MOProSorrel", VIPFamilyModels::MOProSorrel);
    static FamilyProxy<RBHazel> hazel("RBHazel", kHazelModels);
    static FamilyProxy<RBClover> clover("RBClover", kCloverModels);
    static FamilyProxy<RBAlderPhoto> alderPhoto("RBAlderPhoto", kAlderPhotoModels);
    // The string, not the class name, is what Match compares, so this family is looked up as
    // "RBAlder".
    static FamilyProxy<RBWillow> willow("RBAlder", kWillowModels);
    static FamilyProxy<RBThorn> thorn("RBThorn", kThornModels);
    static FamilyProxy<RBSedge> sedge("RBSedge", kSedgeModels);
    static FamilyProxy<ZTCTansy> ztcTansy("ZTCTansy", VIPFamilyModels::ZTCTansy);
    static FamilyProxy<RBPhotoBest> rbPhotoBest("RBPhotoBest", VIPFamilyModels::RBPhotoBest);
    static FamilyProxy<RBBlackOnly> rbBlackOnly("RBBlackOnly", VIPFamilyModels::RBBlackOnly);
    static FamilyProxy<RBFern> fern("RBFern", kFernModels);
    static FamilyProxy<SelkirkMoraine> moraine("SRMoraine", kMoraineModels);
    static FamilyProxy<SelkirkRill> rill("SRRill", kRillModels);
    static FamilyProxy<SelkirkTarn> tarn("SRTarn", kTarnModels);
}

} // namespace

void PrinterFamilies::EnsureRegistered()
{
    static std::once_flag once;
    // Concurrent first callers block here until the whole table is registered. If a constructor
    // throws, the flag stays unset and a later call resumes: statics already built are skipped, so
    // the order is kept.
    std::call_once(once, RegisterInTableOrder);
}

} // namespace trak
