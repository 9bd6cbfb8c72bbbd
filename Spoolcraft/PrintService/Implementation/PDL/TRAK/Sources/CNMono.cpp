/*
 * Drives monochrome laser printers and holds two helpers that CNColor also uses: the margins and
 * the wait for the end of a job. MakeHeader draws a job number and marks a job as pending.
 * EvaluateStatus passes that number on when it reads replies, and the destructor polls through it
 * until the printer reports the end or the tries run out.
 */
#include "CNMono.h"

#include "GrayMode.h"
#include "HeaderCNMono.h"
#include "KitStatus.h"
#include "KitTables.h"
#include "Mode2.h"
#include "PJLStatus.h"
#include "PrintContext.h"
#include "SystemServices.h"

#include <new>

namespace trak {

namespace {

// Gray modes at one resolution: every field not set here keeps the gray mode's default. The
// laser prints each dot as sent, so black follows lightness: the inkjet gray map would print a
// mid gray at a quarter coverage.
class CNMonoGrayMode : public GrayMode
{
public:
    CNMonoGrayMode(int32_t resolution, int32_t textResolution, int32_t quality, int32_t qualityCode)
        : GrayMode(KitTables::LightnessGrayMap())
    {
        m_resolutionX[0] = m_resolutionY[0] = resolution;
        m_baseResolutionX = m_baseResolutionY = resolution;
        m_textResolution = textResolution;
        m_quality = quality;
        m_qualityCode = qualityCode;
        m_fontCapable = 1;
        m_duplexCapable = 1;
        m_mixedResolution = 0;
    }
};

class CNMonoDraftMode : public CNMonoGrayMode
{
public:
    // Raster goes out at 150 dpi while text stays at 300.
    CNMonoDraftMode()
        : CNMonoGrayMode(150, 300, 1, -1)
    { }
};

class CNMonoNormalMode : public CNMonoGrayMode
{
public:
    CNMonoNormalMode()
        : CNMonoGrayMode(300, 300, 0, 0)
    { }
};

class CNMonoBestMode : public CNMonoGrayMode
{
public:
    CNMonoBestMode()
        : CNMonoGrayMode(600, 600, 2, 0)
    { }
};

constexpr uint32_t kJobEndWait = 2000;
constexpr int kJobEndPolls = 5;

} // namespace

int LaserPrinterMargins(float &left, float &right, float &top, float &bottom)
{
    left = right = 0.25f;
    top = bottom = 0.2f;
    return 1;
}

void WaitForLaserJobEnd(Printer &printer, SystemServices &services, bool jobPending)
{
    // Without a requested status byte or a started job there is no end report to expect, and
    // waiting would only delay the caller.
    if (!printer.IOSettings().statusByte || !jobPending)
        return;
    // The pause comes before each poll, so even a finished job costs two seconds. A printer that
    // never reports the end costs about ten, and the function then returns without showing a
    // status.
    for (int poll = 0; poll < kJobEndPolls; ++poll) {
        services.WaitMilliseconds(kJobEndWait);
        if (printer.EvaluateStatus(0) == PJLStatus::kJobEnded) {
            services.ShowPrinterStatus(PJLStatus::kJobEnded);
            return;
        }
    }
}

CNMono::CNMono(SystemServices &services, int, int)
    : Printer(services)
{
    m_penType = 0;
    m_modes[0].reset(new (std::nothrow) CNMonoDraftMode);
    m_modes[1].reset(new (std::nothrow) CNMonoNormalMode);
    m_modes[2].reset(new (std::nothrow) CNMonoBestMode);
    m_modeCount = 3;
    for (int index = 0; index < m_modeCount; ++index)
        if (!m_modes[index])
            m_status = StatusOutOfMemory;
    m_grayColorMap = nullptr;
}

CNMono::~CNMono()
{
    // The object must still be a CNMono here: the wait calls EvaluateStatus virtually and needs
    // m_jobNumber.
    WaitForLaserJobEnd(*this, m_services, m_jobPending != 0);
}

int CNMono::Flush(uint32_t)
{
    return StatusOk;
}

std::unique_ptr<Header> CNMono::MakeHeader(PrintContext &context)
{
    m_jobPending = 1;
    // Drawn before the header is built, so the number the header receives is the one
    // EvaluateStatus later looks for.
    m_jobNumber = PJLStatus::NextJobNumber();
    return std::unique_ptr<Header>(new (std::nothrow) HeaderCNMono(*this, context, m_jobNumber, m_namedJobNumber));
}

std::unique_ptr<Processor> CNMono::MakeCompressor(uint32_t rowBytes)
{
    return std::unique_ptr<Processor>(new (std::nothrow) Mode2(m_services, rowBytes));
}

int CNMono::EvaluateStatus(uint8_t statusByte)
{
    // With no device to ask, the status byte goes back uninterpreted.
    if (!m_ioDeviceID)
        return statusByte;
    return PJLStatus::Evaluate(m_services, statusByte, m_jobNumber);
}

int CNMono::SecondTrayQuery(int)
{
    return 1;
}

int CNMono::PageOrder()
{
    return 0;
}

int CNMono::ReadInstalledPens(int32_t &penType, int)
{
    penType = 0;
    return StatusOk;
}

int CNMono::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    return LaserPrinterMargins(left, right, top, bottom);
}

int CNMono::VerifyPens()
{
    // The pen type is set again only when there is a device; otherwise the earlier value stands.
    if (m_ioDeviceID)
        m_penType = 0;
    return StatusOk;
}

} // namespace trak
