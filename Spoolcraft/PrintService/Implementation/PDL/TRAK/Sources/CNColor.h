#pragma once

#include "Printer.h"

#include <atomic>

namespace trak {

class Mode3;

// Colour PCL laser printers: 24-bit RGB rows with method 3 through a palette the job header sets
// up, or black-and-white rows with method 2; a PJL job header and the printer's PJL status replies.
class CNColor : public Printer
{
public:
    static constexpr int kPrinterType = 23;
    // At 600 dpi raster graphics restart after every so many rows of a colour page.
    static constexpr int32_t kRasterRestartRows = 1200;

    explicit CNColor(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~CNColor() override;

    int Flush(uint32_t size) override;
    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int CapabilityQueryA() override;
    int SecondTrayQuery(int query) override;
    int LongEdgeAutorotation() override;
    int PageOrder() override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int CheckPrintMode(const PrintMode *mode) override;
    int SkipRows(int rows) override;
    int SendRasterRow(const RowPlanes &row, bool lastPlane) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    int VerifyPens() override;

    // For the job header.
    bool MonoJob() const { return m_monoJob != 0; }
    void SetMonoJob(bool mono) { m_monoJob = mono ? 1 : 0; }
    // A new page: raster graphics start again at row 0.
    void StartPage()
    {
        m_rasterStarted = 0;
        m_rowsSent = 0;
    }

    uint64_t JobNumber() const { return m_jobNumber; }
    // The job number the current job's header sent in its PJL job name; 0 when it sent none.
    uint64_t NamedJobNumber() const { return m_namedJobNumber.load(); }
    int32_t RowsSent() const { return m_rowsSent; }

private:
    int32_t m_rasterStarted = 0;
    int32_t m_monoJob = 0;
    int32_t m_rowsSent = 0;
    int32_t m_jobPending = 0;
    int32_t m_resolution = 0;
    // The current job's method 3 stage (owned by the job); null for black-and-white jobs.
    Mode3 *m_deltaCompressor = nullptr;
    uint64_t m_jobNumber = 0;
    // Written by the job's thread, read by the host when cancelling.
    std::atomic<uint64_t> m_namedJobNumber { 0 };
};

} // namespace trak
