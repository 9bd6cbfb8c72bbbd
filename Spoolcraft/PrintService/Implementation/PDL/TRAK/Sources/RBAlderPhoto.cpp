/*
 * Describes a photo inkjet through a mode table, a pen check and a few calls into the shared
 * inkjet code. The constructor probes the pens and then installs the modes; VerifyPens later
 * judges the pens by the values the table also uses.
 */
#include "RBAlderPhoto.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kAlderPhotoDefaultPen = 2;
constexpr int32_t kAlderPhotoUnused = PrintMode::kUnusedPen;

// The pens lists differ by row: the first row names pens 2 and 4, the six-ink row only pen 4.
// Spare slots hold kUnusedPen. The six rows stay within Printer::kMaxModes, which is 14.
constexpr InkjetModeRow kAlderPhotoModes[] = {
    // GrayModeBriar
    { .map = KitTables::GrayMap, .inks = 1, .colorMode = 0, .pens = { 2, 4, kAlderPhotoUnused } },
    // PrintMode
    InkjetRows::kKCMY,
    // ModeBriar
    { .map = KitTables::PhotoColorMap,
        .secondMap = KitTables::PhotoLightColorMap,
        .inks = 6,
        .quality = 2,
        .mediaType = 1,
        .mediaCode = 2,
        .qualityCode = 1,
        .resolutionX = 600,
        .resolutionY = 300,
        .resolutionPlanes = 6,
        .baseX = 600,
        .baseY = 300,
        .pens = { 4, kAlderPhotoUnused, kAlderPhotoUnused } },
    // ModeBriarDraftGrayK
    InkjetRows::kGrayDraft,
    // ModeBriarDraftColor
    InkjetRows::kKCMYDraft,
    // ModeBriarBestGrayK
    InkjetRows::kGrayBest600x300,
};

// The display status while the pens do not fit: 10 colour pen alone, 11 black or photo pen alone.
int AlderPhotoPenDisplay(int32_t pen)
{
    switch (pen) {
    case 1:
        return 10;
    case 0:
    case 3:
        return 11;
    default:
        return 13;
    }
}

} // namespace

RBAlderPhoto::RBAlderPhoto(SystemServices &services, bool noProbe)
    : InkjetPrinter(services)
{
    // The modes are installed only if the probe succeeds, so check ConstructionStatus before using
    // them.
    if (ProbePens(noProbe, kAlderPhotoDefaultPen))
        InstallModes(KitTables::KCMYColorMap(), kAlderPhotoModes);
}

std::unique_ptr<Header> RBAlderPhoto::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderBriar(*this, context));
}

int RBAlderPhoto::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseLetterPair);
}

int RBAlderPhoto::VerifyPens()
{
    // Pens 2 and 4 are accepted. AlderPhotoPenDisplay maps the rest: pen 0 gives 11, and
    // kUnknownPen (12) falls to the default, 13.
    return CheckPens(
        false, [](int32_t pen) { return pen == 2 || pen == 4; }, AlderPhotoPenDisplay);
}

int RBAlderPhoto::PrinterMargins(int paper, float &left, float &right, float &top, float &bottom)
{
    return InkjetPens::SideTableMargins(paper, left, right, top, bottom);
}

int HeaderBriar::SendJobHeader()
{
    return SendPlainJobHeader(true);
}

} // namespace trak
