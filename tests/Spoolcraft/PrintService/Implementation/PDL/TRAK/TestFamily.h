/*
 * Declares a printer family for tests in which behaviour is data. A test fills a TestPrinterSetup
 * and gives it to a TestPrinter or a TestProxy, and the overrides answer from the copy held there.
 * The defaults describe a printer without modes, margins or borderless support, so a test sets
 * just what it is about.
 */
#pragma once

#include "Header.h"
#include "PrintMode.h"
#include "Printer.h"
#include "PrinterProxy.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace traktest {

// A plain mode for the tests: no colour matching and no compression (those stages belong to the
// families), the scaler on.
trak::PrintMode PlainMode(int quality, int media, int color, int resolution = 300);

// What a test printer answers.
struct TestPrinterSetup
{
    // Factories rather than finished modes: the setup stays copyable, which a list of unique
    // pointers would prevent, and each printer gets modes of its own.
    std::vector<std::function<std::unique_ptr<trak::PrintMode>()>> modes;
    int constructionStatus = 0;
    int loadedPaper = -1;
    int borderlessKind = 0;
    float oversprayX = 0;
    float oversprayY = 0;
    // The margins below are read only when this is true; their order is left, right, top, bottom.
    bool givesMargins = false;
    float margins[4] = { 0, 0, 0, 0 };
    int needsBlankRows = 0;
    // Only the pointer is kept, so the table must outlive the setup and the printers made from it.
    const uint32_t *grayColorMap = nullptr;
    int duplexCapable = 0;
    int photoTrayEngaged = 0;
    int blackPlane = 0;
    int useDuplexTopOffset = 0;
    int pollForCancel = 0;
    // Empty means the base class reads the pens. Any value, 0 included, is returned without a
    // reading.
    std::optional<int32_t> installedPens;
    int32_t defaultPen = 2;

    TestPrinterSetup &Add(const trak::PrintMode &mode);
    // For mode classes built from a colour map. The map is captured as a pointer and used when a
    // printer is constructed, so it must still exist then.
    template <typename Mode> TestPrinterSetup &AddMode(const uint32_t *map)
    {
        modes.push_back([map] { return std::make_unique<Mode>(map); });
        return *this;
    }
};

class TestPrinter : public trak::Printer
{
public:
    TestPrinter(trak::SystemServices &services, const TestPrinterSetup &setup);

    std::unique_ptr<trak::Header> MakeHeader(trak::PrintContext &context) override;
    int VerifyPens() override { return 0; }
    int LoadedPaperSize() override { return m_setup.loadedPaper; }
    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    int NeedsBlankRows() override { return m_setup.needsBlankRows; }
    int PhotoTrayEngaged(int) override { return m_setup.photoTrayEngaged; }
    int UseDuplexTopOffset(const trak::PrintMode *) override { return m_setup.useDuplexTopOffset; }
    int ReadInstalledPens(int32_t &penType, int query) override;
    int32_t DefaultPenSet() override { return m_setup.defaultPen; }
    int SkipRows(int rows) override;

    // This and the next setter place the base class's counters at a chosen value, so a test need
    // not send data to get there.
    void SetStallCount(int32_t count) { m_stallCount = count; }
    void SetBytesSincePoll(uint64_t bytes) { m_bytesSincePoll = bytes; }

    // The arguments of SkipRows in the order of the calls.
    std::vector<int> skipped;

private:
    TestPrinterSetup m_setup;
};

// Sends "<JOB>" as its job header, so the tests see where the rows begin.
class TestHeader : public trak::Header
{
public:
    using trak::Header::Header;
    int SendJobHeader() override;
};

class TestProxy : public trak::PrinterProxy
{
public:
    TestProxy(
        const char *familyName, std::initializer_list<const char *> models, int type, TestPrinterSetup setup = {});
    std::unique_ptr<trak::Printer> NewPrinter(trak::SystemServices &services) const override;

    // Public, so that a test can change the answers between two NewPrinter calls.
    TestPrinterSetup setup;
};

} // namespace traktest
