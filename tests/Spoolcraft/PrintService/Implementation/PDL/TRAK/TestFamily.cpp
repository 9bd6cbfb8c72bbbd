/*
 * Implements a printer family whose answers come from a setup filled in by the test. TestProxy
 * keeps a copy of the setup and hands it to each printer it makes; the printer copies it again and
 * builds its modes from the setup's factories while it is constructed. Changing the proxy's setup
 * therefore affects printers made later, not those that exist.
 */
#include "TestFamily.h"

#include "KitStatus.h"
#include "SystemServices.h"

#include <span>

namespace traktest {

trak::PrintMode PlainMode(int quality, int media, int color, int resolution)
{
    trak::PrintMode mode;
    mode.m_quality = quality;
    mode.m_mediaType = media;
    mode.m_colorMode = color;
    mode.m_colorMatching = 0;
    mode.m_compression = 0;
    // All planes get the same resolution as the base, so by default no plane differs from another.
    for (int plane = 0; plane < trak::PrintMode::kPlanes; ++plane) {
        mode.m_resolutionX[plane] = resolution;
        mode.m_resolutionY[plane] = resolution;
    }
    mode.m_baseResolutionX = resolution;
    mode.m_baseResolutionY = resolution;
    return mode;
}

TestPrinterSetup &TestPrinterSetup::Add(const trak::PrintMode &mode)
{
    // The mode is captured by value, so the caller's object may go away. Each call makes a new
    // copy, because a printer owns its modes and one setup may serve several printers.
    modes.push_back([mode] { return std::make_unique<trak::PrintMode>(mode); });
    return *this;
}

TestPrinter::TestPrinter(trak::SystemServices &services, const TestPrinterSetup &setup)
    : trak::Printer(services)
    , m_setup(setup)
{
    // Set after the base constructor, so the scripted status replaces whatever that left.
    m_status = setup.constructionStatus;
    m_modeCount = int32_t(setup.modes.size());
    for (size_t index = 0; index < setup.modes.size() && index < size_t(kMaxModes); ++index)
        m_modes[index] = setup.modes[index]();
    m_grayColorMap = setup.grayColorMap;
    m_duplexCapable = setup.duplexCapable;
    m_blackPlane = setup.blackPlane;
    m_pollForCancel = setup.pollForCancel;
}

std::unique_ptr<trak::Header> TestPrinter::MakeHeader(trak::PrintContext &context)
{
    return std::make_unique<TestHeader>(*this, context);
}

int TestPrinter::BorderlessSupport(int, int32_t &kind, float &horizontal, float &vertical, float *, float *)
{
    kind = m_setup.borderlessKind;
    horizontal = m_setup.oversprayX;
    vertical = m_setup.oversprayY;
    // The result is 1 only for a nonzero kind, but the outputs are filled in either way. The two
    // optional pointers are not touched.
    return kind != 0 ? 1 : 0;
}

int TestPrinter::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    // Without margins the caller's four values stay as they were.
    if (!m_setup.givesMargins)
        return 0;
    left = m_setup.margins[0];
    right = m_setup.margins[1];
    top = m_setup.margins[2];
    bottom = m_setup.margins[3];
    return 1;
}

int TestPrinter::ReadInstalledPens(int32_t &penType, int query)
{
    // With no scripted pens the base class does its real reading, which lets a test exercise that
    // path too.
    if (!m_setup.installedPens)
        return trak::Printer::ReadInstalledPens(penType, query);
    penType = *m_setup.installedPens;
    return trak::StatusOk;
}

int TestPrinter::SkipRows(int rows)
{
    // The skip is only recorded; nothing is sent to the printer.
    skipped.push_back(rows);
    return trak::StatusOk;
}

int TestHeader::SendJobHeader()
{
    return Send("<JOB>");
}

TestProxy::TestProxy(
    const char *familyName, std::initializer_list<const char *> models, int type, TestPrinterSetup setup)
    : trak::PrinterProxy(familyName, std::span<const char *const>(models.begin(), models.size()))
    , setup(std::move(setup))
{
    SetPrinterType(type);
}

std::unique_ptr<trak::Printer> TestProxy::NewPrinter(trak::SystemServices &services) const
{
    return std::make_unique<TestPrinter>(services, setup);
}

} // namespace traktest
