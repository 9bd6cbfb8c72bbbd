/*
 * Describes a family of inkjets that share one table of eight print modes and differ in mode
 * order, pen reporting and job header. The Tarn constructor probes the pens and installs the table
 * only if that succeeds; the Rill and Moraine constructors then run on top of it and exchange two
 * colour modes. Each MakeHeader returns null when memory runs out.
 */
#include "SelkirkTarn.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

#include <new>
#include <utility>

namespace trak {

namespace {

constexpr int32_t kTarnDefaultPen = 2;

// The order matters: SwapColorModes addresses the KCMY and CMY rows by their positions, 1 and 2.
// The draft rows further down are not exchanged.
constexpr InkjetModeRow kTarnModes[] = {
    // GrayModeTarn
    { .map = KitTables::GrayMap, .inks = 1, .colorMode = 0, .pens = { 2, 4, PrintMode::kUnusedPen } },
    // PrintMode
    InkjetRows::kKCMY,
    // ModeTarnColor
    InkjetRows::kCMY,
    // ModeTarnPhoto
    InkjetRows::kPhoto,
    // ModeTarnDraftGrayK
    { .map = KitTables::GrayMap,
        .inks = 1,
        .colorMode = 0,
        .quality = 1,
        .qualityCode = -1,
        .pens = { 2, 4, PrintMode::kUnusedPen } },
    // ModeTarnDraftColorKCMY
    InkjetRows::kKCMYDraft,
    // ModeTarnDraftColorCMY
    InkjetRows::kCMYDraft,
    // ModeTarnBestGrayK
    { .map = KitTables::GrayMap,
        .grayKind = true,
        .inks = 1,
        .colorMode = 0,
        .quality = 2,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 600,
        .resolutionPlanes = PrintMode::kPlanes,
        .baseX = 600,
        .baseY = 600 },
};

} // namespace

SelkirkTarn::SelkirkTarn(SystemServices &services, bool noProbe)
    : InkjetPrinter(services)
{
    if (ProbePens(noProbe, kTarnDefaultPen))
        InstallModes(KitTables::CMYColorMap(), kTarnModes);
}

void SelkirkTarn::SwapColorModes()
{
    // After a failed construction the modes may not be installed, so they are left alone.
    if (m_status == StatusOk)
        std::swap(m_modes[1], m_modes[2]);
}

std::unique_ptr<Header> SelkirkTarn::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderTarn(*this, context));
}

int SelkirkTarn::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int SelkirkTarn::VerifyPens()
{
    // Pens 0, 1, 2 and 4 pass the first test; the second function maps pen 3 to 11 and other
    // values to 13.
    return CheckPens(
        false, [](int32_t pen) { return pen == 0 || pen == 1 || pen == 2 || pen == 4; },
        [](int32_t pen) { return pen == 3 ? 11 : 13; });
}

int SelkirkTarn::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return InkjetPens::SideTableMargins(paper, left, right, top, bottom);
}

SelkirkRill::SelkirkRill(SystemServices &services, bool noProbe)
    : SelkirkTarn(services, noProbe)
{
    if (m_status != StatusOk)
        return;
    SwapColorModes();
    // While the base constructor runs, virtual calls reach Tarn's ReadInstalledPens and not the
    // override below, so the fixed pen type has to be set here.
    m_penType = 1;
}

std::unique_ptr<Header> SelkirkRill::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderRill(*this, context));
}

int SelkirkRill::ReadInstalledPens(int32_t &penType, int)
{
    penType = 1;
    return StatusOk;
}

SelkirkMoraine::SelkirkMoraine(SystemServices &services, bool noProbe)
    : SelkirkTarn(services, noProbe)
{
    SwapColorModes();
}

int HeaderTarn::SendJobHeader()
{
    // The argument is false for three-ink modes only; the Rill header passes true for those as
    // well.
    return SendPlainJobHeader(m_inkCount != 3);
}

int HeaderRill::SendJobHeader()
{
    return SendPlainJobHeader(true);
}

} // namespace trak
