#pragma once

#include "Printer.h"

#include <atomic>

namespace trak {

// Monochrome PCL laser printers: three gray modes (150, 300 and 600 dpi), method 2 rows, a PJL
// job header, and the printer's PJL status replies followed to the end of the job.
class CNMono : public Printer
{
public:
    static constexpr int kPrinterType = 22;

    explicit CNMono(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~CNMono() override;

    int Flush(uint32_t size) override;
    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int SecondTrayQuery(int query) override;
    int PageOrder() override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    int VerifyPens() override;

    uint64_t JobNumber() const { return m_jobNumber; }
    // The job number the current job's header sent in its PJL job name; 0 when it sent none.
    uint64_t NamedJobNumber() const { return m_namedJobNumber.load(); }
    bool JobPending() const { return m_jobPending != 0; }

private:
    int32_t m_jobPending = 0;
    uint64_t m_jobNumber = 0;
    // Written by the job's thread, read by the host when cancelling.
    std::atomic<uint64_t> m_namedJobNumber { 0 };
};

// The laser families' margins, 0.25 inch at the sides and 0.2 inch at the top and bottom.
int LaserPrinterMargins(float &left, float &right, float &top, float &bottom);
// Waits (at most five times two seconds) for the printer's report that the job has ended, when
// the job header asked for status replies.
void WaitForLaserJobEnd(Printer &printer, SystemServices &services, bool jobPending);

} // namespace trak
