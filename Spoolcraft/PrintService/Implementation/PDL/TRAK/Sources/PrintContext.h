#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trak {

class DeviceRegistry;
class ModeSet;
class PrintMode;
class Printer;
class SystemServices;

// The kit's front door: the selected printer and its current print mode, the paper and its
// geometry, the raster row widths, the media source and the duplex setting. Geometry is in inches.
class PrintContext
{
public:
    static constexpr int kPaperCount = 30;
    static constexpr int kCustomPaper = 17;
    static constexpr int32_t kAutomaticSource = 7;
    static constexpr int32_t kNoFormFeedSource = -1;

    struct Paper
    {
        float width;
        float height;
        float printableWidth;
        float printableHeight;
        float topMargin;
    };
    // The paper table row; a zero row outside the table.
    static const Paper &PaperAt(int paper);
    // The media sources the job header can write: -1, 1 to 7 and 14.
    static bool IsKnownMediaSource(int32_t source);

    // Widths of 0 are automatic: they follow the page width. Probes the printer when the services
    // read a device ID at their creation; the result is ConstructionStatus.
    PrintContext(SystemServices &services, uint32_t inputWidth, uint32_t outputWidth, int paper, int quality, int media,
        int color, int deviceText);
    ~PrintContext();
    PrintContext(const PrintContext &) = delete;
    PrintContext &operator=(const PrintContext &) = delete;

    int ConstructionStatus() const { return m_status; }

    int SelectDevice(std::string_view modelName);
    // A device ID as plain text.
    int SelectDeviceFromDeviceID(std::string_view deviceID);
    int SelectDeviceFromPDLTypes(const std::vector<std::string> &mimeTypes);
    int SelectPrintMode(int quality, int media, int color, int deviceText);
    bool HasPrinter() const { return m_printer != nullptr; }
    int SelectedPrinterType() const;
    static const char *FamilyNameForType(int type);

    int CurrentPrintMode() const;
    int CurrentModeSettings(int &quality, int &media, int &color, int &deviceText) const;
    uint32_t DotsPerInchX() const;
    uint32_t DotsPerInchY() const;

    int ChoosePaper(int paper, int fullBleed);
    int SelectedPaper() const { return m_paper; }
    int IsFullBleed() const { return m_fullBleed; }
    float PaperWidth() const;
    float PaperHeight() const;
    float ImageableWidth() const;
    float ImageableHeight() const;
    float ImageableLeft() const;
    float ImageableTop() const;
    uint32_t DuplexTopOffset() const;

    int SetMediaSource(int32_t source);
    int32_t CurrentMediaSource() const { return m_mediaSource; }
    int SetDuplexMode(int mode);
    int GetDuplexMode() const;
    int IsDuplexCapable() const;
    int PrinterPageOrder() const;
    int LongEdgeAutorotation() const;
    int PensCompatible(int force) const;
    int SetRowWidths(uint32_t inputWidth, uint32_t outputWidth);

    // Read by the kit's job, headers and families.
    Printer *CurrentPrinter() const { return m_printer.get(); }
    PrintMode *CurrentMode() const { return m_mode; }
    SystemServices &Services() const { return m_services; }
    DeviceRegistry &Registry() const { return m_registry; }
    uint32_t PageWidthPixels() const { return m_pageWidthPixels; }
    uint32_t InputWidth() const { return m_inputWidth; }
    uint32_t OutputWidth() const { return m_outputWidth; }
    int32_t LastRequestedMedia() const { return m_lastRequestedMedia; }
    int32_t Copies() const { return m_copies; }

private:
    struct FullBleedGrant
    {
        bool granted = false;
        int32_t kind = 0;
        float horizontal = 0;
        float vertical = 0;
    };
    struct Margins
    {
        bool given = false;
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    FullBleedGrant FullBleed() const;
    Margins PrinterMargins() const;
    float TableWidth(int paper) const;
    float BasePaperHeight() const;
    float PrintableWidth() const;
    void ClearPrinter();
    void ReleaseOwnedMode();
    void ApplyPaperLimit();
    int FinishDeviceSelection(const std::string &familyName);
    int ChooseDefaultMode();
    int NarrowByQuality(std::unique_ptr<ModeSet> &set, int &quality);
    int BuildGrayMode(int32_t pen, PrintMode *&mode);

    int m_status = 0;
    DeviceRegistry &m_registry;
    SystemServices &m_services;
    std::unique_ptr<Printer> m_printer;
    PrintMode *m_mode = nullptr;
    bool m_modeOwned = false;
    uint32_t m_pageWidthPixels = 0;
    uint32_t m_inputWidth = 0;
    uint32_t m_outputWidth = 0;
    bool m_inputAutomatic = false;
    bool m_outputAutomatic = false;
    int m_paper = 0;
    int m_fullBleed = 0;
    int32_t m_lastRequestedMedia = 0;
    float m_customWidth = 0;
    float m_customHeight = 0;
    int32_t m_mediaSource = kAutomaticSource;
    int32_t m_copies = 1;
};

} // namespace trak
