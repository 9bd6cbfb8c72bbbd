#include "PrinterFamilies.h"

#include "IMROchre.h"
#include "IMRSienna.h"
#include "MOProSorrel.h"
#include "PCLm.h"
#include "PCLmMono.h"
#include "PrinterProxy.h"
#include "RBBlackOnly.h"
#include "RBBracken.h"
#include "RBGenericVIP.h"
#include "RBPhotoBest.h"
#include "RBSpruceVIP.h"
#include "VIPFamilyModels.h"
#include "ZTCTansy.h"

#include <mutex>
#include <new>
#include <span>

namespace trak {

namespace {

template <typename Family> class FamilyProxy : public PrinterProxy
{
public:
    FamilyProxy(const char *familyName, std::span<const char *const> models)
        : PrinterProxy(familyName, models)
    {
        SetPrinterType(Family::kPrinterType);
    }
    std::unique_ptr<Printer> NewPrinter(SystemServices &services) const override
    {
        return std::unique_ptr<Printer>(new (std::nothrow) Family(services));
    }
};

constexpr const char *kNoModels[] = { nullptr };

void RegisterInTableOrder()
{
    // One function-local static proxy per family, in the order of the family table.
    static FamilyProxy<PCLm> pclm("PCLm", kNoModels);
    static FamilyProxy<PCLmMono> pclmMono("PCLmMono", kNoModels);
    static FamilyProxy<IMROchre> imrOchre("IMROchre", VIPFamilyModels::IMROchre);
    static FamilyProxy<IMRSienna> imrSienna("IMRSienna", VIPFamilyModels::IMRSienna);
    static FamilyProxy<RBGenericVIP> genericVIP("GenericVIP", VIPFamilyModels::GenericVIP);
    static FamilyProxy<RBBracken> rbBracken("RBBracken", VIPFamilyModels::RBBracken);
    static FamilyProxy<RBSpruceVIP> rbSpruceVIP("RBSpruceVIP", VIPFamilyModels::RBSpruceVIP);
    static FamilyProxy<MOProSorrel> moProSorrel("MOProSorrel", VIPFamilyModels::MOProSorrel);
    static FamilyProxy<ZTCTansy> ztcTansy("ZTCTansy", VIPFamilyModels::ZTCTansy);
    static FamilyProxy<RBPhotoBest> rbPhotoBest("RBPhotoBest", VIPFamilyModels::RBPhotoBest);
    static FamilyProxy<RBBlackOnly> rbBlackOnly("RBBlackOnly", VIPFamilyModels::RBBlackOnly);
}

} // namespace

void PrinterFamilies::EnsureRegistered()
{
    static std::once_flag once;
    std::call_once(once, RegisterInTableOrder);
}

} // namespace trak
