#pragma once

#include "GrayMode.h"
#include "Printer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trak {

// The fields a VIP mode sets: the first plane's and the base resolution, the media and quality
// codes and settings, colour mode, inks, font and duplex flags; the row filter on and the printer
// doing its own colour (no colour matching).
struct VIPModeFields
{
    int32_t resolution;
    int32_t mediaCode;
    int32_t qualityCode;
    int32_t quality;
    int32_t mediaType;
    int32_t colorMode;
    int32_t inkCount;
    int32_t fontCapable;
    int32_t duplexCapable;
    int32_t rowFilter = 1;
};
void SetVIPModeFields(PrintMode &mode, const VIPModeFields &fields);

// The print modes of the VIP families: plain modes whose classes only give them their names.
class GrayModeRBCorrie : public GrayMode
{
public:
    GrayModeRBCorrie(const uint32_t *grayMap, int32_t firmwareFlag);
};
class RBCorrieMode : public PrintMode
{
public:
    RBCorrieMode();
};
class RBCorrieCMYGrayMode : public PrintMode
{
public:
    RBCorrieCMYGrayMode();
};
class RBCorrieCMYDraftGrayMode : public PrintMode
{
public:
    RBCorrieCMYDraftGrayMode();
};
class RBCorrieKGrayMode : public PrintMode
{
public:
    RBCorrieKGrayMode();
};
class RBCorrie2400Mode : public PrintMode
{
public:
    RBCorrie2400Mode();
};
class RBCorrieDraftMode : public PrintMode
{
public:
    RBCorrieDraftMode();
};
class RBCorrieBestMode : public PrintMode
{
public:
    RBCorrieBestMode();
};
class RBCorriePhotoNormalMode : public PrintMode
{
public:
    RBCorriePhotoNormalMode();
};

// The inkjet family that takes 24-bit RGB rows: the printer does its own colour processing. Rows
// go out compressed with method 10 (optionally smoothed by the row filter), with a separate 1-bit
// black plane compressed with method 9, under the VIP job header. The pens and the printer's state
// are read from the status field (";S:") of its IEEE 1284 device ID.
class RBSpruceVIP : public Printer
{
public:
    static constexpr int kPrinterType = 9;
    // Positions of the modes the derived families replace.
    enum ModeSlot { SlotGray, SlotCMYDraftGray, Slot2400, SlotDraft, SlotPhotoNormal, kModeSlots };
    static constexpr int kSpruceModeCount = 9;

    explicit RBSpruceVIP(SystemServices &services, int noProbe = 0);
    ~RBSpruceVIP() override;

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int SendServiceCommand() override;
    int UseDuplexTopOffset(const PrintMode *mode) override;
    int CapabilityQueryA() override;
    int StatusBitQueryA() override;
    int StatusBitQueryB(int query) override;
    int LoadedPaperSize() override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int CheckPrintMode(const PrintMode *mode) override;
    int InkCheckStatus() override;
    int SetPrinterSetting(int kind, int value) override;
    int GetPrinterSetting(int kind) override;
    int VerifyPens() override;
    // The status-field character at offset 8 (0 when there is none); read afresh with query.
    virtual char StatusCharacter(int query);

    int32_t FirmwareFlag() const { return m_firmwareFlag; }
    int32_t MissingPens() const { return m_missingPens; }
    int ModePosition(ModeSlot slot) const { return m_modePositions[slot]; }

    // Models of the family whose firmware is probed: older ones may lack the newer raster firmware.
    static const char *const kFirmwareProbeModels[3];

protected:
    // Whether this family checks the pens at construction, or leaves them to the derived family.
    enum class PenCheck { StopOnFailure, LeaveToDerived };
    RBSpruceVIP(SystemServices &services, int noProbe, PenCheck penCheck);

    // The status text: the device ID afresh (query, when the channel reads it) or as stored; false
    // when it cannot be read.
    bool StatusText(std::string &text, int query);
    // The character `offset` places after the ';' of ";S:" in the text, or 0.
    static char StatusFieldChar(std::string_view text, size_t offset);
    // The position of the pen field in the device ID text, or npos.
    static size_t PenFieldPosition(std::string_view text);
    // Pen check with the wake-up for a sleeping printer: ReadInstalledPens afresh into m_penType,
    // and once more after waking the printer when it answers 17.
    int ReadPensWakingPrinter();
    // Replaces the mode at a list position; the old mode is deleted first.
    void ReplaceMode(int position, std::unique_ptr<PrintMode> mode);
    void AppendMode(std::unique_ptr<PrintMode> mode);
    void RemoveModesWhere(bool (*drop)(const PrintMode &mode));
    void ClearModes();
    // 0.125 inch around with a 0.5 inch bottom (0.5 right and 0.75 bottom on paper 14); the bottom
    // drops to 0.125 when the paper prints full bleed of kind 4 to 6. anyAnswer: every non-zero
    // borderless answer counts, else only 1.
    int PhotoMargins(int paper, float &left, float &right, float &top, float &bottom, bool anyAnswer);

    int32_t m_firmwareFlag = 1;
    int32_t m_missingPens = 0;
    int m_modePositions[kModeSlots] = { -1, -1, -1, -1, -1 };
    uint8_t m_printerSetting2 = 0;

private:
    void Construct(int noProbe, PenCheck penCheck);
    int ProbeFirmware();
    int ProbeFirmwareSteps();
    int JobNameField(std::string &field);
};

} // namespace trak
