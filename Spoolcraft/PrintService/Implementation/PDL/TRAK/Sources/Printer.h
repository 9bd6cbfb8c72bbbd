#pragma once

#include "ParsedDeviceID.h"
#include "PrintMode.h"
#include "RowPlanes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace trak {

class Header;
class PrintContext;
class Processor;
class SystemServices;

// A line of device text: the font, its size in points, the position and the text, of which at
// most maxLength bytes are printed.
struct TextRecord
{
    std::string_view fontName;
    int32_t pointSize = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string_view text;
    uint32_t maxLength = 0;
    bool underline = false;
};

// The base of every printer family: the family's print modes, the pens believed installed, the
// printer's I/O capabilities, and the byte stream to the printer. Send is the one door every byte
// of a job goes through, so every write takes part in status and cancel handling.
class Printer
{
public:
    static constexpr int kMaxModes = 14;
    static constexpr int32_t kMaxPenType = 11;
    static constexpr int32_t kUnknownPen = 12;
    static constexpr uint32_t kMaxFlushSize = 10000;

    // Display statuses handed to SystemServices::ShowPrinterStatus and answered by EvaluateStatus.
    enum DisplayStatus {
        DisplayPrinting = 0,
        DisplayCancelled = 2,
        DisplayBusy = 4,
        DisplayHeld = 5,
        DisplayCoverOpen = 6,
        DisplayError = 7,
        // Shown while the pens do not fit: black pen only, colour pen only, pens missing.
        DisplayBlackPenOnly = 11,
        DisplayColorPenOnly = 12,
        DisplayPensMissing = 13,
        DisplayNotResponding = 16,
        DisplayStatusByteCondition = 19,
        DisplayHeldOther = 20,
    };

    explicit Printer(SystemServices &services);
    virtual ~Printer();
    Printer(const Printer &) = delete;
    Printer &operator=(const Printer &) = delete;

    virtual int PrintModeCount() const;
    virtual PrintMode *PrintModeAt(int index) const;
    virtual int Send(const char *text);
    virtual int Send(const uint8_t *buffer, uint32_t length);
    // Sends size zero bytes (1 to 10000).
    virtual int Flush(uint32_t size);
    virtual std::unique_ptr<Header> MakeHeader(PrintContext &context) = 0;
    virtual std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes);
    virtual std::unique_ptr<Processor> MakeBlackPlaneCompressor(uint32_t rowBytes, int noDelta);
    virtual int EvaluateStatus(uint8_t statusByte);
    virtual int SendServiceCommand();
    virtual int GetExtendedStatus();
    virtual int FlushPendingImage();
    virtual int FinishCompress();
    virtual int GetRasterHeigh();
    virtual int UseDuplexTopOffset(const PrintMode *mode);
    virtual int CapabilityQueryA();
    virtual int StatusBitQueryA();
    virtual int StatusBitQueryB(int query);
    virtual int PhotoTrayEngaged(int query);
    virtual int SecondTrayQuery(int query);
    virtual int LongEdgeAutorotation();
    // The largest paper the printer takes, or -1.
    virtual int LoadedPaperSize();
    virtual int PageOrder();
    virtual int ReadInstalledPens(int32_t &penType, int query);
    virtual int CheckPrintMode(const PrintMode *mode);
    virtual int InkCheckStatus();
    virtual int32_t DefaultPenSet();
    virtual int SetPens(int32_t penType);
    virtual int SkipRows(int rows);
    virtual int SendRasterRow(const RowPlanes &row, bool lastPlane);
    // Full-bleed kind for the paper and the overspray in inches (horizontal, vertical, and two
    // further amounts when places are given); non-zero when the printer prints full bleed.
    virtual int BorderlessSupport(
        int paper, int32_t &kind, float &horizontal, float &vertical, float *third = nullptr, float *fourth = nullptr);
    // Non-zero when the printer gives its own margins (inches) for the paper.
    virtual int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom);
    virtual void AdjustMedia(int fullBleed, int32_t lastMediaType, int32_t &mediaCode, int32_t &qualityCode);
    virtual int TextFontCount();
    virtual int SendText(const TextRecord &record);
    virtual int SetDeviceSetting(int first, int second);
    virtual int SetPrinterSetting(int kind, int value);
    virtual int GetPrinterSetting(int kind);
    virtual int VerifyPens() = 0;
    // Threads of its own the printer may compress on (0: none); for printers that can use them.
    virtual void SetCompressionThreads(int threads) { (void)threads; }
    // Threads a job may run its colour stages on beside the writing one (0: none).
    void SetStageThreads(int threads) { m_stageThreads = threads; }
    int StageThreads() const { return m_stageThreads; }
    virtual int CoverOpen(uint8_t statusByte);
    virtual int NeedsBlankRows();
    virtual void FamilyHook();

    // The pen and status field of the device ID: with query, from a fresh read (the services'
    // device ID and probe are updated); without, the status text parsed before. Empty when none.
    int LocatePenField(std::optional<std::string> &field, bool query);
    void NumberModes();

    int ConstructionStatus() const { return m_status; }
    int32_t PenType() const { return m_penType; }
    const uint32_t *GrayColorMap() const { return m_grayColorMap; }
    int32_t DuplexCapable() const { return m_duplexCapable; }
    IOMode IOSettings() const { return { m_ioDeviceID, m_ioStatusByte }; }
    bool BlackPlane() const { return m_blackPlane != 0; }
    bool JobCancelled() const { return m_jobCancelled != 0; }
    // A printer with a black pen only that still takes RGB rows: one-ink modes send them neutral.
    bool TakesNeutralRows() const { return m_takesNeutralRows; }
    bool JobEnded() const { return m_jobEnded != 0; }
    void SetJobEnded(bool ended) { m_jobEnded = ended ? 1 : 0; }
    bool PJLStatus() const { return m_pjlStatus != 0; }
    SystemServices &Services() const { return m_services; }

protected:
    // The status Send waits on when asked again: PJL-status printers pass it on, the others read
    // the status byte afresh.
    int EvaluateAgain(int waitedOn);
    // A printer condition that outlasted every wait: the job ends as failed.
    int GiveUpOnPrinter();
    bool CancelledAtPrinter(std::string_view deviceID) const;

    int m_status = 0;
    bool m_ioDeviceID = false;
    bool m_ioStatusByte = false;
    int32_t m_pollForCancel = 0;
    uint64_t m_bytesSincePoll = 0;
    int32_t m_penType = kUnknownPen;
    const uint32_t *m_grayColorMap = nullptr;
    int32_t m_duplexCapable = 0;
    SystemServices &m_services;
    int32_t m_stallCount = 0;
    int32_t m_busyTime = 0;
    int32_t m_stallLimit = 30;
    int32_t m_jobCancelled = 0;
    bool m_takesNeutralRows = false;
    uint32_t m_bufferSize = 0;
    int32_t m_jobEnded = 0;
    std::unique_ptr<PrintMode> m_modes[kMaxModes];
    int32_t m_modeCount = 2;
    int32_t m_blackPlane = 0;
    int32_t m_pjlStatus = 0;
    int m_stageThreads = 0;
};

} // namespace trak
