#pragma once

#include "Printer.h"

#include <string>
#include <vector>

namespace trak {

// PostScript printers: each page is a PostScript program drawing the rendered RGB rows as
// images, here one row at a time in ASCII85 text. No colour matching or halftoning: the scaled
// rows go straight to the compressor.
class PScript : public Printer
{
public:
    static constexpr int kPrinterType = 24;

    explicit PScript(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~PScript() override;

    int Flush(uint32_t size) override;
    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int EvaluateStatus(uint8_t statusByte) override;
    int CapabilityQueryA() override;
    int StatusBitQueryA() override;
    int LongEdgeAutorotation() override;
    int PageOrder() override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int CheckPrintMode(const PrintMode *mode) override;
    int SendRasterRow(const RowPlanes &row, bool lastPlane) override;
    int TextFontCount() override;
    int SendText(const TextRecord &record) override;
    int VerifyPens() override;

    void SetTextResolution(int32_t resolution) { m_textResolution = resolution; }
    int32_t TextResolution() const { return m_textResolution; }
    // The text commands kept so far, in order.
    std::vector<std::string> PendingText() const;

    // Text as a PostScript string's contents: backslash, parentheses and bytes outside printable
    // ASCII escaped, so the text can never end the string early.
    static std::string EscapedString(std::string_view text);

private:
    struct TextNode
    {
        char *text;
        TextNode *next;
    };

    int32_t m_textResolution = 0;
    TextNode *m_textHead = nullptr;
    TextNode *m_textTail = nullptr;
};

} // namespace trak
