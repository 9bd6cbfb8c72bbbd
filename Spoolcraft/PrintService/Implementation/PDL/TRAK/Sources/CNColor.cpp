/*
 * Drives colour laser printers that take either 24-bit RGB rows or black-and-white rows. The
 * constructor fills six print mode slots. For a job, MakeHeader records the resolution and draws a
 * job number, MakeCompressor picks the row coding from m_monoJob, and SendRasterRow and SkipRows
 * share one count of rows on the page. EvaluateStatus and the wait in the destructor use the job
 * number to follow the job to its end.
 */
#include "CNColor.h"

#include "CNMono.h"
#include "GrayMode.h"
#include "HeaderCNColor.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Mode2.h"
#include "Mode3.h"
#include "PJLStatus.h"
#include "PrintContext.h"
#include "SystemServices.h"

#include <new>

namespace trak {

namespace {

struct ColorModeSettings
{
    int32_t resolution;
    int32_t quality;
    int32_t media;
    int32_t qualityCode;
};

// Both axes get the same dpi. Mode constructors call this in their bodies, after the base class
// has set its defaults, so these values win.
void Apply(PrintMode &mode, const ColorModeSettings &settings)
{
    mode.m_resolutionX[0] = mode.m_resolutionY[0] = settings.resolution;
    mode.m_baseResolutionX = mode.m_baseResolutionY = settings.resolution;
    mode.m_fontCapable = 1;
    mode.m_duplexCapable = 1;
    mode.m_quality = settings.quality;
    mode.m_mediaType = settings.media;
    mode.m_qualityCode = settings.qualityCode;
}

// Black toner only. As on the mono laser, each dot prints as sent, so black follows lightness:
// the inkjet gray maps would print a grey ramp far too light.
class CNColorGrayModeBase : public GrayMode
{
public:
    explicit CNColorGrayModeBase(const ColorModeSettings &settings)
        : GrayMode(KitTables::LightnessGrayMap())
    {
        Apply(*this, settings);
    }
};

// 24-bit RGB straight to the printer: no colour maps, no colour matching.
class CNColorRGBMode : public PrintMode
{
public:
    explicit CNColorRGBMode(const ColorModeSettings &settings)
    {
        Apply(*this, settings);
        m_colorMatching = 0;
        m_colorMode = 2;
    }
};

class CNColorGrayMode : public CNColorGrayModeBase
{
public:
    CNColorGrayMode()
        : CNColorGrayModeBase({ 600, 0, 0, 0 })
    { }
};

class CNColor300DPIMode : public CNColorRGBMode
{
public:
    CNColor300DPIMode()
        : CNColorRGBMode({ 300, 0, 0, 0 })
    { }
};

class CNColor600DPIMode : public CNColorRGBMode
{
public:
    CNColor600DPIMode()
        : CNColorRGBMode({ 600, 2, 2, 1 })
    { }
};

class CNColor150DPIMode : public CNColorRGBMode
{
public:
    CNColor150DPIMode()
        : CNColorRGBMode({ 150, 1, 0, -1 })
    {
        // Text follows the 150 dpi raster here; the other modes keep the text resolution they
        // inherit.
        m_textResolution = 150;
    }
};

class CNColorKDraftMode : public CNColorGrayModeBase
{
public:
    CNColorKDraftMode()
        : CNColorGrayModeBase({ 300, 1, 0, -1 })
    { }
};

class CNColorPlainBestMode : public CNColorRGBMode
{
public:
    CNColorPlainBestMode()
        : CNColorRGBMode({ 600, 2, 0, 1 })
    { }
};

} // namespace

CNColor::CNColor(SystemServices &services, int, int)
    : Printer(services)
{
    m_penType = 2;
    // A failed nothrow allocation leaves its slot empty; the loop below turns that into m_status,
    // as a constructor returns nothing.
    m_modes[0].reset(new (std::nothrow) CNColorGrayMode);
    m_modes[1].reset(new (std::nothrow) CNColor300DPIMode);
    m_modes[2].reset(new (std::nothrow) CNColor600DPIMode);
    m_modes[3].reset(new (std::nothrow) CNColor150DPIMode);
    m_modes[4].reset(new (std::nothrow) CNColorKDraftMode);
    m_modes[5].reset(new (std::nothrow) CNColorPlainBestMode);
    m_modeCount = 6;
    for (int index = 0; index < m_modeCount; ++index)
        if (!m_modes[index])
            m_status = StatusOutOfMemory;
    m_grayColorMap = nullptr;
}

CNColor::~CNColor()
{
    // This must run while the object is still a CNColor: the wait calls EvaluateStatus virtually
    // and needs m_jobNumber.
    WaitForLaserJobEnd(*this, m_services, m_jobPending != 0);
}

int CNColor::Flush(uint32_t)
{
    return StatusOk;
}

std::unique_ptr<Header> CNColor::MakeHeader(PrintContext &context)
{
    m_jobPending = 1;
    m_resolution = int32_t(context.DotsPerInchY());
    m_jobNumber = PJLStatus::NextJobNumber();
    // The previous job's stages are gone.
    m_deltaCompressor = nullptr;
    return std::unique_ptr<Header>(new (std::nothrow) HeaderCNColor(*this, context, m_jobNumber, m_namedJobNumber));
}

std::unique_ptr<Processor> CNColor::MakeCompressor(uint32_t rowBytes)
{
    m_rasterStarted = 0;
    m_deltaCompressor = nullptr;
    // SetMonoJob has to come before this call, because the row coding is chosen here.
    if (m_monoJob)
        return std::unique_ptr<Processor>(new (std::nothrow) Mode2(m_services, rowBytes));
    // The caller owns the stage and the plain pointer only lets SkipRows flush it. If the
    // allocation fails both are null, and SkipRows leaves the flush out.
    auto *delta = new (std::nothrow) Mode3(m_services, *this, rowBytes);
    m_deltaCompressor = delta;
    return std::unique_ptr<Processor>(delta);
}

int CNColor::EvaluateStatus(uint8_t statusByte)
{
    if (!m_ioDeviceID)
        return statusByte;
    return PJLStatus::Evaluate(m_services, statusByte, m_jobNumber);
}

int CNColor::CapabilityQueryA()
{
    return 0;
}

int CNColor::SecondTrayQuery(int)
{
    return 1;
}

int CNColor::LongEdgeAutorotation()
{
    return 1;
}

int CNColor::PageOrder()
{
    return 0;
}

int CNColor::ReadInstalledPens(int32_t &penType, int)
{
    penType = 2;
    return StatusOk;
}

int CNColor::CheckPrintMode(const PrintMode *)
{
    return 0;
}

int CNColor::SkipRows(int rows)
{
    if (m_deltaCompressor)
        m_deltaCompressor->Flush();
    if (rows <= 0)
        return StatusOk;
    // The position is absolute on the page: after 100 rows, skipping 20 moves to Y 120.
    m_rowsSent += rows;
    return Send(BuildEscape("*p", m_rowsSent, 'Y').c_str());
}

int CNColor::SendRasterRow(const RowPlanes &row, bool)
{
    ++m_rowsSent;
    if (!m_rasterStarted) {
        Send("\033*v7S");
        m_rasterStarted = 1;
    }
    // A missing plane still sends a row command, with size 0, so the printer moves down in step
    // with m_rowsSent.
    const uint8_t *data = row.row[RowPlanes::kColor];
    const uint32_t size = data ? row.size[RowPlanes::kColor] : 0;
    int status = Send(BuildEscape("*b", size, 'W').c_str());
    if (status == StatusOk && size > 0)
        status = Send(data, size);
    // True after rows 1200, 2400 and so on. Restarting raster graphics clears the printer's seed
    // row, so SkipRows(0) flushes the Mode3 stage without moving, and method 3 is then selected
    // again.
    if (!m_monoJob && m_resolution == 600 && m_rowsSent % kRasterRestartRows == 0) {
        SkipRows(0);
        return Send("\033*rC\033*r1A\033*b3M");
    }
    return status;
}

int CNColor::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    return LaserPrinterMargins(left, right, top, bottom);
}

int CNColor::VerifyPens()
{
    if (m_ioDeviceID)
        m_penType = 2;
    return StatusOk;
}

} // namespace trak
