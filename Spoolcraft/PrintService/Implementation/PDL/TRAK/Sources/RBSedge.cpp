#include "RBSedge.h"

#include "InkjetModes.h"
#include "InkjetPens.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "SystemServices.h"

#include <new>

namespace trak {

namespace {

constexpr int32_t kSedgeDefaultPen = 1;
constexpr uint32_t kSettleMilliseconds = 1000;

constexpr InkjetModeRow kSedgeModes[] = {
    // GrayMode
    InkjetRows::kGray,
    // ModeSedge
    InkjetRows::kCMY,
    // ModeSedgeDraftGrayK
    InkjetRows::kGrayDraft,
    // ModeSedgeDraftColor
    InkjetRows::kCMYDraft,
    // ModeSedgeBestGrayK
    InkjetRows::kGrayBest600x300,
};

} // namespace

RBSedge::RBSedge(SystemServices &services, bool noProbe)
    : RBAlder(services)
{
    // The draft and best modes stay installed but are not offered.
    if (ProbePens(noProbe, kSedgeDefaultPen))
        InstallModes(KitTables::CMYColorMap(), kSedgeModes, false);
}

std::unique_ptr<Header> RBSedge::MakeHeader(PrintContext &context)
{
    return std::unique_ptr<Header>(new (std::nothrow) HeaderSedge(*this, context));
}

int RBSedge::ReadInstalledPens(int32_t &penType, int query)
{
    return ReadPenField(penType, query, InkjetPens::ParseSingleLetter);
}

int RBSedge::VerifyPens()
{
    bool waited = false;
    const int status = CheckPens(
        false, [](int32_t pen) { return pen == 0 || pen == 1; }, [](int32_t) { return 10; }, &waited);
    if (status != StatusOk || !waited)
        return status;
    // A pen just put in gets a moment before the job goes on.
    return m_services.WaitMilliseconds(kSettleMilliseconds) == 1 ? int(StatusCancelled) : int(StatusOk);
}

int HeaderSedge::SendJobHeader()
{
    SendJobStart();
    if (const int status = m_inkCount == 3 ? SendConfigureRasterData() : SendRasterSetup())
        return status;
    return StartRaster();
}

} // namespace trak
