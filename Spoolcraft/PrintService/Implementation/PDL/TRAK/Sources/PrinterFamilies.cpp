#include "PrinterFamilies.h"

#include "CNColor.h"
#include "CNMono.h"
#include "Ostrum.h"
#include "PCLm.h"
#include "PCLmMono.h"
#include "PSOstrum.h"
#include "PScript.h"
#include "PScriptFlate.h"
#include "PScriptRLE.h"
#include "PrinterProxy.h"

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
constexpr const char *kPostScriptModels[] = { "postscript", nullptr };
constexpr const char *kPostScriptRLEModels[] = { "postscript_rle", nullptr };
constexpr const char *kPostScriptFlateModels[] = { "postscript_flate", nullptr };
constexpr const char *kMonoLaserModels[] = { "monolaser", nullptr };

void RegisterInTableOrder()
{
    // One function-local static proxy per family, in the order of the family table.
    static FamilyProxy<PScript> postScript("PostScript", kPostScriptModels);
    static FamilyProxy<PScriptRLE> postScriptRLE("PostScriptRLE", kPostScriptRLEModels);
    static FamilyProxy<PScriptFlate> postScriptFlate("PostScriptFlate", kPostScriptFlateModels);
    static FamilyProxy<CNMono> monoLaser("Mono Laser", kMonoLaserModels);
    static FamilyProxy<CNColor> colorLaser("ColorLaser", kNoModels);
    static FamilyProxy<Ostrum> ostrum("PCL5Ostrum", kNoModels);
    static FamilyProxy<PSOstrum> psOstrum("PSOstrum", kNoModels);
    static FamilyProxy<PCLm> pclm("PCLm", kNoModels);
    static FamilyProxy<PCLmMono> pclmMono("PCLmMono", kNoModels);
}

} // namespace

void PrinterFamilies::EnsureRegistered()
{
    static std::once_flag once;
    std::call_once(once, RegisterInTableOrder);
}

} // namespace trak
