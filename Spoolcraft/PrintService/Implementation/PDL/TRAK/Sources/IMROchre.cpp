/*
 * Sets up a photo printer model with its own four print modes and its own pen check. The
 * constructor drops the modes the base class added, checks the pens if a device can be asked, and
 * only then appends the new modes. Pen type 1 links the parts: the modes accept it, DefaultPenSet
 * returns it and VerifyPens settles on it.
 */
#include "IMROchre.h"

#include "KitStatus.h"
#include "MOProSorrel.h"
#include "SystemServices.h"

namespace trak {

namespace {

void OchreMode(PrintMode &mode, const VIPModeFields &fields)
{
    SetVIPModeFields(mode, fields);
    mode.m_compatiblePens[0] = 1;
}

} // namespace

//                                                  res  media qcode q  type colour inks font duplex
GrayModeIMROchre::GrayModeIMROchre()
{
    OchreMode(*this, { 300, 3, 1, 0, 0, 1, 4, 0, 0 });
}
IMROchreMode::IMROchreMode()
{
    OchreMode(*this, { 300, 3, 1, 2, 2, 2, 4, 0, 0 });
}
IMROchreNormalMode::IMROchreNormalMode()
{
    OchreMode(*this, { 300, 2, 0, 0, 0, 2, 4, 0, 0 });
}
IMROchre2400Mode::IMROchre2400Mode()
{
    OchreMode(*this, { 1200, 5, 1, 3, 2, 2, 4, 0, 0 });
}

// LeaveToDerived hands the pen check to this class, which runs it below.
IMROchre::IMROchre(SystemServices &services, int noProbe)
    : RBSpruceVIP(services, noProbe, PenCheck::LeaveToDerived)
{
    if (m_status != StatusOk)
        return;
    RemoveModesWhere([](const PrintMode &) { return true; });
    m_penType = 1;
    if (!noProbe && m_ioDeviceID) {
        m_pollForCancel = 1;
        // A failed check keeps its status and leaves the printer without modes. The qualified name
        // fixes which version runs, also while a derived class is being built.
        if (const int status = IMROchre::VerifyPens()) {
            m_status = status;
            return;
        }
    }
    AppendMode(std::make_unique<GrayModeIMROchre>());
    AppendMode(std::make_unique<IMROchreMode>());
    AppendMode(std::make_unique<IMROchreNormalMode>());
    AppendMode(std::make_unique<IMROchre2400Mode>());
    m_duplexCapable = 0;
}

IMROchre::~IMROchre() = default;

int IMROchre::LoadedPaperSize()
{
    return 4;
}

int IMROchre::CheckPrintMode(const PrintMode *)
{
    return 0;
}

int32_t IMROchre::DefaultPenSet()
{
    return 1;
}

int IMROchre::BorderlessSupport(
    int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth)
{
    SetPhotoOverspray(horizontal, vertical, third, fourth);
    // Full bleed is offered for every paper; only the kind differs, 4 for papers 3, 10 and 24 and
    // 1 for the rest.
    kind = paper == 3 || paper == 10 || paper == 24 ? 4 : 1;
    return 1;
}

int IMROchre::VerifyPens()
{
    if (!m_ioDeviceID)
        return StatusOk;
    // The type stays unknown if the wait is cancelled, runs out or the pen field lookup fails.
    m_penType = kUnknownPen;
    BoundedWait wait(m_services);
    for (;;) {
        std::optional<std::string> field;
        if (const int status = LocatePenField(field, true))
            return status;
        const std::string &text = m_services.DeviceID();
        const size_t position = PenFieldPosition(text);
        // The two characters just before the pen field decide: "11" means keep waiting. With the
        // field at position 10, characters 8 and 9 are compared; the test for 2 keeps the
        // subtraction from wrapping round.
        const bool waiting
            = field && position != std::string::npos && position >= 2 && text.compare(position - 2, 2, "11") == 0;
        if (!waiting) {
            m_penType = 1;
            return StatusOk;
        }
        m_services.ShowPrinterStatus(DisplayPensMissing);
        if (wait.Wait(500) == 1)
            return StatusCancelled;
        if (wait.Spent())
            return StatusNoDeviceInput;
    }
}

} // namespace trak
