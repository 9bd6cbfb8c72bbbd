#pragma once

#include "Printer.h"
#include "genPCLm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trak {

class PrintContext;

// Printers that take PCLm: scaled RGB rows are gathered into strips of 16 rows and handed to the
// PCLm generator, whose output is all the printer receives.
class PCLm : public Printer
{
public:
    static constexpr int kPrinterType = 39;
    static constexpr int32_t kRowsPerStrip = 16;

    explicit PCLm(SystemServices &services);
    ~PCLm() override;

    int Flush(uint32_t size) override;
    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int SendRasterRow(const RowPlanes &row, bool lastPlane) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
    int CheckPrintMode(const PrintMode *mode) override;
    int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third, float *fourth) override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
    int NeedsBlankRows() override { return 1; }
    void SetCompressionThreads(int threads) override { m_generator.SetCompressionThreads(threads); }

    // The page end and the job end, for the job header.
    int EndPage();
    int EndJob();

    // The media-size name the ticket prints for a paper of the kit's paper table.
    static const char *MediaName(int paper);

    int64_t RowsReceived() const { return m_rowsReceived; }
    int32_t StripsSent() const { return m_stripsSent; }
    int32_t ExpectedStrips() const { return m_expectedStrips; }

protected:
    void ReplaceModes(bool mono);

private:
    int OpenPage();
    int SendOutput(const uint8_t *bytes, int count);
    int SendStrip(int rows);

    genPCLm m_generator;
    PrintContext *m_context = nullptr;
    int32_t m_rowsPerStrip = kRowsPerStrip;
    std::vector<uint8_t> m_strip;
    uint32_t m_rowWidth = 0; // pixels
    int32_t m_rowsHeld = -1;
    int32_t m_expectedStrips = 0;
    int32_t m_stripsSent = 0;
    int64_t m_rowsReceived = 0;
    bool m_abandoned = false; // cancelled with the page incomplete: the file is never ended
    const uint8_t *m_lastOutput = nullptr;
    int m_lastCount = 0;
};

} // namespace trak
