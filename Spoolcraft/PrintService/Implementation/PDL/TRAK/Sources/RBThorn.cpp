/*
 * Drives an inkjet whose pen set is read as a letter pair from the device ID. The constructor
 * installs the mode table only when the pen probe succeeds, so a failed probe leaves no modes from
 * it. Jobs then start through HeaderThorn, which varies the job header by ink count.
 */
#include "RBThorn.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kThornDefaultPen = 1;

constexpr InkjetModeRow kThornModes[] = {
    // GrayModeThorn
    { .map = KitTables::GrayMap, .grayKind = true, .inks = 1, .colorMode = 0, .pens = { 2, 0, 4 } },
    // ModeThornColor
    InkjetRows::kCMY,
    // PrintMode
    InkjetRows::kKCMY,
    // ModeThornPhoto
    InkjetRows::kPhoto,
    // ModeThornDraftGrayK
    InkjetRows::kGrayDraft,
    // ModeThornDraftColorKCMY
    InkjetRows::kKCMYDraft,
    // ModeThornDraftColorCMY
    InkjetRows::kCMYDraft,
    // ModeThornBestGrayK
    InkjetRows::kGrayBest600x300,
};

} // namespace

RBThorn::RBThorn(SystemServices &services, bool noProbe)
    : InkjetPrinter(services)
{
    if (ProbePens(noProbe, kThornDefaultPen))
        InstallModes(KitTables::CMYColorMap(), kThornModes);
}

std::unique_ptr<Header> RBThorn::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderThorn(*this, context));
}

int RBThorn::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int RBThorn::VerifyPens()
{
    // Sets 1, 2 and 4 can print. The second function picks the message for the others: 11 for sets
    // 0 and 3, which lack the colour pen, and 13 for the rest.
    return CheckPens(
        false, [](int32_t pen) { return pen == 1 || pen == 2 || pen == 4; },
        [](int32_t pen) { return (pen == 0 || pen == 3) ? 11 : 13; });
}

int RBThorn::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return InkjetPens::SideTableMargins(paper, left, right, top, bottom);
}

int HeaderThorn::SendJobHeader()
{
    return SendPlainJobHeader(m_inkCount != 3);
}

} // namespace trak
